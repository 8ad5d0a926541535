/*
 * Exercises the application object against a freshly prepared data folder. The cases cover
 * initialising the folder from templates and refusing a partial one. They cover the start
 * sequence: clearing the works files, opening the dummy links, and building the one connection
 * through which every catalogued table is reached. They also check that damaged files stop the
 * start and leave the folder byte for byte as it was. Each case builds its own TestDataFolder;
 * folderDigest compares the folder before and after a step, and scalar reads single counts.
 * Several cases open the template or catalogue with separate VTConnection handles to set up a
 * condition, then reopen them read-only to check the outcome.
 */
#include "TestDataFolder.h"

#include "core/TNutritionPropertys.h"
#include "core/TVTForUpdater.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

// Hashes the name and then the bytes of each file in the folder, in name order, so an added,
// removed, renamed or rewritten file changes the result. Subfolders are not listed. The error log
// is left out because a failed start is expected to write to it.
QByteArray folderDigest(const QString &dir)
{
    QCryptographicHash h(QCryptographicHash::Md5);
    QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
    files.removeAll(QStringLiteral("VTErrLog.txt")); // failure lines are expected there
    for (const QString &f : files) {
        QFile file(dir + u'/' + f);
        file.open(QIODevice::ReadOnly);
        h.addData(f.toUtf8());
        h.addData(file.readAll());
    }
    return h.result().toHex();
}

// Runs one query and returns the first column of its first row as a 64-bit integer. A query that
// fails, or returns no row, gives -1, so a check of > 0 or >= 0 on an unreadable table still
// fails.
qint64 scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace

// Each private slot is one QtTest case. A slot ending in _data feeds rows to the slot of the same
// name without the suffix, which reads them with QFETCH.
class TestTVortana : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void initialiseMakesEveryFile();
    void secondInitialiseChangesNothing();
    void partialFolderIsRefused();
    void startSequenceOnGoodFolder();
    void badDataFiles_data();
    void badDataFiles();
    void newPecNoContinuesAboveMaster();
    void existingLinkIsLeftUntouched();
    void emptyCatalogueOpensNothing();
    void linkedchkReplacesConnection();
    void calcBaseSetting();
    void printDateDefaultsToFalse();
};

void TestTVortana::initTestCase()
{
    // Test mode points QStandardPaths at test-only locations, so the settings and files the cases
    // write stay out of the user's own folders. The check after it stops the run at once when no
    // template folder is found.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(!VTDataFolder::templateDir().isEmpty(), "templates not built");
}

void TestTVortana::initialiseMakesEveryFile()
{
    // Constructing the folder is expected to initialise it, so every template file and an empty
    // error log must exist afterwards and the folder must report the Initialised state.
    TestDataFolder d;
    for (const QString &f : VTDataFolder::templateFiles())
        QVERIFY2(QFile::exists(d.file(f)), qPrintable(f));
    QVERIFY(QFile::exists(d.file(QStringLiteral("VTErrLog.txt"))));
    QCOMPARE(QFileInfo(d.file(QStringLiteral("VTErrLog.txt"))).size(), 0);
    QCOMPARE(VTDataFolder::state(d.path()), VTDataFolder::Initialised);
    // The template carries a link for every catalogued table and one Dummy link per data database.
    VTConnection::Options ro;
    ro.readOnly = true;
    QString err;
    auto tpl = VTConnection::open(d.file(QStringLiteral("Vortan2.mdb")), QString(), ro, &err);
    // A failed open leaves the handle null and puts its reason in err, which becomes the failure
    // text.
    QVERIFY2(tpl, qPrintable(err));
    auto cat = VTConnection::open(d.file(QStringLiteral("VTTables.mdb")), QString(), ro, &err);
    const qint64 tables = scalar(cat->db(), QStringLiteral("SELECT count(*) FROM Tables"));
    QVERIFY(tables > 20);
    // One link per catalogue row plus four Dummy links; for example, 30 catalogue rows must give
    // 34 links.
    QCOMPARE(scalar(tpl->db(), QStringLiteral("SELECT count(*) FROM VT_Links")), tables + 4);
    // Exactly one Dummy link names the ZMSTF database, so a second preparation run cannot have
    // added a duplicate.
    QCOMPARE(scalar(tpl->db(), QStringLiteral("SELECT count(*) FROM VT_Links WHERE LinkName = 'DummyZMSTF'")), 1);
}

