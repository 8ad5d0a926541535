#pragma once

// The throw-away PostgreSQL server the "vtpg" test fixture started (tools/pgtest.sh): its folder,
// connection strings to its databases, a connection of the test's own through Qt's driver, and a
// database per test cloned from the filled template.

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

// The server's folder; empty when no test server runs.
inline QString pgServerDir()
{
    return qEnvironmentVariable("VORTANA_PGTEST_DIR");
}

inline QString pgConninfo(const QString &db)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {qEnvironmentVariable("VORTANA_PGTEST_SCRIPT"), QStringLiteral("conninfo"), pgServerDir(), db});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A connection of the test's own, straight through Qt's driver, independent of the program.
class Pg
{
public:
    // extra: further connection options ("application_name=...").
    explicit Pg(const QString &db, const QString &extra = QString())
        : m_name(QStringLiteral("tst-%1-%2").arg(db).arg(++serial()))
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        d.setConnectOptions(extra.isEmpty() ? pgConninfo(db) : pgConninfo(db) + u' ' + extra);
        if (!d.open())
            qWarning() << db << d.lastError().text();
    }
    ~Pg()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Pg(const Pg &) = delete;
    Pg &operator=(const Pg &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // The first column of the first row a query gives (invalid, with a warning, when none).
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(db());
        if (q.exec(sql) && q.next())
            return q.value(0);
        qWarning() << sql << q.lastError().text();
        return QVariant();
    }
    bool exec(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        return q.lastError().type() == QSqlError::NoError;
    }

private:
    static int &serial()
    {
        static int n = 0;
        return n;
    }
    QString m_name;
};

// A database of its own for one test, cloned from the filled template or empty; dropped at the end.
class TestDatabase
{
public:
    TestDatabase(const QString &name, bool filled)
        : m_name(name)
    {
        Pg admin(QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        // A file copy is the quicker clone on a server that does not sync to disk.
        m_ok = admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                              .arg(name, filled ? QStringLiteral("vt_template") : QStringLiteral("template0")));
    }
    ~TestDatabase()
    {
        Pg admin(QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;
    bool ok() const { return m_ok; }
    QString name() const { return m_name; }
    QString conninfo() const { return pgConninfo(m_name); }

private:
    QString m_name;
    bool m_ok = false;
};
