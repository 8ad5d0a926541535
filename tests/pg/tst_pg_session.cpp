// A session on a PostgreSQL server as the programs open one: the same tables and views as a session
// on a data folder, and the calculation basis setting read and written on the server.

#include "RowReaderCases.h"
#include "TestDataFolder.h"
#include "pg/PgTestServer.h"

#include "calculation/TCalcTable.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTServerData.h"
#include "core/VTServerViews.h"
#include "core/VTSettings.h"

#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The names (in lower case) of the tables and views a session reaches that belong to it alone.
QSet<QString> sessionObjects(const QSqlDatabase &db, const QString &sql)
{
    // The names are lower-cased because SQLite reports them as declared while PostgreSQL reports
    // its folded lower-case names, so the two sets can be compared. A failed query leaves the set
    // empty after the warning, because next() on a query that did not run yields no row.
    QSet<QString> names;
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
    while (q.next())
        names.insert(q.value(0).toString().toLower());
    return names;
}

// A QSet has no order. A sorted list lets QCOMPARE show two lists that differ in a stable,
// readable form.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// The same rows on either engine: a food of three lines, a set menu and a diary day of that food in
// the work tables, and its calculation rows, all on the first three ingredients with a gram unit.
bool fill(const QSqlDatabase &db, QString *error)
{
    // This is the shared tail of each INSERT … SELECT. Ordering by PecNo and limiting to three
    // makes both engines pick the same three ingredients, so each statement that uses it adds at
    // most three rows.
    const QString lines = QStringLiteral("FROM Zmst WHERE PecNo IN (SELECT PecNo FROM tan_m WHERE tan_cd = 1) ORDER BY PecNo LIMIT 3");
    // The statements share the keys that later checks depend on: library dish 901, set menu 5,
    // diary 3, and meal 1 named 朝食. The dish rows come before their lines, in library, set-menu
    // and diary order, and the calculation rows come last.
    const QStringList statements = {
        QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun) "
                       "VALUES (901, 0, 8, '2026-01-01 00:00:00', '試験', 2, 'memo', 100)"),
        QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) "
                       "SELECT 901, Code, PecNo, PecNo, 12.5, 14, 1 ") + lines,
        QStringLiteral("INSERT INTO w_Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, kijun) "
                       "VALUES (5, 1, 901, 1, '試験', 3, '2026-01-01 00:00:00', 100)"),
        QStringLiteral("INSERT INTO w_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                       "SELECT 5, 1, 901, PecNo, Code, PecNo, 10, 11, 1 ") + lines,
        QStringLiteral("INSERT INTO w_D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date) "
                       "VALUES (3, 5, 1, 901, 1, '試験', 2, '2026-01-01 00:00:00')"),
        QStringLiteral("INSERT INTO w_D_Ry_s (Diary, Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                       "SELECT 3, 5, 1, 901, PecNo, Code, PecNo, 7.5, 8, 1 ") + lines,
        QStringLiteral("INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, MealName, RSort_no, RCode, RName, "
                       "ZSort_no, Z_Code, PecNo, Syoumi, Junbi, TanSyoumi, TanJunbi, Tanni) "
                       "SELECT 0, ' ', 5, ' ', '2026-01-01', 1, '朝食', 1, 901, '試験', PecNo, Code, PecNo, 10, 11, 10, 11, 1 ") + lines,
    };
    // Each statement runs in a fresh query. The first failure stops the loop and reports the
    // statement with the driver's text. Rows already inserted are not undone here, because no
    // transaction is opened.
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            *error = sql + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    // This is reached only when all seven statements ran.
    return true;
}

// Every row of a view with its column names, values as text in one form for both engines (numbers
// to ten digits: the engines may add up in another order), rows sorted.
QStringList viewRows(const QSqlDatabase &db, const QString &view)
{
    // A failing view comes back as a one-entry list holding the error. The comparison with the
    // other engine then fails and shows why, instead of passing on two empty lists.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM ") + view))
        return {QStringLiteral("error: ") + q.lastError().text()};
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Every value is first tried as a number. The null test comes before the number test
            // because a null's text is empty.
            QString text = v.toString();
            bool number = false;
            const double d = text.toDouble(&number);
            // A null becomes the word NULL, so it differs from an empty string.
            if (v.isNull())
                text = QStringLiteral("NULL");
            else if (number)
                text = QString::number(d, 'g', 10);
            // Column names are lower-cased for the same reason as table names, so the "name=value"
            // pairs match across engines.
            values.append(q.record().fieldName(i).toLower() + u'=' + text);
        }
        rows.append(values.join(u'|'));
    }
    // SELECT * has no ORDER BY, so neither engine promises an order. Sorting the rows makes the
    // two lists comparable.
    rows.sort();
    return rows;
}

} // namespace

