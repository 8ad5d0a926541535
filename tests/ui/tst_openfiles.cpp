// Files given to the window program: handed by a second start to the running one, or opened by the
// first once it has started. The second start is the real program, run as a separate process.

#include "CliRunner.h"
#include "TestDataFolder.h"
#include "WidgetDriver.h"

#include "TKyoFileOpener.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTMessages.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TfrmBackUp.h"
#include "ui/core/VTSingleInstance.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/menus/TKyoListKo.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {
bool startFrame(TKyoMainFrm &frame)
{
    QSignalSpy started(&frame, &TKyoMainFrm::started);
    frame.show();
    return started.wait(10000);
}

int count(const QString &sql)
{
    QSqlQuery q(TVortana::instance()->RWCon()->db());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QStringList names(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.append(list->topLevelItem(i)->text(0));
    return out;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}
} // namespace

class TestOpenFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void kinds_data();
    void kinds();
    void secondStartHandsFilesOver_data();
    void secondStartHandsFilesOver();
    void backupFileAsksBeforeRestoring();
    void filesOfTheFirstStartWaitForTheStart();
    void exportFileWhileBackupWindowIsOpenChangesNothing();

private:
    // Export files made by the command line in a data folder of their own.
    QString exportFood(const QString &name);
    QString exportSetMenu(const QString &name);
    // The program started a second time with these arguments; its exit code (-1 when it hung).
    int secondStart(const QStringList &args);

    QTemporaryDir m_runtime;
    QTemporaryDir m_files;
    std::unique_ptr<TestDataFolder> m_data;
};

void TestOpenFiles::initTestCase()
{
    // The single-instance lock and socket of these tests, away from a program the user may be running.
    QVERIFY(m_runtime.isValid());
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
    QCOMPARE(VTSingleInstance::runtimeFolder(), m_runtime.path());
    QVERIFY(runCli({QStringLiteral("--data"), m_files.path() + QStringLiteral("/source"), QStringLiteral("init")}).exitCode == 0);
}

void TestOpenFiles::init()
{
    m_data = std::make_unique<TestDataFolder>();
    qputenv("VORTANA_DATA_DIR", m_data->path().toUtf8());
}

// Creates a food in the shared source data folder with two --line arguments, then exports it into
// a folder named after the code the CLI reports (Code 12 gives out-12). It returns the path from
// the "file" field of the first element of the export's JSON array, or an empty string when either
// CLI run exits non-zero.
QString TestOpenFiles::exportFood(const QString &name)
{
    const QString source = m_files.path() + QStringLiteral("/source");
    const CliResult made = runCli({QStringLiteral("--data"), source, QStringLiteral("--json"), QStringLiteral("foodlib"),
                                   QStringLiteral("new"), name, QStringLiteral("--servings"), QStringLiteral("2"),
                                   QStringLiteral("--base"), QStringLiteral("200"), QStringLiteral("--line"),
                                   QStringLiteral("01088:150"), QStringLiteral("--line"), QStringLiteral("06061:50")});
    if (made.exitCode != 0)
        return QString();
    // A missing or non-numeric "Code" reads as 0, so the export would go to out-0.
    const QString code = QString::number(made.json().object().value(QStringLiteral("Code")).toInt());
    const QString out = m_files.path() + QStringLiteral("/out-") + code;
    QDir().mkpath(out);
    const CliResult exported = runCli({QStringLiteral("--data"), source, QStringLiteral("--json"), QStringLiteral("foodlib"),
                                       QStringLiteral("export"), code, QStringLiteral("--to"), out});
    if (exported.exitCode != 0)
        return QString();
    return exported.json().array().at(0).toObject().value(QStringLiteral("file")).toString();
}

