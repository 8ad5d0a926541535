/*
 * Keeps the command table as one list that registrars append to, finds commands by name and builds
 * the usage text from it.
 */
#include "CliCommands.h"

#include <QList>

namespace {
QList<CliCommand> &table()
{
    // A function-local static is built on first use, so registrars in other files' static
    // initialisers can append whatever the initialisation order.
    static QList<CliCommand> commands;
    return commands;
}
} // namespace

void addCliCommand(const CliCommand &command)
{
    table().append(command);
}

const CliCommand *findCliCommand(const QString &name)
{
    // The first entry with a matching name wins.
    for (const CliCommand &c : table())
        if (c.name == name)
            return &c;
    return nullptr;
}

QString cliUsage()
{
    QString text = QStringLiteral("usage: vortana [--data DIR] [--server CONNINFO] [--wait SECONDS] [--json] COMMAND ...\ncommands:\n");
    for (const CliCommand &c : table())
        text += QStringLiteral("  ") + c.usage + u'\n';
    return text;
}
