/*
 * Tests the backup file format and the restore and compaction routines of VTBackup against a
 * temporary data folder. The format is read straight from the bytes: a 3-byte code, three version
 * bytes, two zero bytes, a little-endian 32-bit file count at offset 8, then one 296-byte record
 * per file (name in 256 bytes, 64-bit size at 256, hex MD5 at 264), then the contents in record
 * order. parse and pack read and rebuild that layout, so tests can damage a file or swap its
 * contents while keeping sizes and digests consistent. Every refused restore must leave the folder
 * digest unchanged and leave no work files behind.
 */
#include "TestDataFolder.h"

#include "core/VTBackup.h"
#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

// The same code is given when writing and restoring; the edition and program cases replace these
// bytes to have the file refused.
const QByteArray kCode = QByteArrayLiteral("VTB");

// What a backup file holds, read straight from its bytes.
struct Parsed
{
    QByteArray code;
    int major = 0, minor = 0, revision = 0;
    qint32 n = 0;
    QStringList names;
    QList<qint64> sizes;
    QList<QByteArray> hashes;
    QList<QByteArray> contents;
};

// Expects a complete file as CreateBackUp writes it; the offsets follow the layout without length
// checks.
Parsed parse(const QByteArray &b)
{
    Parsed p;
    p.code = b.left(3);
    p.major = uchar(b[3]);
    p.minor = uchar(b[4]);
    p.revision = uchar(b[5]);
    p.n = qFromLittleEndian<qint32>(b.constData() + 8);
    // Contents start after the header and all records: with four files, 12 + 296 * 4 = 1196.
    qint64 data = 12 + 296 * qint64(p.n);
    for (int i = 0; i < p.n; ++i) {
        const char *rec = b.constData() + 12 + 296 * i;
        // fromLatin1 on a char pointer stops at the first NUL, so the zero fill is not part of the
        // name.
        p.names.append(QString::fromLatin1(rec));
        p.sizes.append(qFromLittleEndian<qint64>(rec + 256));
        // The 32 bytes are the hex text of the 16-byte MD5.
        p.hashes.append(QByteArray(rec + 264, 32));
        p.contents.append(b.mid(data, p.sizes.last()));
        data += p.sizes.last();
    }
    return p;
}

// A backup file of these contents, every size and digest correct.
QByteArray pack(const Parsed &p)
{
    QByteArray b = p.code;
    // Bytes 6 and 7 stay zero, and four more bytes reserve room for the count written at offset 8.
    b.append(char(p.major)).append(char(p.minor)).append(char(p.revision)).append(2, '\0');
    b.append(4, '\0');
    qToLittleEndian<qint32>(qint32(p.names.size()), b.data() + 8);
    for (int i = 0; i < p.names.size(); ++i) {
        QByteArray rec(296, '\0');
        rec.replace(0, p.names[i].size(), p.names[i].toLatin1());
        qToLittleEndian<qint64>(p.contents[i].size(), rec.data() + 256);
        // Writes the hex digest, matching what CreateBackUp stores, so a packed file fails only on
        // what its contents hold.
        rec.replace(264, 32, QCryptographicHash::hash(p.contents[i], QCryptographicHash::Md5).toHex());
        b.append(rec);
    }
    for (const QByteArray &c : p.contents)
        b.append(c);
    return b;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// One MD5 over all data files in dataFiles() order; any change to any file changes the result.
QByteArray folderDigest(const QString &dir)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (const QString &f : VTDataFolder::dataFiles())
        h.addData(readAll(dir + u'/' + f));
    return h.result();
}

int foodCount(const QString &dir)
{
    VTConnection::Options ro;
    ro.readOnly = true;
    QString err;
    auto c = VTConnection::open(dir + QStringLiteral("/VTR.mdb"), QString(), ro, &err);
    QSqlQuery q(c->db());
    q.exec(QStringLiteral("SELECT count(*) FROM Ry_Lib"));
    q.next();
    return q.value(0).toInt();
}