void TestTVortana::secondInitialiseChangesNothing()
{
    TestDataFolder d;
    // The digest is taken after the first initialise, so the second call must report success with
    // nothing changed and leave every byte as it was.
    const QByteArray before = folderDigest(d.path());
    const VTDataFolder::Result r = VTDataFolder::initialise(d.path());
    QVERIFY(r.ok);
    QVERIFY(!r.changed);
    QCOMPARE(folderDigest(d.path()), before);
    // Running the template preparation again leaves the template as it was.
    {
        // The updater lives in its own block so it is destroyed before the folder is hashed again;
        // both preparation steps must succeed and still change nothing.
        TVTForUpdater app(QString(), d.path());
        QVERIFY(app.LinkDummy2(false));
        QVERIFY(app.Linkedchk2(false));
    }
    QCOMPARE(folderDigest(d.path()), before);
}

void TestTVortana::partialFolderIsRefused()
{
    TestDataFolder d;
    // Removing one data database makes the folder partial. initialise must fail, name the missing
    // file in its message and not recreate it.
    QVERIFY(QFile::remove(d.file(QStringLiteral("VTR.mdb"))));
    const QByteArray before = folderDigest(d.path());
    const VTDataFolder::Result r = VTDataFolder::initialise(d.path());
    QVERIFY(!r.ok);
    QVERIFY(r.message.contains(QStringLiteral("VTR.mdb")));
    QCOMPARE(folderDigest(d.path()), before);
}

