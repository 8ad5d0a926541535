/*
 * Draws one grid cell onto a PDF canvas and fits its text to the cell. A cell copies its column's
 * and row's style when it is created, measures itself across the columns and rows it covers
 * through SetMarge, and Print draws the fill, the borders and then the text at a top-left corner,
 * with y falling downward. FitText is meant to run before printing: it shrinks the font, or
 * switches the cell to wrapping and grows the row. DrawText then wraps with WrapLines when
 * WordWrap is set, and otherwise shortens the stored text until it fits.
 */
#include "reports/TNPCell.h"

#include "reports/TNPColumn.h"
#include "reports/TNPGridBase.h"
#include "reports/TNPRow.h"
#include "reports/pdf/TPDFContents.h"

#include <cmath>

namespace {

constexpr TColor FillGrey = 12500670; // red, green and blue 190

// Removes the last character of text, keeping surrogate pairs whole.
void chopCharacter(QString &text)
{
    const qsizetype n = text.size();
    // A lone surrogate at the end is removed as a single unit.
    const bool pair = n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate();
    text.chop(pair ? 2 : 1);
}

} // namespace

// The style is copied from the column and row. Later column setters still reach this cell because
// they write into every existing cell of the column.
TNPCell::TNPCell(TNPGridBase *owner, int columnNo, int rowNo)
    : FOwner(owner), FColumnNo(columnNo), FRowNo(rowNo)
{
    const TNPColumn *column = owner->GetColumn(columnNo);
    const TNPRow *row = owner->GetRow(rowNo);
    FontSize = column->FontSize();
    Font = column->Font();
    Align = column->Align();
    LeftLine = column->LeftLine();
    RightLine = column->RightLine();
    TopLine = row->TopLine();
    BottomLine = row->BottomLine();
}

TNPCell::~TNPCell() = default;

TNPColumn *TNPCell::Column() const
{
    return FOwner->GetColumn(FColumnNo);
}

TNPRow *TNPCell::Row() const
{
    return FOwner->GetRow(FRowNo);
}

void TNPCell::SetMarge(int margeCol, int margeRow)
{
    FMargeCol = margeCol;
    FMargeRow = margeRow;
    if (margeCol == 0 && margeRow == 0)
        return;
    // The covered block runs from this cell to (margeCol, margeRow), clipped to the grid; a
    // margeRow above this row still covers this row only. Example: cell (1, 2) with SetMarge(3, 2)
    // marks (2, 2) and (3, 2) as covered, and those cells then print nothing.
    for (int c = FColumnNo; c <= margeCol && c < FOwner->ColCount(); ++c) {
        for (int r = FRowNo; r <= qMax(margeRow, FRowNo) && r < FOwner->RowCount(); ++r) {
            if (c == FColumnNo && r == FRowNo)
                continue;
            if (TNPCell *covered = FOwner->CellOrNull(c, r))
                covered->FMarged = true;
        }
    }
}

double TNPCell::Width() const
{
    double w = FOwner->GetColumn(FColumnNo)->Width();
    // Merged columns past the grid's end are not counted, so a span beyond the last column yields
    // only the width of the columns that exist.
    for (int c = FColumnNo + 1; c <= FMargeCol && c < FOwner->ColCount(); ++c)
        w += FOwner->GetColumn(c)->Width();
    return w;
}

double TNPCell::Height() const
{
    double h = FOwner->GetRow(FRowNo)->Height();
    for (int r = FRowNo + 1; r <= FMargeRow && r < FOwner->RowCount(); ++r)
        h += FOwner->GetRow(r)->Height();
    return h;
}

void TNPCell::DrawBorder(TPDFContents *canvas, const TNPBorder &border, double x1, double y1, double x2, double y2)
{
    canvas->SetLineWidth(border.Width);
    canvas->SetLineJoinStyle(border.JoinStyle);
    canvas->SetLineCapStyle(border.CapStyle);
    canvas->SetStrokeColor(border.Color);
    canvas->LineTo(x1, y1, x2, y2);
}

void TNPCell::Print(TPDFContents *canvas, double left, double top)
{
    CTop = top;
    CLeft = left;
    // A covered cell still records its position, so Pos reports where it lies, but it draws
    // nothing; the covering cell draws over its area.
    if (FMarged)
        return;
    const double x = left;
    const double y = top;
    const double w = Width();
    const double h = Height();
    const double step = FOwner->DefaultIndentWidth();
    // Indent moves the fill, the top border and the text right by whole steps: Indent 2 with a
    // step of 12 starts them 24 points in.
    const double d = Indent * step;

    if (Fill) {
        canvas->SetFillColor(FillGrey);
        // Y falls downward, so the fill runs from one point below the top edge to the bottom edge,
        // leaving the top border uncovered, and starts after the indent.
        canvas->FillRect(x + d, y - 1, x + w, y - h, false);
        canvas->SetFillColor(clBlack);
    }
    if (TopLine.Write)
        DrawBorder(canvas, TopLine, x + d, y, x + w, y);
    if (LeftLine.Write) {
        DrawBorder(canvas, LeftLine, x, y, x, y - h);
        // Indent steps are marked like the column edge, so nested labels line up as a tree.
        for (int k = 1; k <= Indent; ++k)
            DrawBorder(canvas, LeftLine, x + k * step, y, x + k * step, y - h);
    }
    if (RightLine.Write)
        DrawBorder(canvas, RightLine, x + w, y, x + w, y - h);
    if (BottomLine.Write) {
        // The last title row's bottom border runs the full width to close the heading; other rows
        // leave the indented part open.
        const double bd = FRowNo + 1 == FOwner->TitleRows() ? 0 : d;
        DrawBorder(canvas, BottomLine, x + bd, y - h, x + w, y - h);
    }
    DrawText(canvas, x, y, w, h, d);
}

