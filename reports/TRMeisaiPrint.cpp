/*
 * Prints detail tables of the calculated dish lines from P_ry_meisai. GetData reads them once and
 * gives each line its share of the total net weight. Build makes the document and calls the
 * virtual Fill, which fills a MeisaiGrid with a heading, one row per line while gathering sums, a
 * black closing line and total rows, and then fits the names to column 0's width. The food-service
 * classes change the paper, the title and Fill; their Fill gets the columns, font size and widths
 * from PrintedColumns, GridFontSize and SetUpColumns.
 */
#include "reports/TRMeisaiPrint.h"

#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTCommon.h"
#include "reports/MeisaiGrid.h"
#include "reports/ReportFormat.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TVSKPdf.h"
#include "reports/pdf/TPDFContents.h"

#include <cmath>

namespace {

constexpr char WhiteSquare[] = "\x81\xa0"; // "□"

// Sets column 0 to squares characters and every other column to 4, then returns the width of that
// many squares in column 0's font at fontSize, plus 2 points.
double squaresWidth(TVSKPdf &doc, int squares, double fontSize)
{
    TNPGrid *grid = doc.Grid();
    grid->GetColumn(0)->SetWidthOfStrLen(squares);
    for (int c = 1; c < grid->ColCount(); ++c)
        grid->GetColumn(c)->SetWidthOfStrLen(4);
    TPDFContents *canvas = doc.Canvas();
    canvas->SetFont(grid->GetColumn(0)->Font());
    canvas->SetFontSize(fontSize);
    return canvas->TextWidth(QByteArray(WhiteSquare).repeated(squares)) + 2;
}

// A decimal text of the caller (servings, grams); anything else counts as fallback.
double decimalOf(const QString &text, double fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Infinite or not-a-number results also give fallback.
    return ok && std::isfinite(v) ? v : fallback;
}

} // namespace

TRMeisaiPrint::TRMeisaiPrint(const TNutritionPropertys *catalogue)
    : m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
}

TRMeisaiPrint::~TRMeisaiPrint() = default;

bool TRMeisaiPrint::GetData(VTConnection *con)
{
    m_read = true;
    m_readOk = false;
    m_lastError.clear();
    if (!con && TVortana::instance())
        con = TVortana::instance()->ROCon();
    if (!m_catalogue)
        return fail(QStringLiteral("TRMeisaiPrint.GetData-ADOConnection ERR!"));
    m_readOk = MeisaiData::Read(con, QStringLiteral("P_ry_meisai"), *m_catalogue, m_data,
                                QStringLiteral("TRMeisaiPrint"), &m_lastError);
    // For example, net weights of 30 and 70 give ratios of 30 and 70 percent; a total of 0 makes
    // every ratio 0.
    if (m_readOk) {
        // The composition ratio: each line's share of the whole net weight.
        double total = 0;
        for (const MeisaiRec &r : std::as_const(m_data))
            total += r.syoumi;
        for (MeisaiRec &r : m_data)
            r.Kousei = total > 0 ? r.syoumi * 100 / total : 0;
    }
    return m_readOk;
}

bool TRMeisaiPrint::Ready()
{
    // Reads at most once; later calls return the first result.
    if (!m_read)
        (void)GetData();
    return m_readOk;
}

QString TRMeisaiPrint::DefaultTitle(const TCalcFlags &flags) const
{
    return flags.MainTitle.isEmpty() ? QStringLiteral("料理明細表") : flags.MainTitle;
}

std::unique_ptr<TVSKPdfDocument> TRMeisaiPrint::Build(const TCalcFlags &flags, const QString &folder,
                                                      const TVSKPdfDocument::Clock &clock)
{
    // The flags' page size, with this class's DefaultSize as the fallback.
    const TNPPageSize size = MeisaiData::pageSizeOf(flags.PageSize, DefaultSize());
    auto doc = std::make_unique<TVSKPdf>(size, folder, clock);
    doc->Title.Value = DefaultTitle(flags);
    doc->PrintDate = TVortana::instance() ? TVortana::instance()->PrintDate() : true;
    doc->SetSubTitleRows(3);
    doc->SubTitle[0].Value = flags.Title1;
    // Cleared before Fill, so a Fill that throws leaves no count from an earlier print.
    m_rows = 0;
    Fill(*doc, flags, size);
    doc->Print();
    return doc;
}

