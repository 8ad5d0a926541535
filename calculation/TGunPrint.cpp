/*
 * Builds the food-group table at construction. CheckDays fixes the day count first. GetData then
 * reads the nutrition view once, sums each line's rounded values per food-group code, and walks
 * bun_m in jun order to turn those sums into one row per group, divided by the days and rounded
 * again. The rows, the total slots and the ungrouped net amount do not change after that;
 * PrintMain only lays out what was read and refuses when ok() is false. fail keeps the first
 * failure's detail, so lastError names the earliest step that went wrong.
 */
#include "calculation/TGunPrint.h"

#include "calculation/GunReportLayout.h"
#include "calculation/TCalc.h"
#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTRowReader.h"
#include "reports/TVSKPdf.h"
#include "reports/pdf/TPDFException.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Per food group: the rounded line values added up; the last two slots are net and net sum.
using GroupSums = QHash<int, QList<double>>;

} // namespace

TGunPrint::TGunPrint(const TCalcFlags &flags, bool mealProvider, VTConnection *con,
                     const TNutritionPropertys *catalogue)
    : m_flags(flags)
    , m_mealProvider(mealProvider)
    , m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
    const int n = m_catalogue ? m_catalogue->Count() : 0;
    m_sum = QList<double>(n + 1, 0.0);
    if (!con && TVortana::instance())
        con = TVortana::instance()->ROCon();
    // Without a usable connection or catalogue nothing is read: the table has no rows, m_daysCnt
    // stays 1 and ok() stays false.
    if (!con || !con->isOpen() || !m_catalogue) {
        fail(QStringLiteral("TGunPrint.GetData-DBConnectionErr!!"), QStringLiteral("no database connection"));
        return;
    }
    // Days must be known before GetData, which divides every group's sums by m_daysCnt.
    CheckDays(*con);
    GetData(*con);
}

void TGunPrint::CheckDays(VTConnection &con)
{
    // Outside the calendar file types the sums are divided by 1 and m_days stays empty.
    m_daysCnt = 1;
    if (!TCalc::isCalendarType(m_flags.FileType))
        return;
    if (!m_flags.PeriodDays.isEmpty()) {
        // A day whose menu has no lines still is a day of the period.
        m_days = m_flags.PeriodDays;
    } else if (!m_mealProvider) {
        bool ok = false;
        // A failure here writes no log line, because the log line is empty, but it still sets
        // lastError, which later makes ok() false.
        m_days = TCalc::CheckDays(con.db(), &ok);
        if (!ok)
            fail(QString(), QStringLiteral("the days of the calculation cannot be read"));
    } else {
        QSqlQuery q(con.db());
        q.setForwardOnly(true);
        // Each date counts once, however many lines it has, and the dates come in ascending order.
        if (!q.exec(QStringLiteral("SELECT date(KDay) FROM w_CalcData_Nutrition_MP GROUP BY date(KDay) ORDER BY 1;"))) {
            fail(QStringLiteral("TGunPrint.CheckDaysMP-DBOpenErr!!"),
                 QStringLiteral("the days of the calculation cannot be read: %1").arg(q.lastError().text()));
        } else {
            while (q.next())
                m_days.append(TCalc::parseDay(q.value(0).toString()).date());
            // A failure part way keeps the dates already read, so the count may be short and ok()
            // will be false.
            if (q.lastError().isValid())
                fail(QStringLiteral("TGunPrint.CheckDaysMP-DBReadErr!!"),
                     QStringLiteral("the days of the calculation cannot be read: %1").arg(q.lastError().text()));
        }
    }
    // An empty table has no days; its groups are all 0 and nothing is divided by zero.
    m_daysCnt = qMax(1, int(m_days.size()));
}

