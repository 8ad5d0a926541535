#pragma once

// Runs the command-line tool built beside the tests and collects what it printed.

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    QJsonDocument json() const { return QJsonDocument::fromJson(out); }
};

// Waits for a started program and collects its exit code and output; a program that outlives the
// timeout is killed and reported with exit code -1.
inline CliResult finishCli(QProcess &p, int timeoutMs = 120000)
{
    CliResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Called with every program about to be started: the tests that can run with their data on the test
// server set it (pg/CliOnServer.h).
using CliPlaceHook = void (*)(QProcess &, const QStringList &);
inline CliPlaceHook &cliPlaceHook()
{
    static CliPlaceHook hook = nullptr;
    return hook;
}

inline CliResult runCli(const QStringList &args, const QByteArray &input = QByteArray(), int timeoutMs = 120000)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vortana"));
    p.setArguments(args);
    if (cliPlaceHook())
        cliPlaceHook()(p, args);
    p.start();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    return finishCli(p, timeoutMs);
}
