#pragma once

// The command-line tests run a second time with their data on the test server (CTest label pg,
// environment VORTANA_CLI_SERVER=1 beside the fixture's VORTANA_PGTEST_DIR): each data folder a
// test initialises gets a database of its own, cloned from the filled template, and every program
// the test starts on that folder gets it through VORTANA_SERVER. The folder then holds only the
// program's log and lock, as on a dietitian's machine. Databases of folders that are gone are
// dropped as new ones are made; the rest go with the server at the end of the run.

#include "CliRunner.h"
#include "pg/PgTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <vector>

inline bool cliOnServer()
{
    static const bool on = !qEnvironmentVariableIsEmpty("VORTANA_CLI_SERVER") && !pgServerDir().isEmpty();
    return on;
}

class CliServerFolders
{
public:
    // Never destroyed: dropping databases needs the application, which is gone by then.
    static CliServerFolders &instance()
    {
        static CliServerFolders *folders = new CliServerFolders;
        return *folders;
    }

    // The connection string of a data folder's database; made when asked to, else empty when the
    // folder has none.
    QString conninfoFor(const QString &dataDir, bool make)
    {
        const QString dir = QDir::cleanPath(QDir(dataDir).absolutePath());
        for (const Entry &e : m_entries)
            if (e.dir == dir)
                return e.conninfo;
        if (!make)
            return QString();
        dropGone();
        const QString name = QStringLiteral("t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_serial);
        {
            Pg admin(QStringLiteral("postgres"));
            if (!admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE vt_template STRATEGY FILE_COPY").arg(name)))
                qFatal("cannot clone the template database for %s", qPrintable(dir));
        }
        m_entries.push_back({dir, name, pgConninfo(name)});
        return m_entries.back().conninfo;
    }

private:
    struct Entry
    {
        QString dir;
        QString database;
        QString conninfo;
    };

    void dropGone()
    {
        // A folder is gone once its test's temporary directory is, a level above it.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (QFileInfo::exists(QFileInfo(it->dir).absolutePath())) {
                ++it;
                continue;
            }
            Pg admin(QStringLiteral("postgres"));
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(it->database));
            it = m_entries.erase(it);
        }
    }

    std::vector<Entry> m_entries;
    int m_serial = 0;
};

// Puts a program about to be started on the server when its --data folder has a database there;
// "init" on a folder makes one.
inline void placeCliOnServer(QProcess &p, const QStringList &args)
{
    if (!cliOnServer())
        return;
    const qsizetype at = args.indexOf(QStringLiteral("--data"));
    if (at < 0 || at + 1 >= args.size())
        return;
    const QString conninfo = CliServerFolders::instance().conninfoFor(args.at(at + 1), args.contains(QStringLiteral("init")));
    if (conninfo.isEmpty())
        return;
    QProcessEnvironment env = p.processEnvironment().isEmpty() ? QProcessEnvironment::systemEnvironment() : p.processEnvironment();
    env.insert(QStringLiteral("VORTANA_SERVER"), conninfo);
    p.setProcessEnvironment(env);
}

// Every test program that includes this header starts its programs through it.
[[maybe_unused]] static const bool cliPlacedOnServer = (cliPlaceHook() = placeCliOnServer, true);

// A connection of the test's own to one database of a command-line test's data folder: the file
// itself, or, when the folder's data is on the server, that file's schema there ("VTK.mdb": vtk).
class CliDataConnection
{
public:
    CliDataConnection(const QString &dataDir, const QString &file, bool readOnly = false)
        : m_name(QStringLiteral("cli-data-%1").arg(++serial()))
    {
        const QString conninfo = cliOnServer() ? CliServerFolders::instance().conninfoFor(dataDir, false) : QString();
        QSqlDatabase d;
        if (conninfo.isEmpty()) {
            d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            d.setDatabaseName(dataDir + u'/' + file);
            if (readOnly)
                d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!d.open())
                qFatal("%s: %s", qPrintable(file), qPrintable(d.lastError().text()));
            return;
        }
        d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        d.setConnectOptions(conninfo);
        if (!d.open())
            qFatal("%s: %s", qPrintable(conninfo), qPrintable(d.lastError().text()));
        const QString schema = QFileInfo(file).completeBaseName().toLower();
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("SET search_path TO ") + schema)
            || (readOnly && !q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"))))
            qFatal("%s: %s", qPrintable(schema), qPrintable(q.lastError().text()));
    }
    ~CliDataConnection()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    CliDataConnection(const CliDataConnection &) = delete;
    CliDataConnection &operator=(const CliDataConnection &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    static int &serial()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
};
