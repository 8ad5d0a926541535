// Backup, restore and compaction with the data on a server: one backup file for both engines, the
// session lock that keeps restore and compaction from running beside anybody else, and damaged files
// changing nothing.

#include "pg/PgTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSysInfo>
#include <QtEndian>


namespace {

// The key every program's sessions lock ("Vortana" in ASCII), as another program on the same
// database would see it in pg_locks.
constexpr qint64 kSessionKey = Q_INT64_C(0x566F7274616E61);

// The standard tables the update brings (the 2023 tables shipped with the program).
const QString kUpdateDir = qEnvironmentVariable("VORTANA_PGTEST_UPDATE");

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

// Packs database files the way a backup lays them out: header (code, version, two zero bytes, count),
// one 296-byte record per file (name, size, MD5 in hex), then the contents. Written here byte by byte
// so that a file the program would never write can be offered to it.
QByteArray pack(const QByteArray &code, const QByteArray &version, const QList<QPair<QString, QByteArray>> &files)
{
    QByteArray out = code.left(3) + version.left(3) + QByteArray(2, '\0');
    char n[4];
    qToLittleEndian<qint32>(qint32(files.size()), n);
    out.append(n, 4);
    for (const auto &[name, bytes] : files) {
        QByteArray rec(296, '\0');
        memcpy(rec.data(), name.toLatin1().constData(), size_t(name.size()));
        qToLittleEndian<qint64>(bytes.size(), rec.data() + 256);
        memcpy(rec.data() + 264, QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().constData(), 32);
        out.append(rec);
    }
    for (const auto &f : files)
        out.append(f.second);
    return out;
}

// What a library looks like from outside: its list and every food's contents and figures.
QJsonArray libraryView(const std::function<CliResult(const QStringList &)> &run, QString *failure)
{
    QJsonArray view;
    const CliResult list = run({QStringLiteral("foodlib"), QStringLiteral("list"), QStringLiteral("--all")});
    if (list.exitCode != 0) {
        *failure = QString::fromUtf8(list.err);
        return view;
    }
    view.append(withoutDates(parsed(list)));
    for (const QJsonValue &v : list.json().array()) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("Type")).toInt() == 1) // a folder has nothing more to show
            continue;
        const QString code = QString::number(o.value(QStringLiteral("Code")).toInt());
        const CliResult show = run({QStringLiteral("foodlib"), QStringLiteral("show"), code});
        const CliResult calc = run({QStringLiteral("calc"), QStringLiteral("food"), code, QStringLiteral("--table"), QStringLiteral("groups")});
        if (show.exitCode != 0 || calc.exitCode != 0) {
            *failure = QString::fromUtf8(show.err + calc.err);
            return view;
        }
        view.append(withoutDates(parsed(show)));
        view.append(parsed(calc));
    }
    return view;
}

// The steps that give a library some content: a folder, two foods (one with a quote in its name).
bool fillLibrary(const std::function<CliResult(const QStringList &)> &run, QString *failure)
{
    const QList<QStringList> steps = {
        {QStringLiteral("foodlib"), QStringLiteral("mkdir"), QStringLiteral("--parent"), QStringLiteral("0")},
        {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("肉じゃが 'A'"), QStringLiteral("--servings"),
         QStringLiteral("3"), QStringLiteral("--line"), QStringLiteral("11131:180"), QStringLiteral("--line"),
         QStringLiteral("02017:240"), QStringLiteral("--memo"), QStringLiteral("甘め")},
        {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--line"),
         QStringLiteral("01088:150"), QStringLiteral("--folder"), QStringLiteral("15")},
    };
    for (const QStringList &s : steps) {
        const CliResult r = run(s);
        if (r.exitCode != 0) {
            *failure = s.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(r.err);
            return false;
        }
    }
    return true;
}

// A started program (vortana or VTFix, beside the test) held at a test hold point until told to go on.
class HeldProgram
{
public:
    HeldProgram(const QString &program, const QStringList &args, const QByteArray &point,
                const QProcessEnvironment &base = QProcessEnvironment::systemEnvironment())
    {
        QProcessEnvironment env = base;
        env.insert(QStringLiteral("VORTANA_TEST_HOLD_AT"), QString::fromLatin1(point));
        m_p.setProcessEnvironment(env);
        m_p.setProgram(QCoreApplication::applicationDirPath() + u'/' + program);
        m_p.setArguments(args);
        m_p.start();
        m_p.waitForStarted();
        QByteArray said;
        while (!said.contains("held " + point) && m_p.state() == QProcess::Running && m_p.waitForReadyRead(60000))
            said += m_p.readAllStandardOutput();
        m_held = said.contains("held " + point);
    }
    // A command-line program on the server, held once its session holds the server's lock.
    HeldProgram(const QString &conn, const QString &dataDir)
        : HeldProgram(QStringLiteral("vortana"),
                      {QStringLiteral("--data"), dataDir, QStringLiteral("--server"), conn, QStringLiteral("foodlib"), QStringLiteral("list")},
                      "server-locked")
    {
    }
    ~HeldProgram() { end(); }
    bool held() const { return m_held; }
    qint64 pid() const { return m_p.processId(); }
    // Lets it go on and waits for its end: its exit code (-1 when it did not end normally).
    int end()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.closeWriteChannel();
            m_p.waitForFinished(120000);
        }
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }
    QByteArray errors() { return m_p.readAllStandardError(); }