// Builds a set menu that holds one food. The food is exported first under the menu's name plus a
// suffix, and its code is then found by matching "Name" in the full food list against the exported
// file's complete base name. Returns the exported set-menu file, or an empty string on any
// failure.
QString TestOpenFiles::exportSetMenu(const QString &name)
{
    const QString source = m_files.path() + QStringLiteral("/source");
    const QString food = QFileInfo(exportFood(name + QStringLiteral("の食品"))).completeBaseName();
    const CliResult foods = runCli({QStringLiteral("--data"), source, QStringLiteral("--json"), QStringLiteral("foodlib"),
                                    QStringLiteral("list"), QStringLiteral("--all")});
    // Stays 0 when no food in the list matches the name, which the check below treats as failure;
    // if several match, the last one wins.
    int foodCode = 0;
    for (const QJsonValue &v : foods.json().array())
        if (v.toObject().value(QStringLiteral("Name")).toString() == food)
            foodCode = v.toObject().value(QStringLiteral("Code")).toInt();
    const CliResult made = runCli({QStringLiteral("--data"), source, QStringLiteral("--json"), QStringLiteral("setlib"),
                                   QStringLiteral("new"), name});
    const QString code = QString::number(made.json().object().value(QStringLiteral("Code")).toInt());
    // Short-circuit order matters: "setlib add" runs only after "new" succeeded and the food was
    // found.
    if (made.exitCode != 0 || foodCode == 0
        || runCli({QStringLiteral("--data"), source, QStringLiteral("setlib"), QStringLiteral("add"), code,
                   QString::number(foodCode)})
                   .exitCode
               != 0)
        return QString();
    const QString out = m_files.path() + QStringLiteral("/set-") + code;
    QDir().mkpath(out);
    const CliResult exported = runCli({QStringLiteral("--data"), source, QStringLiteral("--json"), QStringLiteral("setlib"),
                                       QStringLiteral("export"), code, QStringLiteral("--to"), out});
    return exported.exitCode == 0 ? exported.json().array().at(0).toObject().value(QStringLiteral("file")).toString()
                                  : QString();
}

// Runs VTKyo from the test binary's folder with m_files as its working directory, so relative
// paths in args resolve there. Polling with qWaitFor spins this process's event loop, which is
// what lets the frame here answer the second start. A run past 60 seconds is killed and yields -1,
// as does a crash.
int TestOpenFiles::secondStart(const QStringList &args)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/VTKyo"));
    p.setArguments(args);
    p.setWorkingDirectory(m_files.path());
    p.start();
    // The running frame must keep answering while the second start waits for it.
    if (!QTest::qWaitFor([&p]() { return p.state() == QProcess::NotRunning; }, 60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (!p.readAllStandardError().isEmpty())
        qWarning("%s", p.readAllStandardError().constData());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Each row pairs a file name and its bytes with the expected kind. The rows show a known extension
// deciding over contents: "a.VTS" holding food bytes is a set menu, and "a.VTF" holding "anything"
// is a food. Without a known extension, as with "a" or "a.bin", the header decides. Unknown
// results come from a header cut short, different leading bytes, or a .VTM or .txt name.
void TestOpenFiles::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    const QByteArray food("VTB\x03\x01\x01\x08\x00", 8);
    const QByteArray setMenu("VTB\x03\x01\x01\x07\x00", 8);
    const QByteArray backup("VTB\x03\x01\x01\x00\x00\x04\x00\x00\x00", 12);
    QTest::newRow("food by extension") << QStringLiteral("a.VTF") << QByteArray("anything") << int(TKyoFileOpener::fkFood);
    QTest::newRow("dish, lower case") << QStringLiteral("a.vtr") << QByteArray() << int(TKyoFileOpener::fkFood);
    QTest::newRow("set menu by extension") << QStringLiteral("a.VTS") << food << int(TKyoFileOpener::fkSetMenu);
    QTest::newRow("backup by extension") << QStringLiteral("a.Vtb") << QByteArray() << int(TKyoFileOpener::fkBackUp);
    QTest::newRow("food by header") << QStringLiteral("a") << food << int(TKyoFileOpener::fkFood);
    QTest::newRow("dish by header") << QStringLiteral("a.bin") << QByteArray("VTB\x03\x01\x01\x04", 7)
                                    << int(TKyoFileOpener::fkFood);
    QTest::newRow("set menu by header") << QStringLiteral("a") << setMenu << int(TKyoFileOpener::fkSetMenu);
    QTest::newRow("backup by header") << QStringLiteral("a") << backup << int(TKyoFileOpener::fkBackUp);
    QTest::newRow("menu of another edition") << QStringLiteral("a.VTM") << QByteArray("VTB\x03\x01\x01\x03", 7)
                                             << int(TKyoFileOpener::fkUnknown);
    QTest::newRow("another program's header") << QStringLiteral("a") << QByteArray("VTA\x03\x01\x01\x08", 7)
                                              << int(TKyoFileOpener::fkUnknown);
    QTest::newRow("cut inside the header") << QStringLiteral("a") << QByteArray("VTB\x03\x01", 5)
                                           << int(TKyoFileOpener::fkUnknown);
    QTest::newRow("text") << QStringLiteral("a.txt") << QByteArray("VTB is a text") << int(TKyoFileOpener::fkUnknown);
}

// Writes the row's bytes under its name in a fresh temporary folder and checks the kind reported
// for that path.
void TestOpenFiles::kinds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QVERIFY(writeAll(path, bytes));
    QCOMPARE(int(TKyoFileOpener::kindOf(path)), kind);
    // A file that is not there is nothing by its contents.
    if (QFileInfo(name).suffix().isEmpty())
        QCOMPARE(int(TKyoFileOpener::kindOf(dir.filePath(QStringLiteral("gone")))), int(TKyoFileOpener::fkUnknown));
    // Paths from a command line: relative to the start's folder, or file URLs.
    QCOMPARE(TKyoFileOpener::localPaths({name, QUrl::fromLocalFile(path).toString()}, dir.path()),
             (QStringList{path, path}));
}

