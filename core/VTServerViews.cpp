#include "core/VTServerViews.h"

#include "core/SchemaScript.h"
#include "core/VTConnection.h"
#include "core/VTSqlDialect.h"

#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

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
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QStringList own;
    for (const QString &file : VTServerViews::sessionTableScripts()) {
        QString text;
        if (!readResource(file, &text, &r.error))
            return r;
        text = SchemaScript::expand(text);
        for (auto it = table.globalMatch(text); it.hasNext();)
            own.append(it.next().captured(1));
        for (const QString &sql : VTConnection::splitScript(text)) {
            digest.addData(sql.toUtf8());
            digest.addData(QByteArrayView("\n"));
        }
    }
    r.views.tables = own;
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
                r.views.sessionNames.append(named.captured(1));
                own.append(named.captured(1));
            } else {
                r.views.shared.append(sql);
                r.views.sharedNames.append(named.captured(1));
            }
            digest.addData(sql.toUtf8());
            digest.addData(QByteArrayView("\n"));
        }
    }
    const QString hex = QString::fromLatin1(digest.result().toHex().left(32));
    r.views.stamp = VTServerViews::stampPrefix() + hex;
    r.views.marker = QStringLiteral("vt_version_") + hex;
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

QString VTServerViews::sessionSchema()
{
    return QStringLiteral("vtsession");
}

QString VTServerViews::rowsTable(const QString &table)
{
    return table + QStringLiteral("_rows");
}

bool VTServerViews::sessionTableStatement(const QString &sql, QString *statement, QString *error)
{
    static const QRegularExpression table(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral("^\\s*CREATE\\s+INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\("),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression key(QStringLiteral("\\bPRIMARY\\s+KEY\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    // A key or a unique column of its own would hold across sessions: two sessions editing the same
    // menu would refuse each other's rows.
    static const QRegularExpression columnKey(QStringLiteral("\\b(?:PRIMARY\\s+KEY(?!\\s*\\()|UNIQUE)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString schema = sessionSchema();
    if (const QRegularExpressionMatch m = table.match(sql); m.hasMatch()) {
        QString body = sql.mid(m.capturedEnd());
        if (body.contains(columnKey)) {
            *error = QStringLiteral("%1: a key of one column cannot hold the rows of several sessions").arg(m.captured(1));
            return false;
        }
        body.replace(key, QStringLiteral("PRIMARY KEY (sid, "));
        // Unlogged: the rows of a session's work are not worth a write-ahead log; the server empties
        // these tables after a crash, when no session of before is left anyway.
        *statement = QStringLiteral("CREATE UNLOGGED TABLE %1.%2 (\n    sid INTEGER NOT NULL DEFAULT pg_backend_pid(),")
                         .arg(schema, rowsTable(m.captured(1)))
            + body;
        return true;
    }
    if (const QRegularExpressionMatch m = index.match(sql); m.hasMatch()) {
        *statement = QStringLiteral("CREATE INDEX %1 ON %2.%3 (sid, ").arg(m.captured(1), schema, rowsTable(m.captured(2)))
            + sql.mid(m.capturedEnd());
        return true;
    }
    *error = QStringLiteral("%1: neither a table nor an index").arg(sql.left(40));
    return false;
}

QString VTServerViews::ownRowsView(const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        if (c.compare(QStringLiteral("sid"), Qt::CaseInsensitive) != 0)
            quoted.append(u'"' + c + u'"');
    // A plain view of one table and a condition: the server writes through it (an insert takes the
    // session column's default), and a session's statements never reach another session's rows.
    return QStringLiteral("CREATE VIEW %1.%2 AS SELECT %3 FROM %1.%4 WHERE sid = pg_backend_pid()")
        .arg(sessionSchema(), table, quoted.join(QStringLiteral(", ")), rowsTable(table));
}

bool VTServerViews::checkViews(const QSqlDatabase &db, const Split &views, QString *error)
{
    // Each by its name, a look-up in the server's cache of the catalogue: reading the views' comments
    // instead takes a scan of every description the server keeps, the most costly part of a start.
    QStringList names;
    for (const QString &name : std::as_const(views.sharedNames))
        names.append(schema() + u'.' + name.toLower());
    for (const QString &name : views.tables + views.sessionNames + QStringList{views.marker})
        names.append(sessionSchema() + u'.' + name.toLower());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(to_regclass(n)) FROM unnest(?::text[]) AS n"));
    q.addBindValue(u'{' + names.join(u',') + u'}');
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    if (q.value(0).toLongLong() == names.size())
        return true;
    *error = QStringLiteral("the server's saved views are missing or were made by another version; "
                            "run 'vortana --server ... init' to bring them up to this version");
    return false;
}

bool VTServerViews::createSession(const QSqlDatabase &db, QString *error)
{
    // Everything a session reaches is there already (init made it); a session start makes nothing in
    // the server's catalogue. A database made by an earlier version, or whose views another version
    // made, is sent to init rather than used without them.
    Split views;
    if (!split(&views, error) || !checkViews(db, views, error))
        return false;
    QString script;
    // A session starts with none of its own rows, as a session of a data folder starts with fresh
    // main and work files. A server process number comes again once its session has ended: rows a
    // session of this number left (one that ended without clearing its own) go now.
    for (const QString &table : std::as_const(views.tables))
        script += QStringLiteral("DELETE FROM %1.%2 WHERE sid = pg_backend_pid();\n").arg(sessionSchema(), rowsTable(table));
    return execScript(db, script, error);
}

QString VTServerViews::endSessionScript()
{
    Split views;
    QString error;
    if (!split(&views, &error))
        return QString();
    // The session's own rows, and those of every session that ended without clearing its own (the
    // server's process list is the sessions there are). Far dearer than a start's clearing, so it
    // is left to the end, where nobody waits for a first answer.
    QString script = QStringLiteral("BEGIN READ WRITE;\n");
    for (const QString &table : std::as_const(views.tables))
        script += QStringLiteral("DELETE FROM %1.%2 WHERE sid = pg_backend_pid() OR sid NOT IN (SELECT pid FROM pg_stat_activity);\n")
                      .arg(sessionSchema(), rowsTable(table));
    return script + QStringLiteral("COMMIT;\n");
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
