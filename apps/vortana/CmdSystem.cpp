// init, info

#include "CliCommands.h"
#include "CliContext.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTServerData.h"
#include "core/VTSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

int cmdInit(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("init takes no arguments"), 2);
    const QString server = VTSettings::activeServer();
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

qint64 countRows(CliContext &ctx, const QString &sql)
{
    QSqlQuery q(ctx.con()->db());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

int cmdInfo(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("info takes no arguments"), 2);
    QString err;
    if (!ctx.openSession(&err))
        return cliFail(err);
    QJsonObject o;
    o.insert(QStringLiteral("version"), ctx.app()->VersinString());
    o.insert(QStringLiteral("data"), QDir::toNativeSeparators(ctx.dataDir));
    QJsonArray files;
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
    QStringList order = {QStringLiteral("version"), QStringLiteral("data"), QStringLiteral("files")};
    for (const auto &[key, sql] : counts) {
        const qint64 n = countRows(ctx, sql);
        if (n < 0)
            return cliFail(QStringLiteral("%1: cannot count %2").arg(QDir::toNativeSeparators(ctx.dataDir), key));
        o.insert(key, n);
        order.append(key);
    }
    ctx.out.printObject(o, order);
    return 0;
}

const CliRegistrar registrar{
    {QStringLiteral("init"), QStringLiteral("init                      create the data folder (or with --server the server's data) from the templates"), cmdInit},
    {QStringLiteral("info"), QStringLiteral("info                      version, files and counts of the data folder"), cmdInfo},
};

} // namespace
