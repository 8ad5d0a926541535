// The foodlib command of the command-line tool, end to end on a fresh data folder.

#include "CliRunner.h"
#include "FoodFileBytes.h"

#include "core/VTConnection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Owns a fresh temporary data folder and runs the command-line tool's foodlib command against it;
// each test builds its own, so the codes handed out start from the same point every time.
class Cli
{
public:
    // Runs init on a data subfolder of the temporary directory and aborts the whole run if init
    // fails, since every test needs the initialised folder.
    Cli()
    {
        m_data = m_dir.path() + QStringLiteral("/data");
        const CliResult r = runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")});
        if (r.exitCode != 0)
            qFatal("init failed: %s", r.err.constData());
    }
    // Every foodlib call goes with --json so its output can be parsed; the text output is reached
    // only by calling runCli directly.
    CliResult run(const QStringList &args) const
    {
        return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json"), QStringLiteral("foodlib")} + args);
    }
    // A failing call only warns and then parses whatever came out; tests that expect a refusal use
    // run() and check the exit code instead.
    QJsonValue json(const QStringList &args) const
    {
        const CliResult r = run(args);
        if (r.exitCode != 0)
            qWarning("foodlib %s: %s", qPrintable(args.join(u' ')), r.err.constData());
        const QJsonDocument d = r.json();
        return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
    }
    // Gives 0 when the output has no Code field, for example after a refused call.
    int code(const QStringList &args) const { return json(args).toObject().value(QStringLiteral("Code")).toInt(); }
    QString path() const { return m_data; }
    // tmp(QString()) ends in a slash and so names the temporary directory itself.
    QString tmp(const QString &name) const { return m_dir.path() + u'/' + name; }

    // One value of the ingredient master, read from the data folder's own file.
    double master(const QString &sql) const
    {
        // Opens the folder's ingredient master file read-only on a new connection at each call, so
        // it reads what the tool wrote; a failed query or an empty result aborts the run, and
        // counts come back as doubles.
        VTConnection::Options ro;
        ro.readOnly = true;
        QString err;
        auto con = VTConnection::open(m_data + QStringLiteral("/ZMSTF.mdb"), QString(), ro, &err);
        QSqlQuery q(con->db());
        if (!q.exec(sql) || !q.next())
            qFatal("%s", qPrintable(sql));
        return q.value(0).toDouble();
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
};

// Sorting makes the comparison independent of the order in which the tool lists entries.
QList<int> codes(const QJsonValue &list)
{
    QList<int> c;
    for (const QJsonValue &v : list.toArray())
        c.append(v.toObject().value(QStringLiteral("Code")).toInt());
    std::sort(c.begin(), c.end());
    return c;
}

bool failsWithOneLine(const CliResult &r)
{
    // A refusal must exit non-zero and print exactly one newline on stderr, with the message
    // starting with the tool's prefix.
    return r.exitCode != 0 && r.err.count('\n') == 1 && r.err.startsWith("vortana: ");
}

} // namespace

class TestCliFoodlib : public QObject
{
    Q_OBJECT
private slots:
    void foldersFoodsCopyMoveDelete();
    void showGivesLinesAndValuesPerServing();
    void textOutputHasHeaderLine();
    void refusedRequests_data();
    void refusedRequests();
    void exportThenImport();
    void refusedImportChangesNothing();
    void parallelImportsKeepTheirOwnIngredients();
};

