#pragma once

#include "CliOutput.h"

#include <QStringList>

#include <memory>

class TNutritionPropertys;
class TVortana;
class VTConnection;
class VTDataLock;
class VTErr;

// Everything a command needs: the options, the arguments after the command name, the output, and,
// once openSession() succeeded, the application object on the data folder with its own main and
// work databases in the folder the data-folder lock made for this run.
class CliContext
{
public:
    CliContext(const QString &dataDir, bool json, const QStringList &args, VTDataLock *lock = nullptr);
    ~CliContext();

    QString dataDir; // as given (or from the settings); no trailing "/"
    bool json = false;
    QStringList args;
    CliOutput out;

    // Opens the data folder: log, application object, links, main connection, catalogue.
    bool openSession(QString *error);
    TVortana *app() const { return m_app.get(); }
    VTConnection *con() const;
    TNutritionPropertys *catalogue() const { return m_catalogue.get(); }

    // Option helpers over args: "--name value" (removed from args when taken).
    QString takeOption(const QString &name, const QString &fallback = QString());
    QStringList takeOptions(const QString &name);
    bool takeFlag(const QString &name);

private:
    VTDataLock *m_lock = nullptr;
    std::unique_ptr<VTErr> m_log;
    std::unique_ptr<TVortana> m_app;
    std::unique_ptr<TNutritionPropertys> m_catalogue;
};

// A failed command: one line on standard error, a non-zero exit.
int cliFail(const QString &message, int code = 1);