void addFood(const QString &dir, int code)
{
    QString err;
    auto c = VTConnection::open(dir + QStringLiteral("/VTR.mdb"), QString(), VTConnection::Options(), &err);
    QVERIFY(c->exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name) VALUES (%1, 0, 8, '食品')").arg(code)));
}

// Writes version 3.1.1. Restore below passes only major 3 and minor 1, which is why the version
// case edits bytes 4 and 5.
bool backup(const TestDataFolder &d, const QString &path, QString *err)
{
    return VTBackup::CreateBackUp(d.path(), VTDataFolder::dataFiles(), path, kCode, 3, 1, 1, err);
}

bool restore(const TestDataFolder &d, const QString &path, QString *err)
{
    return VTBackup::Restore(d.path(), VTDataFolder::dataFiles(), path, kCode, 3, 1, err);
}

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void backupLayout();
    void restoreBringsTheStateBack();
    void refusedBackups_data();
    void refusedBackups();
    void failedBackupKeepsEarlierFile();
    void compactionKeepsData();
};

void TestBackup::backupLayout()
{
    TestDataFolder d;
    VTErr log(d.path() + u'/', false);
    QTemporaryDir out;
    QString err;
    QVERIFY2(backup(d, out.path() + QStringLiteral("/b.VTB"), &err), qPrintable(err));
    const QByteArray bytes = readAll(out.path() + QStringLiteral("/b.VTB"));
    const Parsed p = parse(bytes);
    QCOMPARE(p.code, QByteArray("VTB"));
    QCOMPARE(p.major, 3);
    QCOMPARE(p.minor, 1);
    QCOMPARE(p.revision, 1);
    QCOMPARE(bytes.mid(6, 2), QByteArray(2, '\0'));
    QCOMPARE(p.n, 4);
    QCOMPARE(p.names, VTDataFolder::dataFiles());
    // Header plus records; each file's size is added below, so the file must end exactly where the
    // last contents end.
    qint64 total = 12 + 296 * 4;
    for (int i = 0; i < 4; ++i) {
        const QByteArray original = readAll(d.file(p.names[i]));
        QCOMPARE(p.sizes[i], qint64(original.size()));
        QCOMPARE(p.contents[i], original);
        QCOMPARE(p.hashes[i], QCryptographicHash::hash(original, QCryptographicHash::Md5).toHex());
        // The name field is NUL-terminated and zero-filled.
        const char *rec = bytes.constData() + 12 + 296 * i;
        for (int k = int(strlen(rec)); k < 256; ++k)
            QCOMPARE(rec[k], '\0');
        total += p.sizes[i];
    }
    QCOMPARE(qint64(bytes.size()), total);
    // The work file used while creating the backup must be gone afterwards.
    QVERIFY(!QFile::exists(d.file(QStringLiteral("BKData.tmp"))));
}

void TestBackup::restoreBringsTheStateBack()
{
    TestDataFolder d;
    VTErr log(d.path() + u'/', false);
    QTemporaryDir out;
    const QString b = out.path() + QStringLiteral("/b.VTB");
    // The backup holds one food; the second is added afterwards, so restoring must drop it and
    // bring the count from 2 back to 1.
    addFood(d.path(), 20);
    QString err;
    QVERIFY(backup(d, b, &err));
    const QByteArray state = folderDigest(d.path());
    addFood(d.path(), 21);
    QCOMPARE(foodCount(d.path()), 2);
    QVERIFY2(restore(d, b, &err), qPrintable(err));
    QCOMPARE(foodCount(d.path()), 1);
    QCOMPARE(folderDigest(d.path()), state);
    for (const QString &f : VTDataFolder::dataFiles()) {
        // The work copies with suffixes 2 and 3 must be gone after a successful restore.
        QVERIFY(!QFile::exists(d.file(f + u'2')));
        QVERIFY(!QFile::exists(d.file(f + u'3')));
    }
}

