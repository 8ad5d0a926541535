/*
 * Lays out an exchange table on one report grid. Heading sets the column widths from the table's
 * percentages and writes the four heading rows, squeezing long group descriptions into rows 1 to
 * 3. AddDay cuts the grid back to those heading rows and lets a DayWriter append the meal, dish
 * and ingredient rows with their totals. Names are fitted to the name column's width, which only
 * Heading sets, so Heading must run before AddDay. Each row kind sets its own lines: ingredient
 * rows get a thin bottom line, and totals are filled rows with a black line.
 */
#include "calculation/ExchangeReportLayout.h"

#include "calculation/TCalc.h"
#include "calculation/TExchangePrint.h"
#include "core/NutritionProperty.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPRow.h"
#include "reports/pdf/TPDFContents.h"

#include <cmath>

namespace ExchangeReportLayout {

namespace {

// Bottom line colour of ingredient rows; totals and closing lines use black instead.
constexpr TColor LineGrey = 12500670; // the thin line between ingredient rows
// Names are set smaller rather than cut, down to this size.
constexpr double MinNameSize = 6;

enum class RowKind { Heading, Ingredient, SubTotal, DayTotal };

// Splits text into lines no wider than room at the canvas's current font and size.
QStringList wrap(const QString &text, TPDFContents *canvas, double room)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate with a unit after it counts as one character of two units, so a
        // character outside the basic plane is never split between lines.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString next = line + text.mid(i, n);
        // The check for an empty line lets a single character wider than room stand alone on its
        // own line instead of being dropped.
        if (!line.isEmpty() && canvas->TextWidth(canvas->Encode(next)) > room) {
            lines.append(line);
            line = text.mid(i, n);
        } else {
            line = next;
        }
        // Steps past the low surrogate already taken with its high surrogate.
        i += n - 1;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The second heading of a group column: in row 2 when it fits there, otherwise set smaller and
// spread over rows 1 to 3 (the long descriptions of the diabetes groups). A description that three
// lines at the smallest size cannot hold is shared out over the three rows, which grow to hold
// their lines: a heading is never cut.
void GroupSubHeading(TNPGrid &grid, int col, const QString &text, double room)
{
    TPDFContents *canvas = grid.Canv();
    const double size = grid.GetColumn(col)->FontSize();
    canvas->SetFont(grid.GetColumn(col)->Font());
    canvas->SetFontSize(size);
    // Text that fits at the column's own size goes only into row 2, leaving rows 1 and 3 empty.
    if (text.isEmpty() || canvas->TextWidth(canvas->Encode(text)) <= room) {
        grid.GetCell(col, 2)->Value = text;
        return;
    }
    constexpr int Lines = 3;
    double s = size;
    QStringList lines;
    // Tries sizes from the column's size down to MinNameSize in steps of 0.5 and stops at the
    // first size that gives three lines or fewer.
    for (; s >= MinNameSize; s -= 0.5) {
        canvas->SetFontSize(s);
        lines = wrap(text, canvas, room);
        if (lines.size() <= Lines)
            break;
    }
    // When no size was small enough, the loop leaves s 0.5 below MinNameSize, the size the last
    // lines were wrapped at; this puts it back.
    s = qMax(s, MinNameSize);
    // Lines are shared out by rounding up. For example, 7 lines give 3 per row (3, 3 and 1), and 3
    // lines give 1 per row.
    const int perRow = int((lines.size() + Lines - 1) / Lines);
    for (int k = 0; k < Lines; ++k) {
        TNPCell *cell = grid.GetCell(col, 1 + k);
        // The lines are cut from the text with no separator, so they are joined back without one.
        cell->Value = lines.mid(k * perRow, perRow).join(QString());
        cell->FontSize = s;
        // A row is made taller only when a cell holds more than one line. It never shrinks below a
        // height that another group column already needed.
        if (perRow > 1) {
            cell->WordWrap = true;
            TNPRow *row = grid.GetRow(1 + k);
            row->SetHeight(qMax(row->Height(), TNPCell::WrappedHeight(perRow, s)));
        }
    }
}

// Appends the rows of one day and counts the ingredient rows it writes.
class DayWriter
{
public:
    DayWriter(TNPGrid &grid, const TExchangePrint &table)
        : m_grid(grid)
        , m_table(table)
        , m_cols(grid.ColCount())
    {
        // The name column's width as the grid computes it from its ratio at print time; a name
        // keeps 2 points from either border.
        m_nameWidth = grid.GetColumn(0)->Width();
    }

