#include "calculation/TGunPrint.h"

#include "calculation/TCalc.h"
#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"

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
    if (!con || !con->isOpen() || !m_catalogue) {
        VTErr::log(QStringLiteral("TGunPrint.GetData-DBConnectionErr!!"));
        return;
    }
    CheckDays(*con);
    GetData(*con);
}

void TGunPrint::CheckDays(VTConnection &con)
{
    m_daysCnt = 1;
    if (!TCalc::isCalendarType(m_flags.FileType))
        return;
    if (!m_mealProvider) {
        m_days = TCalc::CheckDays(con.db());
    } else {
        QSqlQuery q(con.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT date(KDay) FROM w_CalcData_Nutrition_MP GROUP BY date(KDay) ORDER BY 1;"))) {
            VTErr::log(QStringLiteral("TGunPrint.CheckDaysMP-DBOpenErr!!"));
        } else {
            while (q.next())
                m_days.append(TCalc::parseDay(q.value(0).toString()).date());
            if (q.lastError().isValid())
                VTErr::log(QStringLiteral("TGunPrint.CheckDaysMP-DBReadErr!!"));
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
    QSqlQuery q(con.db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), view))) {
        VTErr::log(m_mealProvider ? QStringLiteral("TGunPrint.GetDataMP-DBOpenErr!!")
                                  : QStringLiteral("TGunPrint.GetData-DBOpenErr!!"));
    } else {
        while (q.next()) {
            QList<double> &s = sums[q.value(0).toInt()];
            if (s.isEmpty())
                s = QList<double>(n + 2, 0.0);
            s[netSlot] += TCalc::formatRound(2, q.value(1).toDouble());
            s[netSumSlot] += TCalc::formatRound(2, q.value(2).toDouble());
            for (qsizetype c = 0; c < slotOfColumn.size(); ++c) {
                const int slot = slotOfColumn.at(c);
                s[slot] += TCalc::formatRound(decimals.at(slot), q.value(int(c) + 3).toDouble());
            }
        }
        if (q.lastError().isValid())
            VTErr::log(QStringLiteral("TGunPrint.GetData-DBReadErr!!"));
    }

    QSqlQuery g(con.db());
    g.setForwardOnly(true);
    if (!g.exec(QStringLiteral("SELECT jun, dai_cd, dai_name, syou_cd, syou_name FROM bun_m ORDER BY jun, syou_cd;"))) {
        VTErr::log(QStringLiteral("TGunPrint.GetData-DBOpenErr!!"));
        return;
    }
    const double days = m_daysCnt;
    while (g.next()) {
        GunDataRec r;
        r.jun = g.value(0).toInt();
        r.Dai_CD = g.value(1).toInt();
        r.Dai_Name = g.value(2).toString();
        r.Syou_CD = g.value(3).toInt();
        r.Syou_Name = g.value(4).toString();
        r.Nutrition = QList<double>(n + 1, 0.0);
        const auto it = sums.constFind(r.Syou_CD);
        if (it != sums.constEnd()) {
            const QList<double> &s = it.value();
            r.Syoumi = TCalc::formatRound(2, s.at(netSlot) / days);
            if (m_mealProvider)
                r.Syoumi_Sum = TCalc::formatRound(2, s.at(netSumSlot) / days);
            for (int i = 0; i < n; ++i) {
                r.Nutrition[i] = TCalc::formatRound(decimals.at(i), s.at(i) / days);
                m_sum[i] += r.Nutrition.at(i);
            }
            sums.remove(r.Syou_CD);
        }
        m_sum[netSlot] += r.Syoumi;
        m_data.append(r);
    }
    if (g.lastError().isValid()) {
        VTErr::log(QStringLiteral("TGunPrint.GetData-DBReadErr!!"));
        return;
    }
    for (const QList<double> &s : std::as_const(sums))
        m_ungrouped += s.at(netSlot);
    m_ungrouped = TCalc::formatRound(2, m_ungrouped / days);
    m_ok = !q.lastError().isValid();
}