void TestBackup::refusedBackups_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::newRow("foreign edition") << "edition" << QStringLiteral("「ヴォルタナ栄養指導編」のバックアップファイルです。");
    QTest::newRow("unknown program") << "program" << QStringLiteral("バックアップファイルではありません。");
    QTest::newRow("older version") << "version" << QStringLiteral("このファイルはバージョン3.0.7のバックアップファイルです。");
    QTest::newRow("content byte flipped") << "flip" << QStringLiteral("checksum");
    QTest::newRow("truncated") << "truncate" << QStringLiteral("damaged");
    QTest::newRow("cut inside the header") << "header" << QStringLiteral("damaged");
    QTest::newRow("trailing bytes") << "append" << QStringLiteral("damaged");
    QTest::newRow("path in a name") << "escape" << QStringLiteral("バックアップファイルではありません。");
    QTest::newRow("three files") << "count" << QStringLiteral("バックアップファイルではありません。");
    QTest::newRow("name twice") << "twice" << QStringLiteral("バックアップファイルではありません。");
    QTest::newRow("size beyond the file") << "size" << QStringLiteral("バックアップファイルではありません。");
    QTest::newRow("empty file") << "empty" << QStringLiteral("バックアップファイルではありません。");
    QTest::newRow("unrelated database") << "foreign" << QStringLiteral("VTR.mdb is not a database of this program");
    QTest::newRow("databases swapped") << "swapped" << QStringLiteral("is not a database of this program");
}

