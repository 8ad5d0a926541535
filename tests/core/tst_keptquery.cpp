#include "core/VTConnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

#include <sqlite3.h>

namespace {

// The SQLite statement behind a query: the same one means it was not prepared again.
const void *statementOf(const QSqlQuery &q)
{
    const QVariant h = q.result() ? q.result()->handle() : QVariant();
    return h.isValid() ? *static_cast<const void *const *>(h.constData()) : nullptr;
}

// A second program on the same file, which gives up at once on a lock.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        m_db.open();
    }
    ~OtherProgram()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }
    bool exec(const QString &sql, QString *error = nullptr)
    {
        QSqlQuery q(m_db);
        const bool ok = q.exec(sql);
        if (!ok && error)
            *error = q.lastError().text();
        return ok;
    }

private:
    QSqlDatabase m_db;
};

} // namespace

class TestKeptQuery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void keptStatementSeesEveryChange_data();
    void keptStatementSeesEveryChange();
    void statementLeftHalfReadHoldsNoLock_data();
    void statementLeftHalfReadHoldsNoLock();
    void twoUsersOfOneTextAtOnce();
    void statementThatCannotBePreparedIsNotKept();
    void statementSteppedDirectlyTakesEachKindOfValue();
    void statementFailingAsItIsSteppedIsNotKept();
    void readsTogetherShareOneTransaction();

private:
    // The first column of each row, read through the query or stepped through SQLite (direct).
    QList<int> read(const QString &sql, const void **statement = nullptr, bool direct = false);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VTConnection> m_con;
    QString m_path;
};

void TestKeptQuery::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(QStringLiteral("t.mdb"));
    {
        OtherProgram setUp(m_path);
        QVERIFY(setUp.exec(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v INTEGER)")));
        QVERIFY(setUp.exec(QStringLiteral("INSERT INTO t VALUES (1, 10), (2, 20)")));
    }
    QString err;
    m_con = VTConnection::open(m_path, m_dir->path() + u'/', VTConnection::Options(), &err);
    QVERIFY2(m_con, qPrintable(err));
}

void TestKeptQuery::cleanup()
{
    m_con.reset();
    m_dir.reset();
}

QList<int> TestKeptQuery::read(const QString &sql, const void **statement, bool direct)
{
    VTKeptQuery kept(m_con->db(), sql);
    QList<int> values;
    if (direct) {
        sqlite3_stmt *st = kept.sqliteStatement({});
        if (!st)
            return {-2};
        if (statement)
            *statement = st;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            values.append(sqlite3_column_int(st, 0));
        return rc == SQLITE_DONE ? values : QList<int>{-3};
    }
    if (!kept.isPrepared() || !kept.query().exec())
        return {-1};
    if (statement)
        *statement = statementOf(kept.query());
    while (kept.query().next())
        values.append(kept.query().value(0).toInt());
    return values;
}

void TestKeptQuery::keptStatementSeesEveryChange_data()
{
    QTest::addColumn<bool>("otherProgram");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<bool>("direct"); // the second read stepped through SQLite
    QTest::newRow("a row added here") << false << QStringLiteral("INSERT INTO t VALUES (3, 30)") << QList<int>{10, 20, 30} << false;
    QTest::newRow("a value changed here") << false << QStringLiteral("UPDATE t SET v = 11 WHERE k = 1") << QList<int>{11, 20} << false;
    QTest::newRow("a row added by another program") << true << QStringLiteral("INSERT INTO t VALUES (3, 30)") << QList<int>{10, 20, 30}
                                                    << false;
    QTest::newRow("a row deleted by another program") << true << QStringLiteral("DELETE FROM t WHERE k = 2") << QList<int>{10} << false;
    QTest::newRow("a value changed here, stepped directly") << false << QStringLiteral("UPDATE t SET v = 11 WHERE k = 1")
                                                            << QList<int>{11, 20} << true;
    QTest::newRow("a row added by another program, stepped directly") << true << QStringLiteral("INSERT INTO t VALUES (3, 30)")
                                                                      << QList<int>{10, 20, 30} << true;
}

// The statement is prepared once and run again, and each run reads what is stored then.
void TestKeptQuery::keptStatementSeesEveryChange()
{
    QFETCH(bool, otherProgram);
    QFETCH(QString, change);
    QFETCH(QList<int>, after);
    QFETCH(bool, direct);
    const QString sql = QStringLiteral("SELECT v FROM t ORDER BY k");
    const void *first = nullptr;
    const void *second = nullptr;
    QCOMPARE(read(sql, &first), (QList<int>{10, 20}));
    if (otherProgram) {
        OtherProgram other(m_path);
        QString err;
        QVERIFY2(other.exec(change, &err), qPrintable(err));
    } else {
        QVERIFY(m_con->exec(change));
    }
    QCOMPARE(read(sql, &second, direct), after);
    QVERIFY(first);
    QCOMPARE(second, first);
    // Stepped directly or not, the statement given back serves the next reader.
    QCOMPARE(read(sql, &second, !direct), after);
    QCOMPARE(second, first);
}

void TestKeptQuery::statementLeftHalfReadHoldsNoLock_data()
{
    QTest::addColumn<bool>("direct");
    QTest::newRow("through the query") << false;
    QTest::newRow("stepped directly") << true;
}

