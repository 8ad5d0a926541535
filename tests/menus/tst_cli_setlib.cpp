// The setlib command of the command-line tool, end to end on a fresh data folder.

#include "CliRunner.h"
#include "pg/CliOnServer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace {

// One temporary folder per instance, initialised by the tool in the constructor. The default
// family is 'setlib', and no slot rows are set up because set menus hold a flat list of foods.
class Cli
{
public:
    Cli()
    {
        m_data = m_dir.path() + QStringLiteral("/data");
        const CliResult r = runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")});
        if (r.exitCode != 0)
            qFatal("init failed: %s", r.err.constData());
    }
    CliResult run(const QStringList &args, const QString &family = QStringLiteral("setlib")) const
    {
        // runCli is given --data and --json before the family, so every reply is parsed as JSON.
        // textOutputHasHeaderLine calls runCli itself to avoid --json.
        return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json"), family} + args);
    }
    QJsonValue json(const QStringList &args, const QString &family = QStringLiteral("setlib")) const
    {
        const CliResult r = run(args, family);
        // Only warns. The test's own checks fail on the JSON that came back.
        if (r.exitCode != 0)
            qWarning("%s %s: %s", qPrintable(family), qPrintable(args.join(u' ')), r.err.constData());
        const QJsonDocument d = r.json();
        return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
    }
    int code(const QStringList &args, const QString &family = QStringLiteral("setlib")) const
    {
        // 0 when the reply is an array or has no 'Code', because toObject() of a non-object gives
        // an empty object.
        return json(args, family).toObject().value(QStringLiteral("Code")).toInt();
    }
    // A food of the food library.
    int food(const QString &name, const QString &servings, const QStringList &lines) const
    {
        // servings is passed through as text, and the tool parses it.
        QStringList args = {QStringLiteral("new"), name, QStringLiteral("--servings"), servings};
        for (const QString &l : lines)
            args << QStringLiteral("--line") << l;
        return code(args, QStringLiteral("foodlib"));
    }
    QJsonObject show(int setMenu) const { return json({QStringLiteral("show"), QString::number(setMenu)}).toObject(); }
    QString path() const { return m_data; }
    QString tmp(const QString &name) const { return m_dir.path() + u'/' + name; }
    // Returns the first column of the first row as a double, which is why counts are compared with
    // values such as 1.0 and 0.0. A failing query or an empty result aborts the binary.
    double count(const QString &file, const QString &sql) const
    {
        CliDataConnection con(m_data, file, true);
        QSqlQuery q(con.db());
        if (!q.exec(sql) || !q.next())
            qFatal("%s", qPrintable(sql));
        return q.value(0).toDouble();
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
};

// Collects 'Code' from each element of a JSON array in order. A value that is not an array gives
// an empty list.
QList<int> codes(const QJsonValue &list)
{
    QList<int> c;
    for (const QJsonValue &v : list.toArray())
        c.append(v.toObject().value(QStringLiteral("Code")).toInt());
    return c;
}

// Food names in the order show prints them, which is the order up, down and rename act on.
QStringList names(const QJsonObject &shown)
{
    QStringList n;
    for (const QJsonValue &f : shown.value(QStringLiteral("foods")).toArray())
        n.append(f.toObject().value(QStringLiteral("Name")).toString());
    return n;
}

bool failsWithOneLine(const CliResult &r)
{
    // A refusal is a non-zero exit with exactly one newline in stderr, starting with 'vortana: '.
    return r.exitCode != 0 && r.err.count('\n') == 1 && r.err.startsWith("vortana: ");
}

bool close(double a, double b)
{
    // Relative tolerance of 1e-9 of |b|, floored at an absolute 1e-9 when |b| < 1. For example, b
    // = 200 allows a difference up to 2e-7, and b = 0 allows up to 1e-9.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

// Every test builds its own Cli, so no data folder carries state from one test or data row into
// another.
class TestCliSetlib : public QObject
{
    Q_OBJECT
private slots:
    void buildShowAndEditSetMenu();
    void foldersCopyMoveDelete();
    void textOutputHasHeaderLine();
    void exportThenImport();
    void refusedImportChangesNothing_data();
    void refusedImportChangesNothing();
    void refusedRequests_data();
    void refusedRequests();
};

void TestCliSetlib::buildShowAndEditSetMenu()
{
    Cli cli;
    // Food a has two servings and two lines. Its second line's amount 0.05 is the one that becomes
    // 0.04 after scaling.
    const int a = cli.food(QStringLiteral("親子丼"), QStringLiteral("2"), {QStringLiteral("01001:100"), QStringLiteral("01002:0.05:2")});
    const int b = cli.food(QStringLiteral("味噌汁"), QStringLiteral("1"), {QStringLiteral("01003:50")});
    const int set = cli.code({QStringLiteral("new"), QStringLiteral("昼定食")});
    // The first set menu in a fresh folder gets code 15.
    QCOMPARE(set, 15);
    const QJsonArray added = cli.json({QStringLiteral("add"), QString::number(set), QString::number(a), QString::number(b)}).toArray();
    QCOMPARE(added.size(), 2);
    // sort_no counts from 1 in the add reply and in show. The position arguments of scale, up,
    // down, rename and delete count from 0.
    QCOMPARE(added[1].toObject().value(QStringLiteral("sort_no")).toInt(), 2);

    QJsonObject o = cli.show(set);
    QCOMPARE(o.value(QStringLiteral("Code")).toInt(), set);
    QCOMPARE(o.value(QStringLiteral("Name")).toString(), QStringLiteral("昼定食"));
    QVERIFY(!o.value(QStringLiteral("Mk_Date")).toString().isEmpty());
    QJsonArray foods = o.value(QStringLiteral("foods")).toArray();
    QCOMPARE(foods.size(), 2);
    const QJsonObject first = foods[0].toObject();
    // QJsonObject keeps its keys sorted, so this checks the exact set of keys, not the order the
    // tool wrote them in.
    QCOMPARE(first.keys(), (QStringList{QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Ninzu"), QStringLiteral("Rymemo"),
                                         QStringLiteral("kijun"), QStringLiteral("lines"), QStringLiteral("nutrients"),
                                         QStringLiteral("sort_no")}));
    QCOMPARE(first.value(QStringLiteral("Name")).toString(), QStringLiteral("親子丼"));
    QCOMPARE(first.value(QStringLiteral("Ninzu")).toInt(), 2);
    QCOMPARE(first.value(QStringLiteral("sort_no")).toInt(), 1);
    // Lines and values per serving as the food library shows the food.
    const QJsonObject libA = cli.json({QStringLiteral("show"), QString::number(a)}, QStringLiteral("foodlib")).toObject();
    const QJsonObject libB = cli.json({QStringLiteral("show"), QString::number(b)}, QStringLiteral("foodlib")).toObject();
    QCOMPARE(first.value(QStringLiteral("lines")), libA.value(QStringLiteral("lines")));
    QCOMPARE(first.value(QStringLiteral("nutrients")), libA.value(QStringLiteral("nutrients")));
    // Totals per person: one serving of each food.
    const QJsonObject totals = o.value(QStringLiteral("nutrients")).toObject();
    // The count fixes the nutrient set at 61 keys. The loop then requires each total to equal a's
    // plus b's library value within close().
    QCOMPARE(totals.size(), 61);
    for (const QString &c : totals.keys())
        QVERIFY2(close(totals.value(c).toDouble(), libA.value(QStringLiteral("nutrients"))[c].toDouble()
                                                       + libB.value(QStringLiteral("nutrients"))[c].toDouble()),
                 qPrintable(c));

    // Scaling the first food to 80 % scales its amounts and its figures.
    QCOMPARE(cli.run({QStringLiteral("scale"), QString::number(set), QStringLiteral("0"), QStringLiteral("80")}).exitCode, 0);
    o = cli.show(set);
    const QJsonObject scaled = o.value(QStringLiteral("foods")).toArray()[0].toObject();
    QCOMPARE(scaled.value(QStringLiteral("lines")).toArray()[0].toObject().value(QStringLiteral("Syoumi")).toDouble(), 80.0);
    QVERIFY(close(scaled.value(QStringLiteral("lines")).toArray()[1].toObject().value(QStringLiteral("Syoumi")).toDouble(), 0.04));
    for (const QString &c : totals.keys())
        QVERIFY2(close(scaled.value(QStringLiteral("nutrients"))[c].toDouble(), 0.8 * libA.value(QStringLiteral("nutrients"))[c].toDouble()),
                 qPrintable(c));
    // Two show calls after scaling must give the same second food.
    QCOMPARE(o.value(QStringLiteral("foods")).toArray()[1], cli.show(set).value(QStringLiteral("foods")).toArray()[1]);

    // Order, names, deletion.
    QCOMPARE(cli.run({QStringLiteral("up"), QString::number(set), QStringLiteral("0")}).exitCode, 0);
    QCOMPARE(names(cli.show(set)), (QStringList{QStringLiteral("親子丼"), QStringLiteral("味噌汁")}));
    QCOMPARE(cli.run({QStringLiteral("up"), QString::number(set), QStringLiteral("1")}).exitCode, 0);
    QCOMPARE(names(cli.show(set)), (QStringList{QStringLiteral("味噌汁"), QStringLiteral("親子丼")}));
    QCOMPARE(cli.run({QStringLiteral("down"), QString::number(set), QStringLiteral("1")}).exitCode, 0);
    QCOMPARE(names(cli.show(set)), (QStringList{QStringLiteral("味噌汁"), QStringLiteral("親子丼")}));
    QCOMPARE(cli.run({QStringLiteral("down"), QString::number(set), QStringLiteral("0")}).exitCode, 0);
    QCOMPARE(names(cli.show(set)), (QStringList{QStringLiteral("親子丼"), QStringLiteral("味噌汁")}));
    // rename takes a position, so it changes the set menu's copy of the food. The library food's
    // unchanged show at the end confirms this.
    QCOMPARE(cli.run({QStringLiteral("rename"), QString::number(set), QStringLiteral("1"), QStringLiteral("赤だし")}).exitCode, 0);
    QCOMPARE(names(cli.show(set)), (QStringList{QStringLiteral("親子丼"), QStringLiteral("赤だし")}));
    QCOMPARE(cli.run({QStringLiteral("delete"), QString::number(set), QStringLiteral("0")}).exitCode, 0);
    QCOMPARE(names(cli.show(set)), QStringList{QStringLiteral("赤だし")});
    // One line row remains in the whole table: b's single line, since a's two lines went with a's
    // deletion.
    QCOMPARE(cli.count(QStringLiteral("VTK.mdb"), QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry_s")), 1.0);
    // The library's foods are untouched by all of it.
    QCOMPARE(cli.json({QStringLiteral("show"), QString::number(a)}, QStringLiteral("foodlib")).toObject(), libA);
}

void TestCliSetlib::foldersCopyMoveDelete()
{
    Cli cli;
    const int a = cli.food(QStringLiteral("A"), QStringLiteral("1"), {QStringLiteral("01001:10")});
    // Codes start at 15 here too. Folders and set menus share one sequence, as the codes below
    // show.
    QCOMPARE(cli.code({QStringLiteral("mkdir")}), 15);
    // The second unnamed mkdir gets a suffixed default name and code 16, which is the folder copy
    // and move target below.
    QCOMPARE(cli.json({QStringLiteral("mkdir")}).toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("新しいフォルダ[1]"));
    const int sub = cli.code({QStringLiteral("mkdir"), QStringLiteral("--parent"), QStringLiteral("15")});
    const int set = cli.code({QStringLiteral("new"), QStringLiteral("定食"), QStringLiteral("--folder"), QString::number(sub)});
    cli.json({QStringLiteral("add"), QString::number(set), QString::number(a), QString::number(a)});
    const QJsonObject row = cli.json({QStringLiteral("list"), QStringLiteral("--folder"), QString::number(sub)}).toArray().first().toObject();
    QCOMPARE(row.value(QStringLiteral("Code")).toInt(), set);
    // list reports Type 7 for this set-menu row, and its Parent is the folder passed with
    // --folder.
    QCOMPARE(row.value(QStringLiteral("Type")).toInt(), 7);
    QCOMPARE(row.value(QStringLiteral("Parent")).toInt(), sub);

    // Copying into folder 16 makes a separate entry whose food list and name equal the original's.
    const int copy = cli.code({QStringLiteral("copy"), QString::number(set), QStringLiteral("--to"), QStringLiteral("16")});
    QVERIFY(copy != set);
    QJsonObject original = cli.show(set), copied = cli.show(copy);
    QCOMPARE(copied.value(QStringLiteral("foods")), original.value(QStringLiteral("foods")));
    QCOMPARE(copied.value(QStringLiteral("Name")), original.value(QStringLiteral("Name")));
    QCOMPARE(codes(cli.json({QStringLiteral("list"), QStringLiteral("--folder"), QStringLiteral("16")})), QList<int>{copy});

    // Moving folder 15 into sub, its own child, must be refused with one error line.
    QVERIFY(failsWithOneLine(cli.run({QStringLiteral("move"), QStringLiteral("15"), QString::number(sub)})));
    QCOMPARE(cli.json({QStringLiteral("move"), QString::number(set), QStringLiteral("16")}).toObject().value(QStringLiteral("Parent")).toInt(), 16);
    QCOMPARE(codes(cli.json({QStringLiteral("list"), QStringLiteral("--folder"), QStringLiteral("16")})), (QList<int>{set, copy}));
    QCOMPARE(cli.json({QStringLiteral("rename"), QString::number(copy), QStringLiteral("写し")}).toObject().value(QStringLiteral("Name")).toString(),
             QStringLiteral("写し"));

    // Deleting folder 16 takes both set menus with their foods and lines.
    QCOMPARE(cli.run({QStringLiteral("delete"), QStringLiteral("16")}).exitCode, 0);
    // --all lists folders as well. Only 15 and sub remain, showing that deleting 16 did not reach
    // into the other folder tree.
    QCOMPARE(codes(cli.json({QStringLiteral("list"), QStringLiteral("--all")})), (QList<int>{15, sub}));
    // Both tables are empty because the only set menus lived in 16. No food row or line row of a
    // deleted set menu is left behind.
    QCOMPARE(cli.count(QStringLiteral("VTK.mdb"), QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry")), 0.0);
    QCOMPARE(cli.count(QStringLiteral("VTK.mdb"), QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry_s")), 0.0);
}

void TestCliSetlib::textOutputHasHeaderLine()
{
    Cli cli;
    cli.json({QStringLiteral("new"), QStringLiteral("定食")});
    // runCli is called directly because run() always adds --json, and this test needs the
    // tab-separated text output.
    const CliResult r = runCli({QStringLiteral("--data"), cli.path(), QStringLiteral("setlib"), QStringLiteral("list")});
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QByteArray("Code\tParent\tType\tName\tMk_Date"));
    // The only row: code 15, parent 0 (the top level, also the root that refusedRequests may not
    // delete), type 7, then the name and date.
    QVERIFY(lines[1].startsWith("15\t0\t7\t"));
    const CliResult shown = runCli({QStringLiteral("--data"), cli.path(), QStringLiteral("setlib"), QStringLiteral("show"), QStringLiteral("15")});
    QCOMPARE(shown.exitCode, 0);
    // show in text form prints one key and value per line under a 'key\tvalue' header, starting
    // with Code and Name.
    QVERIFY(shown.out.startsWith("key\tvalue\nCode\t15\nName\t"));
}

void TestCliSetlib::exportThenImport()
{
    Cli cli;
    const int a = cli.food(QStringLiteral("鶏の照り焼き"), QStringLiteral("4"), {QStringLiteral("01001:100"), QStringLiteral("01003:5")});
    const int b = cli.food(QStringLiteral("ご飯"), QStringLiteral("1"), {QStringLiteral("01002:150")});
    const int set = cli.code({QStringLiteral("new"), QStringLiteral("和定食")});
    // b is added before a, so the names after import must come in that same order.
    cli.json({QStringLiteral("add"), QString::number(set), QString::number(b), QString::number(a)});
    QDir().mkpath(cli.tmp(QStringLiteral("out")));
    const QJsonArray written = cli.json({QStringLiteral("export"), QString::number(set), QStringLiteral("--to"),
                                         cli.tmp(QStringLiteral("out"))}).toArray();
    QCOMPARE(written.size(), 1);
    const QString file = written[0].toObject().value(QStringLiteral("file")).toString();
    // The export file is named after the set menu, with extension .VTS.
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("和定食.VTS"));
    const int folder = cli.code({QStringLiteral("mkdir")});
    // --folder places the imported set menu in the new folder, and the reply has one entry per
    // imported set menu.
    const QJsonArray imported = cli.json({QStringLiteral("import"), file, QStringLiteral("--folder"), QString::number(folder)}).toArray();
    QCOMPARE(imported.size(), 1);
    const int copy = imported[0].toObject().value(QStringLiteral("Code")).toInt();
    QCOMPARE(codes(cli.json({QStringLiteral("list"), QStringLiteral("--folder"), QString::number(folder)})), QList<int>{copy});
    const QJsonObject x = cli.show(set), y = cli.show(copy);
    QCOMPARE(y.value(QStringLiteral("Name")), x.value(QStringLiteral("Name")));
    QCOMPARE(names(y), (QStringList{QStringLiteral("ご飯"), QStringLiteral("鶏の照り焼き")}));
    // Equal totals show that servings and amounts survived the export and import.
    QCOMPARE(y.value(QStringLiteral("nutrients")), x.value(QStringLiteral("nutrients")));
    // Lines come back in grams.
    const QJsonObject line = y.value(QStringLiteral("foods")).toArray()[1].toObject().value(QStringLiteral("lines")).toArray()[1].toObject();
    // This is foods[1], which is food a, and its lines[1], the '01003:5' line given without a
    // third field.
    QCOMPARE(line.value(QStringLiteral("Tanni")).toInt(), 1);
    QCOMPARE(line.value(QStringLiteral("Syoumi")).toDouble(), 5.0);
}

void TestCliSetlib::refusedImportChangesNothing_data()
{
    // Three unusable import files: a good export cut short, a food-library export, and bytes that
    // are no export at all.
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << QStringLiteral("truncate");
    QTest::newRow("food file") << QStringLiteral("food");
    QTest::newRow("random bytes") << QStringLiteral("random");
}

void TestCliSetlib::refusedImportChangesNothing()
{
    QFETCH(QString, damage);
    Cli cli;
    const int a = cli.food(QStringLiteral("A"), QStringLiteral("1"), {QStringLiteral("01001:10")});
    const int set = cli.code({QStringLiteral("new"), QStringLiteral("定食")});
    cli.json({QStringLiteral("add"), QString::number(set), QString::number(a)});
    // tmp(QString()) is the temporary directory path followed by '/', so the export lands beside
    // the data folder.
    const QString good = cli.json({QStringLiteral("export"), QString::number(set), QStringLiteral("--to"), cli.tmp(QString())})
                             .toArray()[0].toObject().value(QStringLiteral("file")).toString();
    QByteArray bytes;
    if (damage == QStringLiteral("truncate")) {
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
        // Three bytes short of the good export.
        bytes.chop(3);
    } else if (damage == QStringLiteral("food")) {
        // A food-library export, later written under the set-menu name bad.VTS.
        const QString food = cli.json({QStringLiteral("export"), QString::number(a), QStringLiteral("--to"), cli.tmp(QString())},
                                      QStringLiteral("foodlib")).toArray()[0].toObject().value(QStringLiteral("file")).toString();
        QFile f(food);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    } else {
        // A fixed 4000-byte pattern computed from each index, so every run writes the same file.
        bytes = QByteArray(4000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
    }
    const QString bad = cli.tmp(QStringLiteral("bad.VTS"));
    QFile b(bad);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write(bytes);
    b.close();
    const QJsonValue before = cli.json({QStringLiteral("list"), QStringLiteral("--all")});
    // ZMSTF.mdb is counted as well as VTK.mdb, so rows added to Zmst by an import that failed
    // later would show up.
    const double ingredients = cli.count(QStringLiteral("ZMSTF.mdb"), QStringLiteral("SELECT count(*) FROM Zmst"));
    const double foods = cli.count(QStringLiteral("VTK.mdb"), QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry"));
    // The good file is listed first. The unchanged list afterwards means it is not kept when
    // bad.VTS is refused.
    const CliResult r = cli.run({QStringLiteral("import"), good, bad});
    QVERIFY(failsWithOneLine(r));
    // The single error line names the file that was refused.
    QVERIFY(r.err.contains("bad.VTS"));
    QCOMPARE(cli.json({QStringLiteral("list"), QStringLiteral("--all")}), before);
    QCOMPARE(cli.count(QStringLiteral("ZMSTF.mdb"), QStringLiteral("SELECT count(*) FROM Zmst")), ingredients);
    QCOMPARE(cli.count(QStringLiteral("VTK.mdb"), QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry")), foods);
}

void TestCliSetlib::refusedRequests_data()
{
    // Entries: folder 15, set menu 16 with one food; food 15 in the food library.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("show a folder") << QStringList{QStringLiteral("show"), QStringLiteral("15")};
    // 99 is no entry at all.
    QTest::newRow("show nothing") << QStringList{QStringLiteral("show"), QStringLiteral("99")};
    // A name made only of a blank counts as no name.
    QTest::newRow("new without a name") << QStringList{QStringLiteral("new"), QStringLiteral(" ")};
    QTest::newRow("add to a folder") << QStringList{QStringLiteral("add"), QStringLiteral("15"), QStringLiteral("15")};
    // Food 15 exists but 77 does not. The unchanged show of 16 afterwards means the add is refused
    // as a whole, without adding 15.
    QTest::newRow("add an unknown food") << QStringList{QStringLiteral("add"), QStringLiteral("16"), QStringLiteral("15"), QStringLiteral("77")};
    // scale accepts percentages from 30 to 120 only. 29 and 150 are refused, whereas the editor's
    // ClampQuantity brings out-of-range values into range.
    QTest::newRow("scale below 30 %") << QStringList{QStringLiteral("scale"), QStringLiteral("16"), QStringLiteral("0"), QStringLiteral("29")};
    QTest::newRow("scale above 120 %") << QStringList{QStringLiteral("scale"), QStringLiteral("16"), QStringLiteral("0"), QStringLiteral("150")};
    // With its '%' sign, '80%' is not a number.
    QTest::newRow("scale no number") << QStringList{QStringLiteral("scale"), QStringLiteral("16"), QStringLiteral("0"), QStringLiteral("80%")};
    // Position 1 does not exist, because set menu 16 holds its one food at position 0.
    QTest::newRow("scale a missing position") << QStringList{QStringLiteral("scale"), QStringLiteral("16"), QStringLiteral("1"), QStringLiteral("80")};
    QTest::newRow("up a negative position") << QStringList{QStringLiteral("up"), QStringLiteral("16"), QStringLiteral("-1")};
    QTest::newRow("delete the root") << QStringList{QStringLiteral("delete"), QStringLiteral("0")};
    QTest::newRow("delete a missing position") << QStringList{QStringLiteral("delete"), QStringLiteral("16"), QStringLiteral("3")};
    // QString() passes an empty argument as the new name.
    QTest::newRow("rename a food to nothing") << QStringList{QStringLiteral("rename"), QStringLiteral("16"), QStringLiteral("0"), QString()};
    // The target code 16 is a set menu, not a folder.
    QTest::newRow("move into a set menu") << QStringList{QStringLiteral("move"), QStringLiteral("15"), QStringLiteral("16")};
    QTest::newRow("copy a folder") << QStringList{QStringLiteral("copy"), QStringLiteral("15")};
    QTest::newRow("export a folder") << QStringList{QStringLiteral("export"), QStringLiteral("15"), QStringLiteral("--to"), QStringLiteral("/tmp")};
    // The --to folder does not exist, so nothing can be written.
    QTest::newRow("export to a missing folder") << QStringList{QStringLiteral("export"), QStringLiteral("16"), QStringLiteral("--to"), QStringLiteral("/nonexistent")};
    QTest::newRow("unknown subcommand") << QStringList{QStringLiteral("frobnicate")};
}

// Each row builds a fresh folder. Both the full list and the show of set menu 16 must be unchanged
// after the refusal.
void TestCliSetlib::refusedRequests()
{
    QFETCH(QStringList, args);
    Cli cli;
    const int a = cli.food(QStringLiteral("A"), QStringLiteral("1"), {QStringLiteral("01001:10")});
    QCOMPARE(cli.code({QStringLiteral("mkdir")}), 15);
    QCOMPARE(cli.code({QStringLiteral("new"), QStringLiteral("定食")}), 16);
    // Food a is code 15 in the food library, the code the 'add an unknown food' row pairs with 77.
    cli.json({QStringLiteral("add"), QStringLiteral("16"), QString::number(a)});
    const QJsonValue before = cli.json({QStringLiteral("list"), QStringLiteral("--all")});
    const QJsonObject shown = cli.show(16);
    QVERIFY(failsWithOneLine(cli.run(args)));
    QCOMPARE(cli.json({QStringLiteral("list"), QStringLiteral("--all")}), before);
    QCOMPARE(cli.show(16), shown);
}

QTEST_GUILESS_MAIN(TestCliSetlib)
#include "tst_cli_setlib.moc"
