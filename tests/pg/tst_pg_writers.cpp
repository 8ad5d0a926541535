// Several writers on one server: the food library's commands give the same results on SQLite and
// on the server, two programs on two machines adding and importing foods at the same time store
// every food once with every line on its own ingredient, and new ingredient record numbers stay
// above every number in the master.

#include "pg/PgTestSupport.h"

#include "core/VTConnection.h"
#include "menus/TKyoKoEditSession.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"
#include "menus/TKyoKoRyouriFile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// A new ingredient of the installation the food files come from.
struct Ingredient
{
    QString number;
    QString name;
};

QStringList jsonArgs(const QString &dir, const QString &server = QString())
{
    QStringList a{QStringLiteral("--data"), dir};
    if (!server.isEmpty())
        a << QStringLiteral("--server") << server;
    return a << QStringLiteral("--json");
}

// The file names an export answered with, in place of their full paths (which differ by engine).
QJsonValue withFileNames(const QJsonValue &v)
{
    QJsonArray a = v.toArray();
    for (qsizetype i = 0; i < a.size(); ++i) {
        QJsonObject o = a.at(i).toObject();
        o.insert(QStringLiteral("file"), QFileInfo(o.value(QStringLiteral("file")).toString()).fileName());
        a.replace(i, o);
    }
    return a;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPgWriters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void foodlibCommandsGiveTheSameResults();
    void twoMachinesAddAndImportAtOnce();
    void writersWaitForAnImportInProgress();
    void newDocumentsOfTwoMachinesAtOnce_data();
    void newDocumentsOfTwoMachinesAtOnce();
    void setMenuSavedOverAnotherMachinesChange();
    void newDiaryDaysOfTwoMachinesAtOnce();
    void recordNumbersStayAboveTheMaster();
    void viewsListRowsInTheOrderTheyWereAdded_data();
    void viewsListRowsInTheOrderTheyWereAdded();

private:
    QTemporaryDir m_tmp;
    // The food files: each carries a new ingredient of its own and the shared one, then a standard food.
    QStringList m_files;
    QList<Ingredient> m_own;
    Ingredient m_shared{QStringLiteral("99001"), QStringLiteral("自家製だし")};
    QString m_standardName;
};

