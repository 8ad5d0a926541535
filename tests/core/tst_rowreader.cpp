/*
 * Runs the shared row-reading cases against a connection to a fresh SQLite file holding three
 * rows. It also checks that a second reader of the same SQL text reads every row, even after an
 * earlier reader stopped partway, and sees a change made in between. init gives each test a new
 * folder and connection, and cleanup drops the connection before the folder.
 */
#include "RowReaderCases.h"

#include "core/VTConnection.h"
#include "core/VTRowReader.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestRowReader : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void readsAsTheDriver_data() { RowReaderCases::addCases(); }
    void readsAsTheDriver();
    void statementIsKeptAndReadAgain();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VTConnection> m_con;
};

void TestRowReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QString err;
    const QString path = m_dir->filePath(QStringLiteral("t.mdb"));
    {
        // The setup connection has its own name and is closed and removed before VTConnection
        // opens the file.
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        d.setDatabaseName(path);
        QVERIFY(d.open());
        QSqlQuery q(d);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (k INTEGER PRIMARY KEY, v DOUBLE PRECISION, s TEXT)")));
        // Row 2 holds NULLs and row 3 holds a small negative double and non-ASCII text, so the
        // reader meets null, precision and UTF-8 cases.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1, 0.5, 'a'), (2, NULL, NULL), (3, -1e-7, '朝')")));
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    m_con = VTConnection::open(path, m_dir->path() + u'/', VTConnection::Options(), &err);
    QVERIFY2(m_con, qPrintable(err));
}

void TestRowReader::cleanup()
{
    m_con.reset();
    m_dir.reset();
}

void TestRowReader::readsAsTheDriver()
{
    RowReaderCases::readsAsTheDriver(m_con.get());
}

// A second reader of the same text reads the rows as the first, also when the first was left half
// read, and a change between the two is seen.
void TestRowReader::statementIsKeptAndReadAgain()
{
    const QString sql = QStringLiteral("SELECT k, v, s FROM t WHERE k >= ? ORDER BY k");
    {
        // This reader stops after one row and is destroyed at the end of the block.
        VTRowReader r(m_con.get(), sql, {1});
        QVERIFY(r.next());
        QCOMPARE(r.toInt(0), 1);
    }
    // The update runs after the half-read reader is gone, and the next reader must see the new
    // value.
    QVERIFY(m_con->exec(QStringLiteral("UPDATE t SET v = 0.25 WHERE k = 1")));
    VTRowReader r(m_con.get(), sql, {1});
    QList<int> keys;
    QList<double> values;
    QStringList texts;
    while (r.next()) {
        keys.append(r.toInt(0));
        values.append(r.toDouble(1));
        // NULL is checked first so that a null column is recorded distinctly rather than as
        // converted text.
        texts.append(r.isNull(2) ? QStringLiteral("NULL") : r.toString(2));
    }
    QVERIFY2(!r.failed(), qPrintable(r.lastError()));
    QCOMPARE(keys, (QList<int>{1, 2, 3}));
    QCOMPARE(values, (QList<double>{0.25, 0, -1e-7}));
    QCOMPARE(texts, (QStringList{QStringLiteral("a"), QStringLiteral("NULL"), QStringLiteral("朝")}));
}

QTEST_GUILESS_MAIN(TestRowReader)
#include "tst_rowreader.moc"
