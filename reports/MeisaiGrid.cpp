/*
 * Drives a TNPGridBase as a detail-report table. SetHeading resets it to the four heading rows;
 * the caller then appends heading, ingredient and total rows in reading order and calls FitNames
 * last. Column 0 holds names, column 1 the net amount, then one column per chosen entry, then the
 * composition ratio if requested. AddLineRow adds into Sums objects the caller owns and resets
 * between levels, and AddTotalRow prints them back.
 */
#include "reports/MeisaiGrid.h"

#include "core/NutritionProperty.h"
#include "reports/ReportFormat.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGridBase.h"
#include "reports/TNPRow.h"

void MeisaiGrid::Sums::add(const Sums &other)
{
    // Adds only over the shorter of the two lists; extra slots on either side are left unchanged.
    for (qsizetype i = 0; i < Values.size() && i < other.Values.size(); ++i)
        Values[i] += other.Values[i];
    Net += other.Net;
}

// With six entries and the composition column the grid has 2 + 6 + 1 = 9 columns, the ratio in
// column 8.
MeisaiGrid::MeisaiGrid(TNPGridBase *grid, TPDFContents *canvas, const MeisaiData::Columns &columns, bool composition)
    : m_grid(grid),
      m_canvas(canvas),
      m_columns(columns),
      m_composition(composition),
      m_colCount(2 + int(columns.Items.size()) + (composition ? 1 : 0))
{
}

void MeisaiGrid::SetHeading(const QString (&labels)[HeadingRows], bool indentStep, int labelTopBorderRow,
                            int labelIndent, bool centreNetHeading)
{
    m_grid->SetRowCount(HeadingRows);
    m_grid->SetColCount(2);
    m_grid->SetColCount(m_colCount);
    m_grid->SetTitleRows(HeadingRows);
    m_grid->SetTitleCols(1);
    m_lineRows = 0;
    // Every heading cell is cleared and restyled here, so a grid reused for the next day keeps no
    // earlier labels or borders.
    for (int c = 0; c < m_colCount; ++c) {
        m_grid->GetColumn(c)->SetRLineWrite(c == m_colCount - 1);
        for (int r = 0; r < HeadingRows; ++r) {
            TNPCell *cell = m_grid->GetCell(c, r);
            cell->Value.clear();
            cell->TopLine.Write = r == 0;
            cell->BottomLine.Write = r == HeadingRows - 1;
            // Value columns are always centred, the net heading only when centreNetHeading is set;
            // the rest stay left.
            cell->Align = c >= FirstValueCol() || (c == NetCol() && centreNetHeading) ? alCenter : alLeft;
            cell->Indent = 0;
            cell->Fill = false;
        }
    }
    for (int r = 0; r < HeadingRows; ++r) {
        TNPCell *cell = m_grid->GetCell(0, r);
        cell->Value = labels[r];
        if (indentStep) {
            // Row r is indented r steps and rows 0 to 2 keep a top border, so the menu labels step
            // inwards; row 3 gets none.
            cell->Indent = r;
            cell->TopLine.Write = r <= 2;
        } else if (r == labelTopBorderRow) {
            cell->Indent = labelIndent;
            cell->TopLine.Write = true;
        }
    }
    // The net and composition headings use rows 0 and 3 only; rows 1 and 2 stay empty.
    m_grid->GetCell(NetCol(), 0)->Value = QStringLiteral("正味量");
    m_grid->GetCell(NetCol(), 3)->Value = QStringLiteral("(g)");
    for (qsizetype v = 0; v < m_columns.Items.size(); ++v) {
        const NutritionProperty *p = m_columns.Items[v];
        const QString lines[HeadingRows] = {p->PName1, p->PName2, p->PName3, p->PTanni};
        for (int r = 0; r < HeadingRows; ++r)
            m_grid->GetCell(FirstValueCol() + int(v), r)->Value = lines[r];
    }
    if (m_composition) {
        m_grid->GetCell(CompositionCol(), 0)->Value = QStringLiteral("構成比");
        m_grid->GetCell(CompositionCol(), 3)->Value = QStringLiteral("(%)");
    }
}

void MeisaiGrid::StyleDataRow(int row, int indent)
{
    // Each data row starts right-aligned with a left border in every cell and a right border only
    // in the last column; the name cell then goes back to left with the given indent.
    TNPRow *r = m_grid->GetRow(row);
    r->SetAlign(alRight);
    for (int c = 0; c < m_colCount; ++c) {
        TNPCell *cell = m_grid->GetCell(c, row);
        cell->LeftLine.Write = true;
        cell->RightLine.Write = c == m_colCount - 1;
    }
    TNPCell *name = m_grid->GetCell(0, row);
    name->Align = alLeft;
    name->Indent = indent;
}

