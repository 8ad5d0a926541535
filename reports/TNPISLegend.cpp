/*
 * Builds two lists of coloured and black text pieces, the reference markers and the status
 * colours, and draws them as two lines in the Gothic font at size 11 below a grid.
 * singleGridWording picks one of two label sets. The sets differ in some labels, in padding, and
 * in where the DownerMark square sits.
 */
#include "reports/TNPISLegend.h"

#include "reports/pdf/TPDFContents.h"

#include <QList>

namespace {

struct Piece
{
    QString Text;
    TColor Color;
};

// Draws the pieces one after the other on one baseline.
void drawLine(TPDFContents *canvas, double x, double y, const QList<Piece> &pieces)
{
    for (const Piece &piece : pieces) {
        const QByteArray bytes = canvas->Encode(piece.Text);
        canvas->SetFillColor(piece.Color);
        canvas->TextOut(x, y, bytes);
        x += canvas->TextWidth(bytes);
    }
    canvas->SetFillColor(clBlack);
}

} // namespace

void TNPISLegend::Draw(TPDFContents *canvas, double left, double y, const TNPISColors &colors, bool singleGridWording)
{
    canvas->SetFont(fiGothic);
    canvas->SetFontSize(11);
    // em is both the drop from y to the first baseline and, plus 2 points, the gap between the two
    // lines.
    const double em = canvas->TextWidth(canvas->Encode(QStringLiteral("■")));
    const QString mark = QStringLiteral("▲");
    const QString square = QStringLiteral("■");
    QList<Piece> marks{{QStringLiteral("グラフマーク:"), clBlack}};
    QList<Piece> states{{QStringLiteral("グラフカラー:"), clBlack}};
    // In this set the DownerMark square leads the status line.
    if (singleGridWording) {
        marks << Piece{mark, colors.EARMark} << Piece{QStringLiteral("推定平均必要量 "), clBlack}
              << Piece{mark, colors.RDAMark} << Piece{QStringLiteral("推奨量 "), clBlack}
              << Piece{mark, colors.AIMark} << Piece{QStringLiteral("目安量 "), clBlack}
              << Piece{mark, colors.DGMark} << Piece{QStringLiteral("目標量 "), clBlack}
              << Piece{mark, colors.ULMark} << Piece{QStringLiteral("耐用上限量 "), clBlack};
        states << Piece{square, colors.DownerMark} << Piece{QStringLiteral("不足の心配あり "), clBlack}
               << Piece{square, colors.EARMark} << Piece{QStringLiteral("不足の心配ややあり "), clBlack}
               << Piece{square, colors.RDAMark} << Piece{QStringLiteral("不足の心配ほぼ無し "), clBlack}
               << Piece{square, colors.AIMark} << Piece{QStringLiteral("標準的摂取量 "), clBlack}
               << Piece{square, colors.DGMark} << Piece{QStringLiteral("健康維持に好適 "), clBlack}
               << Piece{square, colors.ULMark} << Piece{QStringLiteral("摂取過多 "), clBlack};
    } else {
        // These labels are padded with ideographic spaces, which widen the gaps between entries,
        // and the DownerMark square closes the status line with its own label.
        marks << Piece{mark, colors.EARMark} << Piece{QStringLiteral("推定平均必要量　　 "), clBlack}
              << Piece{mark, colors.RDAMark} << Piece{QStringLiteral("推奨量　　　　　　 "), clBlack}
              << Piece{mark, colors.AIMark} << Piece{QStringLiteral("目安量　　　 "), clBlack}
              << Piece{mark, colors.DGMark} << Piece{QStringLiteral("目標量　　　　 "), clBlack}
              << Piece{mark, colors.ULMark} << Piece{QStringLiteral("耐容上限量 "), clBlack};
        states << Piece{square, colors.EARMark} << Piece{QStringLiteral("不足の心配ややあり "), clBlack}
               << Piece{square, colors.RDAMark} << Piece{QStringLiteral("不足の心配ほぼ無し "), clBlack}
               << Piece{square, colors.AIMark} << Piece{QStringLiteral("標準的摂取量 "), clBlack}
               << Piece{square, colors.DGMark} << Piece{QStringLiteral("健康維持に好適 "), clBlack}
               << Piece{square, colors.ULMark} << Piece{QStringLiteral("摂取過多　 "), clBlack}
               << Piece{square, colors.DownerMark} << Piece{QStringLiteral("摂取基準外 "), clBlack};
    }
    // Example, y 300 and em 11: the marker line sits at 289 and the status line at 276.
    const double first = y - em;
    drawLine(canvas, left, first, marks);
    drawLine(canvas, left, first - (em + 2), states);
}
