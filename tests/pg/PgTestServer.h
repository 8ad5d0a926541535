#pragma once

// The throw-away server the test fixture started (tools/pgtest.sh): connection strings, a connection
// of the test's own, and a database per test cloned from the filled template.

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

// The throw-away server the fixture started (tools/pgtest.sh).
inline QString serverDir()
{
    return qEnvironmentVariable("VORTANA_PGTEST_DIR");
}

inline QString conninfo(const QString &db)
{
    QProcess p;
    p.start(QStringLiteral("sh"), {qEnvironmentVariable("VORTANA_PGTEST_SCRIPT"), QStringLiteral("conninfo"), serverDir(), db});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A connection of the test's own, straight through Qt's driver, independent of the program.
class Pg
{
public:
    explicit Pg(const QString &db)
        : m_name(QStringLiteral("tst-") + db)
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        d.setConnectOptions(conninfo(db));
        d.open();
    }
    ~Pg()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }
    bool exec(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        return q.lastError().type() == QSqlError::NoError;
    }

private:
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
        m_ok = admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                              .arg(name, filled ? QStringLiteral("vt_template") : QStringLiteral("template0")));
    }
    ~TestDatabase()
    {
        Pg admin(QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    }
    bool ok() const { return m_ok; }
    QString name() const { return m_name; }
    QString conninfo() const { return ::conninfo(m_name); }

private:
    QString m_name;
    bool m_ok = false;
};

