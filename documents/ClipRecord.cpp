#include "documents/ClipRecord.h"

bool ClipRecord::isSafeTail(const QString &tail)
{
    QString t = tail.trimmed();
    if (t.endsWith(u';'))
        t.chop(1);
    if (t.isEmpty())
        return false;
    for (const QChar c : std::as_const(t)) {
        const char16_t u = c.unicode();
        if (u == u'\'' || u == u'"' || u == u'`' || u == u';' || u == u'[' || (u < 0x20 && u != u'\t'))
            return false;
    }
    return !t.contains(QStringLiteral("--")) && !t.contains(QStringLiteral("/*"));
}
