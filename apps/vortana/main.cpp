// vortana: every capability of the program without a window, for scheduled jobs and tests.
//   vortana [--data DIR] [--json] COMMAND [ARGS...]
// Output is tab-separated text with a header line, or JSON; exit status 0 on success, non-zero with
// one line on standard error otherwise.

#include "CliCommands.h"
#include "CliContext.h"

#include "core/VTSettings.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kirabune"));
    QCoreApplication::setApplicationName(QStringLiteral("Vortana/Kyo3.1"));

    QStringList args = app.arguments().mid(1);
    QString dataDir;
    bool json = false;
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        const QString opt = args.takeFirst();
        if (opt == QStringLiteral("--json")) {
            json = true;
        } else if (opt == QStringLiteral("--data")) {
            if (args.isEmpty())
                return cliFail(QStringLiteral("--data needs a folder"), 2);
            dataDir = args.takeFirst();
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
    CliContext ctx(dataDir, json, args);
    return command->run(ctx);
}
