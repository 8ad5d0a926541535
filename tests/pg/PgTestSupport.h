#pragma once

// What the server tests share beside the server itself: the program run on either engine, rows read
// in a fixed order, and comparisons of what the two engines answered.

#include "CliRunner.h"
#include "pg/PgTestServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

inline const QString kTemplates = qEnvironmentVariable("VORTANA_TEMPLATE_DIR");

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
