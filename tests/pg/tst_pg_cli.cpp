// The command line on a PostgreSQL server: initialisation, the connection string rules, and the
// same library steps on SQLite and on the server giving the same results.

#include "pg/PgTestSupport.h"
#include "reports/PdfReadBack.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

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
    void sameDocumentStepsGiveTheSameResults();
    void infoDescribesTheServer();
};

void TestPgCli::initTestCase()
{
    if (pgServerDir().isEmpty())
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

// Set menus, menus, diaries, persons and the ingredient master, step by step on both engines: the
// same answers (numbers within 1e-9), the same exported files byte for byte, and the same text in
// the printed reports. "@N" in a step stands for the code step N handed out; "OUT" for a file and
// "DIR" for a folder of each engine's own.
void TestPgCli::sameDocumentStepsGiveTheSameResults()
{
    VT_REQUIRE_TOOL("pdftotext");
    TestDatabase tdb(QStringLiteral("t_docs"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/data");
    const QString log = tmp.path() + QStringLiteral("/log");
    QCOMPARE(onFolder(folder, {QStringLiteral("init")}).exitCode, 0);
    const QString outLite = tmp.path() + QStringLiteral("/lite"), outPg = tmp.path() + QStringLiteral("/pg");
    QVERIFY(QDir().mkpath(outLite) && QDir().mkpath(outPg));

    const QList<QList<const char *>> steps = {
        /* 0 */ {"foodlib", "new", "親子丼 'A'", "--servings", "2", "--line", "01001:100", "--line", "01002:0.05:2", "--line", "12004:55"},
        /* 1 */ {"foodlib", "new", "味噌汁", "--servings", "1", "--line", "01003:50", "--line", "06267:33.3"},
        /* 2 */ {"setlib", "mkdir"},
        /* 3 */ {"setlib", "new", "昼定食;\"B\"", "--folder", "@2"},
        {"setlib", "add", "@3", "@0", "@1", "@0"},
        {"setlib", "scale", "@3", "0", "80"},
        {"setlib", "up", "@3", "1"},
        {"setlib", "rename", "@3", "2", "赤だし"},
        /* 8 */ {"setlib", "copy", "@3", "--to", "0"},
        {"setlib", "move", "@8", "@2"},
        {"setlib", "delete", "@8", "0"},
        {"setlib", "list", "--all"},
        {"setlib", "show", "@3"},
        {"setlib", "show", "@8"},
        {"calc", "setmenu", "@3", "--table", "groups"},
        {"calc", "setmenu", "@3", "--table", "diabetes"},
        {"calc", "setmenu", "@3", "--table", "kidney", "--basis", "protein"},
        {"calc", "food", "@0", "--table", "kidney"},
        {"setlib", "export", "@3", "--to", "DIR"},
        {"report", "food", "@0", "--kind", "detail", "--out", "OUT"},
        {"report", "food", "@0", "--kind", "nutrients", "--grams", "100", "--out", "OUT"},
        {"report", "setmenu", "@3", "--kind", "detail", "--out", "OUT"},
        {"report", "setmenu", "@3", "--kind", "groups", "--out", "OUT"},
        {"report", "setmenu", "@3", "--kind", "kidney", "--basis", "protein", "--out", "OUT"},
        /* 24 */ {"menu", "new", "月曜"},
        {"menu", "add", "@24", "1", "@0", "@1"},
        {"menu", "add", "@24", "2", "@1"},
        /* 27 */ {"menu", "copy", "@24"},
        {"menu", "rename", "@24", "火曜"},
        {"menu", "delete", "@27"},
        {"menu", "list", "--all"},
        {"menu", "show", "@24"},
        {"menu", "export", "@24", "--to", "DIR"},
        /* 33 */ {"diary", "new", "日誌'1'"},
        {"diary", "add", "@33", "2026-01-05", "1", "@0", "@1"},
        {"diary", "add", "@33", "2026-01-06", "2", "@1"},
        {"diary", "paste", "@33", "2026-01-05", "2026-01-07"},
        {"diary", "scale", "@33", "2026-01-07", "1", "80"},
        {"diary", "show", "@33"},
        {"diary", "calc", "@33", "--from", "2026-01-05", "--to", "2026-01-07", "--table", "diabetes"},
        {"diary", "report", "@33", "--from", "2026-01-05", "--to", "2026-01-07", "--out", "OUT"},
        /* 41 */ {"person", "new", "山田 'X'", "--age", "40", "--sex", "1", "--tall", "170", "--weight", "60", "--ib",
                  "ENE:2000:2200:0:0:0:0", "--is", "PRO:10:20"},
        {"person", "show", "@41"},
        {"person", "list"},
        {"person", "export", "@41", "--to", "DIR"},
        {"foods", "search", "あわ"},
        {"foods", "unit-add", "01003", "一個", "30"},
        {"foods", "units", "01003"},
        {"groups"},
        {"nutrients"},
    };
    QList<int> codes;
    for (const QList<const char *> &words : steps) {
        QStringList step, lite, pg;
        for (const char *w : words)
            step.append(QString::fromUtf8(w));
        for (const QString &arg : step) {
            const bool code = arg.startsWith(u'@');
            const QString a = code ? QString::number(codes.value(arg.mid(1).toInt())) : arg;
            lite << (a == QStringLiteral("OUT") ? outLite + QStringLiteral("/r.pdf") : a == QStringLiteral("DIR") ? outLite : a);
            pg << (a == QStringLiteral("OUT") ? outPg + QStringLiteral("/r.pdf") : a == QStringLiteral("DIR") ? outPg : a);
        }
        const QString name = lite.join(u' ');
        const CliResult l = onFolder(folder, lite);
        const CliResult p = onServer(tdb.conninfo(), log, pg);
        QVERIFY2(l.exitCode == 0, qPrintable(name + QStringLiteral(" (SQLite): ") + QString::fromUtf8(l.err)));
        QVERIFY2(p.exitCode == 0, qPrintable(name + QStringLiteral(" (server): ") + QString::fromUtf8(p.err)));
        codes.append(parsed(l).toObject().value(QStringLiteral("Code")).toInt());
        if (step.contains(QStringLiteral("OUT"))) {
            const QString a = PdfReadBack::text(outLite + QStringLiteral("/r.pdf")), b = PdfReadBack::text(outPg + QStringLiteral("/r.pdf"));
            QVERIFY2(a.size() > 100, qPrintable(name));
            QVERIFY2(a == b, qPrintable(name + QStringLiteral(": the printed text differs")));
            QVERIFY(QFile::remove(outLite + QStringLiteral("/r.pdf")) && QFile::remove(outPg + QStringLiteral("/r.pdf")));
            continue;
        }
        if (step.contains(QStringLiteral("DIR"))) {
            // The same file name in each folder, with the same bytes.
            const QString file = QFileInfo(parsed(l).toArray().first().toObject().value(QStringLiteral("file")).toString()).fileName();
            QCOMPARE(QFileInfo(parsed(p).toArray().first().toObject().value(QStringLiteral("file")).toString()).fileName(), file);
            QFile a(outLite + u'/' + file), b(outPg + u'/' + file);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            const QByteArray bytes = a.readAll();
            QVERIFY2(bytes.size() > 100 && bytes == b.readAll(), qPrintable(name + QStringLiteral(": the files differ")));
            continue;
        }
        QString where;
        QVERIFY2(sameJson(withoutDates(parsed(l)), withoutDates(parsed(p)), name, &where), qPrintable(where));
    }
    // The steps made what they were meant to: the set menu's figures are real ones.
    const QJsonObject set = onServer(tdb.conninfo(), log, {QStringLiteral("setlib"), QStringLiteral("show"), QString::number(codes[3])})
                                .json()
                                .object();
    QCOMPARE(set.value(QStringLiteral("foods")).toArray().size(), 3);
    QVERIFY(set.value(QStringLiteral("nutrients")).toObject().value(QStringLiteral("Ene")).toDouble() > 100);
}

// info on a server: the connection as used but never a password (libpq takes one from PGPASSWORD
// even where the server does not ask for it), the server's own version and schemas, the same counts
// as on a data folder, and who else is connected.
void TestPgCli::infoDescribesTheServer()
{
    TestDatabase tdb(QStringLiteral("t_info"), true);
    QVERIFY(tdb.ok());
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/data");
    const QString log = tmp.path() + QStringLiteral("/log");
    QCOMPARE(onFolder(folder, {QStringLiteral("init")}).exitCode, 0);
    const QString conn = tdb.conninfo() + QStringLiteral(" connect_timeout=17");
    const QStringList food{QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--line"),
                           QStringLiteral("01088:150")};
    QCOMPARE(onFolder(folder, food).exitCode, 0);
    QCOMPARE(onServer(conn, log, food).exitCode, 0);

    Pg other(QStringLiteral("t_info"), QStringLiteral("application_name='the other desk'"));
    QSqlQuery lock(other.db());
    lock.prepare(QStringLiteral("SELECT pg_advisory_lock_shared(?)"));
    lock.addBindValue(Q_INT64_C(0x566F7274616E61));
    QVERIFY2(lock.exec(), qPrintable(lock.lastError().text()));

    qputenv("PGPASSWORD", "Sekret9");
    const CliResult json = onServer(conn, log, {QStringLiteral("info")});
    const CliResult text = runCli({QStringLiteral("--data"), log, QStringLiteral("--server"), conn, QStringLiteral("info")});
    qunsetenv("PGPASSWORD");
    QVERIFY2(json.exitCode == 0, json.err.constData());
    QVERIFY2(text.exitCode == 0, text.err.constData());
    for (const QByteArray &out : {json.out, json.err, text.out, text.err})
        QVERIFY2(!out.contains("Sekret9") && !out.contains("password"), out.constData());

    const QJsonObject info = json.json().object();
    const QJsonObject lite = onFolder(folder, {QStringLiteral("info")}).json().object();
    // The libpq keywords as the program used them: what the string named, and the defaults it filled.
    const QStringList server = info.value(QStringLiteral("server")).toString().split(u' ');
    for (const QString &part : tdb.conninfo().split(u' ') + QStringList{QStringLiteral("connect_timeout=17"), QStringLiteral("port=5432")})
        QVERIFY2(server.contains(part), qPrintable(info.value(QStringLiteral("server")).toString()));
    QCOMPARE(info.value(QStringLiteral("server_version")).toString(), other.scalar(QStringLiteral("SHOW server_version")).toString());
    QCOMPARE(info.value(QStringLiteral("data")).toString(), log);
    QVERIFY(!info.contains(QStringLiteral("files")));
    const QJsonArray schemas = info.value(QStringLiteral("schemas")).toArray();
    QStringList names;
    for (const QJsonValue &v : schemas) {
        const QJsonObject s = v.toObject();
        names.append(s.value(QStringLiteral("name")).toString());
        QCOMPARE(s.value(QStringLiteral("tables")).toInt(),
                 other.scalar(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = '%1'").arg(names.last())).toInt());
        QVERIFY(s.value(QStringLiteral("tables")).toInt() > 0 && s.value(QStringLiteral("size")).toDouble() > 0);
    }
    QCOMPARE(names, (QStringList{QStringLiteral("vtc"), QStringLiteral("vtr"), QStringLiteral("vtk"), QStringLiteral("zmstf")}));
    for (const char *key : {"foods", "nutrients", "food_groups", "diabetes_groups", "kidney_groups", "food_library", "setmenu_library"})
        QVERIFY2(info.value(QLatin1StringView(key)) == lite.value(QLatin1StringView(key)), key);
    QCOMPARE(info.value(QStringLiteral("food_library")).toInt(), 1);
    const QJsonArray sessions = info.value(QStringLiteral("sessions")).toArray();
    QCOMPARE(sessions.size(), 1);
    QVERIFY2(sessions.first().toString().startsWith(QStringLiteral("the other desk (local, since ")), qPrintable(sessions.first().toString()));

    // The text form has the same lines, the server where the folder has its files.
    const QStringList lines = QString::fromUtf8(text.out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QStringLiteral("key\tvalue"));
    QCOMPARE(lines.value(3), QStringLiteral("server\t") + info.value(QStringLiteral("server")).toString());
    QVERIFY(lines.value(4).startsWith(QStringLiteral("server_version\t")));
}

QTEST_GUILESS_MAIN(TestPgCli)
#include "tst_pg_cli.moc"