private:
    QProcess m_p;
    bool m_held = false;
};

// What VTFix finds in its environment: the data folder and, when given, the server; no system settings.
QProcessEnvironment vtfixEnvironment(const QString &dataDir, const QString &server)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VORTANA_NO_DIALOGS"), QStringLiteral("1"));
    env.insert(QStringLiteral("VORTANA_DATA_DIR"), dataDir);
    env.remove(QStringLiteral("VORTANA_SERVER"));
    if (!server.isEmpty())
        env.insert(QStringLiteral("VORTANA_SERVER"), server);
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QDir::tempPath() + QStringLiteral("/no-such-config"));
    return env;
}

int runVTFix(const QString &dataDir, const QString &server)
{
    QProcess p;
    p.setProcessEnvironment(vtfixEnvironment(dataDir, server));
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/VTFix"), QStringList());
    if (!p.waitForFinished(300000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The same damage to the master on either engine, one the update mends: a standard food (with its
// units and marks) gone, so that it comes back as a new food ahead of all the others and every record number
// moves; and every catalogue decimal wrong.
bool damageMaster(const QSqlDatabase &db, const QString &prefix)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("DELETE FROM %1tan_m WHERE Z_Code = '01004'").arg(prefix))
           && q.exec(QStringLiteral("DELETE FROM %1ZmstMark WHERE PecNo IN (SELECT PecNo FROM %1Zmst WHERE Code = '01004')").arg(prefix))
           && q.exec(QStringLiteral("DELETE FROM %1Zmst WHERE Code = '01004'").arg(prefix))
           && q.exec(QStringLiteral("UPDATE %1ColName SET Digit = 7").arg(prefix));
}

// The rows the update renumbers or rewrites, in a fixed order; table names as on the server.
QStringList updatedRows(const QSqlDatabase &db, const QString &zmstf, const QString &vtr)
{
    return tableRows(db, zmstf + QStringLiteral("Zmst"),
                     {QStringLiteral("PecNo"), QStringLiteral("Code"), QStringLiteral("syou_cd"), QStringLiteral("Name"), QStringLiteral("Ene")})
           + tableRows(db, zmstf + QStringLiteral("tan_m"), {QStringLiteral("Z_Code"), QStringLiteral("PecNo"), QStringLiteral("tan_cd")})
           + tableRows(db, zmstf + QStringLiteral("ColName"), {QStringLiteral("\"No\""), QStringLiteral("Digit")})
           + tableRows(db, vtr + QStringLiteral("Ry_Lib_s"), {QStringLiteral("Ry"), QStringLiteral("Z_code"), QStringLiteral("PecNo"), QStringLiteral("Syoumi")});
}

QByteArray logOf(const QString &dataDir)
{
    return readAll(dataDir + QStringLiteral("/VTErrLog.txt"));
}

} // namespace

class TestPgBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void backupMovesBetweenEngines_data();
    void backupMovesBetweenEngines();
    void refusedWhileOthersAreConnected_data();
    void refusedWhileOthersAreConnected();
    void updateGivesTheSameMasterOnBothEngines();
    void vtfixUpdatesTheServerAsItDoesAFolder();
    void vtfixChangesNothingWhenItCannotFinish_data();
    void vtfixChangesNothingWhenItCannotFinish();
    void backupWhileAnotherMachineWrites();
    void damagedBackupChangesNothing_data();
    void damagedBackupChangesNothing();
    void cleanupTestCase();

private:
    std::unique_ptr<TestDatabase> m_damaged;
    QTemporaryDir m_damagedDir;
    QByteArray m_goodBackup;
};

void TestPgBackup::initTestCase()
{
    if (pgServerDir().isEmpty())
        QSKIP("no test server (run through ctest -L pg, which starts one)");
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
    QVERIFY(!kTemplates.isEmpty());
}