// Each row gives which file to prepare, the single message box text expected, and how many foods
// and set menus the import must add. Every failing row expects Msg41 and no additions.
void TestOpenFiles::secondStartHandsFilesOver_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("foodsAdded");
    QTest::addColumn<int>("setMenusAdded");
    QTest::newRow("a food file") << QStringLiteral("food") << QStringLiteral("1個のファイルを読み込みました。\r読み込み先：食品") << 1
                                 << 0;
    QTest::newRow("a set-menu file") << QStringLiteral("setmenu")
                                     << QStringLiteral("1個のファイルを読み込みました。\r読み込み先：セットメニュー") << 0 << 1;
    QTest::newRow("a damaged food file") << QStringLiteral("damaged") << VTMessages::Msg41 << 0 << 0;
    QTest::newRow("a set-menu file named as a food") << QStringLiteral("renamed") << VTMessages::Msg41 << 0 << 0;
    QTest::newRow("no file of the program") << QStringLiteral("text") << VTMessages::Msg41 << 0 << 0;
}

void TestOpenFiles::secondStartHandsFilesOver()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, foodsAdded);
    QFETCH(int, setMenusAdded);
    // The "renamed" case also starts from a set-menu export. It then gets .VTF appended, so its
    // name claims a food while its contents are a set menu.
    QString file = kind == QStringLiteral("setmenu") || kind == QStringLiteral("renamed")
                       ? exportSetMenu(QStringLiteral("昼食セット"))
                       : exportFood(QStringLiteral("鶏の照り焼き"));
    QVERIFY(!file.isEmpty());
    if (kind == QStringLiteral("damaged")) {
        // Cut inside a line record.
        QVERIFY(writeAll(file, readAll(file).left(7 + 1 + 65600 + 40)));
    } else if (kind == QStringLiteral("renamed")) {
        const QString renamed = file + QStringLiteral(".VTF");
        QVERIFY(QFile::rename(file, renamed));
        file = renamed;
    } else if (kind == QStringLiteral("text")) {
        file = m_files.filePath(QStringLiteral("note.txt"));
        QVERIFY(writeAll(file, "not a file of this program"));
    }

    // The frame, opener and single-instance object live in this process and play the first start;
    // the spawned VTKyo is the second.
    TKyoMainFrm frame;
    TKyoFileOpener opener(&frame);
    VTSingleInstance instance;
    // This process must take the single-instance role first, so the spawned program finds it
    // running and hands the file over. The connect routes the handed paths into the opener.
    QVERIFY(instance.tryToRun());
    connect(&instance, &VTSingleInstance::openRequested, &opener, &TKyoFileOpener::Open);
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    // These baseline counts are taken only once the main menu exists, and are compared after the
    // import.
    const int foods = count(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib WHERE Type = 8"));
    const int setMenus = count(QStringLiteral("SELECT COUNT(*) FROM Ko_Lib WHERE Type = 7"));
    const int ingredients = count(QStringLiteral("SELECT COUNT(*) FROM Zmst"));
    const int units = count(QStringLiteral("SELECT COUNT(*) FROM tan_m"));

    // Created before the second start so the box raised by the hand-over is answered with Ok and
    // its text recorded.
    MessageBoxAnswerer answers({QMessageBox::Ok});
    // Relative to the second start's folder, as a file manager may pass it.
    QCOMPARE(secondStart({QDir(m_files.path()).relativeFilePath(file)}), 0);
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{message});

    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib WHERE Type = 8")), foods + foodsAdded);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Ko_Lib WHERE Type = 7")), setMenus + setMenusAdded);
    // When nothing is imported, the ingredient and unit tables must also be unchanged, so a
    // rejected file leaves no partial rows behind.
    if (foodsAdded + setMenusAdded == 0) {
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Zmst")), ingredients);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tan_m")), units);
    }
    // init gives each test a fresh data folder, so a successful import's library window lists
    // exactly the one imported name.
    if (foodsAdded) {
        QVERIFY(frame.foodLibraryWindow());
        QCOMPARE(names(frame.foodLibraryWindow()->listView()), QStringList{QStringLiteral("鶏の照り焼き")});
    }
    if (setMenusAdded) {
        QVERIFY(frame.setMenuLibraryWindow());
        QCOMPARE(names(frame.setMenuLibraryWindow()->listView()), QStringList{QStringLiteral("昼食セット")});
    }
    // Exit is marked confirmed first; the test then requires close to succeed.
    frame.setExitConfirmed(true);
    QVERIFY(frame.close());
}