// A reader that stops after the first row leaves the file free for another program's write.
void TestKeptQuery::statementLeftHalfReadHoldsNoLock()
{
    QFETCH(bool, direct);
    {
        VTKeptQuery kept(m_con->db(), QStringLiteral("SELECT v FROM t ORDER BY k"));
        if (direct) {
            sqlite3_stmt *st = kept.sqliteStatement({});
            QVERIFY(st);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(st, 0), 10);
        } else {
            QVERIFY(kept.query().exec());
            QVERIFY(kept.query().next());
            QCOMPARE(kept.query().value(0).toInt(), 10);
        }
    }
    OtherProgram other(m_path);
    QString err;
    QVERIFY2(other.exec(QStringLiteral("UPDATE t SET v = 12 WHERE k = 1"), &err), qPrintable(err));
    QCOMPARE(read(QStringLiteral("SELECT v FROM t ORDER BY k")), (QList<int>{12, 20}));
}

// A second user of the same text while the first reads gets a statement of its own; one of the two
// is kept for the next use.
void TestKeptQuery::twoUsersOfOneTextAtOnce()
{
    const QString sql = QStringLiteral("SELECT v FROM t ORDER BY k");
    QList<int> outer, inner;
    const void *outerStatement = nullptr;
    {
        VTKeptQuery kept(m_con->db(), sql);
        QVERIFY(kept.query().exec());
        outerStatement = statementOf(kept.query());
        while (kept.query().next()) {
            outer.append(kept.query().value(0).toInt());
            const void *innerStatement = nullptr;
            inner += read(sql, &innerStatement);
            QVERIFY(innerStatement != outerStatement);
        }
    }
    QCOMPARE(outer, (QList<int>{10, 20}));
    QCOMPARE(inner, (QList<int>{10, 20, 10, 20}));
    QCOMPARE(read(sql), (QList<int>{10, 20}));
}

// A text that names a table not there yet fails, and works once the table is made.
void TestKeptQuery::statementThatCannotBePreparedIsNotKept()
{
    const QString sql = QStringLiteral("SELECT w FROM later ORDER BY w");
    {
        VTKeptQuery kept(m_con->db(), sql);
        QVERIFY(!kept.isPrepared());
        QVERIFY(kept.query().lastError().isValid());
    }
    QVERIFY(m_con->exec(QStringLiteral("CREATE TABLE later (w INTEGER)")));
    QVERIFY(m_con->exec(QStringLiteral("INSERT INTO later VALUES (5)")));
    QCOMPARE(read(sql), QList<int>{5});
}

// The values are bound by their kind, again for each reader.
void TestKeptQuery::statementSteppedDirectlyTakesEachKindOfValue()
{
    const QString sql = QStringLiteral("SELECT typeof(?) || typeof(?) || typeof(?) || typeof(?), ? + ?, ?");
    for (const QString &name : {QStringLiteral("名前 'x'"), QStringLiteral("二回目")}) {
        VTKeptQuery kept(m_con->db(), sql);
        sqlite3_stmt *st = kept.sqliteStatement({QVariant(), 7, 2.5, name, 7, 2.5, name});
        QVERIFY(st);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))), QStringLiteral("nullintegerrealtext"));
        QCOMPARE(sqlite3_column_double(st, 1), 9.5);
        QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))), name);
        QCOMPARE(sqlite3_step(st), SQLITE_DONE);
    }
}

// A statement whose step fails says why, and the next reader of the text reads.
void TestKeptQuery::statementFailingAsItIsSteppedIsNotKept()
{
    const QString sql = QStringLiteral("SELECT abs(?) FROM t");
    {
        VTKeptQuery kept(m_con->db(), sql);
        sqlite3_stmt *st = kept.sqliteStatement({std::numeric_limits<qint64>::min()});
        QVERIFY(st);
        QCOMPARE(sqlite3_step(st), SQLITE_ERROR);
        QVERIFY2(kept.sqliteFailed().contains(QStringLiteral("overflow")), qPrintable(kept.sqliteFailed()));
    }
    VTKeptQuery again(m_con->db(), sql);
    sqlite3_stmt *st = again.sqliteStatement({-4});
    QVERIFY(st);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(st, 0), 4);
}

// Reads together take one transaction, which ends with them; inside a transaction already they
// leave it as it is.
void TestKeptQuery::readsTogetherShareOneTransaction()
{
    {
        VTConnection::ReadTogether together(m_con.get());
        QVERIFY(m_con->inTransaction());
        QCOMPARE(read(QStringLiteral("SELECT v FROM t ORDER BY k")), (QList<int>{10, 20}));
        // The read lock stays until the reads end: another program cannot commit in between.
        OtherProgram other(m_path);
        QVERIFY(!other.exec(QStringLiteral("UPDATE t SET v = 13 WHERE k = 1")));
    }
    QVERIFY(!m_con->inTransaction());
    {
        OtherProgram other(m_path);
        QVERIFY(other.exec(QStringLiteral("UPDATE t SET v = 13 WHERE k = 1")));
    }
    QVERIFY(m_con->BeginTrans());
    {
        VTConnection::ReadTogether together(m_con.get());
        QCOMPARE(read(QStringLiteral("SELECT v FROM t ORDER BY k")), (QList<int>{13, 20}));
    }
    QVERIFY(m_con->inTransaction());
    QVERIFY(m_con->exec(QStringLiteral("UPDATE t SET v = 14 WHERE k = 1")));
    QVERIFY(m_con->CommitTrans());
    QCOMPARE(read(QStringLiteral("SELECT v FROM t ORDER BY k")), (QList<int>{14, 20}));
}

QTEST_GUILESS_MAIN(TestKeptQuery)
#include "tst_keptquery.moc"
