// Writes the same large grid (2,478 rows x 25 columns of text and numbers on A3 landscape, the
// size of the whole ingredient master list) with the report engine and with libharu
// (uncompressed, the same Japanese CID font and CMap), and prints both times and their ratio.
//
// Usage: bench_pdfgrid [output folder] [repetitions]
#include "core/Cp932Codec.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <hpdf.h>

#include <algorithm>
#include <vector>

namespace {

// Every size below is shared by both writers, so the two PDFs hold the same cells and differ only
// in how they are produced.
constexpr int DataRows = 2478;
constexpr int Columns = 25;
constexpr int TitleRows = 4;
constexpr double FontSize = 11;

// Holds the cell texts built once up front, so the timed writers only lay out and draw them.
struct Table
{
    // Row-major: the cell at heading row r and column c sits at index r * Columns + c, and both
    // writers read it that way.
    std::vector<QString> heading;          // TitleRows x Columns
    std::vector<std::vector<QString>> rows; // DataRows x Columns
};

// Builds deterministic contents so that every repetition, and both writers, get byte-identical
// input.
Table makeTable()
{
    static const QString names[] = {QStringLiteral("こむぎ［玄穀］国産"), QStringLiteral("こめ［水稲穀粒］玄米"),
                                     QStringLiteral("だいず［全粒・全粒製品］乾"), QStringLiteral("ほうれんそう 葉 通年平均 生"),
                                     QStringLiteral("まあじ 皮つき 生"), QStringLiteral("鶏卵 全卵 生")};
    Table t;
    // Only heading row 0 has labels in every column, and row 3 has "(g)" in columns 1 and up; rows
    // 1 and 2 stay empty strings, which the libharu writer skips when drawing text.
    for (int r = 0; r < TitleRows; ++r)
        for (int c = 0; c < Columns; ++c)
            t.heading.push_back(r == 0 ? (c == 0 ? QStringLiteral("材料名") : QStringLiteral("栄養%1").arg(c))
                                       : (r == 3 && c > 0 ? QStringLiteral("(g)") : QString()));
    t.rows.resize(DataRows);
    for (int r = 0; r < DataRows; ++r) {
        auto &row = t.rows[size_t(r)];
        // The row number is zero-padded to five digits and followed by one of six names in turn,
        // e.g. r = 7 gives "00008" with names[1].
        row.push_back(QStringLiteral("%1 %2").arg(r + 1, 5, 10, QLatin1Char('0')).arg(names[r % 6]));
        // The largest sum is 2477 * 37 + 24 * 101 = 94073, so the modulo never wraps; r = 0, c = 1
        // gives 101 / 10.0 = "10.1".
        for (int c = 1; c < Columns; ++c)
            row.push_back(QString::number((r * 37 + c * 101) % 100000 / 10.0, 'f', 1));
    }
    return t;
}

// The report engine, set up like the ingredient master list.
qint64 writeWithEngine(const Table &t, const QString &folder, QString *path)
{
    // Timing covers document construction through EndDocument, so setup and file output count as
    // well as drawing.
    QElapsedTimer timer;
    timer.start();
    TVSKPdf doc(psA3yoko, folder);
    doc.Title.Value = QStringLiteral("材料一覧表");
    TNPGrid *grid = doc.Grid();
    grid->SetColCount(Columns);
    grid->SetRowCount(TitleRows + DataRows);
    grid->SetTitleRows(TitleRows);
    grid->SetTitleCols(1);
    // Widths of 29 and 4 characters correspond to the colWidth values the libharu writer computes
    // from FontSize.
    for (int c = 0; c < Columns; ++c)
        grid->GetColumn(c)->SetWidthOfStrLen(c == 0 ? 29 : 4);
    // Only the last column gets a right border; the libharu writer draws the same single right
    // edge.
    grid->GetColumn(Columns - 1)->SetRLineWrite(true);
    for (int r = 0; r < TitleRows; ++r)
        for (int c = 0; c < Columns; ++c)
            grid->GetCell(c, r)->Value = t.heading[size_t(r * Columns + c)];
    for (int r = 0; r < DataRows; ++r) {
        TNPRow *row = grid->GetRow(TitleRows + r);
        // Data rows draw a bottom line but no top line, so adjacent rows share one rule, as in the
        // libharu writer.
        row->SetTLineWrite(false);
        row->SetBLineWrite(true);
        row->SetAlign(alRight);
        for (int c = 0; c < Columns; ++c)
            grid->GetCell(c, TitleRows + r)->Value = t.rows[size_t(r)][size_t(c)];
        // The name column is set back to left alignment after the row-wide right alignment, since
        // the row setting is applied first.
        grid->GetCell(0, TitleRows + r)->Align = alLeft;
    }
    doc.Print();
    doc.EndDocument();
    *path = doc.FilePath;
    // FilePath is read before returning so that main can find the file and remove earlier copies.
    return timer.nsecsElapsed();
}

void haruError(HPDF_STATUS error, HPDF_STATUS detail, void *)
{
    // Qt::hex stays in effect on the stream, so detail is printed in hex too.
    QTextStream(stderr) << "libharu error " << Qt::hex << error << " detail " << detail << Qt::endl;
}

// Sets the cap, colour and width and strokes for each segment, so every border is drawn as its own
// path.
void haruLine(HPDF_Page page, double x1, double y1, double x2, double y2)
{
    HPDF_Page_SetLineCap(page, HPDF_PROJECTING_SCUARE_END);
    HPDF_Page_SetRGBStroke(page, 0, 0, 0);
    HPDF_Page_SetLineWidth(page, 1);
    HPDF_Page_MoveTo(page, HPDF_REAL(x1), HPDF_REAL(y1));
    HPDF_Page_LineTo(page, HPDF_REAL(x2), HPDF_REAL(y2));
    HPDF_Page_Stroke(page);
}

// The same pages drawn directly with libharu: same geometry, borders, text and alignment.
qint64 writeWithHaru(const Table &t, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    HPDF_Doc pdf = HPDF_New(haruError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
    // The Japanese fonts and encodings must be registered before HPDF_GetFont can resolve the font
    // and CMap names.
    HPDF_UseJPFonts(pdf);
    HPDF_UseJPEncodings(pdf);
    HPDF_Font font = HPDF_GetFont(pdf, "MS-Gothic", "90msp-RKSJ-H");

    // Heading texts are encoded to CP932 once, while data cells are encoded as each one is drawn.
    std::vector<QByteArray> heading;
    for (const QString &s : t.heading)
        heading.push_back(Cp932Codec::encode(s));
    const double width = 1192, height = 842, margin = 42;
    const double left = margin, right = width - margin, bottom = margin - 10;
    // With these constants, top = 750 and bottom = 32.
    const double top = height - margin - 36 - 14; // title and one subtitle row
    const double rowHeight = FontSize + 4;
    // Gives 321 for the name column and 46 for each other column.
    std::vector<double> colWidth(Columns, 4 * FontSize + 2);
    colWidth[0] = 29 * FontSize + 2;

    int firstRow = 0; // next data row
    int pageNo = 1;
    while (firstRow < DataRows) {
        // (750 − 32) / 15 = 47 rows fit, less 4 heading rows gives 43 data rows per page; 2478
        // rows make 58 row bands, the last holding 27 rows.
        const int rowsOnPage = std::min(DataRows - firstRow, int((top - bottom) / rowHeight) - TitleRows);
        int firstCol = 1;
        int slice = 0;
        // Each row band is split into column slices that are printed as separate pages.
        while (firstCol < Columns) {
            HPDF_Page page = HPDF_AddPage(pdf);
            HPDF_Page_SetWidth(page, HPDF_REAL(width));
            HPDF_Page_SetHeight(page, HPDF_REAL(height));
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, font, 20);
            HPDF_Page_TextOut(page, HPDF_REAL(width / 2 - 50), HPDF_REAL(height - margin - 20), "\x8d\xde\x97\xbf\x88\xea\x97\x97\x95\x5c");
            HPDF_Page_EndText(page);
            int lastCol = firstCol;
            double x = left + colWidth[0];
            // Starting at x = 363, 17 columns fit before 1191 would exceed right = 1150, so the
            // slices are columns 1 to 17 and then 18 to 24, giving 116 pages in all.
            while (lastCol < Columns && x + colWidth[size_t(lastCol)] <= right)
                x += colWidth[size_t(lastCol++)];
            double y = top;
            // Negative k are the heading rows, repeated on every page; k ≥ 0 are data rows.
            for (int k = -TitleRows; k < rowsOnPage; ++k) {
                const int dataRow = firstRow + k;
                double cx = left;
                // After column 0 the loop jumps to firstCol, so the name column is repeated on
                // every slice.
                for (int c = 0; c < lastCol; c = (c == 0 ? firstCol : c + 1)) {
                    const double w = colWidth[size_t(c)];
                    const QByteArray text = k < 0 ? heading[size_t((k + TitleRows) * Columns + c)]
                                                  : Cp932Codec::encode(t.rows[size_t(dataRow)][size_t(c)]);
                    // Heading rows get a top line and data rows a bottom line, mirroring the
                    // engine's row settings.
                    if (k < 0)
                        haruLine(page, cx, y, cx + w, y);
                    haruLine(page, cx, y, cx, y - rowHeight);
                    if (c == Columns - 1)
                        haruLine(page, cx + w, y, cx + w, y - rowHeight);
                    if (k >= 0)
                        haruLine(page, cx, y - rowHeight, cx + w, y - rowHeight);
                    if (!text.isEmpty()) {
                        HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(FontSize));
                        const double tw = HPDF_Page_TextWidth(page, text.constData());
                        // Data cells outside column 0 are right-aligned with a 2-unit inset;
                        // headings and names are left-aligned.
                        const double tx = (k >= 0 && c > 0) ? cx + w - tw - 2 : cx + 2;
                        HPDF_Page_BeginText(page);
                        HPDF_Page_SetRGBFill(page, 0, 0, 0);
                        HPDF_Page_TextOut(page, HPDF_REAL(tx), HPDF_REAL(y - rowHeight + 2.5), text.constData());
                        HPDF_Page_EndText(page);
                    }
                    cx += w;
                }
                y -= rowHeight;
            }
            // Labels pages as "row band - slice", e.g. "1 - 2".
            const QByteArray label = QByteArray::number(pageNo) + " - " + QByteArray::number(++slice);
            HPDF_Page_BeginText(page);
            HPDF_Page_SetFontAndSize(page, font, 10);
            HPDF_Page_TextOut(page, HPDF_REAL((right + 40) / 2), HPDF_REAL(bottom - 12), label.constData());
            HPDF_Page_EndText(page);
            // The next slice starts at the first column that did not fit.
            firstCol = lastCol;
        }
        firstRow += rowsOnPage;
        ++pageNo;
    }
    // Saving and freeing are inside the timed span, matching EndDocument on the engine side.
    HPDF_SaveToFile(pdf, QFile::encodeName(path).constData());
    HPDF_Free(pdf);
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Used only when no folder is given; files written there are removed when it goes out of scope
    // at exit.
    QTemporaryDir scratch;
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : scratch.path();
    // A non-numeric count parses as 0 and is raised to 1.
    const int repetitions = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 3;
    QDir().mkpath(folder);
    const Table table = makeTable();

