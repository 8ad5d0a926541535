#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct pg_conn;

// The saved views as a server keeps them. Those that read the data schemas alone are permanent views
// of one data schema, made by init: making them in every session was most of a session's start.
// Those that read a session's own tables (the main and work tables), or such views, are TEMP views
// made by each session. The folder's engine makes all of them per session, as before.
namespace VTServerViews {

struct Split
{
    // The statements as the view files have them ("CREATE TEMP VIEW IF NOT EXISTS ..."), in creation order.
    QStringList shared;
    QStringList sharedNames;
    QStringList session;
    // Written by init as the comment of each permanent view; a session that does not find every one
    // of them under this stamp is refused. It changes with the text of any of them.
    QString stamp;
};

// The table scripts of a session's own tables, in creation order.
QStringList sessionTableScripts();
// The views compiled into the program, split as above (read once).
[[nodiscard]] bool split(Split *views, QString *error);
// The schema of the permanent views.
QString schema();
// The statement a session runs after its tables: it fails, naming init, unless the permanent views
// of this version are all there.
QString checkStatement(const Split &views);
// The beginning every stamp of this program has, whichever version wrote it.
QString stampPrefix();

// Makes a server session's own tables and views on an open server connection (search path set):
// one script, one round trip, one transaction.
[[nodiscard]] bool createSession(const QSqlDatabase &db, QString *error);
// libpq's handle under Qt's driver; null on SQLite.
pg_conn *libpqHandle(const QSqlDatabase &db);
// Runs a script of several statements on a server in one round trip; the first failure stops it.
[[nodiscard]] bool execScript(const QSqlDatabase &db, const QString &script, QString *error);

} // namespace VTServerViews
