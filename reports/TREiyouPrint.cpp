/*
 * Reads the calculated dish lines and adds each nutrient's printed figures and the net weights
 * into m_sum, then prints one grid of nutrients. Ready reads once on first use and refuses a
 * parGram that is not finite and positive. Build puts a heading row above bands of 30 rows; each
 * row holds one nutrient in the left five columns and one in the right five, with column 5 as a
 * gap.
 */
#include "reports/TREiyouPrint.h"

#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "reports/ReportFormat.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGridEx.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdfEx.h"

#include <cmath>

TREiyouPrint::TREiyouPrint(const TNutritionPropertys *catalogue)
    : m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
}

TREiyouPrint::~TREiyouPrint() = default;

// Accepts only finite numbers above 0 and up to 1e6; error may be null.
bool TREiyouPrint::ParseParGram(const QString &text, double *grams, QString *error)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *grams = DefaultParGram;
        return true;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v <= 0 || v > 1e6) {
        if (error)
            *error = QStringLiteral("グラム数を正しく入力してください。");
        return false;
    }
    *grams = v;
    return true;
}

double TREiyouPrint::ParGramOnLeave(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Exactly 1 is replaced by 100 here, though ParseParGram accepts it.
    if (!ok || !std::isfinite(v) || v <= 1 || v > 1e6)
        return DefaultParGram;
    return ReportFormat::printed(v, 2);
}

bool TREiyouPrint::GetData(VTConnection *con)
{
    // Marked as read before anything can fail, so Ready never retries a failed read.
    m_read = true;
    m_readOk = false;
    m_lastError.clear();
    if (!con && TVortana::instance())
        con = TVortana::instance()->ROCon();
    if (!m_catalogue)
        return fail(QStringLiteral("TRMeisaiPrint.GetData-ADOConnection ERR!"));
    if (!MeisaiData::Read(con, QStringLiteral("P_ry_meisai"), *m_catalogue, m_data, QStringLiteral("TRMeisaiPrint"),
                          &m_lastError))
        return false;
    const int n = m_catalogue->Count();
    // One slot per catalogue entry plus a last slot for the net total; every slot restarts at 0.
    m_sum.fill(0.0, n + 1);
    for (const MeisaiRec &r : std::as_const(m_data)) {
        for (int i = 0; i < n; ++i)
            m_sum[i] += ReportFormat::printed(*m_catalogue->Get(i), r.Nutrition.value(i));
        m_sum[n] += r.syoumi;
    }
    m_readOk = true;
    return true;
}

bool TREiyouPrint::Ready()
{
    if (!m_read)
        (void)GetData();
    // parGram is a public field, so it is checked here, but only after a successful read.
    if (m_readOk && !(parGram > 0 && std::isfinite(parGram))) {
        m_lastError = QStringLiteral("グラム数を正しく入力してください。");
        return false;
    }
    return m_readOk;
}

