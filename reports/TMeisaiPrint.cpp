/*
 * Prints the menu detail report and two food-service variants from rows of the menu view. GetData
 * reads the rows once, and Ready reads them on first use. Build splits the rows into days of
 * consecutive equal dates; for each day it sets the fourth subtitle, fills the grid through
 * FillDay and prints. The food-service classes have their own FillDay, columns and widths;
 * TKyoMeisaiPrint2 prints the six fixed nutrients in proportional columns.
 */
#include "reports/TMeisaiPrint.h"

#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "reports/MeisaiGrid.h"
#include "reports/ReportFormat.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TVSKPdf.h"
#include "reports/pdf/TPDFContents.h"

namespace {

constexpr char WhiteSquare[] = "\x81\xa0"; // "□"

} // namespace

// A null catalogue falls back to the shared instance, which may itself be null; GetData checks for
// that.
TMeisaiPrint::TMeisaiPrint(const TNutritionPropertys *catalogue)
    : m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
}

TMeisaiPrint::~TMeisaiPrint() = default;

bool TMeisaiPrint::GetData(VTConnection *con)
{
    // Set before anything can fail, so Ready reads at most once even after a failed read; only an
    // explicit GetData call reads again.
    m_read = true;
    m_readOk = false;
    m_lastError.clear();
    if (!con && TVortana::instance())
        con = TVortana::instance()->ROCon();
    if (!m_catalogue)
        return fail(QStringLiteral("TMeisaiPrint.GetData-ADOConnection ERR!"));
    m_readOk = MeisaiData::Read(con, QStringLiteral("P_ko_meisai"), *m_catalogue, m_data, QStringLiteral("TMeisaiPrint"),
                                &m_lastError);
    return m_readOk;
}

bool TMeisaiPrint::Ready()
{
    // The first call reads with the default connection; later calls return the stored outcome.
    if (!m_read)
        (void)GetData();
    return m_readOk;
}

