// A statement kept prepared on a connection runs as a freshly prepared one would: with other values,
// nested inside a run of the same text, after the table under it changed, and without holding a
// lock between runs.

#include "core/VTConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every Statement in this file uses this same text, so each run asks the connection for the
// statement it keeps for that text.
const QString kRead = QStringLiteral("SELECT v FROM t WHERE k >= ? ORDER BY k");

// Runs the shared query for keys from the given one upward and returns the values in key order. A
// failure to prepare or run comes back as one entry holding the driver's error text, so a failed
// QCOMPARE shows the reason.
QStringList readAll(VTConnection *con, int from)
{
    VTConnection::Statement st(con, kRead);
    if (!st.ok())
        return {QStringLiteral("not prepared: ") + st.query().lastError().text()};
    st.query().addBindValue(from);
    if (!st.query().exec())
        return {QStringLiteral("not run: ") + st.query().lastError().text()};
    QStringList out;
    while (st.query().next())
        out.append(st.query().value(0).toString());
    return out;
}

} // namespace

class TestVTConnection : public QObject
{
    Q_OBJECT
private slots:
    void keptStatementRunsAsAFreshOne_data();
    void keptStatementRunsAsAFreshOne();
};

void TestVTConnection::keptStatementRunsAsAFreshOne_data()
{
    QTest::addColumn<QString>("between"); // what happens between the first run and the second
    QTest::newRow("nothing") << QString();
    QTest::newRow("a row added") << QStringLiteral("INSERT INTO t VALUES (4, 'd')");
    QTest::newRow("a column added") << QStringLiteral("ALTER TABLE t ADD COLUMN w TEXT");
    QTest::newRow("the table made anew") << QStringLiteral("DROP TABLE t; CREATE TABLE t (k INTEGER, v TEXT); "
                                                           "INSERT INTO t VALUES (1, 'x'), (2, 'y')");
    QTest::newRow("another program writes") << QStringLiteral("other");
    QTest::newRow("the same text run inside") << QStringLiteral("nested");
}

void TestVTConnection::keptStatementRunsAsAFreshOne()
{
    QFETCH(QString, between);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    {
        // The table is built through a plain QSqlDatabase under its own name. The block ends
        // first, so no query or copy of the handle is still alive when removeDatabase runs.
        QSqlDatabase made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        made.setDatabaseName(path);
        QVERIFY(made.open());
        QSqlQuery q(made);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (k INTEGER, v TEXT)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("made"));
    QString err;
    // Empty braces give default Options; on failure the handle is null and err holds the reason.
    std::unique_ptr<VTConnection> con = VTConnection::open(path, QString(), {}, &err);
    QVERIFY2(con, qPrintable(err));

    // The first run binds 2 and reads b and c. From then on expected starts from key 1: a, b and
    // c.
    QCOMPARE(readAll(con.get(), 2), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    QStringList expected{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    if (between == QStringLiteral("other")) {
        // A writer elsewhere commits at once: the kept statement holds no lock after its run.
        std::unique_ptr<VTConnection> other = VTConnection::open(path, QString(), {}, &err);
        QVERIFY2(other, qPrintable(err));
        // busy_timeout 0 makes SQLite fail at once on a locked file instead of waiting. A lock
        // still held by the kept statement would therefore show as a failed insert.
        QVERIFY(other->exec(QStringLiteral("PRAGMA busy_timeout = 0"), &err));
        QVERIFY2(other->exec(QStringLiteral("INSERT INTO t VALUES (0, 'z')"), &err), qPrintable(err));
        expected.prepend(QStringLiteral("z"));
        // The new row has key 0, so reading from 0 puts z first.
        QCOMPARE(readAll(con.get(), 0), expected);
        return;
    }
    if (between == QStringLiteral("nested")) {
        // The outer run keeps its cursor open while readAll runs the same text on each step. Each
        // inner run must see only c, and the outer run must still walk all three rows.
        VTConnection::Statement outer(con.get(), kRead);
        QVERIFY(outer.ok());
        outer.query().addBindValue(1);
        QVERIFY(outer.query().exec());
        QStringList seen;
        while (outer.query().next()) {
            seen.append(outer.query().value(0).toString());
            QCOMPARE(readAll(con.get(), 3), QStringList{QStringLiteral("c")});
        }
        QCOMPARE(seen, expected);
        QCOMPARE(readAll(con.get(), 1), expected);
        return;
    }
    // The row's setup text is split on "; " and run one statement at a time.
    for (const QString &sql : between.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        QVERIFY2(con->exec(sql, &err), qPrintable(err));
    if (between.startsWith(QStringLiteral("INSERT")))
        expected.append(QStringLiteral("d"));
    // After DROP and CREATE the table holds only x and y, and the kept statement must return those
    // and not the old rows.
    if (between.startsWith(QStringLiteral("DROP")))
        expected = {QStringLiteral("x"), QStringLiteral("y")};
    QCOMPARE(readAll(con.get(), 1), expected);
    // A text that does not prepare says why, and leaves the kept one as it was.
    VTConnection::Statement bad(con.get(), QStringLiteral("SELECT v FROM nowhere"));
    QVERIFY(!bad.ok());
    QVERIFY2(bad.query().lastError().text().contains(QStringLiteral("nowhere")), qPrintable(bad.query().lastError().text()));
    // The kept read must still run after another text failed to prepare.
    QCOMPARE(readAll(con.get(), 1), expected);
}

QTEST_GUILESS_MAIN(TestVTConnection)
#include "tst_vtconnection.moc"
