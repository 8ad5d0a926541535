// The menu command of the command-line tool, end to end on a fresh data folder with two meal slots.

#include "CliRunner.h"
#include "pg/CliOnServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlRecord>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

class Cli
{
public:
    Cli()
    {
        m_data = m_dir.path() + QStringLiteral("/data");
        const CliResult r = runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")});
        // A failed init calls qFatal, which stops the whole test binary rather than only the
        // current test, because every later step needs an initialised data folder.
        if (r.exitCode != 0)
            qFatal("init failed: %s", r.err.constData());
        // Two slots whatever the template brings.
        exec(QStringLiteral("VTK.mdb"), QStringLiteral("DELETE FROM Meal"));
        // Slot codes 1 and 2 are the slot arguments that add and move take. The tests below depend
        // on exactly these two rows, so slot 9 and slot 0 are refused and show prints two meals.
        exec(QStringLiteral("VTK.mdb"), QStringLiteral("INSERT INTO Meal (Code, Name) VALUES (1, '朝食'), (2, '昼食')"));
    }
    // Each call adds --data with this instance's folder and --json, then the family ('menu' by
    // default, 'foodlib' for food()), then the caller's arguments.
    CliResult run(const QStringList &args, const QString &family = QStringLiteral("menu")) const
    {
        return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json"), family} + args);
    }
    // A non-zero exit only logs a warning here. The caller's own checks then fail on whatever JSON
    // the tool wrote, and the top level is passed on as an array or an object as found.
    QJsonValue json(const QStringList &args, const QString &family = QStringLiteral("menu")) const
    {
        const CliResult r = run(args, family);
        if (r.exitCode != 0)
            qWarning("%s %s: %s", qPrintable(family), qPrintable(args.join(u' ')), r.err.constData());
        const QJsonDocument d = r.json();
        return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
    }
    // Reads 'Code' from an object reply. For an array reply or a missing key, toObject() and
    // toInt() give 0, which the callers' range or equality checks then reject.
    int code(const QStringList &args, const QString &family = QStringLiteral("menu")) const
    {
        return json(args, family).toObject().value(QStringLiteral("Code")).toInt();
    }
    // Every food made here has two servings and one --line per string. The 'Ninzu' of 2 checked in
    // buildShowMoveAndReorder comes from this.
    int food(const QString &name, const QStringList &lines) const
    {
        QStringList args = {QStringLiteral("new"), name, QStringLiteral("--servings"), QStringLiteral("2")};
        for (const QString &l : lines)
            args << QStringLiteral("--line") << l;
        return code(args, QStringLiteral("foodlib"));
    }
    QJsonObject show(int menu) const { return json({QStringLiteral("show"), QString::number(menu)}).toObject(); }
    QString tmp(const QString &name) const { return m_dir.path() + u'/' + name; }
    // Opens a connection for this one statement and drops it when the function returns, so no
    // connection is left open while the next tool run works on the folder. A failing statement
    // aborts the binary.
    void exec(const QString &file, const QString &sql) const
    {
        CliDataConnection con(m_data, file);
        QSqlQuery q(con.db());
        if (!q.exec(sql))
            qFatal("%s", qPrintable(sql));
    }
    // Returns every row of a read as one string, so whole tables can be snapshotted and compared
    // with QCOMPARE.
    QStringList rows(const QString &sql) const
    {
        CliDataConnection con(m_data, QStringLiteral("VTK.mdb"), true);
        QSqlQuery q(con.db());
        if (!q.exec(sql))
            qFatal("%s", qPrintable(sql));
        QStringList out;
        // Asked once: the server driver looks the columns' tables up each time.
        const int columns = q.record().count();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < columns; ++i)
                cells << q.value(i).toString();
            // Cells are joined with '|'. For example, SELECT Code, Name gives '15|name' for a row
            // with code 15.
            out << cells.join(u'|');
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
};

