#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct NutritionProperty;

// Rules the report objects over the calculation work table share: which documents are calculated
// per day, the days of the table, and rounding a figure as it is shown.
class TCalc
{
public:
    // Diaries (ordinary, personal, food-service) are calculated and shown day by day.
    static bool isCalendarType(int fileType);
    // The food-service reports count only the ordinary diary as day by day.
    static bool isKyoCalendarType(int fileType);

    // The distinct dates of w_CalcData in order (rows of one date are one day, whatever their time).
    // A failure is logged with the fixed lines and leaves the days read so far; *ok tells whether
    // everything could be read.
    static QList<QDate> CheckDays(QSqlDatabase db, bool *ok = nullptr);

    // The value as a display pattern shows it ("0.0": one decimal, half up), read back as a number.
    static double formatRound(int decimals, double value);
    // The value formatted with the catalogue entry's Format and read back; unchanged without an entry.
    static double formatRound(const NutritionProperty *item, double value);
    // The value as the pattern of that many decimals prints it ("0.0": half away from zero); a value
    // that rounds to zero prints without a minus sign.
    static QString formatText(int decimals, double value);
    // The value in the catalogue entry's Format; two decimals without an entry.
    static QString formatText(const NutritionProperty *item, double value);
    // The decimals the catalogue entry's Format shows; -1 without an entry (no rounding).
    static int decimalsOf(const NutritionProperty *item);
    // Reads a date-time as the work table stores it ("yyyy-MM-dd HH:mm:ss" or a bare date).
    static QDateTime parseDay(const QString &text);
};
