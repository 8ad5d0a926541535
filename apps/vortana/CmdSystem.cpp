// init, info

#include "CliCommands.h"
#include "CliContext.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTServerData.h"
#include "core/VTSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Implements the init and info commands and registers both through the CliRegistrar at the end.
// init prepares either the data folder or, when a server is active, the server's data, and prints
// what changed. info opens a session and builds one JSON object: the program version and folder,
// then either the server's description or the folder's files, then row counts of the master and
// library tables, and on a server the other sessions. Every value inserted is paired with a key
// appended to a separate order list, because printObject takes the key order apart from the
// object.
int cmdInit(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("init takes no arguments"), 2);
    const QString server = VTSettings::activeServer();
    // The choice rests only on the active server setting; init opens no session, and the folder
    // path is reported even when the server was initialised.
    const VTDataFolder::Result r = server.isEmpty() ? VTDataFolder::initialise(ctx.dataDir) : VTServerData::initialise(server);
    if (!r.ok)
        return cliFail(r.message);
    QJsonObject o;
    o.insert(QStringLiteral("data"), QDir::toNativeSeparators(ctx.dataDir));
    o.insert(QStringLiteral("changed"), r.changed);
    o.insert(QStringLiteral("message"), r.message);
    ctx.out.printObject(o, {QStringLiteral("data"), QStringLiteral("changed"), QStringLiteral("message")});
    return 0;
}

// Runs a count query and returns its first column; -1 when it fails or yields no row, so a real
// count of 0 stays distinct from failure.
qint64 countRows(CliContext &ctx, const QString &sql)
{
    QSqlQuery q(ctx.con()->db());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The server's part of info: the connection (never a password), the server's version, and each
// data schema with its number of tables and their size on disk.
bool serverInfo(CliContext &ctx, QJsonObject &o, QStringList &order)
{
    // The version is asked first, so on its failure nothing has been inserted into the object yet.
    QSqlQuery version(ctx.con()->db());
    if (!version.exec(QStringLiteral("SHOW server_version")) || !version.next())
        return false;
    o.insert(QStringLiteral("server"), ctx.con()->serverConninfo());
    o.insert(QStringLiteral("server_version"), version.value(0).toString());
    // Releases the version result before the next query on the same connection.
    version.finish();
    QJsonArray schemas;
    QSqlQuery q(ctx.con()->db());
    // Prepared once and executed for each schema; relkind 'r' and 'p' take ordinary and
    // partitioned tables, and coalesce turns an empty schema's NULL sum into a size of 0.
    q.prepare(QStringLiteral("SELECT count(*), coalesce(sum(pg_total_relation_size(c.oid)), 0) FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND c.relkind IN ('r', 'p')"));
    for (const QString &schema : VTConnection::serverSchemas()) {
        q.addBindValue(schema);
        // One failing schema fails the whole description, and the caller then prints nothing.
        if (!q.exec() || !q.next())
            return false;
        QJsonObject e;
        e.insert(QStringLiteral("name"), schema);
        e.insert(QStringLiteral("tables"), q.value(0).toLongLong());
        e.insert(QStringLiteral("size"), q.value(1).toLongLong());
        schemas.append(e);
        // Releases the result before the next execution.
        q.finish();
    }
    o.insert(QStringLiteral("schemas"), schemas);
    // The keys are ordered only once every value is in place.
    order << QStringLiteral("server") << QStringLiteral("server_version") << QStringLiteral("schemas");
    return true;
}

int cmdInfo(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("info takes no arguments"), 2);
    QString err;
    // Unlike init, info needs an open session before it reads anything.
    if (!ctx.openSession(&err))
        return cliFail(err);
    QJsonObject o;
    o.insert(QStringLiteral("version"), ctx.app()->VersinString());
    o.insert(QStringLiteral("data"), QDir::toNativeSeparators(ctx.dataDir));
    QStringList order = {QStringLiteral("version"), QStringLiteral("data")};
    if (ctx.con()->isServer()) {
        // The data folder holds only this machine's log: the server, its version and its schemas
        // stand where a folder's files do.
        if (!serverInfo(ctx, o, order))
            return cliFail(QStringLiteral("%1: the server cannot be described").arg(ctx.con()->path()));
    } else {
        QJsonArray files;
        // The template files plus the two database files and the log; any that are missing are
        // skipped, so only present files are listed, each with its size in bytes.
        QStringList names = VTDataFolder::templateFiles();
        names.append({QStringLiteral("Vortan.mdb"), QStringLiteral("VTWorks.mdb"), VTDataFolder::logFileName()});
        for (const QString &f : std::as_const(names)) {
            const QFileInfo fi(ctx.dataDir + u'/' + f);
            if (!fi.exists())
                continue;
            QJsonObject e;
            e.insert(QStringLiteral("name"), f);
            e.insert(QStringLiteral("size"), fi.size());
            files.append(e);
        }
        o.insert(QStringLiteral("files"), files);
        order.append(QStringLiteral("files"));
    }
    // Folder-like types (root, folder, meal, group folder) are not documents.
    const QString docs = QStringLiteral(" WHERE Type NOT IN (0, 1, 6, 14)");
    const QList<QPair<QString, QString>> counts = {
        {QStringLiteral("foods"), QStringLiteral("SELECT count(*) FROM Zmst")},
        {QStringLiteral("nutrients"), QStringLiteral("SELECT count(*) FROM NutritionPropertys")},
        {QStringLiteral("food_groups"), QStringLiteral("SELECT count(*) FROM bun_m")},
        {QStringLiteral("diabetes_groups"), QStringLiteral("SELECT count(*) FROM tounyou_m")},
        {QStringLiteral("kidney_groups"), QStringLiteral("SELECT count(*) FROM zin_m")},
        {QStringLiteral("food_library"), QStringLiteral("SELECT count(*) FROM Ry_Lib") + docs},
        {QStringLiteral("setmenu_library"), QStringLiteral("SELECT count(*) FROM Ko_Lib") + docs},
    };
    // The counts run in list order; the first one that fails ends the command with no output.
    for (const auto &[key, sql] : counts) {
        const qint64 n = countRows(ctx, sql);
        if (n < 0)
            return cliFail(QStringLiteral("%1: cannot count %2").arg(QDir::toNativeSeparators(ctx.dataDir), key));
        o.insert(key, n);
        order.append(key);
    }
    if (ctx.con()->isServer()) {
        // Who else is connected: a restore, compaction or update would be refused naming them.
        QJsonArray sessions;
        // Each name returned by sessionLockHolders becomes a string in the array.
        for (const QString &s : VTConnection::sessionLockHolders(ctx.con()->db()))
            sessions.append(s);
        o.insert(QStringLiteral("sessions"), sessions);
        order.append(QStringLiteral("sessions"));
    }
    ctx.out.printObject(o, order);
    return 0;
}

const CliRegistrar registrar{
    {QStringLiteral("init"), QStringLiteral("init                      create the data folder (or with --server the server's data) from the templates"), cmdInit},
    {QStringLiteral("info"), QStringLiteral("info                      version, files (or server and schemas) and counts of the data"), cmdInfo},
};

} // namespace