// QtTest runs the slots in the order declared and calls cleanup() after each test function.
class TestPgSession : public QObject
{
    Q_OBJECT

private slots:
    // This clears the server setting after every test. A later test that builds a TVortana on a
    // folder therefore does not pick up a server left by an earlier one.
    void cleanup() { VTSettings::setServer(QString()); }
    void sessionHasTheTablesAndViewsOfAFolderSession();
    void databaseWithoutTheViewsOfThisVersionIsBroughtUpByInit_data();
    void databaseWithoutTheViewsOfThisVersionIsBroughtUpByInit();
    void sessionsReachOnlyTheirOwnWorkRows_data();
    void sessionsReachOnlyTheirOwnWorkRows();
    void rowsLeftByEndedSessionsNeverReachANewOne_data();
    void rowsLeftByEndedSessionsNeverReachANewOne();
    void calcBasisIsReadAndWrittenOnTheServer_data();
    void calcBasisIsReadAndWrittenOnTheServer();
    void boundStatementInOneRoundTrip_data();
    void boundStatementInOneRoundTrip();
    // The columns and rows for this test are defined in RowReaderCases::addCases().
    void rowsReadAsTheDriverReadsThem_data() { RowReaderCases::addCases(); }
    void rowsReadAsTheDriverReadsThem();
    void setMenuFillFromTheWorkTables_data();
    void setMenuFillFromTheWorkTables();
};

// The folder session is measured first, inside its own scope. Its TVortana is gone before the
// server one is built with the same folder.
void TestPgSession::sessionHasTheTablesAndViewsOfAFolderSession()
{
    // The folder session: its main and work files and its TEMP views, and what each view gives.
    TestDataFolder folder;
    VTErr log(folder.path() + u'/', false);
    QSet<QString> expected, views;
    QHash<QString, QStringList> rows;
    {
        TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
        // The work files are cleared before connecting, so the folder session starts with no work
        // rows.
        QVERIFY(app.ClearWorks());
        QVERIFY(app.CreateConnection());
        // The expected set is the union of the main file's tables, the attached VTWorks file's
        // tables and the session's TEMP views. The server must present every one of these names as
        // a view.
        expected = sessionObjects(app.RWCon()->db(),
                                  QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                                 "UNION SELECT name FROM VTWorks.sqlite_master WHERE type = 'table' "
                                                 "UNION SELECT name FROM sqlite_temp_master WHERE type = 'view'"));
        // The saved views; not the aliases of the files' keep-open tables.
        views = sessionObjects(app.RWCon()->db(), QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type = 'view' "
                                                                "AND name NOT LIKE 'dummy%'"));
        QString err;
        // The same rows that go to the server later are filled in here, and each saved view's
        // output is captured for the comparison below.
        QVERIFY2(fill(app.RWCon()->db(), &err), qPrintable(err));
        for (const QString &view : std::as_const(views))
            rows.insert(view, viewRows(app.RWCon()->db(), view));
    }
    // The files' links and keep-open tables: a server reaches the data schemas through its search path.
    for (const QString &name : QSet<QString>(expected))
        if (name.startsWith(QStringLiteral("dummy")) || name == QStringLiteral("vt_links") || name.startsWith(QStringLiteral("sqlite_")))
            expected.remove(name);
    // These lower bounds guard the comparison. Two empty sets would compare equal and prove
    // nothing.
    QVERIFY(expected.size() > 20);
    QVERIFY(views.size() > 20);

    TestDatabase db(QStringLiteral("tst_pg_session_objects"), true);
    QVERIFY(db.ok());
    // The server is set before the second TVortana is constructed, so this program object works
    // against the database instead of the folder.
    VTSettings::setServer(db.conninfo());
    TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
    QVERIFY2(app.constructed(), qPrintable(app.constructError()));
    // OpenDummy is called before CreateConnection and CloseDummy after it, the same order the
    // other tests use.
    QVERIFY2(app.OpenDummy(), qPrintable(app.lastError()));
    QVERIFY2(app.CreateConnection(), qPrintable(app.lastError()));
    app.CloseDummy();
    // The views of the session's own rows under the tables' names, and the saved views: all made by
    // init, none by the session.
    const QSet<QString> onServer = sessionObjects(
        app.RWCon()->db(), QStringLiteral("SELECT relname FROM pg_class WHERE relkind = 'v' AND relname NOT LIKE 'vt\\_version\\_%' "
                                          "AND relnamespace IN ('vtc'::regnamespace, 'vtsession'::regnamespace)"));
    // Underscores are escaped in the LIKE pattern because a bare underscore matches any character.
    // Only the version-marker views are left out of the comparison.
    QCOMPARE(sorted(onServer), sorted(expected));
    // The calculation view must be in the session schema rather than in vtc, because it reads the
    // session's own calculation rows.
    QVERIFY(sessionObjects(app.RWCon()->db(), QStringLiteral("SELECT relname FROM pg_class WHERE relkind = 'v' "
                                                            "AND relnamespace = 'vtsession'::regnamespace"))
                .contains(QStringLiteral("w_calcdata_nutrition")));
    // No temporary relations may exist for this connection. The folder session used TEMP views,
    // but on the server every view must come from init.
    QVERIFY(sessionObjects(app.RWCon()->db(), QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = pg_my_temp_schema()"))
                .isEmpty());
    // Each view gives on the server what it gives in the folder.
    QString err;
    QVERIFY2(fill(app.RWCon()->db(), &err), qPrintable(err));
    // Views are checked in sorted order, so the first failure and the warnings before it come out
    // the same on every run.
    for (const QString &view : sorted(views)) {
        const QStringList got = viewRows(app.RWCon()->db(), view);
        const QStringList &want = rows.value(view);
        if (got != want) {
            // The diagnostics walk to the longer list's end. value(i) past the end gives an empty
            // string, so an extra row on one side shows opposite an empty line.
            for (qsizetype i = 0; i < std::max(got.size(), want.size()); ++i)
                if (got.value(i) != want.value(i))
                    qWarning().noquote() << view << "row" << i << "\n server:" << got.value(i) << "\n folder:" << want.value(i);
        }
        // The message gives the row counts on each side, and the warnings above show which rows
        // differ.
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1: %2 rows on the server, %3 in the folder").arg(view).arg(got.size()).arg(want.size())));
    }
    // The food and its lines reach the permanent views, and the work rows the session's.
    for (const char *view : {"Ry_LibTree", "Load_Ry_Lib_s", "w_Ko_Lib_RyTree", "w_D_RyTree", "w_CalcData_Nutrition", "P_ko_meisai"})
        QVERIFY2(rows.value(QString::fromLatin1(view).toLower()).join(u'\n').contains(QStringLiteral("試験"))
                     || rows.value(QString::fromLatin1(view).toLower()).join(u'\n').contains(QStringLiteral("901")),
                 view);
}