void TestPgWriters::initTestCase()
{
    if (pgServerDir().isEmpty())
        QSKIP("no test server (run through ctest -L pg, which starts one)");
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
    QVERIFY(m_tmp.isValid());

    // Another installation makes the food files, with ingredients of its own.
    const QString other = m_tmp.path() + QStringLiteral("/other");
    QCOMPARE(runCli({QStringLiteral("--data"), other, QStringLiteral("init")}).exitCode, 0);
    for (int i = 1; i <= 4; ++i)
        m_own.append({QStringLiteral("9901%1").arg(i), QStringLiteral("試作品'%1'").arg(i)});
    for (const Ingredient &g : QList<Ingredient>{m_shared} + m_own) {
        const CliResult r = runCli(jsonArgs(other) + QStringList{QStringLiteral("foods"), QStringLiteral("new"), QStringLiteral("--number"), g.number,
                                                                  QStringLiteral("--name"), g.name, QStringLiteral("--group"), QStringLiteral("101"),
                                                                  QStringLiteral("--diabetes"), QStringLiteral("1"), QStringLiteral("--kidney"),
                                                                  QStringLiteral("1"), QStringLiteral("--class"), QStringLiteral("plant"),
                                                                  QStringLiteral("--value"), QStringLiteral("Ene=%1").arg(g.number.right(2).toInt() + 10)});
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }
    const QString out = m_tmp.path() + QStringLiteral("/files");
    QVERIFY(QDir().mkpath(out));
    for (int i = 0; i < m_own.size(); ++i) {
        CliResult r = runCli(jsonArgs(other) + QStringList{QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("輸入%1").arg(i + 1),
                                                           QStringLiteral("--line"), m_own[i].number + QStringLiteral(":50"), QStringLiteral("--line"),
                                                           m_shared.number + QStringLiteral(":20"), QStringLiteral("--line"),
                                                           QStringLiteral("01088:100")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QString code = QString::number(r.json().object().value(QStringLiteral("Code")).toInt());
        r = runCli(jsonArgs(other) + QStringList{QStringLiteral("foodlib"), QStringLiteral("export"), code, QStringLiteral("--to"), out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        m_files.append(r.json().array().at(0).toObject().value(QStringLiteral("file")).toString());
        QVERIFY(QFileInfo::exists(m_files.last()));
    }
    const CliResult shown = runCli(jsonArgs(other) + QStringList{QStringLiteral("foodlib"), QStringLiteral("show"), QStringLiteral("15")});
    m_standardName = shown.json().object().value(QStringLiteral("lines")).toArray().at(2).toObject().value(QStringLiteral("Name")).toString();
    QVERIFY(!m_standardName.isEmpty());
}

void TestPgWriters::foodlibCommandsGiveTheSameResults()
{
    TestDatabase tdb(QStringLiteral("t_foodlib"), true);
    QVERIFY(tdb.ok());
    const QString folder = m_tmp.path() + QStringLiteral("/same-data");
    const QString log = m_tmp.path() + QStringLiteral("/same-log");
    QCOMPARE(runCli({QStringLiteral("--data"), folder, QStringLiteral("init")}).exitCode, 0);
    const QString liteOut = m_tmp.path() + QStringLiteral("/same-out-lite");
    const QString pgOut = m_tmp.path() + QStringLiteral("/same-out-pg");
    QVERIFY(QDir().mkpath(liteOut) && QDir().mkpath(pgOut));

    // Each step on both engines; the codes the first steps hand out are used by the later ones.
    const QStringList f = {QStringLiteral("foodlib")};
    const QList<QStringList> steps = {
        f + QStringList{QStringLiteral("mkdir"), QStringLiteral("--parent"), QStringLiteral("0")},
        f + QStringList{QStringLiteral("new"), QStringLiteral("肉じゃが"), QStringLiteral("--servings"), QStringLiteral("2"),
                        QStringLiteral("--line"), QStringLiteral("02017:240"), QStringLiteral("--line"), QStringLiteral("11131:90")},
        f + QStringList{QStringLiteral("new"), QStringLiteral("ごはん \"大\""), QStringLiteral("--line"), QStringLiteral("01088:150")},
        f + QStringList{QStringLiteral("rename"), QStringLiteral("16"), QStringLiteral("肉じゃが（改）")},
        f + QStringList{QStringLiteral("rename"), QStringLiteral("15"), QStringLiteral("主菜")},
        f + QStringList{QStringLiteral("move"), QStringLiteral("16"), QStringLiteral("15")},
        f + QStringList{QStringLiteral("copy"), QStringLiteral("17"), QStringLiteral("--to"), QStringLiteral("15")},
        f + QStringList{QStringLiteral("import"), m_files[0], m_files[1], QStringLiteral("--folder"), QStringLiteral("15")},
        // The same file again: its ingredients are the master's now, not new ones.
        f + QStringList{QStringLiteral("import"), m_files[0]},
        f + QStringList{QStringLiteral("delete"), QStringLiteral("17")},
        f + QStringList{QStringLiteral("list"), QStringLiteral("--all")},
        f + QStringList{QStringLiteral("show"), QStringLiteral("18")},
        f + QStringList{QStringLiteral("show"), QStringLiteral("19")},
        f + QStringList{QStringLiteral("show"), QStringLiteral("21")},
        f + QStringList{QStringLiteral("export"), QStringLiteral("16"), QStringLiteral("19"), QStringLiteral("--to"), QStringLiteral("OUT")},
        f + QStringList{QStringLiteral("delete"), QStringLiteral("15")},
        f + QStringList{QStringLiteral("list"), QStringLiteral("--all")},
        {QStringLiteral("calc"), QStringLiteral("food"), QStringLiteral("21"), QStringLiteral("--table"), QStringLiteral("groups")},
    };
    for (QStringList step : steps) {
        const QString name = step.join(u' ');
        const bool exporting = step.contains(QStringLiteral("OUT"));
        QStringList liteStep = step, pgStep = step;
        liteStep.replaceInStrings(QStringLiteral("OUT"), liteOut);
        pgStep.replaceInStrings(QStringLiteral("OUT"), pgOut);
        const CliResult lite = onFolder(folder, liteStep);
        const CliResult pg = onServer(tdb.conninfo(), log, pgStep);
        QVERIFY2(lite.exitCode == 0, qPrintable(name + QStringLiteral(" (SQLite): ") + QString::fromUtf8(lite.err)));
        QVERIFY2(pg.exitCode == 0, qPrintable(name + QStringLiteral(" (server): ") + QString::fromUtf8(pg.err)));
        QJsonValue a = withoutDates(parsed(lite)), b = withoutDates(parsed(pg));
        if (exporting) {
            a = withFileNames(a);
            b = withFileNames(b);
        }
        QString where;
        QVERIFY2(sameJson(a, b, name, &where), qPrintable(where));
    }
    // The export files are the same bytes, and real ones.
    const QStringList written = QDir(liteOut).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written.size(), 2);
    QCOMPARE(QDir(pgOut).entryList(QDir::Files, QDir::Name), written);
    for (const QString &file : written) {
        const QByteArray bytes = fileBytes(liteOut + u'/' + file);
        QVERIFY(bytes.size() > 65600);
        QVERIFY2(fileBytes(pgOut + u'/' + file) == bytes, qPrintable(file));
    }

    // What is left on the server, read by the test's own connection: the folder went with everything
    // in it, and the ingredients the two files brought are in the master once each.
    Pg server(QStringLiteral("t_foodlib"));
    QCOMPARE(tableRows(server.db(), QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Code"), QStringLiteral("Name")}),
             QStringList{QStringLiteral("21|輸入1")});
    QCOMPARE(tableRows(server.db(), QStringLiteral("zmstf.Zmst WHERE Code IN ('99001', '99011', '99012')"),
                       {QStringLiteral("Code"), QStringLiteral("Name")}),
             (QStringList{QStringLiteral("99001|自家製だし"), QStringLiteral("99011|試作品'1'"), QStringLiteral("99012|試作品'2'")}));
}

void TestPgWriters::twoMachinesAddAndImportAtOnce()
{
    TestDatabase tdb(QStringLiteral("t_machines"), true);
    QVERIFY(tdb.ok());
    Pg server(QStringLiteral("t_machines"));
    QSqlQuery q(server.db());
    QVERIFY(q.exec(QStringLiteral("SELECT max(PecNo) FROM zmstf.Zmst")) && q.next());
    const int before = q.value(0).toInt();

    // Each machine has a data folder of its own and runs its commands one after the other; the two
    // run side by side. Every food gets a name of its own to be found by.
    struct Machine
    {
        QString name;
        QStringList commands;
        QProcess process;
    };
    const QString vortana = QCoreApplication::applicationDirPath() + QStringLiteral("/vortana");
    auto quoted = [](const QString &s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("'\\''")) + u'\''; };
    QHash<QString, QStringList> expected; // food name -> the names of its lines' ingredients
    Machine machines[2];
    for (int m = 0; m < 2; ++m) {
        machines[m].name = QStringLiteral("machine%1").arg(m + 1);
        const QString head = quoted(vortana) + QStringLiteral(" --data ") + quoted(m_tmp.path() + u'/' + machines[m].name)
                             + QStringLiteral(" --server ") + quoted(tdb.conninfo()) + u' ';
        for (int round = 0; round < 2; ++round) {
            // Files 1 and 2 on the first machine, 3 and 4 on the second: the shared ingredient
            // arrives from both at once.
            const int file = (m * 2 + round) % 4;
            machines[m].commands << head + QStringLiteral("foodlib import ") + quoted(m_files[file]);
            const QString own = QStringLiteral("%1の献立%2").arg(machines[m].name).arg(round);
            machines[m].commands << head + QStringLiteral("foodlib new ") + quoted(own) + QStringLiteral(" --line 01088:100");
            expected.insert(own, {m_standardName});
        }
    }
    for (Machine &m : machines) {
        QStringList script{QStringLiteral("set -e")};
        script << m.commands;
        m.process.setProgram(QStringLiteral("sh"));
        m.process.setArguments({QStringLiteral("-c"), script.join(u'\n')});
        m.process.start();
    }
    for (Machine &m : machines) {
        const CliResult r = finishCli(m.process, 600000);
        QVERIFY2(r.exitCode == 0, qPrintable(m.name + QStringLiteral(": ") + QString::fromUtf8(r.err)));
    }

    // Each import made a food named after its file; the files' names repeat, so count them.
    QHash<QString, int> imported;
    for (const Machine &m : machines)
        for (const QString &c : m.commands)
            if (c.contains(QStringLiteral(" import ")))
                for (int i = 0; i < m_files.size(); ++i)
                    if (c.contains(m_files[i]))
                        ++imported[QStringLiteral("輸入%1").arg(i + 1)];

    // Every food once, under a code of its own.
    QHash<QString, int> stored;
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM vtr.Ry_Lib WHERE Type <> 1")));
    while (q.next())
        ++stored[q.value(0).toString()];
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(stored.value(it.key()) == 1, qPrintable(QStringLiteral("%1 stored %2 times").arg(it.key()).arg(stored.value(it.key()))));
    for (auto it = imported.cbegin(); it != imported.cend(); ++it)
        QVERIFY2(stored.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1 stored %2 times, imported %3").arg(it.key()).arg(stored.value(it.key())).arg(it.value())));
    int foods = 0;
    for (int n : std::as_const(stored))
        foods += n;
    int imports = 0;
    for (int n : std::as_const(imported))
        imports += n;
    QCOMPARE(imports, 4);
    QCOMPARE(foods, int(expected.size()) + imports);

    // Every line on its own ingredient: the file's own, the shared one, the standard food, in order.
    for (int i = 0; i < m_own.size(); ++i)
        expected.insert(QStringLiteral("輸入%1").arg(i + 1), {m_own[i].name, m_shared.name, m_standardName});
    QVERIFY(q.exec(QStringLiteral("SELECT R.Code, R.Name, Z.Name FROM vtr.Ry_Lib R JOIN vtr.Ry_Lib_s S ON S.Ry = R.Code "
                                  "LEFT JOIN zmstf.Zmst Z ON Z.PecNo = S.PecNo WHERE R.Type <> 1 ORDER BY R.Code, S.sort_no")));
    QHash<int, QStringList> lines;
    QHash<int, QString> names;
    while (q.next()) {
        lines[q.value(0).toInt()].append(q.value(2).toString());
        names.insert(q.value(0).toInt(), q.value(1).toString());
    }
    QCOMPARE(lines.size(), foods);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        QCOMPARE(it.value(), expected.value(names.value(it.key())));

    // The new ingredients are in the master once each, with their gram and kilogram units, under
    // numbers above the ones it had.
    QVERIFY(q.exec(QStringLiteral("SELECT Z.Name, Z.PecNo, (SELECT count(*) FROM zmstf.tan_m T WHERE T.PecNo = Z.PecNo AND T.tan_cd IN (1, 2)) "
                                  "FROM zmstf.Zmst Z WHERE Z.Code LIKE '990%' ORDER BY Z.Name")));
    QStringList added;
    while (q.next()) {
        added.append(q.value(0).toString());
        QVERIFY(q.value(1).toInt() > before);
        QCOMPARE(q.value(2).toInt(), 2);
    }
    QStringList names5{m_shared.name};
    for (const Ingredient &g : std::as_const(m_own))
        names5.append(g.name);
    names5.sort();
    QCOMPARE(added, names5);
}

void TestPgWriters::writersWaitForAnImportInProgress()
{
    TestDatabase tdb(QStringLiteral("t_held"), true);
    QVERIFY(tdb.ok());
    Pg server(QStringLiteral("t_held"));
    const QString vortana = QCoreApplication::applicationDirPath() + QStringLiteral("/vortana");
    auto machine = [&](const QString &name, const QStringList &args) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(vortana);
        p->setArguments(QStringList{QStringLiteral("--data"), m_tmp.path() + QStringLiteral("/held-") + name, QStringLiteral("--server"),
                                    tdb.conninfo(), QStringLiteral("--json")}
                        + args);
        return p;
    };
    // The first machine stops inside its import's transaction: its new ingredients and its food are
    // written, nothing is committed.
    auto first = machine(QStringLiteral("1"), {QStringLiteral("foodlib"), QStringLiteral("import"), m_files[0]});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORTANA_TEST_HOLD_AT"), QStringLiteral("import-commit"));
    first->setProcessEnvironment(env);
    first->start();
    QVERIFY(first->waitForReadyRead(120000));
    QVERIFY(first->readLine().startsWith("held import-commit"));

    // Meanwhile the second machine imports a file with the same shared ingredient and adds a food.
    auto importing = machine(QStringLiteral("2"), {QStringLiteral("foodlib"), QStringLiteral("import"), m_files[1]});
    auto adding = machine(QStringLiteral("2"), {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("並行"),
                                                QStringLiteral("--line"), QStringLiteral("01088:100")});
    importing->start();
    adding->start();
    // Both get as far as they can: to a lock the first one's transaction holds, or to their end.
    QSqlQuery q(server.db());
    auto waiting = [&]() {
        q.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = 't_held' AND wait_event_type = 'Lock'"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    QVERIFY(QTest::qWaitFor([&]() {
        const int running = (importing->state() != QProcess::NotRunning) + (adding->state() != QProcess::NotRunning);
        return waiting() == running;
    }, 120000));
    first->closeWriteChannel();
    for (QProcess *p : {first.get(), importing.get(), adding.get()}) {
        const CliResult r = finishCli(*p);
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }

    // Three foods under codes of their own, each line on its own ingredient, the shared one stored once.
    QCOMPARE(tableRows(server.db(), QStringLiteral("vtr.Ry_Lib"), {QStringLiteral("Name")}),
             (QStringList{QStringLiteral("並行"), QStringLiteral("輸入1"), QStringLiteral("輸入2")}));
    QCOMPARE(tableRows(server.db(),
                       QStringLiteral("vtr.Ry_Lib R JOIN vtr.Ry_Lib_s S ON S.Ry = R.Code JOIN zmstf.Zmst Z ON Z.PecNo = S.PecNo"),
                       {QStringLiteral("R.Name"), QStringLiteral("S.sort_no"), QStringLiteral("Z.Name")}),
             (QStringList{QStringLiteral("並行|0|") + m_standardName, QStringLiteral("輸入1|0|") + m_own[0].name,
                          QStringLiteral("輸入1|1|") + m_shared.name, QStringLiteral("輸入1|2|") + m_standardName,
                          QStringLiteral("輸入2|0|") + m_own[1].name, QStringLiteral("輸入2|1|") + m_shared.name,
                          QStringLiteral("輸入2|2|") + m_standardName}));
    QCOMPARE(tableRows(server.db(), QStringLiteral("zmstf.Zmst WHERE Code LIKE '990%'"), {QStringLiteral("Name")}),
             (QStringList{m_shared.name, m_own[0].name, m_own[1].name}));

    // A writer that takes no lock writes the next free code and commits while a new food waits to
    // write the same one: the food takes the code after it, and nothing of either is lost.
    Pg outsider(QStringLiteral("t_held"));
    QVERIFY(outsider.db().transaction());
    QVERIFY(outsider.exec(QStringLiteral("INSERT INTO vtr.Ry_Lib (Code, Name, Type, Parent) VALUES (18, 'outsider', 2, 0)")));
    auto late = machine(QStringLiteral("2"), {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("後から"),
                                              QStringLiteral("--line"), QStringLiteral("01088:100")});
    late->start();
    QVERIFY(QTest::qWaitFor([&]() { return waiting() == 1 || late->state() == QProcess::NotRunning; }, 120000));
    QVERIFY(outsider.db().commit());
    const CliResult r = finishCli(*late);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.json().object().value(QStringLiteral("Code")).toInt(), 19);
    QCOMPARE(tableRows(server.db(), QStringLiteral("vtr.Ry_Lib WHERE Code >= 18"), {QStringLiteral("Code"), QStringLiteral("Name")}),
             (QStringList{QStringLiteral("18|outsider"), QStringLiteral("19|後から")}));
    QCOMPARE(tableRows(server.db(), QStringLiteral("vtr.Ry_Lib_s WHERE Ry >= 18"), {QStringLiteral("Ry")}), QStringList{QStringLiteral("19")});
}