    void Write(const ExchangeDay &day)
    {
        // In the food-service form there are no meal headings or meal totals, and everything sits
        // one indent level higher: dishes at 0 and ingredients at 1, instead of meals at 0, dishes
        // at 1 and ingredients at 2.
        const bool kyo = m_table.IsKyo();
        for (const ExchangeRun &meal : day.Meals) {
            if (!kyo)
                Heading(day.Data.at(meal.First).MealName, 0);
            for (const ExchangeRun &dish : day.Dishes) {
                // Only dishes whose line range lies inside this meal's range are written under it.
                if (dish.First < meal.First || dish.Last > meal.Last)
                    continue;
                Heading(day.Data.at(dish.First).RName, kyo ? 0 : 1);
                for (int i = dish.First; i <= dish.Last; ++i)
                    Ingredient(day.Data.at(i), kyo ? 1 : 2);
                // The black line goes onto the last ingredient row before the total row is added,
                // so it separates the lines from their total.
                BlackLine();
                Total(RowKind::SubTotal, kyo ? QStringLiteral("食品計") : QStringLiteral("料理計"), kyo ? 0 : 1, dish.Sum);
            }
            if (!kyo) {
                BlackLine();
                Total(RowKind::SubTotal, QStringLiteral("食事計"), 0, meal.Sum);
            }
        }
        // Closes the last subtotal with a black line above the day total.
        BlackLine();
        Total(RowKind::DayTotal, kyo ? QStringLiteral("メニュー計") : QStringLiteral("日計"), 0, day.SumRec);
    }

    int IngredientRows() const { return m_ingredients; }

private:
    int NewRow(RowKind kind)
    {
        const int r = m_grid.AddRow();
        TNPRow *row = m_grid.GetRow(r);
        // An ingredient row draws a top line only when the row above has no bottom line, as after
        // a heading, so rows never get a double line between them.
        const bool aboveHasBottom = m_grid.GetRow(r - 1)->BottomLine().Write;
        switch (kind) {
        case RowKind::Heading:
            row->SetAlign(alLeft);
            row->SetBLineWrite(false);
            // Left lines are cleared on every column after the name, so a heading reads as one
            // band across the table.
            for (int c = 1; c < m_cols; ++c)
                m_grid.GetCell(c, r)->LeftLine.Write = false;
            break;
        case RowKind::Ingredient:
            row->SetAlign(alRight);
            row->SetTLineWrite(!aboveHasBottom);
            row->SetBLineWrite(true);
            row->SetBLineColor(LineGrey);
            break;
        case RowKind::SubTotal:
        case RowKind::DayTotal:
            row->SetAlign(alRight);
            row->SetFill(true);
            // Only a subtotal turns off its top line; a day total keeps whatever top line the row
            // has by default.
            if (kind == RowKind::SubTotal)
                row->SetTLineWrite(false);
            row->SetBLineWrite(true);
            row->SetBLineColor(clBlack);
            break;
        }
        // Each appended row closes the table's right border on its last column.
        m_grid.GetCell(m_cols - 1, r)->RightLine.Write = true;
        return r;
    }