// Traces the codes handed out on a fresh folder: the first mkdir gets 15, the second gets 16 with
// its name made unique by [1], a folder under 15 gets 17 and the food in it gets 18, so only 15
// and 16 sit at the top.
void TestCliFoodlib::foldersFoodsCopyMoveDelete()
{
    Cli cli;
    QJsonObject a = cli.json({QStringLiteral("mkdir")}).toObject();
    QCOMPARE(a.value(QStringLiteral("Name")).toString(), QStringLiteral("新しいフォルダ"));
    QCOMPARE(a.value(QStringLiteral("Code")).toInt(), 15);
    QCOMPARE(cli.json({QStringLiteral("mkdir")}).toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("新しいフォルダ[1]"));
    const int sub = cli.code({QStringLiteral("mkdir"), QStringLiteral("--parent"), QStringLiteral("15")});
    QCOMPARE(sub, 17);
    const int food = cli.code({QStringLiteral("new"), QStringLiteral("煮物"), QStringLiteral("--servings"), QStringLiteral("2"),
                               QStringLiteral("--base"), QStringLiteral("150"), QStringLiteral("--folder"), QStringLiteral("17"),
                               QStringLiteral("--line"), QStringLiteral("01001:50")});
    QCOMPARE(food, 18);

    const QJsonArray top = cli.json({QStringLiteral("list")}).toArray();
    QCOMPARE(codes(top), (QList<int>{15, 16}));
    const QJsonObject row = cli.json({QStringLiteral("list"), QStringLiteral("--folder"), QStringLiteral("17")}).toArray().first().toObject();
    QCOMPARE(row.keys(), (QStringList{QStringLiteral("Code"), QStringLiteral("Mk_Date"), QStringLiteral("Name"), QStringLiteral("Ninzu"),
                                       QStringLiteral("Parent"), QStringLiteral("Type"), QStringLiteral("kijun")}));
    QCOMPARE(row.value(QStringLiteral("Parent")).toInt(), 17);
    QCOMPARE(row.value(QStringLiteral("Type")).toInt(), 8);
    QCOMPARE(row.value(QStringLiteral("Ninzu")).toInt(), 2);
    QCOMPARE(row.value(QStringLiteral("kijun")).toDouble(), 150.0);

    // Copying food 18 into folder 16 gives the next free code, 19; a copy without --to lands
    // beside the original in folder 17.
    const int copy = cli.code({QStringLiteral("copy"), QStringLiteral("18"), QStringLiteral("--to"), QStringLiteral("16")});
    QCOMPARE(copy, 19);
    const int copyHere = cli.code({QStringLiteral("copy"), QStringLiteral("18")});
    QCOMPARE(codes(cli.json({QStringLiteral("list"), QStringLiteral("--folder"), QStringLiteral("17")})), (QList<int>{18, copyHere}));
    QJsonObject shown = cli.json({QStringLiteral("show"), QString::number(copy)}).toObject();
    QJsonObject orig = cli.json({QStringLiteral("show"), QStringLiteral("18")}).toObject();
    // The copy must match the original in its lines, nutrients and name, as read from two show
    // outputs.
    QCOMPARE(shown.value(QStringLiteral("lines")), orig.value(QStringLiteral("lines")));
    QCOMPARE(shown.value(QStringLiteral("nutrients")), orig.value(QStringLiteral("nutrients")));
    QCOMPARE(shown.value(QStringLiteral("Name")), orig.value(QStringLiteral("Name")));

    // A folder cannot go into its own subfolder; the refusal changes nothing.
    QVERIFY(failsWithOneLine(cli.run({QStringLiteral("move"), QStringLiteral("15"), QStringLiteral("17")})));
    // A food moved into itself is refused as well.
    QVERIFY(failsWithOneLine(cli.run({QStringLiteral("move"), QStringLiteral("18"), QStringLiteral("18")})));
    // Folder 16, once moved under 15, goes along when 15 is deleted below.
    QCOMPARE(cli.json({QStringLiteral("move"), QStringLiteral("16"), QStringLiteral("15")}).toObject().value(QStringLiteral("Parent")).toInt(), 15);
    QCOMPARE(cli.json({QStringLiteral("rename"), QStringLiteral("16"), QStringLiteral("朝食")}).toObject().value(QStringLiteral("Name")).toString(),
             QStringLiteral("朝食"));

    // Deleting folder 15 takes 16, 17 and the foods in them; a food elsewhere stays.
    const int outside = cli.code({QStringLiteral("new"), QStringLiteral("top"), QStringLiteral("--line"), QStringLiteral("01002:10")});
    // Deleting 15 removes 16 and 17 beneath it together with foods 18, 19 and the in-place copy,
    // which leaves only the top-level food made just before.
    QCOMPARE(cli.run({QStringLiteral("delete"), QStringLiteral("15")}).exitCode, 0);
    QCOMPARE(codes(cli.json({QStringLiteral("list"), QStringLiteral("--all")})), QList<int>{outside});
    // The codes of deleted entries are free again.
    QCOMPARE(cli.code({QStringLiteral("mkdir")}), 15);
}

