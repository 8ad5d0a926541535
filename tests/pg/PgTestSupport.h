#pragma once

// What the server tests share: the throw-away server the fixture started (tools/pgtest.sh), a
// database of its own per test, connections of the test's own, the program run on either engine,
// and comparisons of what it printed.

#include "CliRunner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace pgtest {

inline const QString kTemplates = qEnvironmentVariable("VORTANA_TEMPLATE_DIR");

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
    // extra: further connection options ("application_name=...").
    explicit Pg(const QString &db, const QString &extra = QString())
        : m_name(QStringLiteral("tst-%1-%2").arg(db).arg(++counter()))
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        d.setConnectOptions(extra.isEmpty() ? conninfo(db) : conninfo(db) + u' ' + extra);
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
    static int &counter()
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
        m_ok = admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                              .arg(name, filled ? QStringLiteral("vt_template") : QStringLiteral("template0")));
    }
    ~TestDatabase()
    {
        Pg admin(QStringLiteral("postgres"));
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
    }
    bool ok() const { return m_ok; }
    QString conninfo() const { return pgtest::conninfo(m_name); }

private:
    QString m_name;
    bool m_ok = false;
};

inline CliResult onServer(const QString &conn, const QString &dataDir, const QStringList &args)
{
    return runCli(QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--server"), conn, QStringLiteral("--json")} + args);
}

inline CliResult onFolder(const QString &dataDir, const QStringList &args)
{
    return runCli(QStringList{QStringLiteral("--data"), dataDir, QStringLiteral("--json")} + args);
}

// Every row of a table in a fixed order, each value as text (doubles to full precision).
inline QStringList tableRows(const QSqlDatabase &db, const QString &table, const QStringList &columns)
{
    QStringList rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(columns.join(QStringLiteral(", ")), table))) {
        rows.append(QStringLiteral("error: ") + q.lastError().text());
        return rows;
    }
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull())
                values.append(QStringLiteral("NULL"));
            else if (v.typeId() == QMetaType::Double)
                values.append(QString::number(v.toDouble(), 'g', 17));
            else
                values.append(v.toString());
        }
        rows.append(values.join(u'|'));
    }
    return rows;
}

// Compares two JSON values; numbers within a relative 1e-9 (the engines may sum in another order).
inline bool sameJson(const QJsonValue &a, const QJsonValue &b, const QString &path, QString *where)
{
    if (a.isDouble() && b.isDouble()) {
        const double x = a.toDouble(), y = b.toDouble();
        if (std::abs(x - y) <= 1e-9 * std::max(1.0, std::max(std::abs(x), std::abs(y))))
            return true;
    } else if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.keys() != y.keys()) {
            *where = path + QStringLiteral(": keys differ");
            return false;
        }
        for (const QString &k : x.keys())
            if (!sameJson(x.value(k), y.value(k), path + u'.' + k, where))
                return false;
        return true;
    } else if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size()) {
            *where = path + QStringLiteral(": lengths %1 and %2").arg(x.size()).arg(y.size());
            return false;
        }
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameJson(x.at(i), y.at(i), path + QStringLiteral("[%1]").arg(i), where))
                return false;
        return true;
    } else if (a == b) {
        return true;
    }
    *where = QStringLiteral("%1: %2 and %3")
                 .arg(path, QString::fromUtf8(QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact)),
                      QString::fromUtf8(QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact)));
    return false;
}

// The save time differs between two runs; everything else must not.
inline QJsonValue withoutDates(QJsonValue v)
{
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        o.remove(QStringLiteral("Mk_Date"));
        for (const QString &k : o.keys())
            o.insert(k, withoutDates(o.value(k)));
        return o;
    }
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            a.replace(i, withoutDates(a.at(i)));
        return a;
    }
    return v;
}

inline QJsonValue parsed(const CliResult &r)
{
    const QJsonDocument d = r.json();
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

} // namespace pgtest
