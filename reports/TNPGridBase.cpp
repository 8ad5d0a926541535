/*
 * Keeps the grid as column and row objects plus a column-major table of owned cells, and prints as
 * much of it as fits on one page at a time. Resizing keeps the table rectangular and creates
 * intake-status cells in the graph column below the title rows. PrintCells recomputes the column
 * widths, draws rows top-down and columns left to right, and repeats the title rows and columns.
 * It stores in FNextRow and FNextCol where the next page resumes, and a derived grid calls it once
 * per page until both are 0.
 */
#include "reports/TNPGridBase.h"

#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPISCell.h"
#include "reports/TNPISLegend.h"
#include "reports/TNPRow.h"
#include "reports/pdf/TPDFContents.h"
#include "reports/pdf/TPDFException.h"

namespace {

constexpr char WhiteSquare[] = "\x81\xa0"; // "□"
constexpr int LegendRoom = 45;

[[noreturn]] void invalidIndex(int index)
{
    throw TPDFException(QStringLiteral("Internel Error Invalid Index %1").arg(index));
}

} // namespace

TNPGridBase::TNPGridBase(TPDFContents *canvas) : TNPPrintItem(canvas)
{
    // Starting with one column and one row means a new grid already has cell (0, 0).
    SetColCount(1);
    SetRowCount(1);
}

TNPGridBase::~TNPGridBase() = default;

std::unique_ptr<TNPCell> TNPGridBase::NewCell(int col, int row)
{
    // The title rows of the graph column stay plain cells.
    if (col == FISGraphCol && row >= FTitleRows)
        return std::make_unique<TNPISCell>(this, col, row);
    return std::make_unique<TNPCell>(this, col, row);
}

void TNPGridBase::SetColCount(int value)
{
    value = qMax(0, value);
    // Removing a column drops its cells with it.
    while (ColCount() > value) {
        FCells.pop_back();
        FColumns.pop_back();
    }
    while (ColCount() < value) {
        const int c = ColCount();
        FColumns.push_back(std::make_unique<TNPColumn>(this, c));
        FCells.emplace_back();
        // Each new column gets a cell for every existing row, so every column keeps RowCount
        // cells.
        FCells.back().reserve(FRows.size());
        for (int r = 0; r < RowCount(); ++r)
            FCells.back().push_back(NewCell(c, r));
    }
    // A graph column removed by shrinking is forgotten.
    if (FISGraphCol >= ColCount())
        FISGraphCol = -1;
}

void TNPGridBase::SetRowCount(int value)
{
    value = qMax(0, value);
    while (RowCount() > value) {
        // Rows are cut from the bottom of every column.
        for (auto &column : FCells)
            column.pop_back();
        FRows.pop_back();
    }
    while (RowCount() < value) {
        const int r = RowCount();
        FRows.push_back(std::make_unique<TNPRow>(this, r));
        for (int c = 0; c < ColCount(); ++c)
            FCells[size_t(c)].push_back(NewCell(c, r));
    }
    // Paging that points past the shortened grid restarts from the top.
    if (FNextRow >= RowCount())
        FNextRow = 0;
}

int TNPGridBase::AddRow()
{
    SetRowCount(RowCount() + 1);
    return RowCount() - 1;
}

void TNPGridBase::SetGraphCol(int value)
{
    // A negative value is stored as given and converts no cells; cells already converted stay
    // intake-status cells.
    if (value >= ColCount())
        return;
    FISGraphCol = value;
    if (value < 0)
        return;
    // Existing cells below the title rows are replaced by new ones, which lose their text and take
    // fresh settings from their column and row. Rows added later get intake-status cells through
    // NewCell.
    for (int r = FTitleRows; r < RowCount(); ++r)
        FCells[size_t(value)][size_t(r)] = std::make_unique<TNPISCell>(this, value, r);
}

TNPColumn *TNPGridBase::GetColumn(int index) const
{
    if (index < 0 || index >= ColCount())
        invalidIndex(index);
    return FColumns[size_t(index)].get();
}

TNPRow *TNPGridBase::GetRow(int index) const
{
    if (index < 0 || index >= RowCount())
        invalidIndex(index);
    return FRows[size_t(index)].get();
}

