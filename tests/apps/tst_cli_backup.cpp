/*
 * Drives the command-line tool's backup, restore and compact commands against one data folder that
 * initTestCase creates and every later test reuses, so it must run first. The backup file is
 * checked byte by byte against the databases on disk. Restore is shown to roll back a later change
 * and to refuse four kinds of bad file without touching the data, and backup with no usable file
 * name is shown to write nothing.
 */
#include "CliRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Runs the external sqlite3 shell on one database and returns its standard output trimmed; errors
// on standard error are dropped, so a failure reads as empty text.
QString sqlite3(const QString &db, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestCliBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void backupRestoreCompact();
    void backupNeedsAFileName_data();
    void backupNeedsAFileName();

private:
    QTemporaryDir m_tmp;
    QString m_data;
};

void TestCliBackup::initTestCase()
{
    m_data = m_tmp.path() + QStringLiteral("/data");
    QCOMPARE(runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")}).exitCode, 0);
}

void TestCliBackup::backupRestoreCompact()
{
    const QString b = m_tmp.path() + QStringLiteral("/b.VTB");
    const QStringList data = {QStringLiteral("--data"), m_data};
    QCOMPARE(runCli(data + QStringList{QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("朝食"), QStringLiteral("--servings"),
                                       QStringLiteral("1"), QStringLiteral("--base"), QStringLiteral("100"), QStringLiteral("--line"),
                                       QStringLiteral("01088:150")})
                 .exitCode,
             0);
    CliResult r = runCli(data + QStringList{QStringLiteral("--json"), QStringLiteral("backup"), b});
    QVERIFY2(r.exitCode == 0, r.err.constData());

    // The file as its bytes say: "VTB", 3, 1, 1, N = 4, the data databases in order with their digests.
    const QByteArray bytes = readAll(b);
    QCOMPARE(bytes.left(6), QByteArray("VTB\x03\x01\x01", 6));
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), 4);
    // Data starts after the 12-byte header and four 296-byte records: 12 + 1184 = 1196.
    qint64 offset = 12 + 4 * 296;
    const QStringList names = {QStringLiteral("VTC.mdb"), QStringLiteral("VTR.mdb"), QStringLiteral("VTK.mdb"), QStringLiteral("ZMSTF.mdb")};
    for (int i = 0; i < 4; ++i) {
        // Each record holds a NUL-padded name in 256 bytes, a little-endian 64-bit size at 256 and
        // a 32-character hex MD5 of that database at 264, which adds up to 296.
        const char *rec = bytes.constData() + 12 + 296 * i;
        QCOMPARE(QString::fromLatin1(rec), names[i]);
        const qint64 size = qFromLittleEndian<qint64>(rec + 256);
        QCOMPARE(QByteArray(rec + 264, 32), QCryptographicHash::hash(bytes.mid(offset, size), QCryptographicHash::Md5).toHex());
        QCOMPARE(bytes.mid(offset, size), readAll(m_data + u'/' + names[i]));
        offset += size;
    }
    // The four databases end exactly at the end of the file.
    QCOMPARE(offset, qint64(bytes.size()));

    // A food made after the backup is gone once the backup is restored.
    QCOMPARE(runCli(data + QStringList{QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("夕食"), QStringLiteral("--servings"),
                                       QStringLiteral("1"), QStringLiteral("--base"), QStringLiteral("100")})
                 .exitCode,
             0);
    // Both foods now exist, so the restore below has something to undo.
    QCOMPARE(sqlite3(m_data + QStringLiteral("/VTR.mdb"), QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Type = 8")), QStringLiteral("2"));
    r = runCli(data + QStringList{QStringLiteral("restore"), b});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(sqlite3(m_data + QStringLiteral("/VTR.mdb"), QStringLiteral("SELECT group_concat(Name) FROM Ry_Lib WHERE Type = 8")),
             QStringLiteral("朝食"));

    // Damaged, truncated, foreign and path-escaping files are refused with one line and change nothing.
    const QByteArray before = readAll(m_data + QStringLiteral("/VTR.mdb")) + readAll(m_data + QStringLiteral("/ZMSTF.mdb"));
    QList<QByteArray> bad;
    // Truncated by ten bytes, so the last database is short.
    bad.append(bytes.left(bytes.size() - 10));
    QByteArray flipped = bytes;
    // One bit flipped inside the last database, so its MD5 no longer matches its record.
    flipped[flipped.size() - 5] = char(flipped[flipped.size() - 5] ^ 1);
    bad.append(flipped);
    QByteArray foreign = bytes;
    foreign.replace(0, 3, "VTD");
    bad.append(foreign);
    // The first record's name is replaced by a path leading out of the data folder, padded to 256
    // bytes so every offset stays the same.
    QByteArray escaping = bytes;
    QByteArray name("../../VTC.mdb");
    name.append(QByteArray(256 - name.size(), '\0'));
    escaping.replace(12, 256, name);
    bad.append(escaping);
    for (const QByteArray &content : std::as_const(bad)) {
        const QString path = m_tmp.path() + QStringLiteral("/bad.VTB");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        r = runCli(data + QStringList{QStringLiteral("restore"), path});
        QVERIFY(r.exitCode != 0);
        // Exactly one newline on standard error: the refusal is one line.
        QCOMPARE(r.err.count('\n'), 1);
        QCOMPARE(readAll(m_data + QStringLiteral("/VTR.mdb")) + readAll(m_data + QStringLiteral("/ZMSTF.mdb")), before);
    }
    // No VTC.mdb2 file appears in the temporary folder after the refused restores.
    QVERIFY(!QFile::exists(m_tmp.path() + QStringLiteral("/VTC.mdb2")));

    // Compaction keeps every database sound and its data.
    r = runCli(data + QStringList{QStringLiteral("compact")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    for (const QString &n : names)
        QCOMPARE(sqlite3(m_data + u'/' + n, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(sqlite3(m_data + QStringLiteral("/ZMSTF.mdb"), QStringLiteral("SELECT count(*) FROM Zmst")), QStringLiteral("2478"));
}

void TestCliBackup::backupNeedsAFileName_data()
{
    QTest::addColumn<QString>("name");
    // Empty, blank, extension-only and folder-only names; each has to be refused.
    QTest::newRow("empty") << QString();
    QTest::newRow("blank") << QStringLiteral("  ");
    QTest::newRow("extension only") << QStringLiteral(".VTB");
    QTest::newRow("a folder") << QStringLiteral("sub/");
}

// No name is no backup: a hidden ".VTB" in some folder is not what anybody asked for.
void TestCliBackup::backupNeedsAFileName()
{
    QFETCH(QString, name);
    // A fresh working folder with one empty subfolder, so any file the tool writes by a relative
    // name shows up in the checks below.
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkdir(QStringLiteral("sub")));
    QProcess p;
    p.setWorkingDirectory(work.path());
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vortana"),
            {QStringLiteral("--data"), m_data, QStringLiteral("backup"), name});
    QVERIFY(p.waitForFinished(60000));
    QVERIFY(p.exitCode() != 0);
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.contains("file name"), err.constData());
    // Only the subfolder remains and it is still empty, hidden files included.
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("sub")});
    QVERIFY(QDir(work.path() + QStringLiteral("/sub")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_cli_backup.moc"
