/*
 * Writes dates in the registry's "yyyy-MM-dd HH:mm:ss" text and reads them back, with a fast path
 * for that shape and a general fallback. It also pins the process time zone to the system zone
 * file when TZ is unset.
 */
#include "documents/VTDbDate.h"

#include <QFileInfo>

#include <algorithm>
#include <iterator>

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString VTDbDate::text(const QDateTime &when)
{
    // Seconds only: milliseconds are dropped, and an invalid date gives an empty string.
    return when.isValid() ? when.toString(kFormat) : QString();
}

QDateTime VTDbDate::parse(const QVariant &stored)
{
    if (stored.isNull())
        return QDateTime();
    const QString s = stored.toString().trimmed();
    // The stored shape "yyyy-MM-dd HH:mm:ss" read directly: the general parser costs more than a
    // whole row of a library list.
    if (s.size() == 19 && s[4] == u'-' && s[7] == u'-' && s[10] == u' ' && s[13] == u':' && s[16] == u':') {
        auto number = [&s](int from, int length) {
            int n = 0;
            for (int i = from; i < from + length; ++i) {
                const char16_t c = s[i].unicode();
                // A non-digit makes the part -1, which sends the text on to the general parser.
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const int parts[] = {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
        if (std::all_of(std::begin(parts), std::end(parts), [](int n) { return n >= 0; })) {
            const QDate date(parts[0], parts[1], parts[2]);
            const QTime time(parts[3], parts[4], parts[5]);
            // A well-shaped but impossible value, such as month 13, also falls through to the
            // general parsers.
            if (date.isValid() && time.isValid())
                return QDateTime(date, time);
        }
    }
    QDateTime d = QDateTime::fromString(s, kFormat);
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    return d;
}

QString VTDbDate::now()
{
    return text(QDateTime::currentDateTime());
}

void VTDbDate::pinLocalZone()
{
    const QString zoneFile = QStringLiteral("/etc/localtime");
    // An existing TZ is left alone, and so is a system without the zone file.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(zoneFile))
        return;
    qputenv("TZ", u':' + zoneFile.toLocal8Bit());
}
