#pragma once

#include <QString>

#include <functional>

class CliContext;

// Command table of the command-line tool. Each family of commands registers its own entries.
struct CliCommand
{
    QString name;     // first word ("init", "foods")
    QString usage;    // one line
    std::function<int(CliContext &)> run;
};

void registerSystemCommands();

void addCliCommand(const CliCommand &command);
const CliCommand *findCliCommand(const QString &name);
QString cliUsage();