std::unique_ptr<TVSKPdfDocument> TREiyouPrint::Build(const TCalcFlags &flags, const QString &folder,
                                                     const TVSKPdfDocument::Clock &clock)
{
    const TNPPageSize size = MeisaiData::pageSizeOf(flags.PageSize, psA3tate);
    auto doc = std::make_unique<TVSKPdfEx>(size, folder, clock);
    doc->Title.Value = flags.MainTitle.isEmpty() ? QStringLiteral("栄養価一覧表") : flags.MainTitle;
    doc->PrintDate = TVortana::instance() ? TVortana::instance()->PrintDate() : true;
    doc->SetSubTitleRows(3);
    doc->SubTitle[0].Value = flags.Title1;

    const MeisaiData::Columns cols = MeisaiData::visibleColumns(*m_catalogue);
    const int items = int(cols.Items.size());
    // Bands of 60: 30 rows, left block then right block.
    const int bands = qMax(1, (items + 2 * BlockRows - 1) / (2 * BlockRows));
    // Each band as deep as its left block: no empty rows spill onto a page of their own.
    QList<int> bandRows;
    // With 75 visible nutrients: bands = (75 + 59) / 60 = 2, bandRows = {30, 15} and bandStart =
    // {1, 31}, so the grid has 31 + 15 = 46 rows, with row 0 as the heading. With no nutrients,
    // one band of one row remains.
    for (int b = 0; b < bands; ++b)
        bandRows.append(qMax(1, qMin(BlockRows, items - b * 2 * BlockRows)));
    QList<int> bandStart = {1};
    for (int b = 1; b < bands; ++b)
        bandStart.append(bandStart.last() + bandRows[b - 1]);

    auto *grid = doc->Item<TNPGridEx>(doc->AddGrid());
    grid->PrintType = gtDocMain;
    grid->SetDefoltFont(fiGothic, 12);
    grid->SetColCount(11);
    grid->SetRowCount(bandStart.last() + bandRows.last());
    grid->SetTitleRows(1);
    grid->SetTitleCols(0);
    // Percent ratios summing to 99: two blocks of name, value, unit, per-gram value and unit, with
    // column 5's 5 percent as the gap. Columns 1, 3, 7 and 9 hold figures and are right-aligned.
    const double ratios[] = {19, 8, 6, 8, 6, 5, 19, 8, 6, 8, 6};
    for (int c = 0; c < 11; ++c) {
        TNPColumn *col = grid->GetColumn(c);
        col->SetWidthOfSizeRatio(ratios[c]);
        col->SetAlign(c == 1 || c == 3 || c == 7 || c == 9 ? alRight : alLeft);
        col->SetLLineWrite(false);
        col->SetRLineWrite(false);
    }
    // Rows 2.8 times the font size, less where a whole band of 30 would otherwise miss the page by
    // a row (the heading above leaves a little less than 31 such rows on A3 portrait).
    double available = doc->PageRect.Top - doc->PageRect.Bottom - 15 - (doc->Title.FontSize + 2);
    for (const TNPTitle &t : std::as_const(doc->SubTitle))
        available -= t.FontSize + 2;
    // Fits 31 rows (the heading plus one block) into the space, rounded down to 0.1 and then
    // reduced by 0.1, and capped at 33.6. For example, available = 1000 gives floor(322.58 - 1) /
    // 10 = 32.1.
    const double rowHeight = qMin(12 * 2.8, std::floor(available * 10 / (1 + BlockRows) - 1) / 10);
    for (int r = 0; r < grid->RowCount(); ++r) {
        TNPRow *row = grid->GetRow(r);
        row->SetTLineWrite(false);
        row->SetBLineWrite(false);
        row->SetHeight(rowHeight);
    }
    const QString perGram = ReportFormat::fixed(parGram, 2) + QStringLiteral("g当り");
    for (int block = 0; block < 2; ++block) {
        const int c0 = block * 6;
        grid->GetCell(c0, 0)->Value = QStringLiteral("栄養素名");
        grid->GetCell(c0 + 1, 0)->Value = QStringLiteral("栄養価");
        // The value heading and the per-gram heading each span their figure column and their unit
        // column.
        grid->GetCell(c0 + 1, 0)->SetMarge(c0 + 2, 0);
        grid->GetCell(c0 + 3, 0)->Value = perGram;
        grid->GetCell(c0 + 3, 0)->SetMarge(c0 + 4, 0);
        for (int c = c0; c < c0 + 5; ++c) {
            TNPCell *cell = grid->GetCell(c, 0);
            if (c > c0)
                cell->Align = alCenter;
            cell->BottomLine.Write = true;
            cell->BottomLine.Width = 2;
        }
    }

    const int n = m_catalogue->Count();
    const double net = m_sum.value(n);
    for (int k = 0; k < items; ++k) {
        const int band = k / (2 * BlockRows);
        const int within = k % (2 * BlockRows);
        // With 75 items, k = 74 falls in band 1 with within 14, giving row 31 + 14 = 45 in the
        // left block; k = 45 falls in band 0, giving row 1 + 15 = 16 in the right block.
        const int row = bandStart[band] + within % BlockRows;
        const int c0 = within < BlockRows ? 0 : 6;
        const NutritionProperty &item = *cols.Items[k];
        // Slots[k] is the nutrient's slot in m_sum; with parGram 100, net 250 and value 50, the
        // per-gram figure is 20.
        const double value = m_sum.value(cols.Slots[k]);
        // A dish that weighs nothing has no value per gram: 0, as the food detail prints.
        const double per = net > 0 ? parGram / net * value : 0;
        const QString texts[] = {item.Name, ReportFormat::nutrient(item, value), item.PTanni,
                                 ReportFormat::nutrient(item, per), item.PTanni};
        for (int j = 0; j < 5; ++j) {
            TNPCell *cell = grid->GetCell(c0 + j, row);
            cell->Value = texts[j];
            cell->BottomLine.Write = true;
            cell->BottomLine.Width = 1;
        }
        // The name's room is its column's share of the printable width; FitText receives it with
        // MeisaiData::MinNameSize as the smallest size.
        const double nameRoom = TNPCell::TextRoom((doc->PageRect.Right - doc->PageRect.Left) * ratios[c0] / 100.0, 0);
        grid->GetCell(c0, row)->FitText(doc->Canvas(), nameRoom, MeisaiData::MinNameSize);
    }
    // Counts nutrients, not grid rows.
    m_rows = items;
    doc->Print();
    return doc;
}
