/*
 * Runs the command-line tool in fresh temporary folders to check init and info, both in JSON and
 * as text. It also checks that a missing folder, a damaged database or an unknown command each
 * fails with one line on standard error.
 */
#include "CliRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

class TestCliSystem : public QObject
{
    Q_OBJECT
private slots:
    void initThenInfo();
    void infoOnMissingFolderFailsWithOneLine();
    void infoOnDamagedFolderFails();
    void unknownCommand();
};

void TestCliSystem::initThenInfo()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    // The first init on a folder that does not exist yet reports changed as true.
    CliResult r = runCli({QStringLiteral("--data"), dir, QStringLiteral("--json"), QStringLiteral("init")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.json().object().value(QStringLiteral("changed")).toBool(), true);

    r = runCli({QStringLiteral("--data"), dir, QStringLiteral("--json"), QStringLiteral("info")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject info = r.json().object();
    QCOMPARE(info.value(QStringLiteral("version")).toString(), QStringLiteral("3.1.1.46"));
    QCOMPARE(info.value(QStringLiteral("data")).toString(), dir);
    QCOMPARE(info.value(QStringLiteral("nutrients")).toInt(), 61);
    QVERIFY(info.value(QStringLiteral("foods")).toInt() > 0);
    for (const char *key : {"food_groups", "diabetes_groups", "kidney_groups", "food_library", "setmenu_library"})
        QVERIFY2(info.contains(QLatin1StringView(key)), key);
    QStringList names;
    // Every file the JSON lists has the size the file has on disk, and the names are gathered for
    // the check below.
    for (const QJsonValue &f : info.value(QStringLiteral("files")).toArray()) {
        names.append(f.toObject().value(QStringLiteral("name")).toString());
        QCOMPARE(f.toObject().value(QStringLiteral("size")).toInteger(),
                 QFileInfo(dir + u'/' + names.last()).size());
    }
    for (const char *f : {"VTC.mdb", "VTR.mdb", "VTK.mdb", "ZMSTF.mdb", "VTTables.mdb", "Vortan2.mdb", "VTWorks2.mdb"})
        QVERIFY2(names.contains(QLatin1StringView(f)), f);
    // The command line works on private copies of the main and work databases.
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/Vortan.mdb")));

    // Text output: a header line, then key and value separated by a tab.
    r = runCli({QStringLiteral("--data"), dir, QStringLiteral("info")});
    QCOMPARE(r.exitCode, 0);
    // In text form the first line is the header and keys follow at line starts, hence the search
    // for a newline before foods.
    const QList<QByteArray> lines = r.out.split('\n');
    QCOMPARE(lines.first(), QByteArray("key\tvalue"));
    QVERIFY(r.out.contains("\nfoods\t"));

    // A second init says so and changes nothing.
    const QDateTime before = QFileInfo(dir + QStringLiteral("/ZMSTF.mdb")).lastModified();
    // A second init must leave ZMSTF.mdb untouched, which the unchanged modification time shows.
    r = runCli({QStringLiteral("--data"), dir, QStringLiteral("--json"), QStringLiteral("init")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.json().object().value(QStringLiteral("changed")).toBool(), false);
    QVERIFY(r.json().object().value(QStringLiteral("message")).toString().contains(QStringLiteral("already initialised")));
    QCOMPARE(QFileInfo(dir + QStringLiteral("/ZMSTF.mdb")).lastModified(), before);
}

void TestCliSystem::infoOnMissingFolderFailsWithOneLine()
{
    QTemporaryDir tmp;
    const CliResult r = runCli({QStringLiteral("--data"), tmp.path() + QStringLiteral("/none"), QStringLiteral("info")});
    QVERIFY(r.exitCode != 0);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.contains("no such data folder"));
    // Info neither creates the missing folder nor prints anything on standard output.
    QVERIFY(!QFileInfo::exists(tmp.path() + QStringLiteral("/none")));
}

void TestCliSystem::infoOnDamagedFolderFails()
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    QCOMPARE(runCli({QStringLiteral("--data"), dir, QStringLiteral("init")}).exitCode, 0);
    {
        // VTR.mdb is truncated and overwritten with non-database bytes; the block closes the file
        // so the bytes are on disk before the tool runs.
        QFile f(dir + QStringLiteral("/VTR.mdb"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("garbage");
    }
    const CliResult r = runCli({QStringLiteral("--data"), dir, QStringLiteral("info")});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(r.err.count('\n'), 1);
    // The one error line names the damaged file.
    QVERIFY(r.err.contains("VTR.mdb"));
}

void TestCliSystem::unknownCommand()
{
    // No data folder is given, and an unknown command exits with code 2.
    const CliResult r = runCli({QStringLiteral("frobnicate")});
    QCOMPARE(r.exitCode, 2);
    QCOMPARE(r.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestCliSystem)
#include "tst_cli_system.moc"