void TestCliFoodlib::showGivesLinesAndValuesPerServing()
{
    Cli cli;
    // The name holds a space and double quotes that must come back intact in the JSON; a line
    // reads code:amount with an optional third field for the unit.
    const int food = cli.code({QStringLiteral("new"), QStringLiteral("粥 \"白\""), QStringLiteral("--servings"), QStringLiteral("4"),
                               QStringLiteral("--base"), QStringLiteral("250"), QStringLiteral("--memo"), QStringLiteral("メモ"),
                               QStringLiteral("--line"), QStringLiteral("01001:120"), QStringLiteral("--line"), QStringLiteral("01002:0.25:2")});
    const QJsonObject o = cli.json({QStringLiteral("show"), QString::number(food)}).toObject();
    QCOMPARE(o.value(QStringLiteral("Name")).toString(), QStringLiteral("粥 \"白\""));
    QCOMPARE(o.value(QStringLiteral("Ninzu")).toInt(), 4);
    QCOMPARE(o.value(QStringLiteral("kijun")).toDouble(), 250.0);
    QCOMPARE(o.value(QStringLiteral("Rymemo")).toString(), QStringLiteral("メモ"));
    const QJsonArray lines = o.value(QStringLiteral("lines")).toArray();
    QCOMPARE(lines.size(), 2);
    const QJsonObject l = lines[1].toObject();
    // sort_no counts from 0, so the second line has 1.
    QCOMPARE(l.value(QStringLiteral("sort_no")).toInt(), 1);
    QCOMPARE(l.value(QStringLiteral("Z_Code")).toString(), QStringLiteral("01002"));
    QCOMPARE(l.value(QStringLiteral("PecNo")).toInt(), 2);
    // The amount stays 0.25 in its unit, kg; the unit weight of 1000 turns it into 250 g for the
    // nutrient sum.
    QCOMPARE(l.value(QStringLiteral("Syoumi")).toDouble(), 0.25);
    QCOMPARE(l.value(QStringLiteral("Tanni")).toInt(), 2);
    QCOMPARE(l.value(QStringLiteral("tan")).toString(), QStringLiteral("kg"));
    QCOMPARE(l.value(QStringLiteral("jyuuryou")).toDouble(), 1000.0);
    QVERIFY(l.contains(QStringLiteral("Junbi")) && l.contains(QStringLiteral("Name")));
    const QJsonObject n = o.value(QStringLiteral("nutrients")).toObject();
    // All 61 nutrient values are reported.
    QCOMPARE(n.size(), 61);
    // Master values are per 100 g, so each line's grams times its value are summed, divided by 100
    // and by the 4 servings, and the base weight of 250 does not enter; with Ene 100 for both
    // ingredients, (12000 + 25000) / 100 / 4 = 92.5.
    const double ene = (120 * cli.master(QStringLiteral("SELECT Ene FROM Zmst WHERE PecNo = 1"))
                        + 250 * cli.master(QStringLiteral("SELECT Ene FROM Zmst WHERE PecNo = 2"))) / 100 / 4;
    QVERIFY(std::abs(n.value(QStringLiteral("Ene")).toDouble() - ene) < 1e-9);
}

void TestCliFoodlib::textOutputHasHeaderLine()
{
    Cli cli;
    cli.json({QStringLiteral("mkdir")});
    // Without --json the tool prints tab-separated text: a header, then one row per entry.
    const CliResult r = runCli({QStringLiteral("--data"), cli.path(), QStringLiteral("foodlib"), QStringLiteral("list")});
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QByteArray("Code\tParent\tType\tName\tNinzu\tkijun\tMk_Date"));
    // The folder made by mkdir is the row with code 15, parent 0 and type 1.
    QVERIFY(lines[1].startsWith("15\t0\t1\t"));
}

