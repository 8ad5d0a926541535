#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct pg_conn;

// The saved views and a session's own tables as a server keeps them, all made once by init: making
// them in every session was most of a session's start. The views that read the data schemas alone
// are permanent views of the first data schema. A session's own tables (the main and work tables)
// are tables of the session schema that hold the rows of every session, each row marked with its
// session's server process; under each table's own name a view there shows, and writes, only the
// rows of the session reading it, so every statement of the program reaches its own rows alone.
// The views that read those are views of the session schema. The folder's engine makes all of them
// per session, as before.
namespace VTServerViews {

struct Split
{
    // The statements as the view files have them ("CREATE TEMP VIEW IF NOT EXISTS ..."), in creation order.
    QStringList shared;
    QStringList sharedNames;
    QStringList session;
    QStringList sessionNames;
    // The session's own tables, in creation order (as the table scripts name them).
    QStringList tables;
    // Written by init as the comment of each permanent view; a session that does not find every one
    // of them under this stamp is refused. It changes with the text of any of them or of the table
    // scripts of the session's own tables.
    QString stamp;
    // The name of the view of the session schema init makes beside them to say which version made
    // them: a session start looks for it by name, far cheaper than reading every view's comment.
    QString marker;
};

// The table scripts of a session's own tables, in creation order.
QStringList sessionTableScripts();
// The views compiled into the program, split as above (read once).
[[nodiscard]] bool split(Split *views, QString *error);
// The schema of the permanent views over the data.
QString schema();
// The schema of the session's own tables and the views over them; not one of the data schemas (a
// backup, a restore and info pass it over), last in a session's search path.
QString sessionSchema();
// The table of the session schema that holds the rows of every session for one of a session's own
// tables (the view of the session's rows has the table's own name).
QString rowsTable(const QString &table);
// A statement of the table scripts of a session's own tables as it makes the table of every
// session's rows: the session column first and in front of every key and index. False with *error
// for a statement of another kind.
[[nodiscard]] bool sessionTableStatement(const QString &sql, QString *statement, QString *error);
// The view of the session's own rows of a table whose table of every session's rows has these
// columns (the session column left out).
QString ownRowsView(const QString &table, const QStringList &columns);
// Whether the permanent views of this version are all there (by name, with this version's marker);
// false with *error naming init when they are not.
[[nodiscard]] bool checkViews(const QSqlDatabase &db, const Split &views, QString *error);
// The beginning every stamp of this program has, whichever version wrote it.
QString stampPrefix();

// Starts a server session on an open server connection (search path set): refused, naming init,
// unless the permanent views of this version are all there; clears the rows a session of the same
// server process left behind and those of sessions that have ended. One script, one round trip, one
// transaction; it makes nothing in the server's catalogue.
[[nodiscard]] bool createSession(const QSqlDatabase &db, QString *error);
// What a session that started so runs as it ends: clears its own rows and those sessions left that
// ended without it (a program that was killed, a connection that broke).
QString endSessionScript();
// libpq's handle under Qt's driver; null on SQLite.
pg_conn *libpqHandle(const QSqlDatabase &db);
// Runs a script of several statements on a server in one round trip; the first failure stops it.
[[nodiscard]] bool execScript(const QSqlDatabase &db, const QString &script, QString *error);

} // namespace VTServerViews