    TNPCell *Name(int r, const QString &text, int indent, TNPAlign align)
    {
        TNPCell *cell = m_grid.GetCell(0, r);
        cell->Value = text;
        cell->Indent = indent;
        cell->Align = align;
        // Room is the name column's width, minus one indent width per level, minus 4 points for
        // the border gaps. For example, width 120, indent 2 and an indent width of 10 give 96.
        FitText(*cell, m_grid.Canv(), m_nameWidth - indent * m_grid.DefaultIndentWidth() - 4, MinNameSize);
        return cell;
    }

    void Heading(const QString &text, int indent)
    {
        const int r = NewRow(RowKind::Heading);
        Name(r, text, indent, alLeft);
    }

    void Ingredient(const ExchangeRec &rec, int indent)
    {
        const int r = NewRow(RowKind::Ingredient);
        Name(r, rec.Name, indent, alLeft);
        int c = 1;
        // The net amount always shows two decimals. Group units go through UnitText, so a missing
        // or near-zero unit leaves the cell empty.
        m_grid.GetCell(c++, r)->Value = TCalc::formatText(2, rec.Syoumi);
        for (int i = 0; i < m_table.UnitCount(); ++i)
            m_grid.GetCell(c++, r)->Value = UnitText(rec.Units.value(i));
        for (int i = 0; i < m_table.ValueCount(); ++i)
            m_grid.GetCell(c++, r)->Value = TCalc::formatText(m_table.ValueEntry(i), rec.Values.value(i));
        ++m_ingredients;
    }

    void Total(RowKind kind, const QString &label, int indent, const QList<double> &sum)
    {
        const int r = NewRow(kind);
        Name(r, label, indent, alRight);
        int c = 1;
        // The sum list holds the units from slot 0, then the values, and the net amount at
        // NetSlot.
        m_grid.GetCell(c++, r)->Value = TCalc::formatText(2, sum.value(m_table.NetSlot()));
        int slot = 0;
        // Group totals are shown even when they are 0.0.
        for (int i = 0; i < m_table.UnitCount(); ++i)
            m_grid.GetCell(c++, r)->Value = TCalc::formatText(1, sum.value(slot++));
        for (int i = 0; i < m_table.ValueCount(); ++i)
            m_grid.GetCell(c++, r)->Value = TCalc::formatText(m_table.ValueEntry(i), sum.value(slot++));
    }

    // The last row so far gets a black bottom line.
    void BlackLine()
    {
        // The row that gets the black line is whichever row was appended last.
        TNPRow *row = m_grid.GetRow(m_grid.RowCount() - 1);
        row->SetBLineWrite(true);
        row->SetBLineColor(clBlack);
    }