// Each row is a request the tool must refuse; refusedRequests runs it after making folder 15 and
// food 16, so the rows that name 15 or 16 meet a real folder or food.
void TestCliFoodlib::refusedRequests_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("unknown food number") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--line"), QStringLiteral("99999:1")};
    QTest::newRow("unknown unit") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--line"), QStringLiteral("01001:1:9")};
    QTest::newRow("servings not a number") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--servings"), QStringLiteral("two")};
    QTest::newRow("no servings") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--servings"), QStringLiteral("0")};
    QTest::newRow("base not a number") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--base"), QStringLiteral("abc")};
    QTest::newRow("no base weight") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--base"), QStringLiteral("0")};
    QTest::newRow("negative amount") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--line"), QStringLiteral("01001:-1")};
    QTest::newRow("amount beyond any figure") << QStringList{QStringLiteral("new"), QStringLiteral("x"), QStringLiteral("--line"), QStringLiteral("01001:1e308")};
    QTest::newRow("name too long") << QStringList{QStringLiteral("new"), QStringLiteral("あいうえおかきくけこさしすせそたちつてとな")};
    // A character with no CP932 form must be refused, both in a new name and in a rename.
    QTest::newRow("name outside code page 932") << QStringList{QStringLiteral("new"), QStringLiteral("唐揚げ😀")};
    QTest::newRow("rename too long") << QStringList{QStringLiteral("rename"), QStringLiteral("16"), QString(42, u'a')};
    QTest::newRow("rename to 𠮷") << QStringList{QStringLiteral("rename"), QStringLiteral("16"), QStringLiteral("𠮷野家")};
    QTest::newRow("show a folder") << QStringList{QStringLiteral("show"), QStringLiteral("15")};
    QTest::newRow("show nothing") << QStringList{QStringLiteral("show"), QStringLiteral("99")};
    QTest::newRow("delete the root") << QStringList{QStringLiteral("delete"), QStringLiteral("0")};
    // 16 is the food made in the setup, so this asks to move a folder into a food.
    QTest::newRow("move into a food") << QStringList{QStringLiteral("move"), QStringLiteral("15"), QStringLiteral("16")};
    QTest::newRow("copy a folder") << QStringList{QStringLiteral("copy"), QStringLiteral("15")};
    QTest::newRow("export to a missing folder") << QStringList{QStringLiteral("export"), QStringLiteral("16"), QStringLiteral("--to"), QStringLiteral("/nonexistent")};
    QTest::newRow("unknown subcommand") << QStringList{QStringLiteral("frobnicate")};
}

// The list of all entries is read before and after the refused request and must be equal, so a
// refusal leaves no partial change behind.
void TestCliFoodlib::refusedRequests()
{
    QFETCH(QStringList, args);
    Cli cli;
    cli.json({QStringLiteral("mkdir")});
    cli.json({QStringLiteral("new"), QStringLiteral("food"), QStringLiteral("--line"), QStringLiteral("01001:10")});
    const QJsonValue before = cli.json({QStringLiteral("list"), QStringLiteral("--all")});
    QVERIFY(failsWithOneLine(cli.run(args)));
    QCOMPARE(cli.json({QStringLiteral("list"), QStringLiteral("--all")}), before);
}

void TestCliFoodlib::exportThenImport()
{
    Cli cli;
    const int food = cli.code({QStringLiteral("new"), QStringLiteral("a/../b"), QStringLiteral("--servings"), QStringLiteral("3"),
                               QStringLiteral("--line"), QStringLiteral("01001:10"), QStringLiteral("--line"), QStringLiteral("01003:5")});
    QDir().mkpath(cli.tmp(QStringLiteral("out")));
    // The same food is exported twice in one call, so the second file's name collides with the
    // first.
    const QJsonArray written = cli.json({QStringLiteral("export"), QString::number(food), QString::number(food), QStringLiteral("--to"),
                                         cli.tmp(QStringLiteral("out"))}).toArray();
    QCOMPARE(written.size(), 2);
    const QString file = written[0].toObject().value(QStringLiteral("file")).toString();
    // The slash in the name becomes an underscore, so the file stays in the target folder while
    // the dots are kept; the second export of the same name gets 1 before the extension.
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("a_.._b.VTF"));
    QCOMPARE(QFileInfo(written[1].toObject().value(QStringLiteral("file")).toString()).fileName(), QStringLiteral("a_.._b1.VTF"));
    const int folder = cli.code({QStringLiteral("mkdir")});
    // Only the first file is imported, into the new folder, and the result pairs each file with
    // the code it got.
    const QJsonArray imported = cli.json({QStringLiteral("import"), file, QStringLiteral("--folder"), QString::number(folder)}).toArray();
    QCOMPARE(imported.size(), 1);
    QCOMPARE(imported[0].toObject().value(QStringLiteral("file")).toString(), file);
    const int copy = imported[0].toObject().value(QStringLiteral("Code")).toInt();
    const QJsonObject a = cli.json({QStringLiteral("show"), QString::number(food)}).toObject();
    const QJsonObject b = cli.json({QStringLiteral("show"), QString::number(copy)}).toObject();
    QCOMPARE(b.value(QStringLiteral("Parent")).toInt(), folder);
    QCOMPARE(b.value(QStringLiteral("Name")), a.value(QStringLiteral("Name")));
    QCOMPARE(b.value(QStringLiteral("Ninzu")).toInt(), 3);
    QCOMPARE(b.value(QStringLiteral("nutrients")), a.value(QStringLiteral("nutrients")));
}