void TGunPrint::GetData(VTConnection &con)
{
    const int n = m_catalogue->Count();
    const int netSlot = n;
    const int netSumSlot = n + 1;
    const QString view = m_mealProvider ? QStringLiteral("w_CalcData_Nutrition_MP") : QStringLiteral("w_CalcData_Nutrition");

    // Only nutrient columns the master has go into the statement; another entry reads as 0.
    QStringList select = {QStringLiteral("syou_cd"), QStringLiteral("Syoumi"),
                          m_mealProvider ? QStringLiteral("Syoumi_Sum") : QStringLiteral("0")};
    // slotOfColumn[c] is the catalogue slot of select column c+3, after code, net and net sum.
    // decimals covers every entry, read or not, because the group figures below round each slot.
    QList<int> slotOfColumn;
    QList<int> decimals;
    for (int i = 0; i < n; ++i) {
        decimals.append(TCalc::decimalsOf(m_catalogue->Get(i)));
        const QString field = m_catalogue->Get(i)->FieldName;
        if (NutrientColumns::isKnown(field)) {
            select.append(field);
            slotOfColumn.append(i);
        }
    }

    GroupSums sums;
    VTRowReader q(&con, QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), view));
    bool read = q.isActive();
    if (!read) {
        fail(m_mealProvider ? QStringLiteral("TGunPrint.GetDataMP-DBOpenErr!!") : QStringLiteral("TGunPrint.GetData-DBOpenErr!!"),
             QStringLiteral("%1 cannot be read: %2").arg(view, q.lastError()));
    } else {
        while (q.next()) {
            QList<double> &s = sums[q.toInt(0)];
            if (s.isEmpty())
                s = QList<double>(n + 2, 0.0);
            // Each line is rounded to its display format before it is added: two lines of 1.234 g
            // give 1.23 + 1.23 = 2.46, where rounding the sum would give 2.47.
            s[netSlot] += TCalc::formatRound(2, q.toDouble(1));
            s[netSumSlot] += TCalc::formatRound(2, q.toDouble(2));
            for (qsizetype c = 0; c < slotOfColumn.size(); ++c) {
                const int slot = slotOfColumn.at(c);
                s[slot] += TCalc::formatRound(decimals.at(slot), q.toDouble(int(c) + 3));
            }
        }
        // A read that stops part way keeps its partial sums and the groups are still listed, but
        // read stays false, so ok() is false.
        if (q.failed()) {
            read = false;
            fail(QStringLiteral("TGunPrint.GetData-DBReadErr!!"),
                 QStringLiteral("%1 cannot be read to the end: %2").arg(view, q.lastError()));
        }
    }

    VTRowReader g(&con, QStringLiteral("SELECT jun, dai_cd, dai_name, syou_cd, syou_name FROM bun_m ORDER BY jun, syou_cd;"));
    if (!g.isActive()) {
        fail(QStringLiteral("TGunPrint.GetData-DBOpenErr!!"),
             QStringLiteral("the food groups (bun_m) cannot be read: %1").arg(g.lastError()));
        return;
    }
    const double days = m_daysCnt;
    while (g.next()) {
        GunDataRec r;
        r.jun = g.toInt(0);
        r.Dai_CD = g.toInt(1);
        r.Dai_Name = g.toString(2);
        r.Syou_CD = g.toInt(3);
        r.Syou_Name = g.toString(4);
        r.Nutrition = QList<double>(n + 1, 0.0);
        const auto it = sums.constFind(r.Syou_CD);
        if (it != sums.constEnd()) {
            const QList<double> &s = it.value();
            // Divided by the days and rounded again: 301 g over 3 days gives 100.33 g per day.
            r.Syoumi = TCalc::formatRound(2, s.at(netSlot) / days);
            if (m_mealProvider)
                r.Syoumi_Sum = TCalc::formatRound(2, s.at(netSumSlot) / days);
            for (int i = 0; i < n; ++i) {
                r.Nutrition[i] = TCalc::formatRound(decimals.at(i), s.at(i) / days);
                // m_sum adds the rounded group figures, so the total row equals the sum of the
                // printed rows.
                m_sum[i] += r.Nutrition.at(i);
            }
            // After the removal, only codes that no bun_m row claims are left for the ungrouped
            // amount. A code listed twice in bun_m gets its sums in its first row and zeros in the
            // next.
            sums.remove(r.Syou_CD);
        }
        m_sum[netSlot] += r.Syoumi;
        m_data.append(r);
    }
    if (g.failed()) {
        fail(QStringLiteral("TGunPrint.GetData-DBReadErr!!"),
             QStringLiteral("the food groups (bun_m) cannot be read to the end: %1").arg(g.lastError()));
        return;
    }
    // The ungrouped nets are summed first, then divided and rounded once, unlike the per-group
    // figures.
    for (const QList<double> &s : std::as_const(sums))
        m_ungrouped += s.at(netSlot);
    m_ungrouped = TCalc::formatRound(2, m_ungrouped / days);
    // Any earlier failure, including one in CheckDays, leaves lastError set and ok() false.
    m_ok = read && m_lastError.isEmpty();
}

void TGunPrint::fail(const QString &logLine, const QString &detail)
{
    if (!logLine.isEmpty())
        VTErr::log(logLine);
    // Only the first detail is kept, so later failures do not hide the first cause.
    if (m_lastError.isEmpty())
        m_lastError = detail;
}

double TGunPrint::PrintFontSize(TNPPageSize size)
{
    switch (size) {
    case psA4tate:
    case psA4yoko:
        return 9;
    case psA3tate:
        return 12;
    case psA3yoko:
        return 10;
    case psB4tate:
    case psB4yoko:
        return 13;
    }
    return 12;
}

int TGunPrint::NameColumnSquares(TNPPageSize size)
{
    switch (size) {
    case psA4tate:
    case psA4yoko:
        return 12;
    case psA3tate:
        return 16;
    case psA3yoko:
    case psB4tate:
    case psB4yoko:
        return 12;
    }
    return 16;
}

std::unique_ptr<TVSKPdf> TGunPrint::PrintMain(TNPPageSize size, const QString &folder, TVSKPdfDocument::Clock clock)
{
    // Reset first, so a refused or failed print reports 0 rows.
    m_printedRows = 0;
    if (!m_ok) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("the table could not be read");
        return nullptr;
    }
    try {
        auto doc = std::make_unique<TVSKPdf>(size, folder, std::move(clock));
        doc->Title.Value = m_flags.MainTitle.isEmpty() ? defaultTitle() : m_flags.MainTitle;
        doc->PrintDate = TVortana::instance() ? TVortana::instance()->PrintDate() : true;
        doc->SetSubTitleRows(3);
        doc->SubTitle[0].Value = m_flags.Title1;
        doc->SubTitle[1].Value = m_flags.Title2;
        doc->SubTitle[2].Value = m_flags.Title3;
        // Build returns the number of food-group rows it laid out; that number is stored only
        // after Print and EndDocument succeed.
        const int rows = GunReportLayout::Build(*doc->Grid(), *this, *m_catalogue, size);
        doc->Print();
        doc->EndDocument();
        m_printedRows = rows;
        return doc;
    } catch (const TPDFException &e) {
        // The unfinished document goes with its file.
        m_lastError = e.message();
        return nullptr;
    }
}