void TestBackup::refusedBackups()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    TestDataFolder d;
    VTErr log(d.path() + u'/', false);
    QTemporaryDir out;
    const QString b = out.path() + QStringLiteral("/b.VTB");
    QString err;
    QVERIFY(backup(d, b, &err));
    QByteArray bytes = readAll(b);
    if (damage == QStringLiteral("edition")) {
        bytes.replace(0, 3, "VTA");
    } else if (damage == QStringLiteral("program")) {
        bytes.replace(0, 3, "XYZ");
    } else if (damage == QStringLiteral("version")) {
        // Sets minor 0 and revision 7, the version 3.0.7 that the expected message names.
        bytes[4] = 0;
        bytes[5] = 7;
    } else if (damage == QStringLiteral("flip")) {
        // XOR with 0x55 always changes the byte; 100 bytes from the end lies inside the contents,
        // so only the checksum catches it.
        bytes[bytes.size() - 100] = char(bytes[bytes.size() - 100] ^ 0x55);
    } else if (damage == QStringLiteral("truncate")) {
        bytes.chop(1000);
    } else if (damage == QStringLiteral("header")) {
        // Eight bytes stop just before the file count.
        bytes.truncate(8);
    } else if (damage == QStringLiteral("append")) {
        bytes.append("extra");
    } else if (damage == QStringLiteral("escape")) {
        // The name of the first record becomes a path out of the data folder.
        QByteArray name("../x.mdb");
        name.append(QByteArray(256 - name.size(), '\0'));
        bytes.replace(12, 256, name);
    } else if (damage == QStringLiteral("count")) {
        qToLittleEndian<qint32>(3, bytes.data() + 8);
    } else if (damage == QStringLiteral("twice")) {
        // The second record gets the first record's name, so one file would be named twice.
        bytes.replace(12 + 296, 256, bytes.mid(12, 256));
    } else if (damage == QStringLiteral("size")) {
        // A size of 2^40 bytes runs far past the end of the file.
        qToLittleEndian<qint64>(qint64(1) << 40, bytes.data() + 12 + 256);
    } else if (damage == QStringLiteral("empty")) {
        bytes.clear();
    } else if (damage == QStringLiteral("foreign") || damage == QStringLiteral("swapped")) {
        // Sizes and digests fixed to match: only the contents tell.
        Parsed p = parse(bytes);
        if (damage == QStringLiteral("swapped")) {
            std::swap(p.contents[0], p.contents[1]);
        } else {
            const QString other = out.path() + QStringLiteral("/other.db");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(other);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE Dummy (x)")) && q.exec(QStringLiteral("CREATE TABLE notes (t TEXT)")));
                db.close();
            }
            // Called after the inner block has destroyed the QSqlDatabase handle, as
            // removeDatabase needs no handle in use.
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            p.contents[1] = readAll(other);
        }
        bytes = pack(p);
    }
    writeAll(b, bytes);
    if (damage == QStringLiteral("foreign") || damage == QStringLiteral("swapped"))
        QVERIFY2(VTBackup::Check(b, VTDataFolder::dataFiles(), kCode, 3, 1, nullptr, &err), qPrintable(err));
    // Changing the folder after the backup makes the unchanged digest prove the refused restore
    // wrote nothing.
    addFood(d.path(), 30);
    const QByteArray before = folderDigest(d.path());
    QVERIFY(!restore(d, b, &err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(folderDigest(d.path()), before);
    for (const QString &f : VTDataFolder::dataFiles())
        QVERIFY(!QFile::exists(d.file(f + u'2')));
    // The escaping name must not have left a work file beside the output folder's backup.
    QVERIFY(!QFile::exists(out.path() + QStringLiteral("/x.mdb2")));
}

void TestBackup::failedBackupKeepsEarlierFile()
{
    TestDataFolder d;
    VTErr log(d.path() + u'/', false);
    QTemporaryDir out;
    const QString b = out.path() + QStringLiteral("/b.VTB");
    writeAll(b, QByteArray("an earlier backup"));
    // With VTK.mdb missing, the backup fails and must name the missing file.
    QVERIFY(QFile::remove(d.file(QStringLiteral("VTK.mdb"))));
    QString err;
    QVERIFY(!backup(d, b, &err));
    QVERIFY(err.contains(QStringLiteral("VTK.mdb")));
    // The earlier file at the target path is untouched by the failed backup.
    QCOMPARE(readAll(b), QByteArray("an earlier backup"));
}

void TestBackup::compactionKeepsData()
{
    TestDataFolder d;
    VTErr log(d.path() + u'/', false);
    // Adds codes 100 to 299; deleting codes from 150 up leaves the 50 rows 100 to 149 and free
    // space to reclaim.
    for (int i = 0; i < 200; ++i)
        addFood(d.path(), 100 + i);
    {
        QString err;
        auto c = VTConnection::open(d.file(QStringLiteral("VTR.mdb")), QString(), VTConnection::Options(), &err);
        QVERIFY(c->exec(QStringLiteral("DELETE FROM Ry_Lib WHERE Code >= 150")));
    }
    const qint64 before = QFileInfo(d.file(QStringLiteral("VTR.mdb"))).size();
    // An empty list means every file was compacted.
    QCOMPARE(VTBackup::CompactDB(d.path(), VTDataFolder::dataFiles()), QStringList());
    QVERIFY(QFileInfo(d.file(QStringLiteral("VTR.mdb"))).size() <= before);
    QCOMPARE(foodCount(d.path()), 50);
    for (const QString &f : VTDataFolder::dataFiles()) {
        // Each file must pass the integrity check and leave no suffixed work copies behind.
        QCOMPARE(VTBackup::integrityCheck(d.file(f)), QStringLiteral("ok"));
        QVERIFY(!QFile::exists(d.file(f + u'2')));
        QVERIFY(!QFile::exists(d.file(f + u'3')));
    }
    // A file that is not a database is left as it was, and reported.
    writeAll(d.file(QStringLiteral("VTK.mdb")), QByteArray("not a database"));
    // The file that cannot be opened as a database is the only one reported, and its bytes stay as
    // they were.
    QCOMPARE(VTBackup::CompactDB(d.path(), VTDataFolder::dataFiles()), QStringList{QStringLiteral("VTK.mdb")});
    QCOMPARE(readAll(d.file(QStringLiteral("VTK.mdb"))), QByteArray("not a database"));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
