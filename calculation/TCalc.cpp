/*
 * Static helpers shared by the report objects. They sort document types into per-day kinds, read
 * the distinct days of w_CalcData, and round or format figures as they are shown. Both formatting
 * paths go through VTCommon::Rounding, so a rounded number and its text agree. The decimals of a
 * catalogue entry are read off how that entry formats zero.
 */
#include "calculation/TCalc.h"

#include "calculation/TCalcFlags.h"
#include "core/NutritionProperty.h"
#include "core/VTCommon.h"
#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>

bool TCalc::isCalendarType(int fileType)
{
    return fileType == TCalcFlags::ftCallender || fileType == TCalcFlags::ftPsnlCallender
        || fileType == TCalcFlags::ftPMCallender;
}

bool TCalc::isKyoCalendarType(int fileType)
{
    return fileType == TCalcFlags::ftCallender;
}

QList<QDate> TCalc::CheckDays(QSqlDatabase db, bool *ok)
{
    QList<QDate> days;
    // The flag stays false unless the whole read succeeds.
    if (ok)
        *ok = false;
    if (!db.isOpen()) {
        VTErr::log(QStringLiteral("TCalc.CheckDays-DBConnectionErr!!"));
        return days;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Grouping by date() folds rows with different times on the same date into one day.
    if (!q.exec(QStringLiteral("SELECT date(w_CalcData.KDay) AS KDay FROM w_CalcData GROUP BY date(w_CalcData.KDay) ORDER BY 1;"))) {
        VTErr::log(QStringLiteral("TCalc.CheckDays-DBOpenErr!!"));
        return days;
    }
    while (q.next())
        days.append(parseDay(q.value(0).toString()).date());
    if (q.lastError().isValid()) {
        VTErr::log(QStringLiteral("TCalc.CheckDays-DBReadErr!!"));
        return days;
    }
    if (ok)
        *ok = true;
    return days;
}

double TCalc::formatRound(int decimals, double value)
{
    // The half-up rounding divides a whole number by a power of ten, which yields the double
    // nearest to the decimal figure: the very number that reading the formatted text back gives.
    return VTCommon::Rounding(decimals, value);
}

QString TCalc::formatText(int decimals, double value)
{
    // Adding 0.0 turns a negative zero into a positive one. For example, -0.004 at two decimals
    // prints "0.00" rather than "-0.00".
    return QString::number(formatRound(decimals, value) + 0.0, 'f', decimals);
}

QString TCalc::formatText(const NutritionProperty *item, double value)
{
    return item ? item->formatValue(value) : formatText(2, value);
}

int TCalc::decimalsOf(const NutritionProperty *item)
{
    if (!item)
        return -1;
    // The entry's own formatting decides; its text of 0 shows how many decimals it keeps.
    const QString zero = item->formatValue(0);
    const qsizetype dot = zero.indexOf(u'.');
    // For example, "0.00" has its dot at index 1 in four characters, which gives 2 decimals; "0"
    // has no dot, which gives 0.
    return dot < 0 ? 0 : int(zero.size() - dot - 1);
}

double TCalc::formatRound(const NutritionProperty *item, double value)
{
    const int decimals = decimalsOf(item);
    return decimals < 0 ? value : formatRound(decimals, value);
}

QDateTime TCalc::parseDay(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The fallback reads the first ten characters as a date at midnight. Text that fits neither
    // form gives an invalid date-time, whose date is null.
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return t;
}