TNPCell *TNPGridBase::GetCell(int col, int row) const
{
    if (col < 0 || col >= ColCount())
        invalidIndex(col);
    if (row < 0 || row >= RowCount())
        invalidIndex(row);
    return FCells[size_t(col)][size_t(row)].get();
}

TNPCell *TNPGridBase::CellOrNull(int col, int row) const
{
    // Checks the table itself rather than the counts, so it also works while a column or row is
    // still being built.
    if (col < 0 || col >= int(FCells.size()) || row < 0 || row >= int(FCells[size_t(col)].size()))
        return nullptr;
    return FCells[size_t(col)][size_t(row)].get();
}

double TNPGridBase::GetFontWidth(double fontSize)
{
    FCanv->SetFont(FDefFont);
    FCanv->SetFontSize(fontSize);
    return FCanv->TextWidth(WhiteSquare) + 4;
}

void TNPGridBase::SetDefoltFont(TPDFFontID style, double size)
{
    FDefFont = style;
    FDefFontSize = size;
    // The canvas font is put back afterwards, whereas SetDefaultFontSize leaves the default font
    // and size set on the canvas.
    const TPDFFontID savedFont = FCanv->Font();
    const double savedSize = FCanv->FontSize();
    FCanv->SetFont(style);
    FCanv->SetFontSize(size);
    FDefWidth = FCanv->TextWidth(WhiteSquare) + 4;
    FCanv->SetFont(savedFont);
    FCanv->SetFontSize(savedSize);
    // Every column and row is reset, so column-specific fonts set earlier are overwritten.
    for (auto &column : FColumns) {
        column->SetFont(style);
        column->SetFontSize(size);
    }
    for (auto &row : FRows) {
        row->SetFont(style);
        row->SetFontSize(size);
    }
}

void TNPGridBase::SetDefaultFont(TPDFFontID value)
{
    TNPPrintItem::SetDefaultFont(value);
    for (auto &column : FColumns)
        column->SetFont(value);
    for (auto &row : FRows)
        row->SetFont(value);
}

void TNPGridBase::SetDefaultFontSize(double value)
{
    TNPPrintItem::SetDefaultFontSize(value);
    for (auto &column : FColumns)
        column->SetFontSize(value);
    for (auto &row : FRows)
        row->SetFontSize(value);
    FCanv->SetFont(FDefFont);
    FCanv->SetFontSize(value);
    FDefWidth = FCanv->TextWidth(WhiteSquare) + 4;
}

double TNPGridBase::BaselineUnit(TPDFContents *, const TNPCell &cell) const
{
    return cell.FontSize;
}

TNPRect TNPGridBase::GridArea(const TNPRect &area) const
{
    TNPRect r = area;
    if (FISGraphCol >= 0)
        r.Bottom += LegendRoom;
    return r;
}

void TNPGridBase::ComputeColumnWidths(const TNPRect &rect)
{
    for (auto &column : FColumns) {
        // This runs before every page, so widths follow the current fonts. Width by squares is the
        // width of that many squares plus 2; a ratio is applied afterwards and overrides it, so 25
        // on a rect 800 wide gives 200.
        if (column->WidthOfStrLen() != 0) {
            FCanv->SetFont(column->Font());
            FCanv->SetFontSize(column->FontSize());
            const QByteArray squares = QByteArray(WhiteSquare).repeated(qMax(0, column->WidthOfStrLen()));
            column->SetWidth(FCanv->TextWidth(squares) + 2);
        }
        if (column->WidthOfSizeRatio() != 0)
            column->SetWidth((rect.Right - rect.Left) * column->WidthOfSizeRatio() / 100.0);
    }
}

void TNPGridBase::CloseLine(const TNPBorder &border, double x1, double y1, double x2, double y2)
{
    FCanv->SetLineWidth(border.Width);
    FCanv->SetStrokeColor(border.Color);
    FCanv->LineTo(x1, y1, x2, y2);
}