void TestPgWriters::newDocumentsOfTwoMachinesAtOnce_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("registry");
    // The first machine has picked the code of its new document (held there) when the second stores
    // one under the same code; a person's first code is its diary's.
    QTest::newRow("set menu") << QStringList{QStringLiteral("setlib"), QStringLiteral("new")} << QStringLiteral("vtk.Ko_Lib");
    QTest::newRow("menu") << QStringList{QStringLiteral("menu"), QStringLiteral("new")} << QStringLiteral("vtk.Ko_Lib");
    QTest::newRow("person") << QStringList{QStringLiteral("person"), QStringLiteral("new")} << QStringLiteral("vtc.Diary");
}

void TestPgWriters::newDocumentsOfTwoMachinesAtOnce()
{
    QFETCH(QStringList, command);
    QFETCH(QString, registry);
    TestDatabase tdb(QStringLiteral("t_newdocs"), true);
    QVERIFY(tdb.ok());
    Pg server(QStringLiteral("t_newdocs"));
    const QString vortana = QCoreApplication::applicationDirPath() + QStringLiteral("/vortana");
    auto machine = [&](const QString &name, const QStringList &args) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(vortana);
        p->setArguments(QStringList{QStringLiteral("--data"), m_tmp.path() + QStringLiteral("/newdocs-") + name, QStringLiteral("--server"),
                                    tdb.conninfo(), QStringLiteral("--json")}
                        + args);
        return p;
    };
    auto first = machine(QStringLiteral("1"), command + QStringList{QStringLiteral("一台目")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORTANA_TEST_HOLD_AT"), QStringLiteral("new-code"));
    first->setProcessEnvironment(env);
    first->start();
    QVERIFY(first->waitForReadyRead(120000));
    QVERIFY(first->readLine().startsWith("held new-code"));

    // Meanwhile the second machine stores two: the first under the code the first machine holds.
    for (const QString &name : {QStringLiteral("二台目a"), QStringLiteral("二台目b")}) {
        auto second = machine(QStringLiteral("2"), command + QStringList{name});
        second->start();
        const CliResult r = finishCli(*second);
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }
    first->closeWriteChannel();
    const CliResult r = finishCli(*first);
    QVERIFY2(r.exitCode == 0, r.err.constData());

    // Each document once, under a code of its own, with its own rows.
    const QStringList names = tableRows(server.db(), registry + QStringLiteral(" WHERE Type NOT IN (0, 1)"), {QStringLiteral("Name")});
    QCOMPARE(names.size(), 3);
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), 3);
    if (command.first() == QStringLiteral("person")) {
        QCOMPARE(tableRows(server.db(), QStringLiteral("vtc.Parson"), {QStringLiteral("Name")}),
                 (QStringList{QStringLiteral("一台目"), QStringLiteral("二台目a"), QStringLiteral("二台目b")}));
        // Each person's values and diary are its own.
        QCOMPARE(tableRows(server.db(), QStringLiteral("vtc.Parson P JOIN vtc.ParsonalData D ON D.Parson = P.Code JOIN vtc.Diary Y ON Y.Code = P.Diary"),
                           {QStringLiteral("P.Name"), QStringLiteral("Y.Name")}),
                 (QStringList{QStringLiteral("一台目|一台目"), QStringLiteral("二台目a|二台目a"), QStringLiteral("二台目b|二台目b")}));
    } else {
        QCOMPARE(names, (QStringList{QStringLiteral("一台目"), QStringLiteral("二台目a"), QStringLiteral("二台目b")}));
    }
}

