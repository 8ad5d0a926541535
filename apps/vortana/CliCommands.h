#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

class CliContext;

// Command table of the command-line tool. Each family of commands registers its own entries.
struct CliCommand
{
    QString name;     // first word ("init", "foods")
    QString usage;    // one line
    std::function<int(CliContext &)> run;
};

void addCliCommand(const CliCommand &command);
const CliCommand *findCliCommand(const QString &name);
QString cliUsage();

// Registers commands from a file-level static object: each Cmd*.cpp file of the tool holds one.
struct CliRegistrar
{
    explicit CliRegistrar(std::initializer_list<CliCommand> commands)
    {
        for (const CliCommand &c : commands)
            addCliCommand(c);
    }
};