void TestPgSession::databaseWithoutTheViewsOfThisVersionIsBroughtUpByInit_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("gone");
    // Each row damages a freshly initialised database in a different way. "gone" names a view that
    // only the damaged database has and that init must remove; it is empty where nothing extra was
    // made. This row drops every vtc view, with CASCADE to take dependants along.
    QTest::newRow("made before the saved views") << QStringList{QStringLiteral(
        "DO $$ DECLARE v text; BEGIN FOR v IN SELECT relname FROM pg_class WHERE relkind = 'v' "
        "AND relnamespace = 'vtc'::regnamespace LOOP EXECUTE 'DROP VIEW IF EXISTS vtc.' || v || ' CASCADE'; END LOOP; END $$")}
                                                 << QString();
    // This row drops a single vtc view. CASCADE also takes any view built on it.
    QTest::newRow("one view dropped") << QStringList{QStringLiteral("DROP VIEW vtc.QZmst CASCADE")} << QString();
    // Dropping the whole schema removes every session view at once.
    QTest::newRow("made before the session tables") << QStringList{QStringLiteral("DROP SCHEMA vtsession CASCADE")} << QString();
    // Only one work-table view of the session schema is removed in this row.
    QTest::newRow("a work table dropped") << QStringList{QStringLiteral("DROP VIEW vtsession.w_CalcData CASCADE")} << QString();
    // Another version's: its marker and texts, and a view this version does not have.
    QTest::newRow("made by another version")
        << QStringList{QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER VIEW vtsession.%I RENAME TO vt_version_0123', "
                                      "(SELECT relname FROM pg_class WHERE relname LIKE 'vt\\_version\\_%')); END $$"),
                       QStringLiteral("DROP VIEW vtc.ComboZmst CASCADE"),
                       QStringLiteral("CREATE VIEW vtc.ComboZmst AS SELECT Code, Name FROM zmstf.Zmst WHERE false"),
                       QStringLiteral("COMMENT ON VIEW vtc.ComboZmst IS 'vortana saved views 0123'"),
                       QStringLiteral("CREATE VIEW vtc.Ry_OldTree AS SELECT Code FROM vtr.Ry_Lib"),
                       QStringLiteral("COMMENT ON VIEW vtc.Ry_OldTree IS 'vortana saved views 0123'")}
        << QStringLiteral("ry_oldtree");
}