void MeisaiGrid::AddHeadingRow(const QString &name, int indent)
{
    const int row = m_grid->AddRow();
    StyleDataRow(row, indent);
    TNPRow *r = m_grid->GetRow(row);
    r->SetAlign(alLeft);
    // No bottom line and no inner left borders make the heading one band; the ingredient row below
    // then sees no line above it and draws its own top line.
    r->SetBLineWrite(false);
    r->SetTLineWrite(true);
    for (int c = 1; c < m_colCount; ++c)
        m_grid->GetCell(c, row)->LeftLine.Write = false;
    TNPCell *cell = m_grid->GetCell(0, row);
    cell->Value = name;
    cell->Indent = indent;
}

void MeisaiGrid::AddLineRow(const MeisaiRec &rec, int indent, double composition, QList<Sums *> sums)
{
    const int row = m_grid->AddRow();
    StyleDataRow(row, indent);
    TNPRow *r = m_grid->GetRow(row);
    // The row above draws the line between them, unless it has none (a heading row).
    r->SetTLineWrite(row > HeadingRows && !m_grid->GetCell(0, row - 1)->BottomLine.Write);
    r->SetBLineWrite(true);
    r->SetBLineColor(MeisaiData::RowLineGrey);
    m_grid->GetCell(0, row)->Value = rec.Z_Name;
    m_grid->GetCell(NetCol(), row)->Value = ReportFormat::fixed(rec.syoumi, 2);
    // The net is added as rounded to two places, the figure printed: 12.346 shows as 12.35 and
    // 12.35 is added to every level.
    const double net = ReportFormat::printed(rec.syoumi, 2);
    for (Sums *s : sums)
        s->Net += net;
    for (qsizetype v = 0; v < m_columns.Items.size(); ++v) {
        const NutritionProperty &item = *m_columns.Items[v];
        const int slot = m_columns.Slots[v];
        // A slot past the end of Nutrition reads as 0, so a short record still fills every column.
        const double value = slot < rec.Nutrition.size() ? rec.Nutrition[slot] : 0.0;
        m_grid->GetCell(FirstValueCol() + int(v), row)->Value = ReportFormat::nutrient(item, value);
        const double shown = ReportFormat::printed(item, value);
        for (Sums *s : sums)
            s->Values[v] += shown;
    }
    if (m_composition)
        m_grid->GetCell(CompositionCol(), row)->Value = ReportFormat::fixed(composition, 2);
    // Only ingredient lines are counted; heading and total rows are not.
    ++m_lineRows;
}

void MeisaiGrid::AddTotalRow(const QString &label, int indent, const Sums &sums, bool topBorder)
{
    const int row = m_grid->AddRow();
    StyleDataRow(row, indent);
    TNPRow *r = m_grid->GetRow(row);
    r->SetFill(true);
    r->SetTLineWrite(topBorder);
    r->SetBLineWrite(true);
    // Black rather than the grey of ingredient rows; the top line is drawn only when topBorder is
    // set.
    r->SetBLineColor(clBlack);
    TNPCell *name = m_grid->GetCell(0, row);
    name->Value = label;
    name->Align = alLeft;
    m_grid->GetCell(NetCol(), row)->Value = ReportFormat::fixed(sums.Net, 2);
    // Slots missing from sums print as 0; the composition column is left as the row was added.
    for (qsizetype v = 0; v < m_columns.Items.size(); ++v)
        m_grid->GetCell(FirstValueCol() + int(v), row)->Value =
            ReportFormat::nutrient(*m_columns.Items[v], sums.Values.value(v));
}

void MeisaiGrid::AddFigureRow(const QString &label, double net, const QList<double> &values)
{
    Sums s;
    s.Net = net;
    s.Values = values;
    // AddTotalRow's formatting rounds each raw figure as printed; the net goes through two places.
    AddTotalRow(label, 0, s);
}

void MeisaiGrid::CloseWithBlackLine()
{
    const int row = m_grid->RowCount() - 1;
    // With only heading rows there is no data row to close.
    if (row < HeadingRows)
        return;
    TNPRow *r = m_grid->GetRow(row);
    // Turns the last row's grey line black, so the total after it starts under a black line.
    r->SetBLineWrite(true);
    r->SetBLineColor(clBlack);
}

void MeisaiGrid::FitNames(double nameWidth)
{
    // Heading rows are left as they are; every row below them is fitted.
    for (int row = HeadingRows; row < m_grid->RowCount(); ++row) {
        TNPCell *cell = m_grid->GetCell(0, row);
        const double room = TNPCell::TextRoom(nameWidth, cell->Indent * m_grid->DefaultIndentWidth());
        // Room is the column width less the indent steps; the smallest size is MinNameSize, or the
        // cell's own size when that is smaller.
        cell->FitText(m_canvas, room, qMin(MeisaiData::MinNameSize, cell->FontSize));
    }
}
