#include "documents/VTDbDate.h"

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QString VTDbDate::text(const QDateTime &when)
{
    return when.isValid() ? when.toString(kFormat) : QString();
}

QDateTime VTDbDate::parse(const QVariant &stored)
{
    if (stored.isNull())
        return QDateTime();
    const QString s = stored.toString().trimmed();
    QDateTime d = QDateTime::fromString(s, kFormat);
    if (!d.isValid())
        d = QDateTime::fromString(s, Qt::ISODate);
    return d;
}

QString VTDbDate::now()
{
    return text(QDateTime::currentDateTime());
}