void TestPgBackup::backupMovesBetweenEngines_data()
{
    QTest::addColumn<bool>("fromServer");
    QTest::newRow("server to data folder") << true;
    QTest::newRow("data folder to server") << false;
}

void TestPgBackup::backupMovesBetweenEngines()
{
    QFETCH(bool, fromServer);
    TestDatabase tdb(QStringLiteral("t_move"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/data");
    const QString log = tmp.path() + QStringLiteral("/log");
    QCOMPARE(onFolder(folder, {QStringLiteral("init")}).exitCode, 0);
    const QString conn = tdb.conninfo();
    const auto server = [&](const QStringList &a) { return onServer(conn, log, a); };
    const auto lite = [&](const QStringList &a) { return onFolder(folder, a); };
    const auto &source = fromServer ? static_cast<std::function<CliResult(const QStringList &)>>(server)
                                    : static_cast<std::function<CliResult(const QStringList &)>>(lite);
    const auto &target = fromServer ? static_cast<std::function<CliResult(const QStringList &)>>(lite)
                                    : static_cast<std::function<CliResult(const QStringList &)>>(server);

    QString failure;
    QVERIFY2(fillLibrary(source, &failure), qPrintable(failure));
    // The target has a food of its own that the restore must take away.
    QCOMPARE(target({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("消えるはず"), QStringLiteral("--line"),
                     QStringLiteral("01088:10")})
                 .exitCode,
             0);
    {
        // A sequence of record numbers no column owns must end up past the highest record number.
        Pg pg(QStringLiteral("t_move"));
        QVERIFY(pg.exec(QStringLiteral("CREATE SEQUENCE zmstf.tst_numbers")));
    }

    const QString file = tmp.path() + QStringLiteral("/moved.VTB");
    const CliResult made = source({QStringLiteral("backup"), file});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    // The same layout as every backup: the program's code and the four databases by name.
    const QByteArray bytes = readAll(file);
    QVERIFY(bytes.startsWith("VTB"));
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 8), 4);
    QCOMPARE(QByteArray(bytes.constData() + 12 + 296 * 3), QByteArray("ZMSTF.mdb"));

    const CliResult restored = target({QStringLiteral("restore"), file});
    QVERIFY2(restored.exitCode == 0, restored.err.constData());

    const QJsonArray want = libraryView(source, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonArray have = libraryView(target, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QString where;
    QVERIFY2(sameJson(want, have, QStringLiteral("library"), &where), qPrintable(where));
    QCOMPARE(want.size(), 5); // the list, then show and calc of both foods
    QVERIFY(!QJsonDocument(have).toJson().contains("消えるはず"));

    // Every ingredient row came across, values to the last bit, read by the test's own connections.
    Pg pg(QStringLiteral("t_move"));
    QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-folder"));
    sqlite.setDatabaseName(folder + QStringLiteral("/ZMSTF.mdb"));
    QVERIFY(sqlite.open());
    const QStringList columns{QStringLiteral("PecNo"), QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Ene"),
                              QStringLiteral("Pro")};
    const QStringList onServerRows = tableRows(pg.db(), QStringLiteral("zmstf.Zmst"), columns);
    QVERIFY(onServerRows.size() > 2000);
    QCOMPARE(onServerRows, tableRows(sqlite, QStringLiteral("Zmst"), columns));
    sqlite.close();
    sqlite = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("tst-folder"));
    if (!fromServer) {
        QSqlQuery q(pg.db());
        QVERIFY(q.exec(QStringLiteral("SELECT nextval('zmstf.tst_numbers') > (SELECT max(pecno) FROM zmstf.zmst)")) && q.next());
        QVERIFY(q.value(0).toBool());
    }
}

void TestPgBackup::refusedWhileOthersAreConnected_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("holder"); // "program", or a connection's lock: "shared", "exclusive"
    const QStringList restore{QStringLiteral("restore"), QStringLiteral("@backup")};
    const QStringList compact{QStringLiteral("compact")};
    QTest::newRow("restore beside a program") << restore << QStringLiteral("program");
    QTest::newRow("compact beside another connection") << compact << QStringLiteral("shared");
    QTest::newRow("update beside a program") << QStringList{QStringLiteral("update"), QStringLiteral("@update")}
                                             << QStringLiteral("program");
    QTest::newRow("a program beside a restore") << QStringList{QStringLiteral("foodlib"), QStringLiteral("list")}
                                                << QStringLiteral("exclusive");
}