void TestPgSession::databaseWithoutTheViewsOfThisVersionIsBroughtUpByInit()
{
    QFETCH(QStringList, change);
    QFETCH(QString, gone);
    TestDataFolder folder;
    VTErr log(folder.path() + u'/', false);
    TestDatabase db(QStringLiteral("tst_pg_session_views"), true);
    QVERIFY(db.ok());
    // This counts all views in both schemas. The count must be the same before the damage and
    // after init, so init has to recreate every missing view and drop any extra one.
    const QString views = QStringLiteral("SELECT count(*) FROM pg_class WHERE relkind = 'v' AND relnamespace IN "
                                         "(SELECT oid FROM pg_namespace WHERE nspname IN ('vtc', 'vtsession'))");
    // The count is taken on the undamaged database, straight after it is made.
    const int made = Pg(db.name()).scalar(views).toInt();
    QVERIFY(made > 5);
    {
        // This connection is scoped to the braces, apart from the program's connections below.
        Pg server(db.name());
        for (const QString &sql : change)
            QVERIFY2(server.exec(sql), qPrintable(sql));
    }
    VTSettings::setServer(db.conninfo());
    {
        TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
        QVERIFY2(app.constructed(), qPrintable(app.constructError()));
        QVERIFY(app.OpenDummy());
        // The program must refuse to open a database whose views do not match. The error has to
        // point the user to init rather than repair anything itself.
        QVERIFY(!app.CreateConnection());
        QVERIFY2(app.lastError().contains(QStringLiteral("init")), qPrintable(app.lastError()));
    }
    // init is run on the damaged database. It must succeed, report a change, and say the views
    // were brought up.
    VTDataFolder::Result r = VTServerData::initialise(db.conninfo());
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(r.changed);
    QVERIFY2(r.message.contains(QStringLiteral("brought up")), qPrintable(r.message));
    // Equal to the count before the damage. In the "another version" row the extra Ry_OldTree
    // would leave it one higher if it were kept.
    QCOMPARE(Pg(db.name()).scalar(views).toInt(), made);
    // to_regclass gives NULL for a name that does not exist, so true means the leftover view is
    // gone.
    if (!gone.isEmpty())
        QCOMPARE(Pg(db.name()).scalar(QStringLiteral("SELECT to_regclass('vtc.%1') IS NULL").arg(gone)).toBool(), true);
    {
        // After init the program connects again. The check of over a hundred ComboZmst rows
        // matters most for the "another version" row, where ComboZmst had been replaced by an
        // empty view (WHERE false).
        TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
        QVERIFY(app.OpenDummy());
        QVERIFY2(app.CreateConnection(), qPrintable(app.lastError()));
        QSqlQuery q(app.RWCon()->db());
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM ComboZmst")) && q.next(), qPrintable(q.lastError().text()));
        QVERIFY(q.value(0).toInt() > 100);
        QString err;
        QVERIFY2(fill(app.RWCon()->db(), &err), qPrintable(err));
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM w_CalcData_Nutrition")) && q.next(), qPrintable(q.lastError().text()));
        // fill writes three calculation rows, so three rows here show the nutrition view gives
        // each line once.
        QCOMPARE(q.value(0).toInt(), 3);
    }
    // A second init on a database that is up to date must change nothing.
    r = VTServerData::initialise(db.conninfo());
    QVERIFY2(r.ok, qPrintable(r.message));
    QVERIFY(!r.changed);
}

namespace {

// The values a query gives, as text, sorted; an error as the only entry.
QStringList values(const QSqlDatabase &db, const QString &sql)
{
    // The output is sorted because the queries have no ORDER BY. An error comes back as the only
    // entry, so a comparison against expected values fails with the error text shown.
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("error: ") + q.lastError().text()};
    QStringList out;
    while (q.next())
        out.append(q.value(0).toString());
    out.sort();
    return out;
}

// Success gives an empty string, so QCOMPARE against QString() prints the statement and the
// server's error when it fails.
QString execError(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql) ? QString() : sql + QStringLiteral(": ") + q.lastError().text();
}

// With createViews false, the session is not started on connect.
// rowsLeftByEndedSessionsNeverReachANewOne uses this to plant rows before calling
// createServerSession itself.
std::unique_ptr<VTConnection> serverSession(const QString &conninfo, bool createViews, QString *error)
{
    VTConnection::Options o;
    o.createViews = createViews;
    return VTConnection::openServer(conninfo, o, error);
}

} // namespace

