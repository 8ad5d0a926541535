#include "core/VTServerViews.h"

#include "core/SchemaScript.h"
#include "core/VTConnection.h"
#include "core/VTSqlDialect.h"

#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>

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

bool VTServerViews::createSession(const QSqlDatabase &db, QString *error)
{
    // The main and work tables belong to this session alone, as the private main and work files do;
    // the saved views over them follow. Statement by statement these were dozens of round trips at
    // every start, so they go to the server as one script, which it also runs as one transaction: a
    // session gets all of them or none.
    Split views;
    if (!split(&views, error))
        return false;
    QString script;
    for (const QString &file : sessionTableScripts()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot be read").arg(file);
            return false;
        }
        for (const QString &sql : VTConnection::splitScript(SchemaScript::expand(QString::fromUtf8(f.readAll()))))
            script += VTSqlDialect::temporaryStatement(sql) + u'\n';
    }
    // The work tables some views list in the order their rows were added get their row number
    // before the views that read it.
    static const QRegularExpression created(QStringLiteral("CREATE TEMP TABLE (?:IF NOT EXISTS )?(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (auto it = created.globalMatch(script); it.hasNext();)
        tables.append(it.next().captured(1).toLower());
    for (const QString &table : VTSqlDialect::insertionOrderedTables())
        if (tables.contains(table.toLower()))
            script += VTSqlDialect::insertionOrderColumn(QStringLiteral("pg_temp"), table) + QStringLiteral(";\n");
    // The views over the data alone are the server's own, made by init. A database made by an earlier
    // version, or whose views another version made, is sent to init rather than used without them.
    script += checkStatement(views) + u'\n';
    for (const QString &sql : std::as_const(views.session))
        script += VTSqlDialect::viewStatement(db, sql) + u'\n';
    return execScript(db, script, error);
}

pg_conn *VTServerViews::libpqHandle(const QSqlDatabase &db)
{
    if (!db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt's driver registers the handle under libpq's struct name.
    const bool isPg = handle.isValid() && (qstrcmp(handle.typeName(), "pg_conn*") == 0 || qstrcmp(handle.typeName(), "PGconn*") == 0);
    return isPg ? *static_cast<PGconn *const *>(handle.data()) : nullptr;
}

bool VTServerViews::execScript(const QSqlDatabase &db, const QString &script, QString *error)
{
    PGconn *pg = libpqHandle(db);
    if (!pg) {
        *error = QStringLiteral("the server connection has no libpq handle");
        return false;
    }
    // Qt's driver is made for one statement at a time; libpq's own call runs the whole script and
    // stops at the first failing statement with its error.
    PGresult *result = PQexec(pg, script.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok)
        *error = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(pg)).trimmed();
    PQclear(result);
    return ok;
}
