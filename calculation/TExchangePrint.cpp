#include "calculation/TExchangePrint.h"

#include "calculation/TCalc.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kRecordColumns = QStringLiteral(
    "DCode, DName, KCode, KName, KDay, Sort_no, Meal, MealName, RSort_no, RCode, RName, ZSort_no, Z_Code, Name, Syoumi");
const int kFirstFigure = 15;

void add(QList<double> &sum, const ExchangeRec &r)
{
    int slot = 0;
    for (double u : r.Units)
        sum[slot++] += u;
    for (double v : r.Values)
        sum[slot++] += v;
    sum[slot] += r.Syoumi;
}

} // namespace

TExchangePrint::TExchangePrint(const TCalcFlags &flags, bool kyo, VTConnection *con,
                               const TNutritionPropertys *catalogue)
    : m_flags(flags)
    , m_kyo(kyo)
    , m_con(con)
    , m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
    if (!m_con && TVortana::instance())
        m_con = TVortana::instance()->ROCon();
}

void TExchangePrint::setHeadings(const QList<ExchangeHeading> &fromList, int count)
{
    m_headings = fromList.mid(0, count);
    while (m_headings.size() < count)
        m_headings.append(ExchangeHeading());
}

void TExchangePrint::Read(const Layout &layout)
{
    m_layout = layout;
    m_data.clear();
    m_ok = false;
    if (!m_con || !m_con->isOpen()) {
        VTErr::log(m_layout.who + QStringLiteral(".GetData-DBConnectionErr!!"));
        return;
    }
    bool ok = true;
    const bool perDay = m_kyo ? TCalc::isKyoCalendarType(m_flags.FileType) : TCalc::isCalendarType(m_flags.FileType);
    if (perDay) {
        const QList<QDate> days = TCalc::CheckDays(m_con->db(), &ok);
        for (const QDate &d : days) {
            ExchangeDay day;
            day.Day = d;
            ok = readDay(day, QStringLiteral("DCode = ? AND date(KDay) = ?"),
                         {m_flags.DCode, d.toString(QStringLiteral("yyyy-MM-dd"))})
                && ok;
            m_data.append(day);
        }
    } else {
        ExchangeDay day;
        ok = readDay(day, QStringLiteral("KCode = ?"), {m_flags.KCode});
        m_data.append(day);
    }
    m_ok = ok;
}

bool TExchangePrint::readDay(ExchangeDay &day, const QString &where, const QVariantList &values)
{
    QStringList figures = m_layout.unitColumns;
    figures.append(m_layout.valueColumns);
    QList<int> decimals;
    for (const QString &f : std::as_const(m_layout.valueFormats))
        decimals.append(TCalc::decimalsOf(m_catalogue ? m_catalogue->NameGet(f) : nullptr));

    bool ok = true;
    QSqlQuery q(m_con->db());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY KDay, Meal, RSort_no, RCode, ZSort_no")
                            .arg(kRecordColumns, figures.join(QStringLiteral(", ")), m_layout.view, where);
    if (!q.prepare(sql)) {
        VTErr::log(m_layout.who + QStringLiteral(".GetData-DBOpenErr!!"));
        ok = false;
    } else {
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            VTErr::log(m_layout.who + QStringLiteral(".GetData-DBOpenErr!!"));
            ok = false;
        }
    }
    const int units = UnitCount();
    const int nValues = ValueCount();
    while (ok && q.next()) {
        ExchangeRec r;
        r.DCode = q.value(0).toInt();
        r.DName = q.value(1).toString();
        r.KCode = q.value(2).toInt();
        r.KName = q.value(3).toString();
        r.KDay = TCalc::parseDay(q.value(4).toString());
        r.Sort_no = q.value(5).toInt();
        r.Meal = q.value(6).toInt();
        r.MealName = q.value(7).toString();
        r.RSort_no = q.value(8).toInt();
        r.RCode = q.value(9).toInt();
        r.RName = q.value(10).toString();
        r.ZSort_no = q.value(11).toInt();
        r.Z_Code = q.value(12).toString();
        r.Name = q.value(13).toString();
        r.Syoumi = q.value(14).toDouble();
        for (int i = 0; i < units; ++i)
            r.Units.append(TCalc::formatRound(1, q.value(kFirstFigure + i).toDouble()));
        for (int i = 0; i < nValues; ++i) {
            const double v = q.value(kFirstFigure + units + i).toDouble();
            r.Values.append(decimals.at(i) < 0 ? v : TCalc::formatRound(decimals.at(i), v));
        }
        day.Data.append(r);
    }
    if (ok && q.lastError().isValid()) {
        VTErr::log(m_layout.who + QStringLiteral(".GetData-DBReadErr!!"));
        ok = false;
    }
    total(day);
    return ok;
}

void TExchangePrint::total(ExchangeDay &day) const
{
    const QList<double> zero(SlotCount(), 0.0);
    day.SumRec = zero;
    for (int i = 0; i < day.Data.size(); ++i) {
        const ExchangeRec &r = day.Data.at(i);
        const bool newMeal = i == 0 || r.Meal != day.Data.at(i - 1).Meal;
        // A meal ends a dish run even when the next meal starts with the same dish code.
        if (newMeal)
            day.Meals.append(ExchangeRun{i, i, zero});
        if (newMeal || r.RCode != day.Data.at(i - 1).RCode)
            day.Dishes.append(ExchangeRun{i, i, zero});
        day.Meals.last().Last = i;
        day.Dishes.last().Last = i;
        add(day.Meals.last().Sum, r);
        add(day.Dishes.last().Sum, r);
        add(day.SumRec, r);
    }
}
