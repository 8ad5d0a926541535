/*
 * Checks the error log writer. It checks how one line is encoded into bytes, and that opening a
 * log appends a start line, then the logged lines, then an end line after any earlier content. It
 * also checks that a missing log file is created and that an unwritable folder makes the log
 * report failure. While a VTErr object lives, VTErr::instance() returns it and the static
 * VTErr::log writes through it; once it is destroyed, instance() is null again.
 */
#include "core/VTErr.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestVTErr : public QObject
{
    Q_OBJECT
private slots:
    void escapes_data();
    void escapes();
    void startAndEndLinesAreAppended();
    void missingLogIsCreatedAgain();
    void unwritableFolderIsReported();
};

void TestVTErr::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain ascii") << QStringLiteral("TVTFile-Save-DBOpenErr!!") << QByteArray("TVTFile-Save-DBOpenErr!!");
    // The dollar sign is itself written as $ and four hex digits, so a literal $ in the log cannot
    // be read as the start of an escape. A character with no place in the log's character set
    // takes the same form.
    QTest::newRow("dollar") << QStringLiteral("cost $5") << QByteArray("cost $00245");
    QTest::newRow("outside cp932") << QStringLiteral("café") << QByteArray("caf$00e9");
    QTest::newRow("japanese as shift_jis") << QStringLiteral("エラー") << QByteArray("\x83\x47\x83\x89\x81\x5b");
    QTest::newRow("japanese beside escapes") << QStringLiteral("é食$") << QByteArray("$00e9\x90\x48$0024");
    // A character above U+FFFF becomes two escapes, one per UTF-16 unit.
    QTest::newRow("surrogate pair") << QStringLiteral("\U0001F600") << QByteArray("$d83d$de00");
}

void TestVTErr::escapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(VTErr::encodeLine(text), bytes);
}

void TestVTErr::startAndEndLinesAreAppended()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/VTErrLog.txt");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier line\r\n");
    }
    {
        VTErr log(dir.path() + u'/');
        QVERIFY(log.ok());
        // instance() must point at this object only while it is alive; the block's end destroys it
        // and writes the end line.
        QCOMPARE(VTErr::instance(), &log);
        VTErr::log(QStringLiteral("TVortana.LinkDummy-ADOConnection ERR!"));
    }
    QCOMPARE(VTErr::instance(), nullptr);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 5); // four lines and the empty rest after the last CR LF
    QCOMPARE(lines[0], QByteArray("earlier line\r"));
    // Start and end lines carry a time that changes on every run, so only their leading text is
    // compared.
    QVERIFY(lines[1].startsWith("Start20"));
    QVERIFY(lines[1].endsWith('\r'));
    QCOMPARE(lines[2], QByteArray("TVortana.LinkDummy-ADOConnection ERR!\r"));
    QVERIFY(lines[3].startsWith("End20"));
    QVERIFY(lines[4].isEmpty());
}

void TestVTErr::missingLogIsCreatedAgain()
{
    QTemporaryDir dir;
    VTErr log(dir.path() + u'/');
    QVERIFY(log.ok());
    QVERIFY(QFile::exists(dir.path() + QStringLiteral("/VTErrLog.txt")));
}

void TestVTErr::unwritableFolderIsReported()
{
    // A folder that does not exist cannot hold the log, so ok() is false and Write returns false.
    VTErr log(QStringLiteral("/nonexistent-folder/"));
    QVERIFY(!log.ok());
    QVERIFY(!log.Write(QStringLiteral("x")));
}

QTEST_GUILESS_MAIN(TestVTErr)
#include "tst_vterr.moc"