QString TMeisaiPrint::ClipBordOut() const
{
    // The clipboard text always uses the visible columns, whatever a report prints.
    const MeisaiData::Columns cols = MeisaiData::visibleColumns(*m_catalogue);
    QString text = QStringLiteral("日付\t食事名\t料理名\t材料名\t正味量");
    for (const NutritionProperty *p : cols.Items)
        text += u'\t' + p->Name + p->PTanni;
    text += QStringLiteral("\r\n");
    // One line per row: fields joined by tabs, ended by CR LF, figures formatted as on the report;
    // a missing slot gives 0.
    for (const MeisaiRec &r : m_data) {
        QStringList fields = {r.Date_Txt, r.meal_Name, r.Ry_Name, r.Z_Name, ReportFormat::fixed(r.syoumi, 2)};
        for (qsizetype v = 0; v < cols.Items.size(); ++v)
            fields.append(ReportFormat::nutrient(*cols.Items[v], r.Nutrition.value(cols.Slots[v])));
        text += fields.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

std::unique_ptr<TVSKPdf> TMeisaiPrint::NewDocument(const TCalcFlags &flags, TNPPageSize size, const QString &folder,
                                                   const TVSKPdfDocument::Clock &clock) const
{
    auto doc = std::make_unique<TVSKPdf>(size, folder, clock);
    doc->Title.Value = flags.MainTitle.isEmpty() ? QStringLiteral("献立明細表") : flags.MainTitle;
    // The print date is shown when no program instance exists.
    doc->PrintDate = TVortana::instance() ? TVortana::instance()->PrintDate() : true;
    // Four subtitle rows: three come from flags, and Build sets the fourth for each day.
    doc->SetSubTitleRows(4);
    doc->SubTitle[0].Value = flags.Title1;
    doc->SubTitle[1].Value = flags.Title2;
    doc->SubTitle[2].Value = flags.Title3;
    return doc;
}

double TMeisaiPrint::SetNameColumnBySquares(TVSKPdf &doc, int squares, double fontSize)
{
    TNPGrid *grid = doc.Grid();
    grid->GetColumn(0)->SetWidthOfStrLen(squares);
    for (int c = 1; c < grid->ColCount(); ++c)
        grid->GetColumn(c)->SetWidthOfStrLen(4);
    TPDFContents *canvas = doc.Canvas();
    canvas->SetFont(grid->GetColumn(0)->Font());
    canvas->SetFontSize(fontSize);
    // The square glyph repeated squares times, measured in column 0's font at fontSize, plus 2
    // points; FitNames fits names into this width.
    return canvas->TextWidth(QByteArray(WhiteSquare).repeated(squares)) + 2;
}

std::unique_ptr<TVSKPdfDocument> TMeisaiPrint::Build(const TCalcFlags &flags, const QString &folder,
                                                     const TVSKPdfDocument::Clock &clock)
{
    // A stored size out of range gives the class's default size.
    const TNPPageSize size = MeisaiData::pageSizeOf(flags.PageSize, DefaultSize());
    std::unique_ptr<TVSKPdf> doc = NewDocument(flags, size, folder, clock);
    m_rows = 0;
    qsizetype from = 0;
    // A report without lines still prints its heading and zero totals: the document says so.
    do {
        qsizetype to = from + 1;
        // A day is a run of consecutive rows with the same Date: with dates d1, d1, d2 the first
        // pass covers rows 0 and 1, the second row 2.
        while (to < m_data.size() && m_data[to].Date == m_data[from].Date)
            ++to;
        // With no rows, to drops from 1 to 0, so FillDay gets an empty range and the loop ends
        // after one pass.
        if (m_data.isEmpty())
            to = 0;
        // The date appears in the fourth subtitle only when flags.DCode is nonzero.
        doc->SubTitle[3].Value = flags.DCode != 0 && from < m_data.size() ? m_data[from].Date_Txt : QString();
        FillDay(*doc, size, from, to);
        doc->Print();
        from = to;
    } while (from < m_data.size());
    return doc;
}

void TMeisaiPrint::FillDay(TVSKPdf &doc, TNPPageSize size, qsizetype from, qsizetype to)
{
    const MeisaiData::Columns cols = MeisaiData::visibleColumns(*m_catalogue);
    TNPGrid *grid = doc.Grid();
    grid->SetDefoltFont(fiGothic, 11);
    MeisaiGrid g(grid, doc.Canvas(), cols, false);
    const QString labels[MeisaiGrid::HeadingRows] = {QStringLiteral("食事"), QStringLiteral("料理名"),
                                                     QStringLiteral("材料名"), QString()};
    g.SetHeading(labels, true, -1, 0, false);
    const double nameWidth = SetNameColumnBySquares(doc, MeisaiData::NameColumnSquares(size), 11);

    MeisaiGrid::Sums dish, meal, day;
    dish.reset(g.ValueCount());
    meal.reset(g.ValueCount());
    day.reset(g.ValueCount());
    qsizetype i = from;
    // Groups are runs: a meal is a run of equal meal_no, a dish a run of equal ry_sortNo and RCode
    // within it; a value met again later starts a new group with its own heading and total.
    while (i < to) {
        const int mealNo = m_data[i].meal_no;
        g.AddHeadingRow(m_data[i].meal_Name, 0);
        while (i < to && m_data[i].meal_no == mealNo) {
            const int ry = m_data[i].ry_sortNo;
            const int rcode = m_data[i].RCode;
            g.AddHeadingRow(m_data[i].Ry_Name, 1);
            while (i < to && m_data[i].meal_no == mealNo && m_data[i].ry_sortNo == ry && m_data[i].RCode == rcode) {
                // Each line feeds the dish, meal and day totals at once; this report has no
                // composition column.
                g.AddLineRow(m_data[i], 2, 0, {&dish, &meal, &day});
                ++i;
            }
            g.CloseWithBlackLine();
            g.AddTotalRow(QStringLiteral("料理計"), 1, dish);
            // Each level is cleared after its total prints, while the outer levels keep adding.
            dish.reset(g.ValueCount());
        }
        g.CloseWithBlackLine();
        g.AddTotalRow(QStringLiteral("食事計"), 0, meal);
        meal.reset(g.ValueCount());
    }
    g.CloseWithBlackLine();
    g.AddTotalRow(QStringLiteral("日計"), 0, day);
    g.FitNames(nameWidth);
    // m_rows counts ingredient lines over every day of the document, from the reset in Build.
    m_rows += g.LineRows();
}

// --- food-service set menu -------------------------------------------------------------------

MeisaiData::Columns TKyoMeisaiPrint::PrintedColumns() const
{
    return MeisaiData::visibleColumns(*m_catalogue);
}

double TKyoMeisaiPrint::SetUpColumns(TVSKPdf &doc, TNPPageSize size, MeisaiGrid &)
{
    // Same square widths as the menu detail but at the food-service font size, such as 8 on A4.
    return SetNameColumnBySquares(doc, MeisaiData::NameColumnSquares(size), MeisaiData::KyoFontSize(size));
}

void TKyoMeisaiPrint::FillDay(TVSKPdf &doc, TNPPageSize size, qsizetype from, qsizetype to)
{
    TNPGrid *grid = doc.Grid();
    // The font first: the rows added below take it, and their height with it.
    grid->SetDefoltFont(fiGothic, DefaultSize() == psA4tate ? 9 : MeisaiData::KyoFontSize(size));
    MeisaiGrid g(grid, doc.Canvas(), PrintedColumns(), true);
    const QString labels[MeisaiGrid::HeadingRows] = {QStringLiteral("食品名"), QString(), QStringLiteral("材料名"),
                                                     QString()};
    // No stepped labels: only row 2 has a top border, indented one step.
    g.SetHeading(labels, false, 2, 1, false);
    const double nameWidth = SetUpColumns(doc, size, g);

    // No meal level here: lines feed only the dish and day totals.
    MeisaiGrid::Sums dish, day;
    dish.reset(g.ValueCount());
    day.reset(g.ValueCount());
    qsizetype i = from;
    while (i < to) {
        const int mealNo = m_data[i].meal_no;
        while (i < to && m_data[i].meal_no == mealNo) {
            const int ry = m_data[i].ry_sortNo;
            const int rcode = m_data[i].RCode;
            g.AddHeadingRow(m_data[i].Ry_Name, 0);
            while (i < to && m_data[i].meal_no == mealNo && m_data[i].ry_sortNo == ry && m_data[i].RCode == rcode) {
                g.AddLineRow(m_data[i], 1, m_data[i].Kousei, {&dish, &day});
                ++i;
            }
            g.CloseWithBlackLine();
            g.AddTotalRow(QStringLiteral("食品計"), 0, dish);
            dish.reset(g.ValueCount());
        }
        // A meal ends with a black line but no meal total; with an empty range the menu total
        // follows the heading directly.
        g.CloseWithBlackLine();
    }
    g.AddTotalRow(QStringLiteral("メニュー計"), 0, day);
    g.FitNames(nameWidth);
    m_rows += g.LineRows();
}

MeisaiData::Columns TKyoMeisaiPrint2::PrintedColumns() const
{
    return MeisaiData::sixFixedColumns(*m_catalogue);
}

double TKyoMeisaiPrint2::SetUpColumns(TVSKPdf &doc, TNPPageSize, MeisaiGrid &)
{
    TNPGrid *grid = doc.Grid();
    // Character widths are cleared so the size ratios decide: 35 for names, 8 for each other
    // column.
    grid->GetColumn(0)->SetWidthOfStrLen(0);
    grid->GetColumn(0)->SetWidthOfSizeRatio(35);
    for (int c = 1; c < grid->ColCount(); ++c) {
        grid->GetColumn(c)->SetWidthOfStrLen(0);
        grid->GetColumn(c)->SetWidthOfSizeRatio(8);
    }
    // The name width is taken as 35 per cent of the page width: 500 points gives 175.
    return (doc.PageRect.Right - doc.PageRect.Left) * 35 / 100.0;
}