// Dish codes per slot, in order, as "show" prints them.
QList<QList<int>> slotOrder(const QJsonObject &shown)
{
    QList<QList<int>> out;
    // Slots keep the order of show's 'meals' array, so index 0 is the first slot printed. A reply
    // without 'meals' yields an empty list.
    for (const QJsonValue &m : shown.value(QStringLiteral("meals")).toArray()) {
        QList<int> codes;
        for (const QJsonValue &d : m.toObject().value(QStringLiteral("dishes")).toArray())
            codes.append(d.toObject().value(QStringLiteral("Code")).toInt());
        out.append(codes);
    }
    return out;
}

// A refusal must exit non-zero and write stderr with exactly one newline character and the
// 'vortana: ' prefix. Multi-line output or a stack of messages fails this.
bool failsWithOneLine(const CliResult &r)
{
    return r.exitCode != 0 && r.err.count('\n') == 1 && r.err.startsWith("vortana: ");
}

} // namespace

// Each test builds its own Cli, and so its own data folder, except refusedRequests, whose rows
// share one folder through m_shared.
class TestCliMenu : public QObject
{
    Q_OBJECT
private slots:
    void buildShowMoveAndReorder();
    void quotedNameSurvivesCopyExportImport();
    void refusedRequests_data();
    void refusedRequests();

private:
    // One data folder for the refused requests: each leaves it as it was.
    std::unique_ptr<Cli> m_shared;
};