void TestOpenFiles::backupFileAsksBeforeRestoring()
{
    // A backup of another data folder, holding one food this one lacks.
    const QString source = m_files.path() + QStringLiteral("/source");
    // Adds a food to the source folder before the CLI backs that folder up, so the backup holds a
    // food the test's fresh data folder lacks.
    QVERIFY(!exportFood(QStringLiteral("バックアップの食品")).isEmpty());
    const QString backup = m_files.filePath(QStringLiteral("先週.VTB"));
    QCOMPARE(runCli({QStringLiteral("--data"), source, QStringLiteral("backup"), backup}).exitCode, 0);

    TKyoMainFrm frame;
    TKyoFileOpener opener(&frame);
    VTSingleInstance instance;
    QVERIFY(instance.tryToRun());
    connect(&instance, &VTSingleInstance::openRequested, &opener, &TKyoFileOpener::Open);
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    const QStringList before = QStringList{QString::number(count(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib")))};

    // Answers No to the restore question, so the backup must not be read.
    MessageBoxAnswerer answers({QMessageBox::No});
    QCOMPARE(secondStart({backup}), 0);
    QTRY_VERIFY(answers.done());
    // The backup window on its reading tab, the file named in the question; declined, nothing changed.
    QVERIFY(frame.backUpWindow());
    // The backup window must show tab 1, whose label is checked next, and the question must quote
    // the backup's path.
    QCOMPARE(frame.backUpWindow()->tabs()->currentIndex(), 1);
    QCOMPARE(frame.backUpWindow()->tabs()->tabText(1), QStringLiteral("読み込み"));
    QCOMPARE(answers.texts, QStringList{u'"' + backup + QStringLiteral("\"を読み込みます。よろしいですか？")});
    // With the backup window shown, the main menu is expected to be gone.
    QVERIFY(!frame.mainMenu());
    QCOMPARE(QStringList{QString::number(count(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib")))}, before);
    frame.setExitConfirmed(true);
    QVERIFY(frame.close());
}

// Open is called before the frame has started and without any single-instance object. The file
// must be held until startFrame, then imported with the usual message.
void TestOpenFiles::filesOfTheFirstStartWaitForTheStart()
{
    const QString file = exportFood(QStringLiteral("初回の食品"));
    QVERIFY(!file.isEmpty());
    TKyoMainFrm frame;
    TKyoFileOpener opener(&frame);
    opener.Open({file});
    // Installed after Open yet still in time, because the import is expected to wait for the
    // start.
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{QStringLiteral("1個のファイルを読み込みました。\r読み込み先：食品")});
    QVERIFY(frame.mainMenu());
    QCOMPARE(names(frame.foodLibraryWindow()->listView()), QStringList{QStringLiteral("初回の食品")});
    frame.setExitConfirmed(true);
    QVERIFY(frame.close());
}

// With the backup window open, opening an export file must only show a message asking to close
// that window first. No food window appears and the food count stays the same.
void TestOpenFiles::exportFileWhileBackupWindowIsOpenChangesNothing()
{
    const QString file = exportFood(QStringLiteral("待たされる食品"));
    QVERIFY(!file.isEmpty());
    TKyoMainFrm frame;
    TKyoFileOpener opener(&frame);
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    // Opens the backup window after the main menu exists; the food count is then taken as the
    // baseline.
    frame.ShowBackUp();
    const int foods = count(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib"));
    MessageBoxAnswerer answers({QMessageBox::Ok});
    opener.Open({file});
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{QStringLiteral("「バックアップ」を閉じてから、もう一度ファイルを開いてください。")});
    QVERIFY(!frame.foodLibraryWindow());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib")), foods);
    frame.setExitConfirmed(true);
    QVERIFY(frame.close());
}

QTEST_MAIN(TestOpenFiles)
#include "tst_openfiles.moc"
