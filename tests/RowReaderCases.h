#pragma once

// Statements whose rows VTRowReader must read exactly as Qt's driver reads them, on a data folder and
// on a server alike: every value of every column through toInt, toDouble, toString and isNull.

#include "core/VTConnection.h"
#include "core/VTRowReader.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cmath>
#include <cstring>

namespace RowReaderCases {

// sql runs on both engines as written; error: the statement fails while its rows are read.
inline void addCases()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<bool>("fails");
    const QString dbl = QStringLiteral("CAST(%1 AS DOUBLE PRECISION)");
    QTest::newRow("nulls") << QStringLiteral("SELECT NULL, CAST(NULL AS INTEGER), %1, CAST(NULL AS TEXT)").arg(dbl.arg(QStringLiteral("NULL")))
                           << QVariantList() << false;
    QTest::newRow("numbers with many digits")
        << QStringLiteral("SELECT %1 + %2, %3, %4, %5, %6 / 3")
               .arg(dbl.arg(QStringLiteral("0.1")), dbl.arg(QStringLiteral("0.2")), dbl.arg(QStringLiteral("1.7976931348623157e308")),
                    dbl.arg(QStringLiteral("4.9406564584124654e-324")), dbl.arg(QStringLiteral("123456789.12345678")),
                    dbl.arg(QStringLiteral("2")))
        << QVariantList() << false;
    QTest::newRow("whole numbers") << QStringLiteral("SELECT 0, 2147483647, 9007199254740993, 9223372036854775807, %1")
                                          .arg(dbl.arg(QStringLiteral("2.5")))
                                   << QVariantList() << false;
    QTest::newRow("negative") << QStringLiteral("SELECT -7, %1, %2, -9223372036854775807, %3")
                                     .arg(dbl.arg(QStringLiteral("-2.5")), dbl.arg(QStringLiteral("-0.0")),
                                          dbl.arg(QStringLiteral("-1e-300")))
                              << QVariantList() << false;
    // On a server: float4, int2 and bool in binary form; Qt's driver reads a float4's shortest digits.
    QTest::newRow("small types") << QStringLiteral("SELECT CAST(0.1 AS REAL), CAST(16777217 AS REAL), CAST(-1.5e-40 AS REAL), "
                                                   "CAST(-32768 AS SMALLINT), 1 = 1, 1 = 0, CAST(NULL AS REAL)")
                                 << QVariantList() << false;
    QTest::newRow("text types") << QStringLiteral("SELECT CAST('ab' AS VARCHAR(5)), CAST('ab' AS CHAR(4)), CAST('食' AS TEXT)")
                                << QVariantList() << false;
    // On a server a date or a decimal is no type the reader decodes: the driver reads such an answer.
    QTest::newRow("a date beside numbers") << QStringLiteral("SELECT CAST('2026-01-02' AS DATE), 5, %1")
                                                  .arg(dbl.arg(QStringLiteral("0.1")))
                                           << QVariantList() << false;
    QTest::newRow("decimal arithmetic") << QStringLiteral("SELECT 1.0 / 3, 2.50 * 1, 7 / 2") << QVariantList() << false;
    QTest::newRow("text") << QStringLiteral("SELECT '朝食 ごはん', '', 'it''s', '12', '2.5', ' 7 ', 'x' || CAST(NULL AS TEXT)")
                          << QVariantList() << false;
    QTest::newRow("several rows, bound values")
        << QStringLiteral("SELECT n, name, %1 * n FROM (SELECT 1 AS n, 'a' AS name UNION ALL SELECT 2, 'b' UNION ALL SELECT 3, NULL) AS t "
                          "WHERE n <= ? AND name <> ? ORDER BY n")
               .arg(dbl.arg(QStringLiteral("0.1")))
        << QVariantList{2, QStringLiteral("c")} << false;
    QTest::newRow("a value only the driver binds")
        << QStringLiteral("SELECT %1 * ?").arg(dbl.arg(QStringLiteral("3"))) << QVariantList{0.1} << false;
    QTest::newRow("a statement that cannot be prepared") << QStringLiteral("SELECT nothing FROM nowhere") << QVariantList() << true;
    QTest::newRow("an error after the first row")
        << QStringLiteral("WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t WHERE n < 3) "
                          "SELECT n, abs(CASE WHEN n = 2 THEN -9223372036854775807 - 1 ELSE n END) FROM t")
        << QVariantList() << true;
}

inline bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads the statement with the reader and with Qt's driver and compares every value.
inline void readsAsTheDriver(VTConnection *con)
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(bool, fails);

    // The driver's rows first: on a server a forward-only query holds the connection until read.
    QList<QVariantList> expected;
    bool driverOk = false;
    bool driverFailed = true;
    {
        QSqlQuery q(con->db());
        q.setForwardOnly(true);
        driverOk = q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        driverOk = driverOk && q.exec();
        while (driverOk && q.next()) {
            QVariantList row;
            for (int c = 0; c < q.record().count(); ++c)
                row.append(q.value(c));
            expected.append(row);
        }
        driverFailed = !driverOk || q.lastError().isValid();
    }
    QCOMPARE(driverFailed, fails);

    VTRowReader r(con, sql, values);
    if (!fails)
        QCOMPARE(r.isActive(), driverOk);
    // On a server the reader has every row or none: a failure at a later row fails it at once.
    for (int row = 0; row < expected.size() && (!fails || r.isActive()); ++row) {
        QVERIFY2(r.next(), qPrintable(QStringLiteral("row %1: %2").arg(row).arg(r.lastError())));
        for (int c = 0; c < expected.at(row).size(); ++c) {
            const QVariant &v = expected.at(row).at(c);
            const QString at = QStringLiteral("row %1 column %2 (%3)").arg(row).arg(c).arg(v.toString());
            QVERIFY2(r.isNull(c) == v.isNull(), qPrintable(at));
            QVERIFY2(r.toInt(c) == v.toInt(), qPrintable(at + QStringLiteral(": %1").arg(r.toInt(c))));
            QVERIFY2(sameDouble(r.toDouble(c), v.toDouble()), qPrintable(at + QStringLiteral(": %1").arg(r.toDouble(c), 0, 'g', 17)));
            QVERIFY2(r.toString(c) == v.toString(), qPrintable(at + QStringLiteral(": ") + r.toString(c)));
            QCOMPARE(r.toString(c).isNull(), v.toString().isNull());
        }
    }
    if (fails) {
        // Failed: the rows so far are never taken for the whole answer.
        while (r.next()) {
        }
        QVERIFY(r.failed());
        QVERIFY(!r.lastError().isEmpty());
        QVERIFY(!r.next());
    } else {
        QVERIFY2(!r.next(), "the reader has more rows than the driver");
        QVERIFY2(!r.failed(), qPrintable(r.lastError()));
        QVERIFY(!expected.isEmpty());
    }
}

} // namespace RowReaderCases