void TNPGridBase::DrawCellClipped(TNPCell &cell, double x, double y, const TNPRect &clip)
{
    // The clip path lasts only between save and restore, so later cells draw unclipped.
    FCanv->pSaveGState();
    FCanv->pMoveTo(clip.Left, clip.Top);
    FCanv->pLineTo(clip.Left, clip.Bottom);
    FCanv->pLineTo(clip.Right, clip.Bottom);
    FCanv->pLineTo(clip.Right, clip.Top);
    FCanv->pClosePath();
    FCanv->pClip();
    FCanv->pEndPath();
    cell.Print(FCanv, x, y);
    FCanv->pRestoreGState();
}

TNPGridBase::TNPGridPass TNPGridBase::PrintCells(const TNPRect &rect)
{
    ComputeColumnWidths(rect);
    TNPGridPass pass;
    double y = rect.Top;
    double previousRight = rect.Left;
    bool rowProgress = false; // a row not printed before has been drawn on this page
    int lastRow = -1;
    int lastCol = -1;
    int r = 0;
    while (r < RowCount()) {
        // Example: with 30 rows and 2 title rows, if the first page drew rows 0 to 11, the next
        // page draws rows 0 and 1 and then jumps to 12.
        if (FNextRow > 0 && r >= FTitleRows && r < FNextRow)
            r = FNextRow; // title rows repeat; rows of earlier pages do not
        if (r >= RowCount())
            break;
        const TNPRow *row = FRows[size_t(r)].get();
        const double h = row->Height();
        bool clipRow = false;
        // A row that does not fit ends the page once a new row is on it, and that row's top border
        // is drawn at y across the columns above to close the table. Only on a page with no new
        // row yet is the row clipped instead.
        if (y - h < rect.Bottom) {
            if (rowProgress) {
                CloseLine(row->TopLine(), rect.Left, y, previousRight, y);
                pass.AllRows = false;
                break;
            }
            clipRow = true; // taller than what the page has left for it: cut at the bottom
        }
        double x = rect.Left;
        bool colProgress = false;
        // Reset for each row, so the pass reports whether the last row drawn reached the last
        // column.
        pass.AllCols = true;
        int c = 0;
        while (c < ColCount()) {
            if (FNextCol > 0 && c >= FTitleCols && c < FNextCol)
                c = FNextCol;
            if (c >= ColCount())
                break;
            const TNPColumn *column = FColumns[size_t(c)].get();
            const double w = column->Width();
            bool clipCol = false;
            if (x + w > rect.Right) {
                if (colProgress) {
                    // The last column drawn gets its right edge closed before the columns that did
                    // not fit.
                    CloseLine(FColumns[size_t(lastCol)]->RightLine(), x, y, x, y - h);
                    pass.AllCols = false;
                    break;
                }
                clipCol = true; // wider than the page: cut at the right edge
            }
            TNPCell &cell = *FCells[size_t(c)][size_t(r)];
            if (clipRow || clipCol)
                DrawCellClipped(cell, x, y, rect);
            else
                cell.Print(FCanv, x, y);
            // Title columns repeated on a later slice do not count as progress, so every slice
            // brings at least one new column or clips one.
            if (c >= FNextCol)
                colProgress = true;
            lastCol = c;
            x += w;
            ++c;
        }
        if (r >= FNextRow)
            rowProgress = true;
        lastRow = r;
        previousRight = x;
        y -= h;
        ++r;
    }
    pass.Y = y;
    // Rows advance only when their columns are finished. A slice that leaves columns keeps
    // FNextRow, so the next page redraws the same rows starting from FNextCol.
    if (pass.AllCols) {
        FNextCol = 0;
        FNextRow = pass.AllRows ? 0 : lastRow + 1;
    } else {
        FNextCol = lastCol + 1; // the same rows again, with the next slice of columns
    }
    return pass;
}

void TNPGridBase::DrawLegendIfAny(double left, double y, bool singleGridWording)
{
    // The legend font is set even when there is no legend.
    FCanv->SetFont(fiGothic);
    FCanv->SetFontSize(11);
    FCanv->SetFillColor(clBlack);
    if (FISGraphCol < 0)
        return;
    // The colours come from the first cell below the title rows; when that cell is not an
    // intake-status cell, default colours are used.
    const auto *sample = dynamic_cast<const TNPISCell *>(CellOrNull(FISGraphCol, FTitleRows));
    TNPISLegend::Draw(FCanv, left, y, sample ? sample->Colors : TNPISColors(), singleGridWording);
}
