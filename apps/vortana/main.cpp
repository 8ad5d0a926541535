// vortana: every capability of the program without a window, for scheduled jobs and tests.
//   vortana [--data DIR] [--server CONNINFO] [--wait SECONDS] [--json] COMMAND [ARGS...]
// Every command holds the data folder's lock while it runs: shared for ordinary work, exclusive for
// those that replace or renumber database files. --wait: how long to wait for the programs that hold
// it (default 0: say which program holds it and fail).
// --server: the data is on a PostgreSQL server (a libpq connection string; also VORTANA_SERVER or
// the system setting Server); the data folder then keeps only the log and the lock of this machine.
// Each session on the server holds the server's lock as well, shared or exclusive alike; the
// exclusive one is refused while any other program is connected, naming them (no waiting there).
// Output is tab-separated text with a header line, or JSON; exit status 0 on success, non-zero with
// one line on standard error otherwise.

#include "CliCommands.h"
#include "CliContext.h"

#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTDataLock.h"
#include "core/VTSettings.h"
#include "core/VTTestKill.h"
#include "documents/VTDbDate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    VTDbDate::pinLocalZone();
    QCoreApplication::setOrganizationName(QStringLiteral("Kirabune"));
    QCoreApplication::setApplicationName(QStringLiteral("Vortana/Kyo3.1"));

    QStringList args = app.arguments().mid(1);
    QString dataDir;
    bool json = false;
    int waitMs = 0;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QStringLiteral("--json")) {
            json = true;
        } else if (opt == QStringLiteral("--data")) {
            if (args.isEmpty())
                return cliFail(QStringLiteral("--data needs a folder"), 2);
            dataDir = args.takeFirst();
        } else if (opt == QStringLiteral("--server")) {
            if (args.isEmpty())
                return cliFail(QStringLiteral("--server needs a connection string"), 2);
            VTSettings::setServer(args.takeFirst());
        } else if (opt == QStringLiteral("--wait")) {
            bool ok = false;
            const double seconds = args.isEmpty() ? -1 : args.takeFirst().toDouble(&ok);
            if (!ok || seconds < 0 || seconds > 86400)
                return cliFail(QStringLiteral("--wait needs a number of seconds (0 to 86400)"), 2);
            waitMs = int(seconds * 1000);
        } else if (opt == QStringLiteral("--help")) {
            fputs(cliUsage().toUtf8().constData(), stdout);
            return 0;
        } else {
            return cliFail(QStringLiteral("unknown option %1").arg(opt), 2);
        }
    }
    if (args.isEmpty()) {
        fputs(cliUsage().toUtf8().constData(), stderr);
        return 2;
    }
    const QString name = args.takeFirst();
    const CliCommand *command = findCliCommand(name);
    if (!command)
        return cliFail(QStringLiteral("unknown command %1 (see vortana --help)").arg(name), 2);
    // Options may also follow the command.
    if (args.removeAll(QStringLiteral("--json")) > 0)
        json = true;
    if (dataDir.isEmpty())
        dataDir = VTSettings::dataDir();
    dataDir = QDir::cleanPath(QDir(dataDir).absolutePath());

    // Files are replaced or renumbered only with nobody else on the folder. A folder that is not (yet)
    // a data folder gets no lock file: the command says what is wrong with it.
    static const QStringList exclusive = {QStringLiteral("restore"), QStringLiteral("compact"), QStringLiteral("update"),
                                          QStringLiteral("init")};
    const bool isInit = name == QStringLiteral("init");
    const QString server = VTSettings::server();
    VTSettings::setServer(server);
    if (!server.isEmpty()) {
        QString err;
        if (!VTConnection::checkConninfo(server, nullptr, &err))
            return cliFail(err, 2);
        // Only what has been made to run on both engines; anything else would act on the data
        // folder's files (a backup of them, say) and report a success that is not the server's.
        static const QStringList onServer = {QStringLiteral("init"),    QStringLiteral("foodlib"), QStringLiteral("calc"),
                                             QStringLiteral("setlib"),  QStringLiteral("menu"),    QStringLiteral("diary"),
                                             QStringLiteral("person"),  QStringLiteral("foods"),   QStringLiteral("report"),
                                             QStringLiteral("nutrients"), QStringLiteral("groups"), QStringLiteral("backup"),
                                             QStringLiteral("restore"), QStringLiteral("compact"), QStringLiteral("update"),
                                             QStringLiteral("info")};
        static const QStringList foodlibOnServer = {QStringLiteral("list"),   QStringLiteral("show"),   QStringLiteral("new"),
                                                    QStringLiteral("mkdir"),  QStringLiteral("rename"), QStringLiteral("move"),
                                                    QStringLiteral("copy"),   QStringLiteral("delete"), QStringLiteral("import"),
                                                    QStringLiteral("export")};
        const QString sub = args.value(0);
        if (!onServer.contains(name) || (name == QStringLiteral("foodlib") && !foodlibOnServer.contains(sub)))
            return cliFail(QStringLiteral("%1 does not work on a server yet").arg(name == QStringLiteral("foodlib") ? name + u' ' + sub : name), 2);
    }
    // The server's list of sessions names this program; the commands that replace the data take the
    // server's lock exclusively, as they take the data folder's.
    VTConnection::setSessionName(QStringLiteral("vortana ") + name);
    if (exclusive.contains(name))
        VTConnection::setDefaultSessionLock(VTConnection::Options::Lock::Exclusive);
    // With a server the data folder is this machine's place for the log: made when missing.
    if ((isInit || !server.isEmpty()) && !QFileInfo::exists(dataDir))
        QDir().mkpath(dataDir);
    VTDataLock lock(dataDir, QStringLiteral("vortana ") + name);
    const VTDataFolder::State state = VTDataFolder::state(dataDir);
    if (state == VTDataFolder::Initialised || (isInit && state == VTDataFolder::Empty)
        || (!server.isEmpty() && state != VTDataFolder::Missing)) {
        if (!lock.lock(exclusive.contains(name) ? VTDataLock::Exclusive : VTDataLock::Shared, waitMs))
            return cliFail(lock.lastError());
    }
    VTTestKill::at("cli-locked");
    int rc = 0;
    {
        CliContext ctx(dataDir, json, args, &lock);
        rc = command->run(ctx);
    }
    return rc;
}