void TestTVortana::startSequenceOnGoodFolder()
{
    TestDataFolder d;
    // The log object is built first, with the folder and a trailing slash, so VTErr::instance() is
    // set for the whole start.
    VTErr log(d.path() + u'/');
    // No scratch folder is passed here, and the checks below expect the works databases inside the
    // data folder itself.
    TVortana app(QString(), TVortana::MainProgram, d.path());
    QVERIFY(app.constructed());
    QCOMPARE(app.VersinString(), QStringLiteral("3.1.1.46"));
    QCOMPARE(app.Maj(), 3);
    QCOMPARE(app.Build(), 46);
    QCOMPARE(app.ProgramCode(), QStringLiteral("VTB"));
    QVERIFY(app.DBDirectry().endsWith(u'/'));
    // QCOMPARE on two lists compares them element by element, so the data databases must match the
    // folder's list in content and order.
    QCOMPARE(app.DataBases(), VTDataFolder::dataFiles());
    // The start steps run in this order. ClearWorks must leave Vortan.mdb and VTWorks.mdb in the
    // folder, OpenDummy must count four linked databases, and CreateConnection builds the
    // connection through which the linked tables are read.
    QVERIFY(app.ClearWorks());
    QVERIFY(QFile::exists(d.file(QStringLiteral("Vortan.mdb"))));
    QVERIFY(QFile::exists(d.file(QStringLiteral("VTWorks.mdb"))));
    QVERIFY(app.OpenDummy());
    QCOMPARE(app.LinkDBCnt(), 4);
    QVERIFY2(app.CreateConnection(), qPrintable(app.lastError()));
    // Every catalogued table is reachable by its link name through the one connection.
    {
        QSqlDatabase db = app.RWCon()->db();
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Zmst")) > 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM Ry_Lib")) >= 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM w_CalcData")) >= 0);
        QVERIFY(scalar(db, QStringLiteral("SELECT count(*) FROM DummyVTC")) >= 0);
    }
    TNutritionPropertys cat(app.ROCon()->db());
    QVERIFY(cat.loaded());
    // The property catalogue read through the read-only connection must hold exactly 61 entries.
    QCOMPARE(cat.Count(), 61);
    // A write through the link lands in the data file itself.
    QVERIFY(app.RWCon()->exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name) VALUES (15, 0, 1, 'x')")));
    // The application's connection is closed before VTR.mdb is reopened directly and read-only.
    // Finding the row there shows that the insert through the link reached the data file.
    app.CloseConnection();
    VTConnection::Options ro;
    ro.readOnly = true;
    QString err;
    auto vtr = VTConnection::open(d.file(QStringLiteral("VTR.mdb")), QString(), ro, &err);
    QCOMPARE(scalar(vtr->db(), QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Code = 15")), 1);
}

void TestTVortana::badDataFiles_data()
{
    // Each row names one file and a damage. remove deletes the file, text overwrites it with one
    // line of plain text, truncate cuts it to 100 bytes, and anything else (the empty-catalogue
    // row) deletes every row of Tables.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    QTest::newRow("missing data database") << QStringLiteral("VTK.mdb") << QStringLiteral("remove");
    QTest::newRow("not a database") << QStringLiteral("VTC.mdb") << QStringLiteral("text");
    QTest::newRow("truncated database") << QStringLiteral("ZMSTF.mdb") << QStringLiteral("truncate");
    QTest::newRow("missing template") << QStringLiteral("Vortan2.mdb") << QStringLiteral("remove");
    QTest::newRow("empty catalogue") << QStringLiteral("VTTables.mdb") << QStringLiteral("empty-catalogue");
}

void TestTVortana::badDataFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    TestDataFolder d;
    const QString path = d.file(file);
    if (damage == QStringLiteral("remove")) {
        QVERIFY(QFile::remove(path));
    } else if (damage == QStringLiteral("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("this is not a database at all\n");
    } else if (damage == QStringLiteral("truncate")) {
        QFile f(path);
        QVERIFY(f.resize(100));
    } else {
        // The catalogue is opened with default options so its rows can be deleted; the handle is
        // destroyed at the end of the branch.
        VTConnection::Options o;
        QString err;
        auto c = VTConnection::open(path, QString(), o, &err);
        QVERIFY(c->exec(QStringLiteral("DELETE FROM Tables")));
    }
    // The digest is taken after the damage, so only changes made by the failed start itself show
    // up.
    const QByteArray before = folderDigest(d.path());
    VTErr log(d.path() + u'/', false);
    bool started = false;
    {
        // A scratch folder is passed as the fourth argument; the data folder itself must still
        // hash the same afterwards.
        TVortana app(QString(), TVortana::MainProgram, d.path(), d.scratch());
        // && stops at the first failing step, so later steps never run on a half-started object. A
        // start counts as good only if every step passes and the catalogue loads with at least one
        // entry.
        started = app.constructed() && app.ClearWorks() && app.OpenDummy() && app.LinkDBCnt() > 0
                  && app.CreateConnection();
        if (started) {
            TNutritionPropertys cat(app.ROCon()->db());
            started = cat.loaded() && cat.Count() > 0;
        }
        // This holds by itself for every damage but text. For a file overwritten with text, either
        // construction must have failed or lastError must say why.
        if (!started)
            QVERIFY(!app.lastError().isEmpty() || !app.constructed() || damage != QStringLiteral("text"));
    }
    // Every damage row must stop the start at some step.
    QVERIFY(!started);
    // Nothing in the data folder was changed by the failed start.
    QCOMPARE(folderDigest(d.path()), before);
}

void TestTVortana::newPecNoContinuesAboveMaster()
{
    TestDataFolder d;
    // Two application objects on one folder, each with its own scratch folder, stand for two
    // programs sharing the master table Zmst.
    TVortana app(QString(), TVortana::MainProgram, d.path(), d.scratch());
    QVERIFY(app.ClearWorks() && app.CreateConnection());
    // Another program on the same folder: its own application object and connection.
    TVortana other(QString(), TVortana::MainProgram, d.path(), d.scratch() + QStringLiteral("/other"));
    // The second scratch folder is made before its works are cleared; && stops at the first
    // failure.
    QVERIFY(QDir().mkpath(d.scratch() + QStringLiteral("/other")) && other.ClearWorks() && other.CreateConnection());
    // The largest PecNo is read once and every expected number is derived from it; with a largest
    // value of 500 the two numbers below must be 501 and 502.
    const int max = int(scalar(app.RWCon()->db(), QStringLiteral("SELECT max(PecNo) FROM Zmst")));

    // One transaction numbers several new ingredients before it inserts them.
    QVERIFY(app.RWCon()->BeginTrans());
    // Nothing is inserted between the two calls, so the second call must not repeat the first
    // within the same transaction.
    QCOMPARE(app.NewPecNo(), max + 1);
    QCOMPARE(app.NewPecNo(), max + 2);
    // The rollback discards both numbers, so the other program's first call sees the same maximum
    // and gets max + 1 again.
    QVERIFY(app.RWCon()->RollbackTrans());

    // The other program adds an ingredient; the next number is above it, not from a count kept since.
    QVERIFY(other.RWCon()->BeginTrans());
    const int theirs = other.NewPecNo();
    QCOMPARE(theirs, max + 1);
    QVERIFY(other.RWCon()->exec(QStringLiteral("INSERT INTO Zmst (Code, PecNo, Name) VALUES ('99999', %1, 'x')").arg(theirs)));
    QVERIFY(other.RWCon()->CommitTrans());
    QVERIFY(app.RWCon()->BeginTrans());
    // The next number must follow the row the other program committed: with 500 as the old
    // maximum, theirs is 501 and this call must give 502.
    QCOMPARE(app.NewPecNo(), theirs + 1);
    QVERIFY(app.RWCon()->RollbackTrans());

    // A replaced master (a restore) is followed at once, also downwards; an empty one starts at 1.
    QVERIFY(other.RWCon()->exec(QStringLiteral("DELETE FROM Zmst")));
    QVERIFY(app.RWCon()->BeginTrans());
    QCOMPARE(app.NewPecNo(), 1);
    QVERIFY(app.RWCon()->RollbackTrans());
}

void TestTVortana::existingLinkIsLeftUntouched()
{
    TestDataFolder d;
    // The updater is built before the link is edited by hand, so Linkedchk2 runs against a
    // template whose Zmst link already points elsewhere.
    TVTForUpdater app(QString(), d.path());
    // Point an existing link elsewhere by hand: linking again must not change it.
    {
        VTConnection::Options rw;
        QString err;
        auto t = VTConnection::open(d.file(QStringLiteral("Vortan2.mdb")), QString(), rw, &err);
        // The hand-editing handle lives in its own block and is destroyed before the updater links
        // again.
        QVERIFY(t->exec(QStringLiteral("UPDATE VT_Links SET RemoteName = 'Elsewhere' WHERE LinkName = 'Zmst'")));
    }
    QVERIFY(app.Linkedchk2(false));
    // The updater's connection is closed before the template is reopened read-only to read the
    // link back.
    app.CloseConnection();
    VTConnection::Options ro;
    ro.readOnly = true;
    QString err;
    auto t = VTConnection::open(d.file(QStringLiteral("Vortan2.mdb")), QString(), ro, &err);
    QSqlQuery q(t->db());
    QVERIFY(q.exec(QStringLiteral("SELECT RemoteName FROM VT_Links WHERE LinkName = 'Zmst'")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Elsewhere"));
}

void TestTVortana::emptyCatalogueOpensNothing()
{
    TestDataFolder d;
    {
        VTConnection::Options rw;
        QString err;
        auto c = VTConnection::open(d.file(QStringLiteral("VTTables.mdb")), QString(), rw, &err);
        QVERIFY(c->exec(QStringLiteral("DELETE FROM Tables")));
        // Two rows naming the same file still make one keep-open connection.
        QVERIFY(c->exec(QStringLiteral("INSERT INTO Tables VALUES ('Ry_Lib','Ry_Lib','VTR.mdb'), ('Ry_Lib_s','Ry_Lib_s','VTR.mdb')")));
    }
    TVortana app(QString(), TVortana::MainProgram, d.path());
    QVERIFY(app.OpenDummy());
    // The count is per file: both rows name VTR.mdb, so it is 1, not 2.
    QCOMPARE(app.LinkDBCnt(), 1);
    {
        VTConnection::Options rw;
        QString err;
        auto c = VTConnection::open(d.file(QStringLiteral("VTTables.mdb")), QString(), rw, &err);
        QVERIFY(c->exec(QStringLiteral("DELETE FROM Tables")));
    }
    // OpenDummy is called again after the catalogue is emptied. It must still succeed and read the
    // catalogue afresh, leaving no linked database and no open dummy connection.
    QVERIFY(app.OpenDummy());
    QCOMPARE(app.LinkDBCnt(), 0);
    QCOMPARE(app.OpenDummyCount(), 0);
}

void TestTVortana::linkedchkReplacesConnection()
{
    TestDataFolder d;
    TVortana app(QString(), TVortana::MainProgram, d.path(), d.scratch());
    QVERIFY(app.ClearWorks());
    QVERIFY(app.CreateConnection());
    // Only the connection's name is kept, because Linkedchk replaces the handle RWCon returns.
    const QString before = app.RWCon()->db().connectionName();
    QVERIFY(app.Linkedchk(false));
    QVERIFY(app.RWCon());
    // A rebuilt connection is registered under a new name, which is how the replacement is told
    // apart from the old one.
    QVERIFY(app.RWCon()->db().connectionName() != before);
    // The replaced connection was closed and removed, not leaked.
    QVERIFY(!QSqlDatabase::contains(before));
    // The new connection must still reach the linked master table.
    QVERIFY(scalar(app.RWCon()->db(), QStringLiteral("SELECT count(*) FROM Zmst")) > 0);
}

void TestTVortana::calcBaseSetting()
{
    TestDataFolder d;
    TVortana app(QString(), TVortana::MainProgram, d.path(), d.scratch());
    QVERIFY(app.ClearWorks());
    // With the settings table as the template leaves it, the basis reads true.
    app.LoadCalcBaseSeting();
    QVERIFY(app.CalcSyoumi());
    app.setCalcSyoumi(false);
    // Reloading after setCalcSyoumi(false) still gives false, so the setter must store the value
    // and not only hold it in memory.
    app.LoadCalcBaseSeting();
    QVERIFY(!app.CalcSyoumi());
    // An empty settings table leaves the basis true.
    {
        // OpenConnection(false) gives a separate handle; its block ends before the reload, so the
        // handle is destroyed first.
        auto c = app.OpenConnection(false);
        QVERIFY(c->exec(QStringLiteral("DELETE FROM CalcBaseSeting")));
    }
    app.LoadCalcBaseSeting();
    QVERIFY(app.CalcSyoumi());
}

void TestTVortana::printDateDefaultsToFalse()
{
    TestDataFolder d;
    TVortana app(QString(), TVortana::MainProgram, d.path());
    // The settings store is cleared after the object is built. PrintDate must therefore read the
    // store when called, and with nothing stored it is false.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Kirabune"), QStringLiteral("Vortana/Kyo3.1")).clear();
    QVERIFY(!app.PrintDate());
    QVERIFY(app.setPrintDate(true));
    QVERIFY(app.PrintDate());
    // Storing false must also report success.
    QVERIFY(app.setPrintDate(false));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTVortana)
#include "tst_tvortana.moc"