    QTextStream out(stdout);
    // −1 marks "no run yet", so the first result becomes the best.
    qint64 bestOurs = -1, bestHaru = -1;
    QString oursPath;
    const QString haruPath = QDir(folder).filePath(QStringLiteral("libharu-grid.pdf"));
    for (int i = 0; i < repetitions; ++i) {
        QString path;
        const qint64 ours = writeWithEngine(table, folder, &path);
        const qint64 haru = writeWithHaru(table, haruPath);
        // The engine may pick a new file name each run, so earlier copies are deleted and only the
        // last remains; the libharu file is simply overwritten.
        if (!oursPath.isEmpty() && oursPath != path)
            QFile::remove(oursPath);
        oursPath = path;
        bestOurs = bestOurs < 0 ? ours : std::min(bestOurs, ours);
        bestHaru = bestHaru < 0 ? haru : std::min(bestHaru, haru);
    }
    out << "grid: " << DataRows << " rows x " << Columns << " columns, A3 landscape, best of " << repetitions << "\n";
    out << "engine:  " << QString::number(bestOurs / 1e6, 'f', 1) << " ms, " << QFileInfo(oursPath).size() << " bytes ("
        << oursPath << ")\n";
    out << "libharu: " << QString::number(bestHaru / 1e6, 'f', 1) << " ms, " << QFileInfo(haruPath).size() << " bytes ("
        << haruPath << ")\n";
    // A value above 1 means the engine was slower than libharu.
    out << "ratio engine/libharu: " << QString::number(double(bestOurs) / double(bestHaru), 'f', 2) << "\n";
    return 0;
}
