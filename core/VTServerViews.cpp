#include "core/VTServerViews.h"

#include "core/VTConnection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

namespace {

bool readResource(const QString &file, QString *text, QString *error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot be read").arg(file);
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

struct Made
{
    VTServerViews::Split views;
    QString error;
};

Made splitFiles()
{
    Made r;
    static const QRegularExpression table(QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression view(QStringLiteral("^\\s*CREATE\\s+TEMP\\s+VIEW\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    // What belongs to a session: its tables, then every view that names one of them or such a view.
    QStringList own;
    for (const QString &file : VTServerViews::sessionTableScripts()) {
        QString text;
        if (!readResource(file, &text, &r.error))
            return r;
        for (auto it = table.globalMatch(text); it.hasNext();)
            own.append(it.next().captured(1));
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    for (const QString &file : VTConnection::viewScripts()) {
        QString text;
        if (!readResource(file, &text, &r.error))
            return r;
        for (const QString &sql : VTConnection::splitScript(text)) {
            const QRegularExpressionMatch named = view.match(sql);
            if (!named.hasMatch()) {
                r.error = QStringLiteral("%1: a statement that makes no view").arg(file);
                return r;
            }
            const QRegularExpression reads(QStringLiteral("\\b(?:%1)\\b").arg(own.join(u'|')),
                                           QRegularExpression::CaseInsensitiveOption);
            if (sql.mid(named.capturedEnd()).contains(reads)) {
                r.views.session.append(sql);
                own.append(named.captured(1));
            } else {
                r.views.shared.append(sql);
                r.views.sharedNames.append(named.captured(1));
                digest.addData(sql.toUtf8());
                digest.addData(QByteArrayView("\n"));
            }
        }
    }
    r.views.stamp = VTServerViews::stampPrefix() + QString::fromLatin1(digest.result().toHex().left(32));
    return r;
}

} // namespace

QStringList VTServerViews::sessionTableScripts()
{
    return {QStringLiteral(":/schema/Vortan.sql"), QStringLiteral(":/schema/VTWorks.sql")};
}

bool VTServerViews::split(Split *views, QString *error)
{
    static const Made made = splitFiles();
    if (!made.error.isEmpty()) {
        *error = made.error;
        return false;
    }
    *views = made.views;
    return true;
}

QString VTServerViews::schema()
{
    return VTConnection::serverSchemas().constFirst();
}

QString VTServerViews::stampPrefix()
{
    return QStringLiteral("vortana saved views ");
}

QString VTServerViews::checkStatement(const Split &views)
{
    QString message = QStringLiteral("the server's saved views are missing or were made by another version; "
                                     "run 'vortana --server ... init' to bring them up to this version");
    message.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("DO $vt$ BEGIN IF (SELECT count(*) FROM pg_class WHERE relkind = 'v' "
                          "AND relnamespace = (SELECT oid FROM pg_namespace WHERE nspname = '%1') "
                          "AND obj_description(oid, 'pg_class') = '%2') <> %3 THEN RAISE EXCEPTION '%4'; END IF; END $vt$;")
        .arg(schema(), views.stamp)
        .arg(views.shared.size())
        .arg(message);
}