void TestCliFoodlib::refusedImportChangesNothing()
{
    Cli cli;
    const int food = cli.code({QStringLiteral("new"), QStringLiteral("a"), QStringLiteral("--line"), QStringLiteral("01001:10")});
    // The export goes into the temporary directory itself.
    const QJsonArray written = cli.json({QStringLiteral("export"), QString::number(food), QStringLiteral("--to"), cli.tmp(QString())}).toArray();
    const QString good = written[0].toObject().value(QStringLiteral("file")).toString();
    QFile f(good);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // Cutting the last three bytes leaves a file that ends inside its last record.
    bytes.chop(3);
    const QString bad = cli.tmp(QStringLiteral("bad.VTF"));
    QFile b(bad);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(bytes);
    b.close();
    const QJsonValue before = cli.json({QStringLiteral("list"), QStringLiteral("--all")});
    const double foods = cli.master(QStringLiteral("SELECT count(*) FROM Zmst"));
    // The good file comes first, so the failure shows the import is all or nothing: neither the
    // good food nor any ingredient from it may stay.
    const CliResult r = cli.run({QStringLiteral("import"), good, bad});
    QVERIFY(failsWithOneLine(r));
    // The single error line must name the bad file.
    QVERIFY(r.err.contains("bad.VTF"));
    QCOMPARE(cli.json({QStringLiteral("list"), QStringLiteral("--all")}), before);
    // The ingredient master count is compared too, since an import can add ingredients there.
    QCOMPARE(cli.master(QStringLiteral("SELECT count(*) FROM Zmst")), foods);
}

// Two programs importing at the same time, each file bringing an ingredient the master lacks: each
// food's line must point at its own file's ingredient.
void TestCliFoodlib::parallelImportsKeepTheirOwnIngredients()
{
    Cli cli;
    // Four rounds of two concurrent imports; each file brings an ingredient with a code and name
    // the master has not seen.
    for (int pair = 0; pair < 4; ++pair) {
        QString files[2], names[2];
        for (int i = 0; i < 2; ++i) {
            names[i] = QStringLiteral("新食材%1-%2").arg(pair).arg(i);
            // The code is 9, then the round, then the file index, padded with zeros to five
            // characters: round 2, file 1 gives 92100.
            const QString code = QStringLiteral("9%1%2").arg(pair).arg(i).leftJustified(5, u'0');
            FoodFile f;
            f.name = QStringLiteral("料理%1-%2").arg(pair).arg(i);
            // The two files of a round differ in pecNo (500 or 501), name and values (all 1.0 or
            // all 2.0); the pecNos repeat in every round while the codes and names do not.
            f.ingredients = {{code, 500 + i, names[i], 0, 0, QList<double>(61, 1.0 + i)}};
            f.units = {{code, 500 + i, 1, 1, QStringLiteral("g"), 1}};
            f.lines = {{0, 500 + i, code, names[i], 10, 10}};
            files[i] = cli.tmp(QStringLiteral("p%1-%2.VTF").arg(pair).arg(i));
            QFile out(files[i]);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(f.bytes()) > 0);
        }
        QProcess procs[2];
        // Both processes start before either is waited on, so the two imports run at the same time
        // against one data folder.
        for (int i = 0; i < 2; ++i)
            procs[i].start(QCoreApplication::applicationDirPath() + QStringLiteral("/vortana"),
                           {QStringLiteral("--data"), cli.path(), QStringLiteral("--json"), QStringLiteral("foodlib"),
                            QStringLiteral("import"), files[i]});
        for (int i = 0; i < 2; ++i) {
            // Each import gets two minutes; its output must list one food whose single line names
            // this file's own ingredient.
            QVERIFY(procs[i].waitForFinished(120000));
            QVERIFY2(procs[i].exitCode() == 0, procs[i].readAllStandardError().constData());
            const QJsonArray made = QJsonDocument::fromJson(procs[i].readAllStandardOutput()).array();
            QCOMPARE(made.size(), 1);
            const int food = made[0].toObject().value(QStringLiteral("Code")).toInt();
            const QJsonArray lines = cli.json({QStringLiteral("show"), QString::number(food)}).toObject().value(QStringLiteral("lines")).toArray();
            QCOMPARE(lines.size(), 1);
            QCOMPARE(lines[0].toObject().value(QStringLiteral("Name")).toString(), names[i]);
        }
    }
    // Four rounds of two files must leave eight new ingredients, one per file.
    QCOMPARE(cli.master(QStringLiteral("SELECT count(*) FROM Zmst WHERE Name LIKE '新食材%'")), 8.0);
}

QTEST_GUILESS_MAIN(TestCliFoodlib)
#include "tst_cli_foodlib.moc"