    TNPGrid &m_grid;
    const TExchangePrint &m_table;
    const int m_cols;
    double m_nameWidth = 0;
    int m_ingredients = 0;
};

} // namespace

QString UnitText(double units)
{
    const QString text = TCalc::formatText(1, units);
    // The comparison is on the text, so anything that rounds to zero gives an empty cell. For
    // example, 0.04 and -0.04 both give "0.0" and show nothing, while 0.05 shows "0.1".
    return text == QStringLiteral("0.0") ? QString() : text;
}

void FitText(TNPCell &cell, TPDFContents *canvas, double room, double minSize)
{
    // Empty text or no room at all leaves the cell as it is.
    if (cell.Value.isEmpty() || room <= 0)
        return;
    // A cell already smaller than minSize keeps its own size as the floor, so fitting never makes
    // it larger.
    cell.FitText(canvas, room, qMin(minSize, cell.FontSize));
}

void Heading(TNPGrid &grid, const TExchangePrint &table, TNPPageSize size, double bodyWidth)
{
    const int units = table.UnitCount();
    const int values = table.ValueCount();
    // The columns are the name, the net amount, one per exchange group, and one per nutrient
    // value.
    const int cols = 2 + units + values;
    grid.SetColCount(cols);
    grid.SetRowCount(TitleRows);
    grid.SetTitleRows(TitleRows);
    grid.SetTitleCols(1);
    grid.SetDefoltFont(fiGothic, table.PrintFontSize(size));
    for (int c = 0; c < cols; ++c) {
        TNPColumn *column = grid.GetColumn(c);
        const double percent = c == 0 ? table.FirstColumnPercent() : table.OtherColumnPercent();
        column->SetWidthOfSizeRatio(percent);
        // Known now so that names can be fitted before printing; the print computes the same.
        column->SetWidth(bodyWidth * percent / 100);
        if (c > 0)
            column->SetAlign(alCenter);
    }
    // Only the last column draws the table's right border.
    grid.GetColumn(cols - 1)->SetRLineWrite(true);

    // The four heading rows read as one block: there are no lines between them, only a line under
    // row 3.
    grid.GetRow(0)->SetBLineWrite(false);
    for (int r = 1; r < TitleRows; ++r) {
        grid.GetRow(r)->SetTLineWrite(false);
        grid.GetRow(r)->SetBLineWrite(r == TitleRows - 1);
    }

    // Column 0: the levels of the rows below, each label under a line of its own.
    const bool kyo = table.IsKyo();
    // One label per heading row, naming the level and indent of the rows below; the empty labels
    // carry on the level above.
    const QStringList names = kyo ? QStringList{QStringLiteral("食品名"), QString(), QStringLiteral("材料名"), QString()}
                                  : QStringList{QStringLiteral("食事"), QStringLiteral("料理名"), QStringLiteral("材料名"), QString()};
    const QList<int> indents = kyo ? QList<int>{0, 0, 1, 1} : QList<int>{0, 1, 2, 2};
    for (int r = 0; r < TitleRows; ++r) {
        TNPCell *cell = grid.GetCell(0, r);
        cell->Value = names.at(r);
        cell->Indent = indents.at(r);
        // A top line is drawn only at row 0 and above a non-empty label, so each label sits under
        // its own line.
        cell->TopLine.Write = r == 0 || !names.at(r).isEmpty();
    }
    grid.GetCell(1, 0)->Value = QStringLiteral("正味量");
    grid.GetCell(1, 3)->Value = QStringLiteral("(g)");

    // Room for a group's second heading is the column's width less 2 points on either side.
    const double groupRoom = bodyWidth * table.OtherColumnPercent() / 100 - 4;
    for (int i = 0; i < units; ++i) {
        const ExchangeHeading &h = table.Headings().at(i);
        // Row 0 holds the group name; rows 1 to 3 are left to GroupSubHeading.
        grid.GetCell(2 + i, 0)->Value = h.Name;
        GroupSubHeading(grid, 2 + i, h.SubName, groupRoom);
    }
    for (int i = 0; i < values; ++i) {
        const ExchangeValueColumn &v = table.ValueColumns().at(i);
        const NutritionProperty *e = table.ValueEntry(i);
        QStringList lines;
        // A caption of its own takes the first line and pushes the entry's lines down, dropping
        // PName3. Without a catalogue entry, the view column's entry name alone is shown.
        if (!v.PrintCaption.isEmpty())
            lines = {v.PrintCaption, e ? e->PName1 : QString(), e ? e->PName2 : QString(), e ? e->PTanni : QString()};
        else if (e)
            lines = {e->PName1, e->PName2, e->PName3, e->PTanni};
        else
            lines = {v.Entry, QString(), QString(), QString()};
        for (int r = 0; r < TitleRows; ++r)
            grid.GetCell(2 + units + i, r)->Value = lines.at(r);
    }
}

int AddDay(TNPGrid &grid, const TExchangePrint &table, const ExchangeDay &day)
{
    // Dropping back to the heading rows removes any rows from a day written before, so each day
    // starts on a fresh grid below the same heading.
    grid.SetRowCount(TitleRows);
    DayWriter writer(grid, table);
    writer.Write(day);
    return writer.IngredientRows();
}

} // namespace ExchangeReportLayout