void TRMeisaiPrint::Fill(TVSKPdf &doc, const TCalcFlags &, TNPPageSize size)
{
    TNPGrid *grid = doc.Grid();
    grid->SetDefoltFont(fiGothic, 11);
    MeisaiGrid g(grid, doc.Canvas(), MeisaiData::visibleColumns(*m_catalogue), false);
    const QString labels[MeisaiGrid::HeadingRows] = {QStringLiteral("材料名"), QString(), QString(), QString()};
    g.SetHeading(labels, false, -1, 0, true);
    // Sets the column widths after the heading; the returned name width is used later by FitNames.
    const double nameWidth = squaresWidth(doc, MeisaiData::NameColumnSquares(size), 11);
    MeisaiGrid::Sums sum;
    sum.reset(g.ValueCount());
    for (const MeisaiRec &r : std::as_const(m_data))
        g.AddLineRow(r, 0, 0, {&sum});
    g.CloseWithBlackLine();
    g.AddTotalRow(QStringLiteral("合計"), 0, sum);
    g.FitNames(nameWidth);
    m_rows = g.LineRows();
}

// --- food-service food ---------------------------------------------------------------------

QString TKyoRMeisaiPrint::DefaultTitle(const TCalcFlags &) const
{
    return QStringLiteral("食品明細表");
}

MeisaiData::Columns TKyoRMeisaiPrint::PrintedColumns() const
{
    return MeisaiData::sixFixedColumns(*m_catalogue);
}

double TKyoRMeisaiPrint::GridFontSize(TNPPageSize) const
{
    return 9;
}

double TKyoRMeisaiPrint::SetUpColumns(TVSKPdf &doc, TNPPageSize)
{
    TNPGrid *grid = doc.Grid();
    grid->GetColumn(0)->SetWidthOfStrLen(0);
    // Column 0 takes 35 percent and each other column 8; the returned width is 35 percent of the
    // printable width, for example 175 points on a 500-point page.
    grid->GetColumn(0)->SetWidthOfSizeRatio(35);
    for (int c = 1; c < grid->ColCount(); ++c) {
        grid->GetColumn(c)->SetWidthOfStrLen(0);
        grid->GetColumn(c)->SetWidthOfSizeRatio(8);
    }
    return (doc.PageRect.Right - doc.PageRect.Left) * 35 / 100.0;
}

MeisaiData::Columns TKyoMeisaiPrintR2::PrintedColumns() const
{
    return MeisaiData::visibleColumns(*m_catalogue);
}

double TKyoMeisaiPrintR2::GridFontSize(TNPPageSize size) const
{
    return MeisaiData::KyoFontSize(size);
}

double TKyoMeisaiPrintR2::SetUpColumns(TVSKPdf &doc, TNPPageSize size)
{
    return squaresWidth(doc, MeisaiData::NameColumnSquares(size), GridFontSize(size));
}

void TKyoRMeisaiPrint::Fill(TVSKPdf &doc, const TCalcFlags &flags, TNPPageSize size)
{
    // The two rows under the food's name hold a single blank.
    doc.SubTitle[1].Value = QStringLiteral(" ");
    doc.SubTitle[2].Value = QStringLiteral(" ");
    TNPGrid *grid = doc.Grid();
    grid->SetDefoltFont(fiGothic, GridFontSize(size));
    MeisaiGrid g(grid, doc.Canvas(), PrintedColumns(), true);
    const QString labels[MeisaiGrid::HeadingRows] = {QStringLiteral("材料名"), QString(), QString(), QString()};
    g.SetHeading(labels, false, -1, 0, true);
    const double nameWidth = SetUpColumns(doc, size);

    MeisaiGrid::Sums sum;
    sum.reset(g.ValueCount());
    for (const MeisaiRec &r : std::as_const(m_data))
        g.AddLineRow(r, 0, r.Kousei, {&sum});
    g.CloseWithBlackLine();
    g.AddTotalRow(QStringLiteral("合計"), 0, sum);
    g.AddTotalRow(QStringLiteral("1食あたり"), 0, sum);

    // Per reference amount: the totals scaled from the net total to the reference grams.
    const double reference = decimalOf(flags.Title3, 0);
    const double netTotal = VTCommon::Rounding(4, sum.Net);
    // A net total of 0 or less divides by 1 instead. For example, reference 100, net 250 and a
    // total of 50 give 20.
    const double n = netTotal > 0 ? netTotal : 1;
    QList<double> perReference;
    for (double v : std::as_const(sum.Values))
        perReference.append(v * reference / n);
    // The amount as the editor wrote it; a text that is no number reads as 0 g.
    const QString amount = decimalOf(flags.Title3, -1) >= 0 ? flags.Title3.trimmed() : QStringLiteral("0");
    g.AddFigureRow(QStringLiteral("基準量") + amount + QStringLiteral("(g)あたり"), reference, perReference);
    g.FitNames(nameWidth);
    m_rows = g.LineRows();
}