// Session a inserts 11 and session b inserts 30. Only a runs the update, so a expects "changed"
// and b keeps "30". Doubling gives 11 × 2 = 22, and concatenating a name with itself gives '11' ||
// '11' = '1111'.
void TestPgSession::sessionsReachOnlyTheirOwnWorkRows_data()
{
    // Each session writes its value (%1) under the same keys, changes its rows, reads them back
    // (through a saved view where one shows the table), then empties the table its way.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("clear");
    // A single gram-unit ingredient, so each insert adds exactly one row.
    const QString line = QStringLiteral(" FROM Zmst WHERE PecNo IN (SELECT PecNo FROM tan_m WHERE tan_cd = 1) ORDER BY PecNo LIMIT 1");
    // The calculation rows are read back through w_CalcData_Nutrition rather than the table, so
    // the saved view must also show only the session's own rows.
    QTest::newRow("calculation rows")
        << QStringLiteral("w_CalcData")
        << QStringLiteral("INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, RSort_no, RCode, ZSort_no, Z_Code, PecNo, "
                          "Syoumi, Junbi, TanSyoumi, TanJunbi, Tanni) SELECT 0, ' ', 5, ' ', '2026-01-01', 0, 1, 901, 1, Code, "
                          "PecNo, %1, %1, %1, %1, 1") + line
        << QStringLiteral("UPDATE w_CalcData SET Syoumi = Syoumi * 2")
        << QStringLiteral("22")
        << QStringLiteral("SELECT Syoumi FROM w_CalcData_Nutrition")
        << QStringLiteral("DELETE FROM w_CalcData");
    // The clear statement for this row deletes by Ko = 5.
    QTest::newRow("set-menu dishes")
        << QStringLiteral("w_Ko_Lib_Ry")
        << QStringLiteral("INSERT INTO w_Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date) "
                          "VALUES (5, 1, 901, 1, '%1', 2, '2026-01-01 00:00:00')")
        << QStringLiteral("UPDATE w_Ko_Lib_Ry SET Name = Name || Name WHERE Ko = 5 AND Code = 901")
        << QStringLiteral("1111")
        << QStringLiteral("SELECT Name FROM w_Ko_Lib_Ry")
        << QStringLiteral("DELETE FROM w_Ko_Lib_Ry WHERE Ko = 5");
    QTest::newRow("set-menu lines")
        << QStringLiteral("w_Ko_Lib_Ry_s")
        << QStringLiteral("INSERT INTO w_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                          "SELECT 5, 1, 901, 1, Code, PecNo, %1, %1, 1") + line
        << QStringLiteral("UPDATE w_Ko_Lib_Ry_s SET Syoumi = Syoumi * 2 WHERE Ko = 5")
        << QStringLiteral("22")
        << QStringLiteral("SELECT Syoumi FROM w_Ko_Lib_Ry_s")
        << QStringLiteral("DELETE FROM w_Ko_Lib_Ry_s");
    QTest::newRow("diary dishes")
        << QStringLiteral("w_D_Ry")
        << QStringLiteral("INSERT INTO w_D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date) "
                          "VALUES (3, 5, 1, 901, 1, '%1', 2, '2026-01-01 00:00:00')")
        << QStringLiteral("UPDATE w_D_Ry SET Name = Name || Name")
        << QStringLiteral("1111")
        << QStringLiteral("SELECT Name FROM w_D_Ry")
        << QStringLiteral("DELETE FROM w_D_Ry WHERE Diary = 3");
    QTest::newRow("diary lines")
        << QStringLiteral("w_D_Ry_s")
        << QStringLiteral("INSERT INTO w_D_Ry_s (Diary, Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                          "SELECT 3, 5, 1, 901, 1, Code, PecNo, %1, %1, 1") + line
        << QStringLiteral("UPDATE w_D_Ry_s SET Syoumi = Syoumi * 2 WHERE Diary = 3")
        << QStringLiteral("22")
        << QStringLiteral("SELECT Syoumi FROM w_D_Ry_s")
        << QStringLiteral("DELETE FROM w_D_Ry_s");
    // This table takes only a code: 11 doubled gives 22.
    QTest::newRow("food of the library view")
        << QStringLiteral("Ry_Filter")
        << QStringLiteral("INSERT INTO Ry_Filter (Code) VALUES (%1)")
        << QStringLiteral("UPDATE Ry_Filter SET Code = Code * 2")
        << QStringLiteral("22")
        << QStringLiteral("SELECT Code FROM Ry_Filter")
        << QStringLiteral("DELETE FROM Ry_Filter");
}

void TestPgSession::sessionsReachOnlyTheirOwnWorkRows()
{
    QFETCH(QString, table);
    QFETCH(QString, insert);
    QFETCH(QString, update);
    QFETCH(QString, changed);
    QFETCH(QString, read);
    QFETCH(QString, clear);
    TestDatabase db(QStringLiteral("tst_pg_session_apart"), true);
    QVERIFY(db.ok());
    QString err;
    // Two separate server sessions on the same database.
    auto a = serverSession(db.conninfo(), true, &err);
    QVERIFY2(a, qPrintable(err));
    auto b = serverSession(db.conninfo(), true, &err);
    QVERIFY2(b, qPrintable(err));
    // Both at once, each inside a transaction still open while the other writes the same keys. A key
    // shared by the sessions would make the second wait on the first: it fails instead of hanging.
    QVERIFY(a->exec(QStringLiteral("SET lock_timeout TO '10s'")) && b->exec(QStringLiteral("SET lock_timeout TO '10s'")));
    // Both transactions are open before either one writes.
    QVERIFY(a->BeginTrans());
    QVERIFY(b->BeginTrans());
    QCOMPARE(execError(a->db(), insert.arg(11)), QString());
    // b inserts under the same keys while a's rows are not yet committed. If the sessions shared a
    // key, this insert would wait on a's row and fail once the ten-second lock timeout ran out.
    QCOMPARE(execError(b->db(), insert.arg(30)), QString());
    QCOMPARE(execError(a->db(), update), QString());
    // Inside the transactions, each session reads only its own value: a sees its doubled 22, b its
    // untouched 30.
    QCOMPARE(values(a->db(), read), QStringList{changed});
    QCOMPARE(values(b->db(), read), QStringList{QStringLiteral("30")});
    QVERIFY(a->CommitTrans());
    QVERIFY(b->CommitTrans());
    // After both commits, b still sees nothing of a's rows.
    QCOMPARE(values(b->db(), read), QStringList{QStringLiteral("30")});
    // Emptying one session's table leaves the other's rows.
    QCOMPARE(execError(b->db(), clear), QString());
    // b's clear empties its own view of the table.
    QCOMPARE(values(b->db(), read), QStringList());
    // a's one row is untouched by b's clear.
    QCOMPARE(values(a->db(), read).size(), 1);
    // Underneath the views, the shared rows table holds what is left of both sessions' rows.
    // Exactly one row, a's, remains, so b's clear removed only b's rows.
    QCOMPARE(Pg(db.name()).scalar(QStringLiteral("SELECT count(*) FROM vtsession.%1")
                                      .arg(VTServerViews::rowsTable(table)))
                 .toInt(),
             1);
}

void TestPgSession::rowsLeftByEndedSessionsNeverReachANewOne_data()
{
    // Whose rows are in the tables when a session starts (the server process number they carry),
    // and whether they are still there once it has started and once it has ended.
    QTest::addColumn<QString>("owner");
    // Whether the planted rows are still in the shared table right after the new session has
    // started.
    QTest::addColumn<bool>("keptAtStart");
    // Whether the planted rows are still in the shared table after the new session's connection is
    // closed.
    QTest::addColumn<bool>("keptAtEnd");
    // A server process number comes again once its session has ended.
    QTest::newRow("an ended session of the same process") << QStringLiteral("self") << false << false;
    // Beyond the highest process number the system hands out.
    QTest::newRow("an ended session of another process") << QStringLiteral("ended") << true << false;
    // Rows carrying the pid of the other connection, which stays open all test long, must survive
    // both the start and the end.
    QTest::newRow("a session still connected") << QStringLiteral("live") << true << true;
}

void TestPgSession::rowsLeftByEndedSessionsNeverReachANewOne()
{
    QFETCH(QString, owner);
    QFETCH(bool, keptAtStart);
    QFETCH(bool, keptAtEnd);
    TestDatabase db(QStringLiteral("tst_pg_session_left"), true);
    QVERIFY(db.ok());
    // This second connection plants the rows straight into the vtsession row tables with an
    // explicit sid, bypassing the session views.
    Pg other(db.name());
    QString err;
    // The connection first, the session's start after the rows are there.
    auto con = serverSession(db.conninfo(), false, &err);
    QVERIFY2(con, qPrintable(err));
    QSqlQuery pid(con->db());
    QVERIFY(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    // "self" uses this connection's own pid and "live" the other connection's. Any other owner
    // takes a fixed number that no running server process has.
    const qint64 sid = owner == QStringLiteral("self") ? pid.value(0).toLongLong()
                       : owner == QStringLiteral("live") ? other.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong()
                                                         : Q_INT64_C(4194305);
    // The query's result is released before the connection is used for the session.
    pid.finish();
    // Three of the session's tables are checked, each with one planted row.
    const QStringList tables = {QStringLiteral("w_CalcData"), QStringLiteral("w_Ko_Lib_Ry"), QStringLiteral("inportZmst")};
    for (const QString &sql : {QStringLiteral("INSERT INTO vtsession.w_CalcData_rows (sid, KCode, PecNo, Syoumi) VALUES (%1, 5, 1, 10)"),
                               QStringLiteral("INSERT INTO vtsession.w_Ko_Lib_Ry_rows (sid, Ko, Code, Name) VALUES (%1, 5, 901, 'left')"),
                               QStringLiteral("INSERT INTO vtsession.inportZmst_rows (sid, Z_Code, PecNo) VALUES (%1, '01001', 1)")})
        QVERIFY(other.exec(sql.arg(sid)));
    // This counts the planted rows through the other connection, by sid in the shared rows table,
    // whatever the session's views show.
    auto left = [&](const QString &table) {
        return other.scalar(QStringLiteral("SELECT count(*) FROM vtsession.%1 WHERE sid = %2").arg(VTServerViews::rowsTable(table)).arg(sid)).toInt();
    };
    // Starting the session is where rows left under this connection's pid must be removed, while
    // rows under any other pid are left.
    QVERIFY2(con->createServerSession(&err), qPrintable(err));
    for (const QString &table : tables) {
        // Whatever the owner, the new session's views show none of the planted rows.
        QCOMPARE(values(con->db(), QStringLiteral("SELECT count(*) FROM ") + table), QStringList{QStringLiteral("0")});
        QCOMPARE(left(table), keptAtStart ? 1 : 0);
    }
    // The same keys are free for the new session.
    QCOMPARE(execError(con->db(), QStringLiteral("INSERT INTO w_Ko_Lib_Ry (Ko, Code, Name) VALUES (5, 901, 'new')")), QString());
    // Only the new row shows. In the "live" row the planted 'left' row with the same Ko and Code
    // is still stored, yet it stays out of this session's view.
    QCOMPARE(values(con->db(), QStringLiteral("SELECT Name FROM w_Ko_Lib_Ry")), QStringList{QStringLiteral("new")});
    // Closing the connection ends the session. Planted rows then remain only where their owner is
    // still connected.
    con.reset();
    for (const QString &table : tables)
        QCOMPARE(left(table), keptAtEnd ? 1 : 0);
    // The new session's own rows must not outlive it.
    QCOMPARE(other.scalar(QStringLiteral("SELECT count(*) FROM vtsession.w_Ko_Lib_Ry_rows WHERE Name = 'new'")).toInt(), 0);
}

void TestPgSession::calcBasisIsReadAndWrittenOnTheServer_data()
{
    QTest::addColumn<bool>("net");
    QTest::newRow("amount to prepare") << false;
    QTest::newRow("net amount") << true;
}

// The basis is read from and written to vtc.CalcBaseSeting on the server, not to a file in the
// data folder.
void TestPgSession::calcBasisIsReadAndWrittenOnTheServer()
{
    QFETCH(bool, net);
    TestDataFolder folder;
    VTErr log(folder.path() + u'/', false);
    TestDatabase db(QStringLiteral("tst_pg_session_basis"), true);
    QVERIFY(db.ok());
    // The stored value is the opposite, so that a read that fails and keeps the default shows.
    QCOMPARE(Pg(db.name()).scalar(QStringLiteral("UPDATE vtc.CalcBaseSeting SET SyoumiBase = %1 RETURNING SyoumiBase").arg(net ? 0 : 1)).toInt(),
             net ? 0 : 1);
    // The server is set before the program object is built, so loading and saving go to the
    // database.
    VTSettings::setServer(db.conninfo());
    {
        // The program object is scoped to the braces. The stored value is then read back with a
        // separate connection after the object is gone.
        TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
        QVERIFY(app.OpenDummy());
        QVERIFY(app.CreateConnection());
        app.LoadCalcBaseSeting();
        // SyoumiBase 1 reads as CalcSyoumi true. Here the stored value is net ? 0 : 1, so the
        // program must report !net.
        QCOMPARE(app.CalcSyoumi(), !net);
        app.setCalcSyoumi(net);
        QCOMPARE(app.CalcSyoumi(), net);
    }
    // setCalcSyoumi(net) wrote SyoumiBase 1 for net and 0 otherwise.
    QCOMPARE(Pg(db.name()).scalar(QStringLiteral("SELECT SyoumiBase FROM vtc.CalcBaseSeting")).toInt(), net ? 1 : 0);
    // A new program object, without the OpenDummy and CreateConnection calls made above, must
    // still load the value that was written.
    TVortana again(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
    again.LoadCalcBaseSeting();
    QCOMPARE(again.CalcSyoumi(), net);
}

void TestPgSession::boundStatementInOneRoundTrip_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("stored"); // the row read back; empty: the statement fails
    QTest::addColumn<bool>("notPrepared");
    // The quoted '?' is a literal text value, not a placeholder. The statement therefore binds
    // three values to a, b and d, and c always reads back as "?".
    const QString insert = QStringLiteral("INSERT INTO t (a, b, c, d) VALUES (?, ?, '?', ?)");
    // An apostrophe, a backslash and a question mark inside a bound value must come back
    // unchanged.
    QTest::newRow("quotes and a question mark in the text")
        << insert << QVariantList{7, QStringLiteral("O'Brien's \\ ? 朝食"), QStringLiteral("1.5")}
        << QStringLiteral("7|O'Brien's \\ ? 朝食|?|1.5") << false;
    // All three values are null. coalesce in the read-back turns each one into the word NULL.
    QTest::newRow("null") << insert << QVariantList{QVariant(), QVariant(), QVariant()} << QStringLiteral("NULL|NULL|?|NULL") << false;
    // A double bound as a parameter reads back through d::text as 0.1.
    QTest::newRow("a fraction (sent by the driver)")
        << insert << QVariantList{1, QStringLiteral("x"), 0.1} << QStringLiteral("1|x|?|0.1") << false;
    // 1 << 40 is 1099511627776, beyond the largest INTEGER (2147483647), so execution fails. The
    // statement itself was accepted, so "refused" stays false.
    QTest::newRow("a number too large for the column")
        << insert << QVariantList{qlonglong(1) << 40, QStringLiteral("x"), 0} << QString() << false;
    // Two values for three placeholders: the statement fails, but it was not refused.
    QTest::newRow("a value short") << insert << QVariantList{1, QStringLiteral("x")} << QString() << false;
    // An unknown column makes the server reject the statement itself, so "refused" must come back
    // true.
    QTest::newRow("an unknown column") << QStringLiteral("INSERT INTO t (e) VALUES (?)") << QVariantList{1} << QString() << true;
}

// Values go to the server as parameters, never inside the statement's text; a failure says whether
// the server refused the statement itself.
void TestPgSession::boundStatementInOneRoundTrip()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QString, stored);
    QFETCH(bool, notPrepared);
    TestDatabase db(QStringLiteral("tst_pg_session_bound"), false);
    QVERIFY(db.ok());
    VTConnection::Options o;
    QString err;
    const auto con = VTConnection::openServer(db.conninfo(), o, &err);
    QVERIFY2(con, qPrintable(err));
    // A temporary table on this connection gives each row a fresh, empty t.
    QVERIFY(con->exec(QStringLiteral("CREATE TEMP TABLE t (a INTEGER, b TEXT, c TEXT, d DOUBLE PRECISION)"), &err));
    // "refused" starts as the opposite of the expected value, so the check below proves that
    // execBound set it.
    bool refused = !notPrepared;
    const bool ok = con->execBound(sql, values, &err, &refused);
    QCOMPARE(ok, !stored.isEmpty());
    QCOMPARE(refused, notPrepared);
    // A failure must come with a message, and there is no row to check.
    if (!ok) {
        QVERIFY(!err.isEmpty());
        return;
    }
    QSqlQuery q(con->db());
    // coalesce makes nulls visible. c is not wrapped because it always holds the literal '?'.
    QVERIFY(q.exec(QStringLiteral("SELECT concat_ws('|', coalesce(a::text, 'NULL'), coalesce(b, 'NULL'), c, "
                                  "coalesce(d::text, 'NULL')) FROM t"))
            && q.next());
    QCOMPARE(q.value(0).toString(), stored);
}

// The calculation's reports read their rows through libpq; every value must come out as Qt's driver
// gives it, inside a transaction too.
void TestPgSession::rowsReadAsTheDriverReadsThem()
{
    TestDatabase db(QStringLiteral("tst_pg_session_reader"), false);
    QVERIFY(db.ok());
    QString err;
    const auto con = VTConnection::openServer(db.conninfo(), VTConnection::Options(), &err);
    QVERIFY2(con, qPrintable(err));
    // The cases run inside a transaction, and the rollback afterwards discards whatever they
    // wrote.
    QVERIFY(con->BeginTrans());
    RowReaderCases::readsAsTheDriver(con.get());
    con->RollbackTrans();
}

void TestPgSession::setMenuFillFromTheWorkTables_data()
{
    QTest::addColumn<bool>("callersTransaction");
    QTest::newRow("a transaction of its own") << false;
    QTest::newRow("inside the caller's transaction") << true;
}

// The fill of the calculation table from the work tables takes the dishes under a meal slot and the
// set-menu foods under none, each once, in a transaction of its own or inside the caller's.
void TestPgSession::setMenuFillFromTheWorkTables()
{
    QFETCH(bool, callersTransaction);
    TestDataFolder folder;
    VTErr log(folder.path() + u'/', false);
    TestDatabase db(QStringLiteral("tst_pg_session_fill"), true);
    QVERIFY(db.ok());
    VTSettings::setServer(db.conninfo());
    TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
    QVERIFY(app.OpenDummy());
    QVERIFY(app.CreateConnection());
    QString err;
    QVERIFY2(fill(app.RWCon()->db(), &err), qPrintable(err));
    // Beside the dish under the breakfast slot, a set-menu food under no slot.
    QSqlQuery q(app.RWCon()->db());
    // The second dish, 902, has Meal 0, which is no slot, and sort_no 2, beside dish 901 under
    // breakfast.
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO w_Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, kijun) "
                                   "VALUES (5, 2, 902, 0, '定食', 1, '2026-01-01 00:00:00', 100)")),
             qPrintable(q.lastError().text()));
    // Dish 901's three lines are copied as dish 902 under Meal 0, so set menu 5 now has six lines,
    // three in each slot.
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO w_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                   "SELECT Ko, 0, 902, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM w_Ko_Lib_Ry_s WHERE Ry = 901")),
             qPrintable(q.lastError().text()));
    // In the second row, the fill runs inside a transaction the caller has already opened.
    if (callersTransaction)
        QVERIFY(app.RWCon()->BeginTrans());
    // The fill of w_CalcData from set menu 5 in the work tables.
    QVERIFY2(TCalcTable::InsertSetMenu(5, TCalcTable::WorkTables, &err), qPrintable(err));
    // The result is grouped by meal slot with its name and row count.
    QVERIFY(q.exec(QStringLiteral("SELECT Meal, MealName, count(*) FROM w_CalcData GROUP BY Meal, MealName ORDER BY Meal")));
    QStringList groups;
    while (q.next())
        groups.append(QStringLiteral("%1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()));
    // fill had already left three Meal 1 rows, yet only three are there afterwards, so the fill
    // does not stack on them. In "0   3" the three spaces are the two separators around a MealName
    // of one space.
    QCOMPARE(groups, (QStringList{QStringLiteral("0   3"), QStringLiteral("1 朝食 3")}));
    // The caller's transaction is committed only after the result has been checked.
    if (callersTransaction)
        QVERIFY(app.RWCon()->CommitTrans());
}

// This generates a main() that runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestPgSession)
#include "tst_pg_session.moc"