// Two machines add days to the same diary: the first is held after picking its new day's code while
// the second stores two days, the first under that code. Every day is stored once, each with its own
// dish and line.
void TestPgWriters::newDiaryDaysOfTwoMachinesAtOnce()
{
    TestDatabase tdb(QStringLiteral("t_newdays"), true);
    QVERIFY(tdb.ok());
    Pg server(QStringLiteral("t_newdays"));
    const QString dir = m_tmp.path() + QStringLiteral("/newdays");
    CliResult r = onServer(tdb.conninfo(), dir, {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"),
                                                 QStringLiteral("--line"), QStringLiteral("01088:150")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString food = QString::number(r.json().object().value(QStringLiteral("Code")).toInt());
    r = onServer(tdb.conninfo(), dir, {QStringLiteral("diary"), QStringLiteral("new"), QStringLiteral("寮")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString diary = QString::number(r.json().object().value(QStringLiteral("Code")).toInt());
    auto add = [&](const QString &day) {
        return QStringList{QStringLiteral("diary"), QStringLiteral("add"), diary, day, QStringLiteral("1"), food};
    };

    QProcess first;
    first.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/vortana"));
    first.setArguments(QStringList{QStringLiteral("--data"), dir + QStringLiteral("-1"), QStringLiteral("--server"), tdb.conninfo(),
                                   QStringLiteral("--json")}
                       + add(QStringLiteral("2026-02-01")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORTANA_TEST_HOLD_AT"), QStringLiteral("new-code"));
    first.setProcessEnvironment(env);
    first.start();
    QVERIFY(first.waitForReadyRead(120000));
    QVERIFY(first.readLine().startsWith("held new-code"));
    for (const QString &day : {QStringLiteral("2026-02-02"), QStringLiteral("2026-02-03")}) {
        r = onServer(tdb.conninfo(), dir + QStringLiteral("-2"), add(day));
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }
    first.closeWriteChannel();
    r = finishCli(first);
    QVERIFY2(r.exitCode == 0, r.err.constData());

    const QString where = QStringLiteral(" WHERE K.Diary = ") + diary;
    const QStringList days = tableRows(server.db(), QStringLiteral("vtc.D_Ko K") + where, {QStringLiteral("K.Day")});
    QCOMPARE(days, (QStringList{QStringLiteral("2026-02-01 00:00:00"), QStringLiteral("2026-02-02 00:00:00"),
                                QStringLiteral("2026-02-03 00:00:00")}));
    QCOMPARE(server.scalar(QStringLiteral("SELECT count(DISTINCT Code) FROM vtc.D_Ko WHERE Diary = ") + diary).toInt(), 3);
    // Each day's dish and its line under the day's own code.
    QCOMPARE(tableRows(server.db(),
                       QStringLiteral("vtc.D_Ko K JOIN vtc.D_Ry R ON R.Diary = K.Diary AND R.Ko = K.Code "
                                      "JOIN vtc.D_Ry_s S ON S.Diary = R.Diary AND S.Ko = R.Ko AND S.Ry = R.Code AND S.Meal = R.Meal")
                           + where,
                       {QStringLiteral("K.Day"), QStringLiteral("R.Name"), QStringLiteral("S.Z_code")}),
             (QStringList{QStringLiteral("2026-02-01 00:00:00|ごはん|01088"), QStringLiteral("2026-02-02 00:00:00|ごはん|01088"),
                          QStringLiteral("2026-02-03 00:00:00|ごはん|01088")}));
}

void TestPgWriters::setMenuSavedOverAnotherMachinesChange()
{
    TestDatabase tdb(QStringLiteral("t_setcheck"), true);
    QVERIFY(tdb.ok());
    const QString log = m_tmp.path() + QStringLiteral("/setcheck-log");
    CliResult r = onServer(tdb.conninfo(), log, {QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("煮物"),
                                                 QStringLiteral("--line"), QStringLiteral("01088:100")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString food = QString::number(r.json().object().value(QStringLiteral("Code")).toInt());
    r = onServer(tdb.conninfo(), log, {QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("定食")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const int code = r.json().object().value(QStringLiteral("Code")).toInt();
    r = onServer(tdb.conninfo(), log, {QStringLiteral("setlib"), QStringLiteral("add"), QString::number(code), food, food});
    QVERIFY2(r.exitCode == 0, r.err.constData());

    Pg server(QStringLiteral("t_setcheck"));
    const QStringList foods = tableRows(server.db(), QStringLiteral("vtk.Ko_Lib_Ry WHERE Ko = %1").arg(code), {QStringLiteral("Code")});
    QCOMPARE(foods.size(), 2);

    // This machine opens the set menu in its editor's session.
    VTConnection::Options o;
    o.createViews = true;
    QString err;
    const auto con = VTConnection::openServer(tdb.conninfo(), o, &err);
    QVERIFY2(con, qPrintable(err));
    TKyoKoFiles lib(con.get(), QString(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
    QVERIFY2(lib.LoadLibrary(), qPrintable(lib.lastError()));
    TKyoKoFile *set = lib.GetSetMenu(code);
    QVERIFY(set);
    TKyoKoEditSession session(set);
    QVERIFY2(session.Open(), qPrintable(session.lastError()));
    QVERIFY(session.MoveDown(session.FoodList().first()));

    // The other machine scales a food of the same set menu and stores it.
    r = onServer(tdb.conninfo(), log, {QStringLiteral("setlib"), QStringLiteral("scale"), QString::number(code), QStringLiteral("0"),
                                       QStringLiteral("50")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QString lines = QStringLiteral("vtk.Ko_Lib_Ry_s WHERE Ko = %1").arg(code);
    const QStringList theirs = tableRows(server.db(), lines, {QStringLiteral("Ry"), QStringLiteral("Syoumi")});
    QCOMPARE(theirs, (QStringList{foods[0] + QStringLiteral("|50"), foods[1] + QStringLiteral("|100")}));

    // Refused, nothing written; told to overwrite, this machine's set menu is stored.
    QVERIFY(!session.Save(QStringLiteral("定食")));
    QVERIFY(set->ChangedByOthers());
    QCOMPARE(tableRows(server.db(), lines, {QStringLiteral("Ry"), QStringLiteral("Syoumi")}), theirs);
    set->OverwriteOthers();
    QVERIFY2(session.Save(QStringLiteral("定食")), qPrintable(session.lastError()));
    QCOMPARE(tableRows(server.db(), lines, {QStringLiteral("Ry"), QStringLiteral("Syoumi")}),
             (QStringList{foods[0] + QStringLiteral("|100"), foods[1] + QStringLiteral("|100")}));
    // In this machine's order: the first food moved down.
    QStringList order;
    for (const QString &row : tableRows(server.db(), QStringLiteral("vtk.Ko_Lib_Ry WHERE Ko = %1").arg(code),
                                        {QStringLiteral("sort_no"), QStringLiteral("Code")}))
        order.append(row.section(u'|', 1));
    QCOMPARE(order, (QStringList{foods[1], foods[0]}));
    session.Close(false);
}

void TestPgWriters::recordNumbersStayAboveTheMaster()
{
    TestDatabase tdb(QStringLiteral("t_numbers"), true);
    QVERIFY(tdb.ok());
    Pg server(QStringLiteral("t_numbers"));
    QSqlQuery q(server.db());
    QVERIFY(q.exec(QStringLiteral("SELECT max(PecNo) FROM zmstf.Zmst")) && q.next());
    const int before = q.value(0).toInt();
    const QString log = m_tmp.path() + QStringLiteral("/numbers-log");
    auto imported = [&](const QString &file) {
        const CliResult r = onServer(tdb.conninfo(), log, {QStringLiteral("foodlib"), QStringLiteral("import"), file});
        if (r.exitCode != 0)
            qWarning() << r.err;
        return r.exitCode == 0;
    };
    auto pecNoOf = [&](const QString &ingredient) {
        QSqlQuery z(server.db());
        z.prepare(QStringLiteral("SELECT PecNo FROM zmstf.Zmst WHERE Name = ?"));
        z.addBindValue(ingredient);
        if (!z.exec() || !z.next())
            return -1;
        const int pecNo = z.value(0).toInt();
        return z.next() ? -2 : pecNo;
    };
    // Right after the initialisation the numbers follow the highest one in the master, as on SQLite,
    // in the order the file carries the ingredients (the shared one was made first).
    QVERIFY(imported(m_files[0]));
    QCOMPARE(pecNoOf(m_shared.name), before + 1);
    QCOMPARE(pecNoOf(m_own[0].name), before + 2);
    QVERIFY(imported(m_files[0]));
    QCOMPARE(pecNoOf(m_own[0].name), before + 2);

    // Rows written with numbers of their own (a restore, say) overtake the sequence: the next number
    // is above them all the same.
    QVERIFY(server.exec(QStringLiteral("INSERT INTO zmstf.Zmst (PecNo, Code, Name) VALUES (%1, '99999', 'restored')").arg(before + 500)));
    QVERIFY(imported(m_files[1]));
    QCOMPARE(pecNoOf(m_own[1].name), before + 501);

    // A database made before the sequence, the insertion-order columns and the saved views existed
    // gets them from init, which leaves the data as it is and follows the highest number.
    QVERIFY(server.exec(QStringLiteral("DROP SEQUENCE zmstf.zmst_pecno_seq")));
    QVERIFY(server.exec(QStringLiteral("DROP VIEW vtc.Load_NutritionIB, vtc.Load_NutritionIS")));
    QVERIFY(server.exec(QStringLiteral("ALTER TABLE vtc.NutritionIB DROP COLUMN rowid")));
    const CliResult refused = onServer(tdb.conninfo(), log, {QStringLiteral("foodlib"), QStringLiteral("import"), m_files[2]});
    QVERIFY(refused.exitCode != 0);
    QVERIFY2(refused.err.contains("init"), refused.err.constData());
    QCOMPARE(tableRows(server.db(), QStringLiteral("vtr.Ry_Lib WHERE Type <> 1"), {QStringLiteral("Name")}),
             (QStringList{QStringLiteral("輸入1"), QStringLiteral("輸入1"), QStringLiteral("輸入2")}));
    CliResult r = onServer(tdb.conninfo(), log, {QStringLiteral("init")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.json().object().value(QStringLiteral("changed")).toBool(), true);
    QVERIFY(imported(m_files[2]));
    QCOMPARE(pecNoOf(m_own[2].name), before + 502);
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = 'vtc' "
                                  "AND table_name IN ('nutritionib', 'nutritionis') AND column_name = 'rowid' AND is_identity = 'YES'"))
            && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
    r = onServer(tdb.conninfo(), log, {QStringLiteral("init")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QCOMPARE(r.json().object().value(QStringLiteral("changed")).toBool(), false);
}

void TestPgWriters::viewsListRowsInTheOrderTheyWereAdded_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("expected");
    // Three rows that sort alike, added in an order that is not that of their values; then the first
    // is updated, which moves it to another place on the server's pages.
    const QStringList names{QStringLiteral("P1"), QStringLiteral("P0"), QStringLiteral("P2")};
    QTest::newRow("reference values") << QStringLiteral("INSERT INTO NutritionIB (Parson, Nutrition, EAR) VALUES (7, 'P1', 1), (7, 'P0', 2), (7, 'P2', 3)")
                                      << QStringLiteral("UPDATE NutritionIB SET EAR = 10 WHERE Nutrition = 'P1'")
                                      << QStringLiteral("SELECT Nutrition FROM Load_NutritionIB WHERE Parson = 7") << names;
    QTest::newRow("intake limits") << QStringLiteral("INSERT INTO NutritionIS (Parson, Nutrition, IBase) VALUES (7, 'P1', 1), (7, 'P0', 2), (7, 'P2', 3)")
                                   << QStringLiteral("UPDATE NutritionIS SET ILimit = 10 WHERE Nutrition = 'P1'")
                                   << QStringLiteral("SELECT Nutrition FROM Load_NutritionIS WHERE Parson = 7") << names;
    // Lines of one dish with the same line number.
    const QString calc = QStringLiteral("INSERT INTO w_CalcData (KDay, Meal, RSort_no, RCode, ZSort_no, PecNo, Z_Code, Syoumi) "
                                        "SELECT '2024-01-01', 0, 0, 16, 0, Zmst.PecNo, Zmst.Code, 10 "
                                        "FROM (VALUES (1, '01002'), (2, '01001'), (3, '01003')) AS V(k, c) "
                                        "JOIN Zmst ON Zmst.Code = V.c ORDER BY V.k");
    const QString calcUpdate = QStringLiteral("UPDATE w_CalcData SET Syoumi = 20 WHERE Z_Code = '01002'");
    const QStringList codes{QStringLiteral("01002"), QStringLiteral("01001"), QStringLiteral("01003")};
    QTest::newRow("food detail") << calc << calcUpdate << QStringLiteral("SELECT Z_Code FROM P_ry_meisai") << codes;
    QTest::newRow("set menu detail") << calc << calcUpdate << QStringLiteral("SELECT Z_Code FROM P_ko_meisai") << codes;
}

void TestPgWriters::viewsListRowsInTheOrderTheyWereAdded()
{
    QFETCH(QString, insert);
    QFETCH(QString, update);
    QFETCH(QString, select);
    QFETCH(QStringList, expected);
    TestDatabase tdb(QStringLiteral("t_order"), true);
    QVERIFY(tdb.ok());
    VTConnection::Options o;
    o.createViews = true;
    QString err;
    const auto con = VTConnection::openServer(tdb.conninfo(), o, &err);
    QVERIFY2(con, qPrintable(err));
    QVERIFY2(con->exec(insert, &err), qPrintable(err));
    QVERIFY2(con->exec(update, &err), qPrintable(err));
    QSqlQuery q(con->db());
    QVERIFY2(q.exec(select), qPrintable(q.lastError().text()));
    QStringList order;
    while (q.next())
        order.append(q.value(0).toString());
    QCOMPARE(order, expected);
}

QTEST_GUILESS_MAIN(TestPgWriters)
#include "tst_pg_writers.moc"