QStringList TNPCell::WrapLines(TPDFContents *canvas, TPDFFontID font, double size, const QString &text, double room)
{
    canvas->SetFont(font);
    canvas->SetFontSize(size);
    QStringList lines;
    QString rest = text;
    while (!rest.isEmpty()) {
        // A rest that fits whole ends the loop, so text that fits at once gives a single line.
        if (canvas->TextWidth(canvas->Encode(rest)) <= room) {
            lines.append(rest);
            break;
        }
        // The longest head that fits, whole characters only.
        qsizetype take = 0;
        qsizetype i = 0;
        // The head grows one character (or surrogate pair) at a time and stops at the first one
        // that overflows.
        while (i < rest.size()) {
            const qsizetype step = (rest.at(i).isHighSurrogate() && i + 1 < rest.size()) ? 2 : 1;
            if (canvas->TextWidth(canvas->Encode(QStringView(rest).first(i + step))) > room)
                break;
            i += step;
            take = i;
        }
        // When nothing fits, one character is taken anyway so the loop always advances.
        if (take == 0)
            take = (rest.at(0).isHighSurrogate() && rest.size() > 1) ? 2 : 1;
        // Prefer to break after a blank in the second half of the line: the words of a name stay whole.
        for (qsizetype k = take; k > take / 2 && take < rest.size(); --k) {
            // Position k - 1 is the candidate blank, and breaking at k keeps the blank at the end
            // of this line. Example: take 10 with a blank at index 6 gives take 7. There is no
            // search when the forced character is already the whole rest.
            const QChar c = rest.at(k - 1);
            if (c == u' ' || c == QChar(0x3000)) {
                take = k;
                break;
            }
        }
        lines.append(rest.left(take));
        rest = rest.mid(take);
    }
    return lines;
}

int TNPCell::FitText(TPDFContents *canvas, double room, double minSize)
{
    // An empty value needs no fitting and counts as one line.
    if (Value.isEmpty())
        return 1;
    canvas->SetFont(Font);
    canvas->SetFontSize(FontSize);
    const double width = canvas->TextWidth(canvas->Encode(Value));
    if (width <= room)
        return 1;
    // Widths scale with the size: the largest half-point size that fits.
    const double fitting = std::floor(FontSize * room / width * 2) / 2;
    if (fitting >= minSize) {
        FontSize = fitting;
        return 1;
    }
    // Below minSize the text wraps at minSize, or at the current size when that is already
    // smaller.
    FontSize = qMin(FontSize, minSize);
    WordWrap = true;
    const int lines = int(WrapLines(canvas, Font, FontSize, Value, room).size());
    TNPRow *row = Row();
    // The row only grows. Two lines at size 9 need 2 * 11 + 5 = 27 points, and a row that is
    // already taller keeps its height.
    row->SetHeight(qMax(row->Height(), WrappedHeight(lines, FontSize)));
    return lines;
}

void TNPCell::DrawText(TPDFContents *canvas, double x, double y, double w, double h, double d)
{
    // The fill colour and font are set before the empty check, so the canvas carries the cell's
    // text style even when nothing is drawn.
    canvas->SetFillColor(FontColor);
    canvas->SetFont(Font);
    canvas->SetFontSize(FontSize);
    if (Value.isEmpty())
        return;
    QByteArray bytes = canvas->Encode(Value);
    double textWidth = canvas->TextWidth(bytes);
    // A wrapping cell whose text already fits takes the single-line path below.
    if (WordWrap && textWidth > TextRoom(w, d)) {
        const QStringList lines = WrapLines(canvas, Font, FontSize, Value, TextRoom(w, d));
        const double advance = FontSize + 2;
        // Centres the block of lines vertically in h and gives the first baseline. Each later line
        // moves down by advance, the same step that WrappedHeight allows per line.
        double baseline = y - (h - lines.size() * advance) / 2 - advance + 2 + FontSize * 0.12;
        for (const QString &line : lines) {
            const QByteArray part = canvas->Encode(line);
            double tx = x + d + 2;
            // Right alignment measures from the cell's right edge and ignores the indent; centring
            // uses the space after the indent.
            if (Align == alRight)
                tx = x + w - canvas->TextWidth(part) - 2;
            else if (Align == alCenter)
                tx = x + d + (w - d - canvas->TextWidth(part)) / 2;
            canvas->TextOut(tx, baseline, part);
            baseline -= advance;
        }
        return;
    }
    const double room = w - d;
    // With no room left after the indent, the text is drawn unshortened.
    if (room > 0) {
        while (textWidth > room && !Value.isEmpty()) {
            // Value itself is shortened, so a later Print starts from the cut text.
            chopCharacter(Value);
            bytes = canvas->Encode(Value);
            textWidth = canvas->TextWidth(bytes);
        }
    }
    double tx = x + d + 2;
    if (Align == alRight)
        tx = x + w - textWidth - 2;
    else if (Align == alCenter)
        tx = x + d + (w - d - textWidth) / 2;
    const double e = FOwner->BaselineUnit(canvas, *this);
    // The baseline is placed so that a block of height e sits centred in the cell: h 17 and e 10
    // give y - 13.
    canvas->TextOut(tx, y - h + (h - e + 1) / 2, bytes);
}