// a and b are food-library codes. The dish codes inside the menu are different values that show
// assigns, which is why they are read back into order instead of reusing a and b.
void TestCliMenu::buildShowMoveAndReorder()
{
    Cli cli;
    const int a = cli.food(QStringLiteral("親子丼"), {QStringLiteral("01001:100")});
    const int b = cli.food(QStringLiteral("味噌汁"), {QStringLiteral("01002:50")});
    const int menu = cli.code({QStringLiteral("new"), QStringLiteral("月曜")});
    // A fresh folder hands out codes from 15 on (refusedRequests pins the first menu there), so a
    // smaller value means new returned no code.
    QVERIFY(menu >= 15);
    const QJsonArray list = cli.json({QStringLiteral("list")}).toArray();
    QCOMPARE(list.size(), 1);
    for (const QString &key : {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Mk_Date")})
        QVERIFY2(list[0].toObject().contains(key), qPrintable(key));
    // One call adds two foods to slot 1 and answers with one array entry per dish added.
    QCOMPARE(cli.json({QStringLiteral("add"), QString::number(menu), QStringLiteral("1"), QString::number(a), QString::number(b)})
                 .toArray().size(), 2);
    QVERIFY(cli.run({QStringLiteral("add"), QString::number(menu), QStringLiteral("2"), QString::number(b)}).exitCode == 0);
    QJsonObject o = cli.show(menu);
    QCOMPARE(o.value(QStringLiteral("Name")).toString(), QStringLiteral("月曜"));
    const QJsonArray meals = o.value(QStringLiteral("meals")).toArray();
    QCOMPARE(meals.size(), 2);
    QCOMPARE(meals[0].toObject().value(QStringLiteral("Name")).toString(), QStringLiteral("朝食"));
    const QList<QList<int>> order = slotOrder(o);
    QCOMPARE(order[0].size(), 2);
    QCOMPARE(order[1].size(), 1);
    // The first dish of slot 1 is a's copy: its name, the two servings given by food(), and its
    // one line.
    const QJsonObject first = meals[0].toObject().value(QStringLiteral("dishes")).toArray()[0].toObject();
    QCOMPARE(first.value(QStringLiteral("Name")).toString(), QStringLiteral("親子丼"));
    QCOMPARE(first.value(QStringLiteral("Ninzu")).toInt(), 2);
    QCOMPARE(first.value(QStringLiteral("lines")).toArray().size(), 1);
    // The second breakfast dish moves up, then into lunch at its end.
    QVERIFY(cli.run({QStringLiteral("up"), QString::number(menu), QString::number(order[0][1])}).exitCode == 0);
    // Swapped: the dish that was second in slot 1 is now first.
    QCOMPARE(slotOrder(cli.show(menu))[0], QList<int>({order[0][1], order[0][0]}));
    QVERIFY(cli.run({QStringLiteral("move"), QString::number(menu), QString::number(order[0][1]), QStringLiteral("2")}).exitCode == 0);
    const QList<QList<int>> moved = slotOrder(cli.show(menu));
    QCOMPARE(moved[0], QList<int>({order[0][0]}));
    QCOMPARE(moved[1], QList<int>({order[1][0], order[0][1]}));
    // Checks the stored line rows as well as show. DISTINCT collapses every line of the moved dish
    // to one row per slot, so the single value 2 means none of its lines stayed in slot 1.
    QCOMPARE(cli.rows(QStringLiteral("SELECT DISTINCT Meal FROM Ko_Lib_Ry_s WHERE Ko = %1 AND Ry = %2").arg(menu).arg(order[0][1])),
             QStringList({QStringLiteral("2")}));
    QVERIFY(cli.run({QStringLiteral("delete"), QString::number(menu), QString::number(order[0][0])}).exitCode == 0);
    // The slot stays in show's output after losing its only remaining dish. It is just empty, so
    // index 0 still exists.
    QCOMPARE(slotOrder(cli.show(menu))[0], QList<int>());
    // The help lists the command.
    QVERIFY(runCli({QStringLiteral("--help")}).out.contains("menu list"));
}

// The name mixes a single quote, a double quote and a semicolon. It must come back unchanged
// through copy and through an export and import round trip.
void TestCliMenu::quotedNameSurvivesCopyExportImport()
{
    Cli cli;
    const QString name = QStringLiteral("朝'定\"食;x");
    const int a = cli.food(QStringLiteral("A"), {QStringLiteral("01001:100")});
    const int menu = cli.code({QStringLiteral("new"), name});
    QVERIFY(cli.run({QStringLiteral("add"), QString::number(menu), QStringLiteral("2"), QString::number(a)}).exitCode == 0);
    const int copy = cli.code({QStringLiteral("copy"), QString::number(menu)});
    // copy creates a new entry whose code is above its source's.
    QVERIFY(copy > menu);
    QCOMPARE(cli.show(copy).value(QStringLiteral("Name")).toString(), name);
    QVERIFY(QDir().mkpath(cli.tmp(QStringLiteral("out"))));
    const QJsonArray out = cli.json({QStringLiteral("export"), QString::number(menu), QStringLiteral("--to"), cli.tmp(QStringLiteral("out"))}).toArray();
    QCOMPARE(out.size(), 1);
    const QString file = out[0].toObject().value(QStringLiteral("file")).toString();
    // Menu exports are .VTM files, and the reply gives one 'file' entry per exported menu.
    QVERIFY(file.endsWith(QStringLiteral(".VTM")));
    // Taken before the import, so the query below can leave out just the imported row and still
    // compare everything else.
    const QStringList before = cli.rows(QStringLiteral("SELECT Code, Name FROM Ko_Lib ORDER BY Code"));
    const QJsonArray in = cli.json({QStringLiteral("import"), file}).toArray();
    QCOMPARE(in.size(), 1);
    const int imported = in[0].toObject().value(QStringLiteral("Code")).toInt();
    QCOMPARE(cli.show(imported).value(QStringLiteral("Name")).toString(), name);
    QCOMPARE(slotOrder(cli.show(imported)), slotOrder(cli.show(menu)));
    // Nothing else changed: the earlier rows are all still there, one more.
    QCOMPARE(cli.rows(QStringLiteral("SELECT Code, Name FROM Ko_Lib WHERE Code <> %1 ORDER BY Code").arg(imported)), before);
    // A damaged file changes nothing.
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    QFile bad(cli.tmp(QStringLiteral("bad.VTM")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The damaged copy is a good export with its last ten bytes cut off.
    bad.write(bytes.chopped(10));
    bad.close();
    const QStringList all = cli.rows(QStringLiteral("SELECT Code, Name FROM Ko_Lib ORDER BY Code"));
    // The good file comes first. An unchanged Ko_Lib afterwards shows that its menu is not kept
    // when the later file is refused.
    QVERIFY(failsWithOneLine(cli.run({QStringLiteral("import"), file, bad.fileName()})));
    QCOMPARE(cli.rows(QStringLiteral("SELECT Code, Name FROM Ko_Lib ORDER BY Code")), all);
}

void TestCliMenu::refusedRequests_data()
{
    QTest::addColumn<QStringList>("args");
    // 15 is a menu with one breakfast dish (its code 15); 16 a set menu.
    QTest::newRow("show a set menu") << QStringList{QStringLiteral("show"), QStringLiteral("16")};
    // Slot 9 does not exist, and slot 0 below is under the lowest slot code 1. In both rows the
    // final 15 is the food.
    QTest::newRow("add to a missing slot") << QStringList{QStringLiteral("add"), QStringLiteral("15"), QStringLiteral("9"), QStringLiteral("15")};
    QTest::newRow("add to slot 0") << QStringList{QStringLiteral("add"), QStringLiteral("15"), QStringLiteral("0"), QStringLiteral("15")};
    QTest::newRow("move to a missing slot") << QStringList{QStringLiteral("move"), QStringLiteral("15"), QStringLiteral("15"), QStringLiteral("7")};
    // Dish 99 is not in menu 15, whose only dish has code 15.
    QTest::newRow("move a missing dish") << QStringList{QStringLiteral("move"), QStringLiteral("15"), QStringLiteral("99"), QStringLiteral("2")};
    QTest::newRow("name too long") << QStringList{QStringLiteral("new"), QString(21, QChar(0x3042))};
    // Code 16 is a set menu, which the menu command refuses to export, so no file is written to
    // /tmp.
    QTest::newRow("export a set menu") << QStringList{QStringLiteral("export"), QStringLiteral("16"), QStringLiteral("--to"), QStringLiteral("/tmp")};
    QTest::newRow("unknown subcommand") << QStringList{QStringLiteral("frobnicate")};
}

// Only the first row builds the shared folder. Every later row reuses it, which holds only because
// each refused request must leave the table as it found it.
void TestCliMenu::refusedRequests()
{
    QFETCH(QStringList, args);
    if (!m_shared) {
        m_shared = std::make_unique<Cli>();
        Cli *cli = m_shared.get();
        const int a = cli->food(QStringLiteral("A"), {QStringLiteral("01001:100")});
        // These are the codes refusedRequests_data hard-codes. If the numbering in a fresh folder
        // changes, these checks fail here instead of the rows failing for the wrong reason.
        QCOMPARE(a, 15);
        QCOMPARE(cli->code({QStringLiteral("new"), QStringLiteral("献立")}), 15);
        QVERIFY(cli->run({QStringLiteral("add"), QStringLiteral("15"), QStringLiteral("1"), QStringLiteral("15")}).exitCode == 0);
        QCOMPARE(cli->code({QStringLiteral("new"), QStringLiteral("セット")}, QStringLiteral("setlib")), 16);
    }
    const Cli *cli = m_shared.get();
    // All line rows of every entry, ordered by Ko and Code, so a changed value, an added row or a
    // removed row all show up.
    const QStringList before = cli->rows(QStringLiteral("SELECT * FROM Ko_Lib_Ry ORDER BY Ko, Code"));
    QVERIFY(failsWithOneLine(cli->run(args)));
    QCOMPARE(cli->rows(QStringLiteral("SELECT * FROM Ko_Lib_Ry ORDER BY Ko, Code")), before);
}

QTEST_MAIN(TestCliMenu)
#include "tst_cli_menu.moc"
