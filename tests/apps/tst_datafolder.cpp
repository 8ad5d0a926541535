// Several programs on one data folder, and programs killed while they change it: a kill at any step
// of a restore, a compaction or a commit over several files, then an ordinary start, leaves the data
// wholly old or wholly new and the folder usable without anybody renaming files.

#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString bin(const QString &program)
{
    return QCoreApplication::applicationDirPath() + u'/' + program;
}

CliResult runWith(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(bin(program), args);
    p.closeWriteChannel();
    return finishCli(p);
}

QProcessEnvironment envWith(const QString &name = QString(), const QString &value = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VORTANA_TEST_KILL_AT"));
    env.remove(QStringLiteral("VORTANA_TEST_HOLD_AT"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!name.isEmpty())
        env.insert(name, value);
    return env;
}

QString sqlite3(const QString &db, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

const QStringList kDataFiles = {QStringLiteral("VTC.mdb"), QStringLiteral("VTR.mdb"), QStringLiteral("VTK.mdb"),
                                QStringLiteral("ZMSTF.mdb")};

QStringList foodNames(const QString &data)
{
    return sqlite3(data + QStringLiteral("/VTR.mdb"), QStringLiteral("SELECT group_concat(Name, ',') FROM (SELECT Name FROM Ry_Lib WHERE Type = 8 ORDER BY Name)"))
        .split(u',', Qt::SkipEmptyParts);
}

// What an interrupted program may leave behind: none of it may survive the next start. A rollback
// journal SQLite had not yet made valid (its header still zero) is not a leftover: SQLite ignores it
// and reuses it with the next write.
QStringList leftovers(const QString &data)
{
    QStringList found = QDir(data).entryList({QStringLiteral("*.mdb2"), QStringLiteral("*.mdb3"), QStringLiteral("Vortana.swap*"),
                                              QStringLiteral("VTRun.*")},
                                             QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &j : QDir(data).entryList({QStringLiteral("*-journal"), QStringLiteral("*-mj*")}, QDir::Files | QDir::Hidden)) {
        QFile f(data + u'/' + j);
        if (f.open(QIODevice::ReadOnly) && f.read(1) != QByteArray(1, '\0'))
            found.append(j);
    }
    return found;
}

// Every database sound, and no food line pointing at an ingredient that is not there.
void checkConsistent(const QString &data)
{
    for (const QString &f : kDataFiles)
        QCOMPARE(sqlite3(data + u'/' + f, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    QCOMPARE(sqlite3(data + QStringLiteral("/VTR.mdb"),
                     QStringLiteral("ATTACH '%1/ZMSTF.mdb' AS z; SELECT count(*) FROM Ry_Lib_s WHERE PecNo NOT IN (SELECT PecNo FROM z.Zmst)")
                         .arg(data)),
             QStringLiteral("0"));
}

// A program that holds the data folder's lock until it is let go.
class Holder
{
public:
    Holder(const QString &data, const QStringList &command)
    {
        m_p.setProcessEnvironment(envWith(QStringLiteral("VORTANA_TEST_HOLD_AT"), QStringLiteral("cli-locked")));
        m_p.start(bin(QStringLiteral("vortana")), QStringList{QStringLiteral("--data"), data} + command);
    }
    ~Holder() { release(); }
    bool waitHeld()
    {
        while (!m_out.contains("held cli-locked")) {
            if (!m_p.waitForReadyRead(60000))
                return false;
            m_out += m_p.readAllStandardOutput();
        }
        return true;
    }
    qint64 pid() const { return m_p.processId(); }
    int release()
    {
        if (m_p.state() == QProcess::NotRunning)
            return m_p.exitCode();
        m_p.closeWriteChannel();
        m_p.waitForFinished(120000);
        return m_p.exitCode();
    }

private:
    QProcess m_p;
    QByteArray m_out;
};

} // namespace

class TestDataFolder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void swapKilled_data();
    void swapKilled();
    void commitKilledAcrossFiles();
    void lockBetweenPrograms_data();
    void lockBetweenPrograms();
    void waitForTheFolder();

private:
    QString freshFolder();
    QStringList data(const QString &dir) const { return {QStringLiteral("--data"), dir}; }

    QTemporaryDir m_tmp;
    QString m_backup;     // a backup holding the food 朝食
    QString m_template;   // a data folder holding 朝食 and 夕食
    QString m_exportFile; // a food file bringing an ingredient the master does not have
    int m_folders = 0;
};

QString TestDataFolder::freshFolder()
{
    const QString dir = m_tmp.path() + QStringLiteral("/f%1").arg(++m_folders);
    QDir().mkpath(dir);
    for (const QString &f : QDir(m_template).entryList(QDir::Files))
        QFile::copy(m_template + u'/' + f, dir + u'/' + f);
    return dir;
}

void TestDataFolder::initTestCase()
{
    m_template = m_tmp.path() + QStringLiteral("/template");
    QCOMPARE(runCli(data(m_template) + QStringList{QStringLiteral("init")}).exitCode, 0);
    auto newFood = [this](const QString &name, const QString &line) {
        QStringList a = data(m_template) + QStringList{QStringLiteral("foodlib"), QStringLiteral("new"), name, QStringLiteral("--servings"),
                                                       QStringLiteral("1"), QStringLiteral("--base"), QStringLiteral("100"),
                                                       QStringLiteral("--line"), line};
        return runCli(a);
    };
    QCOMPARE(newFood(QStringLiteral("朝食"), QStringLiteral("01088:150")).exitCode, 0);
    m_backup = m_tmp.path() + QStringLiteral("/b.VTB");
    QCOMPARE(runCli(data(m_template) + QStringList{QStringLiteral("backup"), m_backup}).exitCode, 0);
    QCOMPARE(newFood(QStringLiteral("夕食"), QStringLiteral("01088:100")).exitCode, 0);

    // The food file comes from another installation that has an ingredient of its own.
    const QString other = m_tmp.path() + QStringLiteral("/other");
    QCOMPARE(runCli(data(other) + QStringList{QStringLiteral("init")}).exitCode, 0);
    CliResult r = runCli(data(other) + QStringList{QStringLiteral("--json"), QStringLiteral("foods"), QStringLiteral("new"), QStringLiteral("--number"),
                                                   QStringLiteral("99001"), QStringLiteral("--name"), QStringLiteral("自家製だし"), QStringLiteral("--group"),
                                                   QStringLiteral("101"), QStringLiteral("--diabetes"), QStringLiteral("1"), QStringLiteral("--kidney"),
                                                   QStringLiteral("1"), QStringLiteral("--class"), QStringLiteral("plant")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    r = runCli(data(other) + QStringList{QStringLiteral("--json"), QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("すまし汁"),
                                         QStringLiteral("--servings"), QStringLiteral("1"), QStringLiteral("--base"), QStringLiteral("100"),
                                         QStringLiteral("--line"), QStringLiteral("99001:150")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString code = QString::number(r.json().object().value(QStringLiteral("Code")).toInt());
    const QString out = m_tmp.path() + QStringLiteral("/export");
    QDir().mkpath(out);
    r = runCli(data(other) + QStringList{QStringLiteral("foodlib"), QStringLiteral("export"), code, QStringLiteral("--to"), out});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QStringList files = QDir(out).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    m_exportFile = out + u'/' + files.first();
}

void TestDataFolder::swapKilled_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("becomesNew");
    QTest::addColumn<QString>("starter"); // the program whose start has to clear up

    // Before the journal the restore has not happened; from the journal on it has.
    QTest::newRow("restore, unpacked") << "restore" << "swap-unpacked" << false << "vortana";
    QTest::newRow("restore, synced") << "restore" << "swap-prepared" << false << "vortana";
    QTest::newRow("restore, journal") << "restore" << "swap-journal" << true << "vortana";
    QTest::newRow("restore, rename 1") << "restore" << "swap-rename:1" << true << "vortana";
    QTest::newRow("restore, rename 2") << "restore" << "swap-rename:2" << true << "VTInit";
    QTest::newRow("restore, rename 3") << "restore" << "swap-rename:3" << true << "vortana";
    QTest::newRow("restore, rename 4") << "restore" << "swap-rename:4" << true << "vortana";
    QTest::newRow("restore, renamed") << "restore" << "swap-renamed" << true << "vortana";
    // Compaction keeps the data either way; what matters is a whole, sound file.
    QTest::newRow("compact, synced") << "compact" << "swap-prepared" << false << "vortana";
    QTest::newRow("compact, journal") << "compact" << "swap-journal" << false << "VTInit";
    QTest::newRow("compact, rename of the 2nd file") << "compact" << "swap-rename:2" << false << "vortana";
    QTest::newRow("compact, renamed") << "compact" << "swap-renamed:3" << false << "vortana";
}

void TestDataFolder::swapKilled()
{
    QFETCH(QString, command);
    QFETCH(QString, point);
    QFETCH(bool, becomesNew);
    QFETCH(QString, starter);
    const QString dir = freshFolder();
    const QStringList before = foodNames(dir);
    QCOMPARE(before, (QStringList{QStringLiteral("夕食"), QStringLiteral("朝食")}));

    QStringList args = data(dir) + QStringList{command};
    if (command == QStringLiteral("restore"))
        args.append(m_backup);
    const CliResult killed = runWith(QStringLiteral("vortana"), args, envWith(QStringLiteral("VORTANA_TEST_KILL_AT"), point));
    QCOMPARE(killed.exitCode, 137);

    // An ordinary start of any program finishes or undoes the swap by itself and says so in the log.
    CliResult start;
    if (starter == QStringLiteral("VTInit"))
        start = runWith(starter, {}, envWith(QStringLiteral("VORTANA_DATA_DIR"), dir));
    else
        start = runWith(starter, data(dir) + QStringList{QStringLiteral("info")}, envWith());
    QVERIFY2(start.exitCode == 0, start.err.constData());
    QCOMPARE(leftovers(dir), QStringList());
    checkConsistent(dir);
    QCOMPARE(foodNames(dir), becomesNew ? QStringList{QStringLiteral("朝食")} : before);
    QFile log(dir + QStringLiteral("/VTErrLog.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readAll().contains("VTSwapJournal: "), "the log names what the start cleared up");
}

// A commit over several data files cut short after the first of them was written, and the system's
// temporary folder emptied (as a reboot does): the next start plays it back from the super-journal,
// which lives beside the data.
void TestDataFolder::commitKilledAcrossFiles()
{
    const QString dir = freshFolder();
    const QString tmp = m_tmp.path() + QStringLiteral("/systemp");
    QDir().mkpath(tmp);
    QProcessEnvironment env = envWith(QStringLiteral("VORTANA_TEST_KILL_AT"), QStringLiteral("commit-file-synced:2"));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    const CliResult killed = runWith(QStringLiteral("vortana"),
                                     data(dir) + QStringList{QStringLiteral("foodlib"), QStringLiteral("import"), m_exportFile}, env);
    QCOMPARE(killed.exitCode, 137);
    QVERIFY(QDir(tmp).removeRecursively());
    QDir().mkpath(tmp);

    env = envWith();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    const CliResult start = runWith(QStringLiteral("vortana"), data(dir) + QStringList{QStringLiteral("info")}, env);
    QVERIFY2(start.exitCode == 0, start.err.constData());
    QCOMPARE(leftovers(dir), QStringList());
    checkConsistent(dir);
    QCOMPARE(foodNames(dir), (QStringList{QStringLiteral("夕食"), QStringLiteral("朝食")}));
    QFile log(dir + QStringLiteral("/VTErrLog.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("VTDataLock: the working folder VTRun."));

    // The import itself, run again, goes through whole.
    const CliResult again = runCli(data(dir) + QStringList{QStringLiteral("foodlib"), QStringLiteral("import"), m_exportFile});
    QVERIFY2(again.exitCode == 0, again.err.constData());
    checkConsistent(dir);
    QCOMPARE(foodNames(dir).size(), 3);
}

void TestDataFolder::lockBetweenPrograms_data()
{
    QTest::addColumn<QStringList>("holder");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<bool>("refused");

    const QStringList info{QStringLiteral("info")};
    const QStringList write{QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("昼食"), QStringLiteral("--servings"),
                            QStringLiteral("1"), QStringLiteral("--base"), QStringLiteral("100"), QStringLiteral("--line"),
                            QStringLiteral("01088:100")};
    const QStringList compact{QStringLiteral("compact")};
    QTest::newRow("two readers") << info << info << false;
    QTest::newRow("a writer beside a reader") << info << write << false;
    QTest::newRow("compaction beside a writer") << write << compact << true;
    QTest::newRow("a writer beside compaction") << compact << write << true;
    QTest::newRow("restore beside a reader") << info << QStringList{QStringLiteral("restore"), QStringLiteral("@backup")} << true;
}

void TestDataFolder::lockBetweenPrograms()
{
    QFETCH(QStringList, holder);
    QFETCH(QStringList, second);
    QFETCH(bool, refused);
    second.replaceInStrings(QStringLiteral("@backup"), m_backup);
    const QString dir = freshFolder();
    const QStringList before = foodNames(dir);
    Holder h(dir, holder);
    QVERIFY(h.waitHeld());
    const CliResult r = runCli(data(dir) + second);
    if (refused) {
        QVERIFY(r.exitCode != 0);
        // One line naming the program that holds the folder.
        QCOMPARE(r.err.count('\n'), 1);
        const QString who = QStringLiteral("vortana %1 (process %2)").arg(holder.first()).arg(h.pid());
        QVERIFY2(QString::fromUtf8(r.err).contains(who), r.err.constData());
        QCOMPARE(foodNames(dir), before);
    } else {
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }
    QCOMPARE(h.release(), 0);
    checkConsistent(dir);
    QCOMPARE(leftovers(dir), QStringList());
}

// Asked to wait, a program takes the folder once the holder lets it go.
void TestDataFolder::waitForTheFolder()
{
    const QString dir = freshFolder();
    Holder h(dir, {QStringLiteral("info")});
    QVERIFY(h.waitHeld());
    QProcess waiter;
    waiter.setProcessEnvironment(envWith());
    waiter.start(bin(QStringLiteral("vortana")), data(dir) + QStringList{QStringLiteral("--wait"), QStringLiteral("600"),
                                                                       QStringLiteral("restore"), m_backup});
    QVERIFY(waiter.waitForStarted());
    QCOMPARE(foodNames(dir).size(), 2); // nothing replaced while the reader is on the folder
    QCOMPARE(h.release(), 0);
    QVERIFY(waiter.waitForFinished(120000));
    QVERIFY2(waiter.exitCode() == 0, waiter.readAllStandardError().constData());
    QCOMPARE(foodNames(dir), QStringList{QStringLiteral("朝食")});

    const CliResult bad = runCli(data(dir) + QStringList{QStringLiteral("--wait"), QStringLiteral("soon"), QStringLiteral("info")});
    QCOMPARE(bad.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
