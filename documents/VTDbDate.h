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
};
