// A write that fails says which file and why: a full disk (here a file-size limit of this process,
// which fails writes as a full disk does), a folder without permission. And it leaves nothing behind.

#include "TestDataFolder.h"

#include "core/VTBackup.h"
#include "core/VTDataFolder.h"
#include "core/VTFileError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Lowers the largest file this process may write for the lifetime of the object; the signal that
// would end the process is ignored, so the write fails with EFBIG instead.
class FileSizeLimit
{
public:
    // The hard limit is kept and only the soft limit is lowered, so the destructor can raise it
    // again. The old limit and the old handler are saved so both can be restored.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // The braces set the soft limit first and the hard limit second.
        rlimit lower{bytes, m_old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// Hashes the data files' contents one after another, in dataFiles() order. A file that cannot be
// opened adds nothing, so a file absent both before and after still compares equal.
QByteArray digestOf(const QString &dir)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (const QString &f : VTDataFolder::dataFiles()) {
        QFile in(dir + u'/' + f);
        if (in.open(QIODevice::ReadOnly))
            h.addData(in.readAll());
    }
    return h.result();
}

// Hidden names are included and the list is sorted by name, so a leftover temporary or partial
// file makes the before and after lists differ.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The same code is passed when creating and when restoring a backup.
const QByteArray kCode = QByteArrayLiteral("VTB");

} // namespace

class TestFileErrors : public QObject
{
    Q_OBJECT
private slots:
    void diskFull_data();
    void diskFull();
    void noPermission_data();
    void noPermission();
};

void TestFileErrors::diskFull_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("export file") << "export";
}

void TestFileErrors::diskFull()
{
    QFETCH(QString, operation);
    TestDataFolder data;
    QTemporaryDir out;
    const QString backup = out.path() + QStringLiteral("/b.VTB");
    QString err;
    // The restore row needs an existing backup, so it is made before the size limit is lowered.
    if (operation == QStringLiteral("restore"))
        QVERIFY2(VTBackup::CreateBackUp(data.path(), VTDataFolder::dataFiles(), backup, kCode, VT_VERSION_MAJOR,
                                        VT_VERSION_MINOR, VT_VERSION_PATCH, &err),
                 qPrintable(err));
    // These snapshots are taken after that backup exists, so for the restore row the backup file
    // is part of outBefore.
    const QByteArray before = digestOf(data.path());
    const QStringList folderBefore = entries(data.path());
    const QStringList outBefore = entries(out.path());

    QString shouldName; // the file the message must name
    bool ok = true;
    {
        // The 64 KiB limit lasts only for this block. The checks below, and the removal of the
        // temporary folders, run under the process's old limit.
        FileSizeLimit limit(64 * 1024);
        if (operation == QStringLiteral("backup")) {
            ok = VTBackup::CreateBackUp(data.path(), VTDataFolder::dataFiles(), backup, kCode, VT_VERSION_MAJOR,
                                        VT_VERSION_MINOR, VT_VERSION_PATCH, &err);
            shouldName = QDir::toNativeSeparators(backup);
        } else if (operation == QStringLiteral("restore")) {
            ok = VTBackup::Restore(data.path(), VTDataFolder::dataFiles(), backup, kCode, VT_VERSION_MAJOR,
                                   VT_VERSION_MINOR, &err);
            // For a restore, the message must name the data folder itself, with its trailing
            // separator.
            shouldName = QDir::toNativeSeparators(data.path() + u'/');
        } else {
            const QString file = out.path() + QStringLiteral("/ごはん.VTF");
            // 100 KiB is more than the 64 KiB limit, so this write must fail partway.
            ok = VTFileError::writeWhole(file, QByteArray(100 * 1024, 'x'), &err);
            shouldName = QDir::toNativeSeparators(file);
        }
    }
    QVERIFY(!ok);
    QVERIFY2(err.contains(shouldName), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("larger than the disk")), qPrintable(err));
    // The user's database is not what failed.
    if (operation == QStringLiteral("backup"))
        QVERIFY2(!err.contains(QStringLiteral("ZMSTF")), qPrintable(err));
    // The data files keep their bytes and the folders keep their listings, so a failed operation
    // neither changed the database nor left a partial file behind.
    QCOMPARE(digestOf(data.path()), before);
    QCOMPARE(entries(data.path()), folderBefore);
    QCOMPARE(entries(out.path()), outBefore);
}

void TestFileErrors::noPermission_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("backup") << "backup";
    QTest::newRow("export file") << "export";
}

void TestFileErrors::noPermission()
{
    QFETCH(QString, operation);
    // The superuser can write into the read-only folder anyway, so the test would not exercise the
    // failure.
    if (geteuid() == 0)
        QSKIP("permission bits do not stop the superuser");
    TestDataFolder data;
    QTemporaryDir out;
    // The folder keeps read and search permission but loses write permission, so no file can be
    // created inside it.
    QVERIFY(QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString err;
    bool ok = true;
    QString file;
    if (operation == QStringLiteral("backup")) {
        file = out.path() + QStringLiteral("/b.VTB");
        ok = VTBackup::CreateBackUp(data.path(), VTDataFolder::dataFiles(), file, kCode, VT_VERSION_MAJOR,
                                    VT_VERSION_MINOR, VT_VERSION_PATCH, &err);
    } else {
        file = out.path() + QStringLiteral("/ごはん.VTF");
        ok = VTFileError::writeWhole(file, QByteArrayLiteral("VTF"), &err);
    }
    // Write permission is given back before the checks, so even if a check returns early,
    // QTemporaryDir can still remove the folder.
    QFile::setPermissions(out.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!ok);
    QVERIFY2(err.contains(QDir::toNativeSeparators(file)), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("no permission")), qPrintable(err));
    // The folder started empty, so any entry here would be something the failed write left behind.
    QVERIFY(entries(out.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestFileErrors)
#include "tst_fileerrors.moc"
