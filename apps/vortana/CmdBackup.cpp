// backup, restore, compact

#include "CliCommands.h"
#include "CliContext.h"

#include "core/TVortana.h"
#include "core/VTBackup.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "core/VTServerBackup.h"
#include "core/VTSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// The same program code goes to both CreateBackUp calls and both Restore calls, whether local or
// server.
QByteArray programCode()
{
    return QByteArrayLiteral("VTB");
}

// On a server the data folder keeps only this machine's log; the data is the server's.
bool requireFolder(CliContext &ctx, QString *error)
{
    // With a server set, the local folder's state is never checked, so backup, restore and compact
    // still run when that folder is missing or only partly made.
    if (!VTSettings::activeServer().isEmpty())
        return true;
    QStringList missing;
    // state() fills missing with what the folder lacks; the list is used only in the second error
    // message.
    const VTDataFolder::State st = VTDataFolder::state(ctx.dataDir, &missing);
    // Only Initialised passes; Missing and every other state set *error and return false.
    if (st == VTDataFolder::Initialised)
        return true;
    *error = st == VTDataFolder::Missing
                 ? QStringLiteral("%1: no such data folder").arg(QDir::toNativeSeparators(ctx.dataDir))
                 : QStringLiteral("%1: not a data folder (missing %2)").arg(QDir::toNativeSeparators(ctx.dataDir), missing.join(QStringLiteral(", ")));
    return false;
}

// Usage mistakes (not exactly one argument, or an unusable name) exit with 2; a folder or write
// failure goes through cliFail with its default code.
int cmdBackup(CliContext &ctx)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: backup FILE"), 2);
    QString err;
    if (!requireFolder(ctx, &err))
        return cliFail(err);
    const QString name = ctx.args[0];
    // A blank name, a name ending in a slash, or an existing directory is refused before the
    // extension is added, so a folder never becomes the target FOLDER.VTB.
    if (name.trimmed().isEmpty() || name.endsWith(u'/') || QFileInfo(name).isDir())
        return cliFail(QStringLiteral("backup: give the backup's file name (FILE or FILE.VTB)"), 2);
    QString path = QFileInfo(name).absoluteFilePath();
    // The test is case-sensitive: "week" becomes "week.VTB", and "week.vtb" becomes
    // "week.vtb.VTB".
    if (!path.endsWith(QStringLiteral(".VTB")))
        path += QStringLiteral(".VTB");
    VTErr log(ctx.dataDir + u'/', false);
    QList<VTBackup::FileRecord> records;
    const QString server = VTSettings::activeServer();
    // Both branches take the same file list, path, program code and three version numbers; on
    // failure they fill err, and on success records, which is printed below.
    const bool written = server.isEmpty()
                             ? VTBackup::CreateBackUp(ctx.dataDir, VTDataFolder::dataFiles(), path, programCode(), VT_VERSION_MAJOR,
                                                      VT_VERSION_MINOR, VT_VERSION_PATCH, &err, &records)
                             : VTServerBackup::CreateBackUp(server, VTDataFolder::dataFiles(), path, programCode(), VT_VERSION_MAJOR,
                                                            VT_VERSION_MINOR, VT_VERSION_PATCH, &err, &records);
    if (!written)
        return cliFail(QStringLiteral("the backup was not written: %1").arg(err));
    // Each record becomes name, size and md5, with the hash bytes read as Latin-1 text; the key
    // order puts file before files.
    QJsonArray files;
    for (const VTBackup::FileRecord &r : std::as_const(records))
        files.append(QJsonObject{{QStringLiteral("name"), r.FileName}, {QStringLiteral("size"), r.FileSize},
                                 {QStringLiteral("md5"), QString::fromLatin1(r.FileHash)}});
    ctx.out.printObject(QJsonObject{{QStringLiteral("file"), QDir::toNativeSeparators(path)}, {QStringLiteral("files"), files}},
                        {QStringLiteral("file"), QStringLiteral("files")});
    return 0;
}

int cmdRestore(CliContext &ctx)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: restore FILE"), 2);
    QString err;
    if (!requireFolder(ctx, &err))
        return cliFail(err);
    // Unlike backup, no .VTB is appended here, so FILE must name the backup exactly as it is on
    // disk.
    const QString path = QFileInfo(ctx.args[0]).absoluteFilePath();
    VTErr log(ctx.dataDir + u'/', false);
    const QString server = VTSettings::activeServer();
    // Restore gets only the major and minor version, not the patch; the server form also gets
    // ctx.dataDir.
    const bool restored = server.isEmpty()
                              ? VTBackup::Restore(ctx.dataDir, VTDataFolder::dataFiles(), path, programCode(), VT_VERSION_MAJOR,
                                                  VT_VERSION_MINOR, &err)
                              : VTServerBackup::Restore(server, VTDataFolder::dataFiles(), path, programCode(), VT_VERSION_MAJOR,
                                                        VT_VERSION_MINOR, ctx.dataDir, &err);
    if (!restored)
        return cliFail(QStringLiteral("the backup was not restored: %1").arg(err));
    ctx.out.printMessage(QStringLiteral("%1 restored").arg(QDir::toNativeSeparators(path)));
    return 0;
}

int cmdCompact(CliContext &ctx)
{
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("compact takes no arguments"), 2);
    QString err;
    if (!requireFolder(ctx, &err))
        return cliFail(err);
    VTErr log(ctx.dataDir + u'/', false);
    const QString server = VTSettings::activeServer();
    // On a server the compaction is done there and only a short message is printed, without the
    // per-file sizes of the local branch.
    if (!server.isEmpty()) {
        if (!VTServerBackup::Compact(server, VTDataFolder::dataFiles(), &err))
            return cliFail(QStringLiteral("the data was not compacted: %1").arg(err));
        ctx.out.printMessage(QStringLiteral("compacted"));
        return 0;
    }
    // CompactDB returns the names it could not compact; an empty list means every data file was
    // done.
    const QStringList failed = VTBackup::CompactDB(ctx.dataDir, VTDataFolder::dataFiles());
    if (!failed.isEmpty())
        return cliFail(QStringLiteral("could not be compacted (left as they were): %1").arg(failed.join(QStringLiteral(", "))));
    QJsonArray files;
    // Sizes are read from disk after compaction, one row per data file in dataFiles() order.
    for (const QString &f : VTDataFolder::dataFiles())
        files.append(QJsonObject{{QStringLiteral("name"), f}, {QStringLiteral("size"), QFileInfo(ctx.dataDir + u'/' + f).size()}});
    ctx.out.printArray(files, {QStringLiteral("name"), QStringLiteral("size")});
    return 0;
}

// Each entry gives the command word, its help line and the function called for it.
const CliRegistrar registrar{
    {QStringLiteral("backup"), QStringLiteral("backup FILE               pack the data databases into a .VTB file"), cmdBackup},
    {QStringLiteral("restore"), QStringLiteral("restore FILE              replace the data databases with a backup"), cmdRestore},
    {QStringLiteral("compact"), QStringLiteral("compact                   compact every data database"), cmdCompact},
};

} // namespace
