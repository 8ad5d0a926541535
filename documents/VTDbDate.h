#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Dates in the database are ISO text "yyyy-MM-dd HH:mm:ss" in local time.
class VTDbDate
{
public:
    static QString text(const QDateTime &when);
    // The stored value as a date-time; an invalid QDateTime for NULL or text that is not a date.
    static QDateTime parse(const QVariant &stored);
    // The current time as stored (to the second).
    static QString now();
    // Called once at a program's start. While TZ is unset the C library looks at /etc/localtime
    // again for every local-time conversion, which is most of the cost of reading the dates of a
    // large library; naming that file in TZ makes it read once. A TZ already set is kept.
    static void pinLocalZone();
};