void TestPgBackup::refusedWhileOthersAreConnected()
{
    QFETCH(QStringList, command);
    QFETCH(QString, holder);
    TestDatabase tdb(QStringLiteral("t_lock"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString log = tmp.path() + QStringLiteral("/log");
    const QString conn = tdb.conninfo();
    const QString file = tmp.path() + QStringLiteral("/b.VTB");
    QCOMPARE(onServer(conn, log, {QStringLiteral("backup"), file}).exitCode, 0);
    command.replaceInStrings(QStringLiteral("@backup"), file);
    command.replaceInStrings(QStringLiteral("@update"), kUpdateDir);
    // The restore would take this food away.
    QCOMPARE(onServer(conn, log, {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("残るはず"),
                                  QStringLiteral("--line"), QStringLiteral("01088:10")})
                 .exitCode,
             0);
    Pg reader(QStringLiteral("t_lock"));
    const QStringList before = tableRows(reader.db(), QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Code"), QStringLiteral("Name")});

    QByteArray name;
    std::unique_ptr<HeldProgram> program;
    std::unique_ptr<Pg> other;
    if (holder == QStringLiteral("program")) {
        // On another machine: a data folder of its own.
        program = std::make_unique<HeldProgram>(conn, tmp.path() + QStringLiteral("/elsewhere"));
        QVERIFY(program->held());
        name = QStringLiteral("vortana foodlib @%1 pid %2").arg(QSysInfo::machineHostName()).arg(program->pid()).toUtf8();
    } else {
        name = "the other desk";
        other = std::make_unique<Pg>(QStringLiteral("t_lock"), QStringLiteral("application_name='the other desk'"));
        QSqlQuery q(other->db());
        q.prepare(holder == QStringLiteral("shared") ? QStringLiteral("SELECT pg_advisory_lock_shared(?)")
                                                     : QStringLiteral("SELECT pg_advisory_lock(?)"));
        q.addBindValue(kSessionKey);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    const CliResult refused = onServer(conn, log, command);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains(name), refused.err.constData());
    // Since when it is connected, to tell one session from another.
    QVERIFY2(refused.err.contains("since "), refused.err.constData());
    QCOMPARE(tableRows(reader.db(), QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Code"), QStringLiteral("Name")}), before);

    // Once the other session has ended, the same command goes through (the update's own run is
    // compared on both engines below).
    program.reset();
    other.reset();
    if (command.first() == QStringLiteral("update"))
        return;
    const CliResult done = onServer(conn, log, command);
    QVERIFY2(done.exitCode == 0, done.err.constData());
    if (command.first() == QStringLiteral("restore"))
        QVERIFY(!tableRows(reader.db(), QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Name")}).contains(QStringLiteral("残るはず")));
}

void TestPgBackup::updateGivesTheSameMasterOnBothEngines()
{
    QVERIFY(QFileInfo(kUpdateDir + QStringLiteral("/Zmst2.csv")).exists());
    TestDatabase tdb(QStringLiteral("t_update"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/data");
    const QString log = tmp.path() + QStringLiteral("/log");
    QCOMPARE(onFolder(folder, {QStringLiteral("init")}).exitCode, 0);
    const QString conn = tdb.conninfo();
    const auto server = [&](const QStringList &a) { return onServer(conn, log, a); };
    const auto lite = [&](const QStringList &a) { return onFolder(folder, a); };
    QString failure;
    // Foods whose lines name ingredients by record number: the update renumbers them all.
    QVERIFY2(fillLibrary(server, &failure), qPrintable(failure));
    QVERIFY2(fillLibrary(lite, &failure), qPrintable(failure));

    const CliResult onLite = lite({QStringLiteral("update"), kUpdateDir});
    const CliResult onPg = server({QStringLiteral("update"), kUpdateDir});
    QVERIFY2(onLite.exitCode == 0, onLite.err.constData());
    QVERIFY2(onPg.exitCode == 0, onPg.err.constData());
    QCOMPARE(onPg.json(), onLite.json());
    QVERIFY(onPg.json().object().value(QStringLiteral("added_foods")).toInt() > 0);

    Pg pg(QStringLiteral("t_update"));
    QSqlDatabase sqlite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-update"));
    sqlite.setDatabaseName(folder + QStringLiteral("/ZMSTF.mdb"));
    QVERIFY(sqlite.open());
    const QStringList master{QStringLiteral("PecNo"), QStringLiteral("Code"), QStringLiteral("syou_cd"), QStringLiteral("tou_cd"),
                             QStringLiteral("zin_cd"), QStringLiteral("Name"), QStringLiteral("Ene")};
    QCOMPARE(tableRows(pg.db(), QStringLiteral("zmstf.Zmst"), master), tableRows(sqlite, QStringLiteral("Zmst"), master));
    const QStringList units{QStringLiteral("Z_Code"), QStringLiteral("PecNo"), QStringLiteral("tan_cd"), QStringLiteral("tan")};
    QCOMPARE(tableRows(pg.db(), QStringLiteral("zmstf.tan_m"), units), tableRows(sqlite, QStringLiteral("tan_m"), units));
    QCOMPARE(tableRows(pg.db(), QStringLiteral("zmstf.ColName"), {QStringLiteral("\"No\""), QStringLiteral("Digit")}),
             tableRows(sqlite, QStringLiteral("ColName"), {QStringLiteral("\"No\""), QStringLiteral("Digit")}));
    sqlite.close();
    sqlite = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("tst-update"));

    // The foods still name the same ingredients, with the same figures.
    const QJsonArray want = libraryView(lite, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonArray have = libraryView(server, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QString where;
    QVERIFY2(sameJson(want, have, QStringLiteral("library"), &where), qPrintable(where));
}

// An in-memory SQLite connection with a data folder's master and food library attached under the
// server's schema names, so that the same queries read both engines.
class FolderReader
{
public:
    explicit FolderReader(const QString &folder)
        : m_name(QStringLiteral("tst-folder-reader"))
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(QStringLiteral(":memory:"));
        m_ok = d.open();
        QSqlQuery q(d);
        for (const auto &[file, schema] : {std::pair{"ZMSTF.mdb", "zmstf"}, std::pair{"VTR.mdb", "vtr"}}) {
            q.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1StringView(schema)));
            q.addBindValue(folder + u'/' + QLatin1StringView(file));
            m_ok = m_ok && q.exec();
        }
    }
    ~FolderReader()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_ok = false;
};

void TestPgBackup::vtfixUpdatesTheServerAsItDoesAFolder()
{
    TestDatabase tdb(QStringLiteral("t_vtfix"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/data");
    const QString log = tmp.path() + QStringLiteral("/log");
    QCOMPARE(onFolder(folder, {QStringLiteral("init")}).exitCode, 0);
    const QString conn = tdb.conninfo();
    const auto server = [&](const QStringList &a) { return onServer(conn, log, a); };
    const auto lite = [&](const QStringList &a) { return onFolder(folder, a); };
    QString failure;
    QVERIFY2(fillLibrary(server, &failure), qPrintable(failure));
    QVERIFY2(fillLibrary(lite, &failure), qPrintable(failure));

    Pg pg(QStringLiteral("t_vtfix"));
    QVERIFY(damageMaster(pg.db(), QStringLiteral("zmstf.")));
    {
        FolderReader reader(folder);
        QVERIFY(reader.ok());
        QVERIFY(damageMaster(reader.db(), QStringLiteral("zmstf.")));
    }
    const QStringList damaged = updatedRows(pg.db(), QStringLiteral("zmstf."), QStringLiteral("vtr."));

    // While it runs it is alone on the data: a program another machine starts meanwhile is refused,
    // naming it.
    HeldProgram fix(QStringLiteral("VTFix"), {}, "server-locked", vtfixEnvironment(log, conn));
    QVERIFY(fix.held());
    const CliResult refused = onServer(conn, tmp.path() + QStringLiteral("/elsewhere"), {QStringLiteral("foodlib"), QStringLiteral("list")});
    QCOMPARE(refused.exitCode, 1);
    const QByteArray name = QStringLiteral("VTFix @%1 pid %2").arg(QSysInfo::machineHostName()).arg(fix.pid()).toUtf8();
    QVERIFY2(refused.err.contains(name), refused.err.constData());
    QCOMPARE(fix.end(), 0);
    QVERIFY2(!logOf(log).contains("StartUpdateProcess"), logOf(log).constData());
    QCOMPARE(runVTFix(folder, QString()), 0);

    // The same rows on both engines, and the damage mended.
    const QStringList onPg = updatedRows(pg.db(), QStringLiteral("zmstf."), QStringLiteral("vtr."));
    {
        FolderReader reader(folder);
        QVERIFY(reader.ok());
        QCOMPARE(onPg, updatedRows(reader.db(), QStringLiteral("zmstf."), QStringLiteral("vtr.")));
    }
    QVERIFY(onPg != damaged);
    QCOMPARE(pg.scalar(QStringLiteral("SELECT PecNo FROM zmstf.Zmst WHERE Code = '01004'")).toInt(), 1);
    QCOMPARE(pg.scalar(QStringLiteral("SELECT count(*) FROM zmstf.tan_m WHERE Z_Code = '01004' AND PecNo = 1")).toInt(), 2);
    QCOMPARE(pg.scalar(QStringLiteral("SELECT count(*) FROM zmstf.ColName WHERE Digit = 7")).toInt(), 0);
    // Every line still names its own ingredient: the figures are those of the folder.
    const QJsonArray want = libraryView(lite, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    const QJsonArray have = libraryView(server, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QString where;
    QVERIFY2(sameJson(want, have, QStringLiteral("library"), &where), qPrintable(where));
}

void TestPgBackup::vtfixChangesNothingWhenItCannotFinish_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QByteArray>("logged");
    QTest::newRow("another session is connected") << QStringLiteral("session") << QByteArray("the other desk");
    // The last of its steps fails: everything before it is undone with it.
    QTest::newRow("its last step fails") << QStringLiteral("trigger") << QByteArray("tst stop");
}

void TestPgBackup::vtfixChangesNothingWhenItCannotFinish()
{
    QFETCH(QString, obstacle);
    QFETCH(QByteArray, logged);
    TestDatabase tdb(QStringLiteral("t_vtfix_no"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString log = tmp.path() + QStringLiteral("/log");
    const QString conn = tdb.conninfo();
    QString failure;
    QVERIFY2(fillLibrary([&](const QStringList &a) { return onServer(conn, log, a); }, &failure), qPrintable(failure));
    Pg pg(QStringLiteral("t_vtfix_no"));
    QVERIFY(damageMaster(pg.db(), QStringLiteral("zmstf.")));
    const QStringList before = updatedRows(pg.db(), QStringLiteral("zmstf."), QStringLiteral("vtr."));

    std::unique_ptr<Pg> other;
    if (obstacle == QStringLiteral("session")) {
        other = std::make_unique<Pg>(QStringLiteral("t_vtfix_no"), QStringLiteral("application_name='the other desk'"));
        QSqlQuery q(other->db());
        q.prepare(QStringLiteral("SELECT pg_advisory_lock_shared(?)"));
        q.addBindValue(kSessionKey);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    } else {
        QVERIFY(pg.exec(QStringLiteral("CREATE FUNCTION zmstf.tst_stop() RETURNS trigger LANGUAGE plpgsql "
                                       "AS $$BEGIN RAISE EXCEPTION 'tst stop'; END$$")));
        QVERIFY(pg.exec(QStringLiteral("CREATE TRIGGER tst_stop BEFORE UPDATE ON zmstf.tan_m2 "
                                       "FOR EACH STATEMENT EXECUTE FUNCTION zmstf.tst_stop()")));
    }
    QCOMPARE(runVTFix(log, conn), 1);
    QVERIFY2(logOf(log).contains(logged), logOf(log).constData());
    QCOMPARE(updatedRows(pg.db(), QStringLiteral("zmstf."), QStringLiteral("vtr.")), before);
}

// A backup taken while another machine adds, imports and deletes foods is the data of one moment:
// the foods, their lines and the ingredients they name as they were when it began, none of the
// changes made while it was copying, and it restores into a data folder.
void TestPgBackup::backupWhileAnotherMachineWrites()
{
    TestDatabase tdb(QStringLiteral("t_busy"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString conn = tdb.conninfo();
    const QString log = tmp.path() + QStringLiteral("/log");
    const QString other = tmp.path() + QStringLiteral("/other-machine");
    const auto server = [&](const QStringList &a) { return onServer(conn, log, a); };
    const auto elsewhere = [&](const QStringList &a) { return onServer(conn, other, a); };
    QString failure;
    QVERIFY2(fillLibrary(server, &failure), qPrintable(failure));

    // A food file from a third installation, carrying an ingredient of its own.
    const QString third = tmp.path() + QStringLiteral("/third");
    QCOMPARE(onFolder(third, {QStringLiteral("init")}).exitCode, 0);
    QCOMPARE(onFolder(third, {QStringLiteral("foods"), QStringLiteral("new"), QStringLiteral("--number"), QStringLiteral("99001"),
                              QStringLiteral("--name"), QStringLiteral("自家製だし"), QStringLiteral("--group"), QStringLiteral("101"),
                              QStringLiteral("--diabetes"), QStringLiteral("1"), QStringLiteral("--kidney"), QStringLiteral("1"),
                              QStringLiteral("--class"), QStringLiteral("plant"), QStringLiteral("--value"), QStringLiteral("Ene=12")})
                 .exitCode,
             0);
    const CliResult made = onFolder(third, {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("輸入品"), QStringLiteral("--line"),
                                            QStringLiteral("99001:50"), QStringLiteral("--line"), QStringLiteral("01088:100")});
    QVERIFY2(made.exitCode == 0, made.err.constData());
    const CliResult exported = onFolder(third, {QStringLiteral("foodlib"), QStringLiteral("export"),
                                                QString::number(made.json().object().value(QStringLiteral("Code")).toInt()),
                                                QStringLiteral("--to"), tmp.path()});
    QVERIFY2(exported.exitCode == 0, exported.err.constData());
    const QString foodFile = exported.json().array().at(0).toObject().value(QStringLiteral("file")).toString();

    Pg reader(QStringLiteral("t_busy"));
    const auto state = [](const QSqlDatabase &db) {
        return tableRows(db, QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Code"), QStringLiteral("Parent"), QStringLiteral("Type"), QStringLiteral("Name")})
               + tableRows(db, QStringLiteral("vtr.Ry_Lib_s"), {QStringLiteral("Ry"), QStringLiteral("sort_no"), QStringLiteral("Z_code"), QStringLiteral("PecNo"), QStringLiteral("Syoumi")})
               + tableRows(db, QStringLiteral("zmstf.Zmst"), {QStringLiteral("PecNo"), QStringLiteral("Code"), QStringLiteral("Name")});
    };
    const QStringList before = state(reader.db());
    const QString doomed = QString::number(reader.scalar(QStringLiteral("SELECT Code FROM vtr.Ry_Lib WHERE Name = 'ごはん'")).toInt());

    // The backup, held after its first database was copied, while the other machine writes.
    const QString file = tmp.path() + QStringLiteral("/busy.VTB");
    HeldProgram backup(QStringLiteral("vortana"), {QStringLiteral("--data"), log, QStringLiteral("--server"), conn, QStringLiteral("backup"), file},
                       "backup-file-copied");
    QVERIFY(backup.held());
    const QList<QStringList> writes = {
        {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("追加一"), QStringLiteral("--line"), QStringLiteral("01088:10"),
         QStringLiteral("--line"), QStringLiteral("11131:20")},
        {QStringLiteral("foodlib"), QStringLiteral("import"), foodFile},
        {QStringLiteral("foodlib"), QStringLiteral("delete"), doomed},
        {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("追加二"), QStringLiteral("--line"), QStringLiteral("02017:30")},
    };
    for (const QStringList &w : writes) {
        const CliResult r = elsewhere(w);
        QVERIFY2(r.exitCode == 0, qPrintable(w.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(r.err)));
    }
    const QStringList after = state(reader.db());
    QVERIFY(!after.filter(QStringLiteral("|追加二")).isEmpty() && !after.filter(QStringLiteral("|99001|")).isEmpty());
    QVERIFY(after.filter(QStringLiteral("|ごはん")).isEmpty());
    QCOMPARE(backup.end(), 0);

    // Restored into a data folder it is the library of the moment the backup began.
    const QString folder = tmp.path() + QStringLiteral("/data");
    QCOMPARE(onFolder(folder, {QStringLiteral("init")}).exitCode, 0);
    const CliResult restored = onFolder(folder, {QStringLiteral("restore"), file});
    QVERIFY2(restored.exitCode == 0, restored.err.constData());
    {
        FolderReader lite(folder);
        QVERIFY(lite.ok());
        QCOMPARE(state(lite.db()), before);
        // Registry and lines agree, and every line names an ingredient of the master.
        QSqlQuery q(lite.db());
        QVERIFY(q.exec(QStringLiteral("SELECT (SELECT count(*) FROM vtr.Ry_Lib_s s WHERE NOT EXISTS "
                                      "(SELECT 1 FROM vtr.Ry_Lib r WHERE r.Code = s.Ry AND r.Type <> 1)), "
                                      "(SELECT count(*) FROM vtr.Ry_Lib r WHERE r.Type <> 1 AND NOT EXISTS "
                                      "(SELECT 1 FROM vtr.Ry_Lib_s s WHERE s.Ry = r.Code)), "
                                      "(SELECT count(*) FROM vtr.Ry_Lib_s s WHERE NOT EXISTS "
                                      "(SELECT 1 FROM zmstf.Zmst z WHERE z.PecNo = s.PecNo AND z.Code = s.Z_code))"))
                && q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toInt(), 0);
    }
    const QJsonArray view = libraryView([&](const QStringList &a) { return onFolder(folder, a); }, &failure);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(view.size(), 5);
}

void TestPgBackup::damagedBackupChangesNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("cut short") << QStringLiteral("truncate") << QByteArray("damaged or incomplete");
    QTest::newRow("one byte changed") << QStringLiteral("flip") << QByteArray("does not match its checksum");
    QTest::newRow("not a backup") << QStringLiteral("text") << QByteArray("バックアップファイルではありません");
    QTest::newRow("another edition's") << QStringLiteral("edition") << QByteArray("ヴォルタナ栄養指導編");
    QTest::newRow("a database without a table") << QStringLiteral("table") << QByteArray("is not a database of this program");
    QTest::newRow("a database that is not one") << QStringLiteral("garbage") << QByteArray("VTK.mdb");
}

void TestPgBackup::damagedBackupChangesNothing()
{
    QFETCH(QString, damage);
    QFETCH(QByteArray, message);
    // One database for every case: a refused restore leaves it as it was, so the next case finds it so.
    std::unique_ptr<TestDatabase> &tdb = m_damaged;
    QTemporaryDir &tmp = m_damagedDir;
    QByteArray &good = m_goodBackup;
    const QString log = tmp.path() + QStringLiteral("/log");
    const QString file = tmp.path() + QStringLiteral("/b.VTB");
    if (!tdb) {
        tdb = std::make_unique<TestDatabase>(QStringLiteral("t_damaged"), true);
        QVERIFY(tdb->ok());
        QCOMPARE(onServer(tdb->conninfo(), log, {QStringLiteral("backup"), file}).exitCode, 0);
        good = readAll(file);
        // A food added after the backup: a restore that went through would take it away.
        QCOMPARE(onServer(tdb->conninfo(), log, {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("残るはず"),
                                                  QStringLiteral("--line"), QStringLiteral("01088:10")})
                     .exitCode,
                 0);
    }
    QByteArray bytes = good;
    QVERIFY(bytes.size() > 12 + 4 * 296);

    // The four databases as the backup holds them, to repack with one changed.
    QList<QPair<QString, QByteArray>> files;
    qint64 at = 12 + 4 * 296;
    for (int i = 0; i < 4; ++i) {
        const char *rec = bytes.constData() + 12 + 296 * i;
        const qint64 size = qFromLittleEndian<qint64>(rec + 256);
        files.append({QString::fromLatin1(rec), bytes.mid(at, size)});
        at += size;
    }
    const QByteArray version = bytes.mid(3, 3);
    if (damage == QStringLiteral("truncate")) {
        bytes.chop(1000);
    } else if (damage == QStringLiteral("flip")) {
        bytes[bytes.size() - 5000] = char(bytes[bytes.size() - 5000] ^ 0x40);
    } else if (damage == QStringLiteral("text")) {
        bytes = "a shopping list, not a backup\n";
    } else if (damage == QStringLiteral("edition")) {
        bytes = pack("VTA", version, files);
    } else if (damage == QStringLiteral("table")) {
        const QString copy = tmp.path() + QStringLiteral("/VTR.mdb");
        QFile::remove(copy);
        QVERIFY(writeAll(copy, files[1].second));
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-vtr"));
            d.setDatabaseName(copy);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("DROP TABLE Ry_Lib_s")));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst-vtr"));
        QCOMPARE(files[1].first, QStringLiteral("VTR.mdb"));
        files[1].second = readAll(copy);
        bytes = pack("VTB", version, files);
    } else if (damage == QStringLiteral("garbage")) {
        // Right name and checksum, but the bytes are no database at all.
        QCOMPARE(files[2].first, QStringLiteral("VTK.mdb"));
        files[2].second = QByteArray(4096, 'x');
        bytes = pack("VTB", version, files);
    }
    const QString offered = tmp.path() + QStringLiteral("/offered.VTB");
    QVERIFY(writeAll(offered, bytes));

    // Everything a restore would replace, read by the test's own connection.
    Pg reader(QStringLiteral("t_damaged"));
    const auto snapshot = [&]() {
        return tableRows(reader.db(), QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Parent")})
               + tableRows(reader.db(), QStringLiteral("vtr.Ry_Lib_s"), {QStringLiteral("Ry"), QStringLiteral("PecNo"), QStringLiteral("Syoumi")})
               + tableRows(reader.db(), QStringLiteral("zmstf.Zmst"), {QStringLiteral("PecNo"), QStringLiteral("Code"), QStringLiteral("Ene")});
    };
    const QStringList before = snapshot();
    QVERIFY(!before.filter(QStringLiteral("|残るはず|")).isEmpty());

    const CliResult r = onServer(tdb->conninfo(), log, {QStringLiteral("restore"), offered});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), r.err.constData());
    QCOMPARE(snapshot(), before);
    // Nothing of the unpacked databases stays behind.
    QCOMPARE(QDir(log).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(QStringLiteral("vtrestore")),
             QStringList());
}

void TestPgBackup::cleanupTestCase()
{
    m_damaged.reset();
}

QTEST_GUILESS_MAIN(TestPgBackup)
#include "tst_pg_backup.moc"
