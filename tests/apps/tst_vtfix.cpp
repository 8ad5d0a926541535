#include "TestDataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

int runVTFix(const QString &dataDir, QByteArray *err = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VORTANA_NO_DIALOGS"), QStringLiteral("1"));
    if (dataDir.isEmpty())
        env.remove(QStringLiteral("VORTANA_DATA_DIR"));
    else
        env.insert(QStringLiteral("VORTANA_DATA_DIR"), dataDir);
    // No system settings either: an installation that never said where its data is.
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QDir::tempPath() + QStringLiteral("/no-such-config"));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/VTFix"), QStringList());
    if (!p.waitForFinished(120000))
        return -1;
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

QByteArray digest(const QString &dir)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    for (const QString &f : QDir(dir).entryList(QDir::Files, QDir::Name)) {
        QFile file(dir + u'/' + f);
        file.open(QIODevice::ReadOnly);
        h.addData(f.toUtf8());
        h.addData(file.readAll());
    }
    return h.result();
}

} // namespace

class TestVTFix : public QObject
{
    Q_OBJECT
private slots:
    void withoutDataFolderDoesNothing();
    void updatesADataFolder();
};

void TestVTFix::withoutDataFolderDoesNothing()
{
    TestDataFolder d;
    const QByteArray before = digest(d.path());
    QCOMPARE(runVTFix(QString()), 0);
    QCOMPARE(digest(d.path()), before);
}

void TestVTFix::updatesADataFolder()
{
    TestDataFolder d;
    QByteArray err;
    QCOMPARE(runVTFix(d.path(), &err), 0);
    // The standard tables of a fresh folder are its own: nothing new, and the master is intact.
    QFile log(d.file(QStringLiteral("VTErrLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(!log.readAll().contains("StartUpdateProcess"), err.constData());
    // The main and work databases of the window program are not touched.
    QVERIFY(!QFile::exists(d.file(QStringLiteral("Vortan.mdb"))));
}

QTEST_GUILESS_MAIN(TestVTFix)
#include "tst_vtfix.moc"
