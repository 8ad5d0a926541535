// The command line on a PostgreSQL server: initialisation, the connection string rules, and the
// same library steps on SQLite and on the server giving the same results.

#include "PgTestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace pgtest;

class TestPgCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void initFillsAnEmptyDatabaseOnce();
    void initRefusesPartOfTheData();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void sameLibraryStepsGiveTheSameResults();
};

void TestPgCli::initTestCase()
{
    if (serverDir().isEmpty())
        QSKIP("no test server (run through ctest -L pg, which starts one)");
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
    QVERIFY(!kTemplates.isEmpty());
}

void TestPgCli::initFillsAnEmptyDatabaseOnce()
{
    TestDatabase tdb(QStringLiteral("t_init"), false);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/log");
    CliResult r = onServer(tdb.conninfo(), dir, {QStringLiteral("init")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.json().object().value(QStringLiteral("changed")).toBool(), true);

    // Every table of the four data templates, row for row, read by the test's own connections.
    Pg server(QStringLiteral("t_init"));
    QVERIFY(server.db().isOpen());
    for (const char *file : {"VTC", "VTR", "VTK", "ZMSTF"}) {
        const QString name = QStringLiteral("tpl-") + QLatin1StringView(file);
        {
            QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            lite.setDatabaseName(kTemplates + u'/' + QLatin1StringView(file) + QStringLiteral(".mdb"));
            lite.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(lite.open());
            QSqlQuery tables(lite);
            QVERIFY(tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")));
            int count = 0;
            while (tables.next()) {
                const QString table = tables.value(0).toString();
                QStringList columns;
                QSqlQuery cols(lite);
                QVERIFY(cols.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table)));
                // Bare names are lower case on the server; the one quoted name keeps its case.
                while (cols.next()) {
                    const QString c = cols.value(0).toString();
                    columns.append(c == QStringLiteral("No") ? QStringLiteral("\"No\"") : c);
                }
                const QString qualified = QString::fromLatin1(file).toLower() + u'.' + table;
                const QStringList expected = tableRows(lite, table, columns);
                const QStringList actual = tableRows(server.db(), qualified, columns);
                QVERIFY2(actual == expected, qPrintable(QStringLiteral("%1: %2 rows on the server, %3 in the template")
                                                            .arg(qualified).arg(actual.size()).arg(expected.size())));
                ++count;
            }
            QVERIFY(count > 0);
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Amounts and nutrient values are 8-byte floats on the server as in the files.
    QSqlQuery types(server.db());
    QVERIFY(types.exec(QStringLiteral("SELECT DISTINCT data_type FROM information_schema.columns "
                                      "WHERE table_schema = 'zmstf' AND table_name = 'zmst' AND column_name IN ('ene', 'ref', 'pro')")));
    QVERIFY(types.next());
    QCOMPARE(types.value(0).toString(), QStringLiteral("double precision"));
    QVERIFY(!types.next());

    // A second init changes nothing.
    QVERIFY(server.exec(QStringLiteral("INSERT INTO vtr.Ry_Lib (Code, Name, Type, Parent) VALUES (99, 'kept', 2, 0)")));
    r = onServer(tdb.conninfo(), dir, {QStringLiteral("init")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.json().object().value(QStringLiteral("changed")).toBool(), false);
    QCOMPARE(tableRows(server.db(), QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Name")}), QStringList{QStringLiteral("kept")});
}

void TestPgCli::initRefusesPartOfTheData()
{
    TestDatabase tdb(QStringLiteral("t_partial"), false);
    QVERIFY(tdb.ok());
    {
        Pg server(QStringLiteral("t_partial"));
        QVERIFY(server.exec(QStringLiteral("CREATE SCHEMA vtr")));
    }
    QTemporaryDir tmp;
    const CliResult r = onServer(tdb.conninfo(), tmp.path(), {QStringLiteral("init")});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(r.err.contains("vtr"), r.err.constData());
    Pg server(QStringLiteral("t_partial"));
    QCOMPARE(tableRows(server.db(), QStringLiteral("pg_namespace WHERE nspname IN ('vtc', 'vtk', 'zmstf')"),
                       {QStringLiteral("nspname")}),
             QStringList());

    // A command on a database without the data says what to do.
    const CliResult list = onServer(tdb.conninfo(), tmp.path(), {QStringLiteral("foodlib"), QStringLiteral("list")});
    QVERIFY(list.exitCode != 0);
    QVERIFY2(list.err.contains("init"), list.err.constData());
}

void TestPgCli::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<bool>("fromEnvironment");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QByteArray>("message");
    const QStringList list{QStringLiteral("foodlib"), QStringLiteral("list")};
    QTest::newRow("password") << QStringLiteral("host=/tmp dbname=x password=Sekret9") << false << list << QByteArray(".pgpass");
    QTest::newRow("quoted password") << QStringLiteral("dbname=x password='Sekret9 x'") << false << list << QByteArray(".pgpass");
    QTest::newRow("password in a uri") << QStringLiteral("postgresql://someone:Sekret9@localhost/x") << false << list
                                       << QByteArray(".pgpass");
    QTest::newRow("password from the environment") << QStringLiteral("dbname=x password=Sekret9") << true << list
                                                   << QByteArray(".pgpass");
    QTest::newRow("unreadable") << QStringLiteral("dbname=x password='Sekret9") << false << list << QByteArray("cannot be read");
    QTest::newRow("semicolon") << QStringLiteral("dbname='a;Sekret9'") << false << list << QByteArray("\";\"");
    // Commands not made for the server yet would work on the data folder's files instead.
    QTest::newRow("foodlib import") << QStringLiteral("host=/nonexistent dbname=x") << true
                                    << QStringList{QStringLiteral("foodlib"), QStringLiteral("import"), QStringLiteral("a.VTF")}
                                    << QByteArray("foodlib import does not work on a server yet");
}

void TestPgCli::refusedBeforeConnecting()
{
    QFETCH(QString, conninfo);
    QFETCH(bool, fromEnvironment);
    QFETCH(QStringList, command);
    QFETCH(QByteArray, message);
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    QProcess p;
    p.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vortana"));
    QStringList args{QStringLiteral("--data"), dir};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (fromEnvironment)
        env.insert(QStringLiteral("VORTANA_SERVER"), conninfo);
    else
        args << QStringLiteral("--server") << conninfo;
    p.setProcessEnvironment(env);
    p.setArguments(args + command);
    p.start();
    QVERIFY(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitCode(), 2);
    QVERIFY2(err.contains(message), err.constData());
    // The secret is shown nowhere and nothing was made.
    QVERIFY2(!err.contains("Sekret9"), err.constData());
    QVERIFY(p.readAllStandardOutput().isEmpty());
    QVERIFY(!QFileInfo::exists(dir));
}

void TestPgCli::sameLibraryStepsGiveTheSameResults()
{
    TestDatabase tdb(QStringLiteral("t_same"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/data");
    const QString log = tmp.path() + QStringLiteral("/log");
    QCOMPARE(onFolder(folder, {QStringLiteral("init")}).exitCode, 0);

    // Each step on both engines; the codes the first steps hand out are used by the later ones.
    const QList<QStringList> steps = {
        {QStringLiteral("foodlib"), QStringLiteral("mkdir"), QStringLiteral("--parent"), QStringLiteral("0")},
        {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("肉じゃが 'A'"), QStringLiteral("--servings"),
         QStringLiteral("3"), QStringLiteral("--base"), QStringLiteral("250"), QStringLiteral("--line"),
         QStringLiteral("11131:180"), QStringLiteral("--line"), QStringLiteral("02017:240"), QStringLiteral("--line"),
         QStringLiteral("06153:90"), QStringLiteral("--line"), QStringLiteral("17007:27"), QStringLiteral("--memo"),
         QStringLiteral("甘め")},
        {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--servings"),
         QStringLiteral("1"), QStringLiteral("--line"), QStringLiteral("01088:150"), QStringLiteral("--folder"), QStringLiteral("15")},
        {QStringLiteral("foodlib"), QStringLiteral("list"), QStringLiteral("--all")},
        {QStringLiteral("foodlib"), QStringLiteral("show"), QStringLiteral("16")},
        {QStringLiteral("foodlib"), QStringLiteral("show"), QStringLiteral("17")},
        {QStringLiteral("calc"), QStringLiteral("food"), QStringLiteral("16"), QStringLiteral("--table"), QStringLiteral("groups")},
        {QStringLiteral("calc"), QStringLiteral("food"), QStringLiteral("16"), QStringLiteral("--table"), QStringLiteral("diabetes")},
        {QStringLiteral("calc"), QStringLiteral("food"), QStringLiteral("17"), QStringLiteral("--table"), QStringLiteral("kidney"),
         QStringLiteral("--basis"), QStringLiteral("protein")},
    };
    for (const QStringList &step : steps) {
        const QString name = step.join(u' ');
        const CliResult lite = onFolder(folder, step);
        const CliResult pg = onServer(tdb.conninfo(), log, step);
        QVERIFY2(lite.exitCode == 0, qPrintable(name + QStringLiteral(" (SQLite): ") + QString::fromUtf8(lite.err)));
        QVERIFY2(pg.exitCode == 0, qPrintable(name + QStringLiteral(" (server): ") + QString::fromUtf8(pg.err)));
        QString where;
        QVERIFY2(sameJson(withoutDates(parsed(lite)), withoutDates(parsed(pg)), name, &where), qPrintable(where));
    }
    // The figures are real ones, not two empty answers.
    const QJsonObject food = onServer(tdb.conninfo(), log, {QStringLiteral("foodlib"), QStringLiteral("show"), QStringLiteral("16")})
                                 .json()
                                 .object();
    QCOMPARE(food.value(QStringLiteral("lines")).toArray().size(), 4);
    QVERIFY(food.value(QStringLiteral("nutrients")).toObject().value(QStringLiteral("Ene")).toDouble() > 100);
    // The server run wrote nothing but its log into its local folder.
    for (const QString &f : QDir(log).entryList(QDir::Files))
        QVERIFY2(!f.endsWith(QStringLiteral(".mdb")), qPrintable(f));
}

QTEST_GUILESS_MAIN(TestPgCli)
#include "tst_pg_cli.moc"
