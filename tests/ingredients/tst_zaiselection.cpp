// The rules under the ingredient windows, without widgets: which foods a tree node and a name search
// list (bound values, wildcards literal, placeholders never), the printed subtitle, the list's sort
// rule, and the unit rules with the storing of a new unit.

#include "TestSession.h"

#include "core/VTMessages.h"
#include "ingredients/TTanUnits.h"
#include "ingredients/TZaiListModel.h"
#include "ingredients/TZaiSctQuery.h"

#include <QTest>

using Q = TZaiSctQuery;
// Registers Node as a Qt metatype so that QTest::addColumn<Q::Node> and QFETCH can carry whole
// tree nodes as data columns.
Q_DECLARE_METATYPE(TZaiSctQuery::Node)

namespace {

// Reads the PecNo of each row in the model's current order, so one comparison checks both which
// foods are listed and their order.
QList<int> pecNosOf(const TZaiListModel &m)
{
    QList<int> out;
    for (int r = 0; r < m.rowCount(); ++r)
        out.append(m.pecNo(r));
    return out;
}

// Builds a tree node for a test row. codes, text and majorText default to empty, which is how the
// root nodes below are written.
Q::Node node(Q::Tab tab, Q::Level level, QList<int> codes = {}, QString text = QString(), QString major = QString())
{
    Q::Node n;
    n.tab = tab;
    n.level = level;
    n.codes = std::move(codes);
    n.text = std::move(text);
    n.majorText = std::move(major);
    return n;
}

} // namespace

// QtTest runs these slots in the order they are declared, and all of them share one session. Rows
// left behind by addUnit (food 90020 and the new units) are therefore added only after filters and
// sortColumns have run.
class TestZaiSelection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void filters_data();
    void filters();
    void subtitle_data();
    void subtitle();
    void textLess_data();
    void textLess();
    void sortColumns();
    void unitCheck_data();
    void unitCheck();
    void addUnit();
    void addUnitRefused();

private:
    // Created in initTestCase and released in cleanupTestCase, so one data folder lasts for the
    // whole test case rather than for each slot.
    std::unique_ptr<TestSession> s;
};

void TestZaiSelection::initTestCase()
{
    // tou_cd and zin_cd of 1 also place the placeholder inside the diabetes and kidney filters.
    // Only the name rule can keep it out, and filters checks that for every row. In the second row
    // the doubled quote stores a single apostrophe, so that name ends in a double quote and an
    // apostrophe.
    s = std::make_unique<TestSession>();
    // A placeholder row in the rice group, named to match a search for "米".
    s->exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd, tou_cd, zin_cd, Ene) "
                           "VALUES (90001, '90001', '（欠番）', 2, 101, 1, 1, 0)"));
    // A food whose name holds the LIKE wildcards and quotes.
    s->exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd, tou_cd, zin_cd, Ene) "
                           "VALUES (90002, '90002', '特製_100%米粉\"''', 2, 101, 0, 0, 95)"));
}

void TestZaiSelection::cleanupTestCase()
{
    s.reset();
}

void TestZaiSelection::filters_data()
{
    QTest::addColumn<Q::Node>("chosen");
    QTest::addColumn<QString>("search");
    // The expected condition is run directly on Zmst in Code, PecNo order. This states each filter
    // independently of the query builder.
    QTest::addColumn<QString>("expected"); // the same foods, written as a condition on Zmst

    // Every listing excludes the placeholder name. The two literal-search rows leave this out
    // because PecNo = 90002 alone already excludes 90001.
    const QString live = QStringLiteral("Name <> '（欠番）'");
    QTest::newRow("food-group root: every food") << node(Q::tbGun, Q::nlRoot) << QString() << live;
    // instr matches a plain substring with no wildcards, so the expected side is itself literal.
    QTest::newRow("food-group root with 米") << node(Q::tbGun, Q::nlRoot) << QStringLiteral("米")
                                            << live + QStringLiteral(" AND instr(Name, '米') > 0");
    QTest::newRow("minor group 101 with 米") << node(Q::tbGun, Q::nlGroup, {101}) << QStringLiteral("米")
                                            << live + QStringLiteral(" AND syou_cd = 101 AND instr(Name, '米') > 0");
    // A major-group node carries the codes of its minor groups, and those codes become an IN list
    // on syou_cd.
    QTest::newRow("major group 穀類") << node(Q::tbGun, Q::nlMajor, {101, 102, 103}) << QString()
                                   << live + QStringLiteral(" AND syou_cd IN (101, 102, 103)");
    QTest::newRow("diabetes root: a group above 0") << node(Q::tbTou, Q::nlRoot) << QString()
                                                    << live + QStringLiteral(" AND tou_cd > 0");
    QTest::newRow("kidney group 3") << node(Q::tbZin, Q::nlGroup, {3}) << QString()
                                    << live + QStringLiteral(" AND zin_cd = 3");
    // Under LIKE, _ and % would match any character and any run of characters, so other names
    // containing "100" after some character would be listed too. A literal search finds only
    // 90002.
    QTest::newRow("wildcards taken literally") << node(Q::tbGun, Q::nlRoot) << QStringLiteral("_100%")
                                               << QStringLiteral("PecNo = 90002");
    QTest::newRow("quotes taken literally") << node(Q::tbGun, Q::nlRoot) << QStringLiteral("粉\"'")
                                            << QStringLiteral("PecNo = 90002");
    // A major node with no codes must list nothing rather than every food. The condition "0" is
    // false for every row, so the expected list is empty.
    QTest::newRow("a major group without minor groups lists nothing") << node(Q::tbGun, Q::nlMajor) << QString()
                                                                      << QStringLiteral("0");
}

void TestZaiSelection::filters()
{
    QFETCH(Q::Node, chosen);
    QFETCH(QString, search);
    QFETCH(QString, expected);
    TZaiListModel m;
    // Build turns the node and the search text into a query, and Load runs it. On failure the
    // model's own error text is printed.
    QVERIFY2(m.Load(s->db(), Q::Build(chosen, search)), qPrintable(m.lastError()));
    QList<int> want;
    for (const QString &row : s->rows(QStringLiteral("SELECT PecNo FROM Zmst WHERE ") + expected + QStringLiteral(" ORDER BY Code, PecNo")))
        want.append(row.toInt());
    QCOMPARE(pecNosOf(m), want);
    // Checked separately so the wildcard rows, whose conditions lack the name rule, still prove
    // the placeholder is absent.
    QVERIFY(!pecNosOf(m).contains(90001));
}

void TestZaiSelection::subtitle_data()
{
    QTest::addColumn<Q::Node>("chosen");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("subTitle");
    // For a minor group the subtitle is the tab prefix, then majorText, a space and the node text:
    // 魚介類 and 生鮮 give "食品群:魚介類 生鮮".
    QTest::newRow("minor group names its major group") << node(Q::tbGun, Q::nlGroup, {1001}, QStringLiteral("生鮮"), QStringLiteral("魚介類"))
                                                       << QString() << QStringLiteral("食品群:魚介類 生鮮");
    // A search adds two spaces and 検索条件: followed by the search text, after the tab prefix and the
    // node text.
    QTest::newRow("root with search") << node(Q::tbGun, Q::nlRoot, {}, QStringLiteral("食品群")) << QStringLiteral("米")
                                      << QStringLiteral("食品群:食品群  検索条件:米");
    QTest::newRow("diabetes group") << node(Q::tbTou, Q::nlGroup, {2}, QStringLiteral("表2(くだもの)")) << QString()
                                    << QStringLiteral("糖尿病交換表:表2(くだもの)");
    QTest::newRow("kidney root") << node(Q::tbZin, Q::nlRoot, {}, QStringLiteral("腎臓病交換表分類")) << QStringLiteral("卵")
                                 << QStringLiteral("腎臓病交換表:腎臓病交換表分類  検索条件:卵");
}

void TestZaiSelection::subtitle()
{
    QFETCH(Q::Node, chosen);
    QFETCH(QString, search);
    QFETCH(QString, subTitle);
    QCOMPARE(Q::Build(chosen, search).SubTitle, subTitle);
}

void TestZaiSelection::textLess_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    // Compared as text, "95" would come after "120" because '9' is greater than '1'. Number cells
    // must compare by value.
    QTest::newRow("95 before 120") << QStringLiteral("95") << QStringLiteral("120") << true;
    QTest::newRow("120 not before 95") << QStringLiteral("120") << QStringLiteral("95") << false;
    QTest::newRow("decimals") << QStringLiteral("9.5") << QStringLiteral("10.0") << true;
    // A parenthesised estimate such as (95.0) is compared as 95.
    QTest::newRow("estimate counts as its number") << QStringLiteral("(95.0)") << QStringLiteral("120.0") << true;
    // "Tr" is not a number, so the two strings compare as text. 'T' is above '0', so "Tr" is not
    // less than "0.1".
    QTest::newRow("marker against number as text") << QStringLiteral("Tr") << QStringLiteral("0.1") << false;
    // As text, "1.0" would be less than "1.00" because it is a prefix. By value they are equal, so
    // the result is false.
    QTest::newRow("equal numbers") << QStringLiteral("1.0") << QStringLiteral("1.00") << false;
}

void TestZaiSelection::textLess()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(TZaiListModel::textLess(a, b), less);
}

void TestZaiSelection::sortColumns()
{
    TZaiListModel m;
    QVERIFY(m.Load(s->db(), Q::Build(node(Q::tbGun, Q::nlGroup, {101}), QString())));
    // Group 101 must already hold more than ten foods, so that the sort checks below compare real
    // orders.
    QVERIFY(m.rowCount() > 10);
    int ene = -1;
    // Column 0 is the caption column, so the search for the Ene field starts at 1. entryOf can
    // return null for a column, which the loop checks.
    for (int c = 1; c < m.columnCount(); ++c)
        if (m.entryOf(c) && m.entryOf(c)->FieldName == QStringLiteral("Ene"))
            ene = c;
    QVERIFY(ene > 0);
    const auto values = [&](int col) {
        QList<double> v;
        for (int r = 0; r < m.rowCount(); ++r)
            v.append(m.cellText(r, col).toDouble());
        return v;
    };
    m.sort(ene, Qt::AscendingOrder);
    QList<double> v = values(ene);
    QVERIFY(std::is_sorted(v.begin(), v.end()));
    m.sort(ene, Qt::DescendingOrder);
    v = values(ene);
    // is_sorted over reverse iterators checks that the values never increase from top to bottom.
    QVERIFY(std::is_sorted(v.rbegin(), v.rend()));

    // Captions compare without regard to case.
    s->exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd) VALUES (90010, 'b0001', 'x', 2, 1801)"));
    s->exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd) VALUES (90011, 'A0001', 'x', 2, 1801)"));
    s->exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd) VALUES (90012, 'c0001', 'x', 2, 1801)"));
    QVERIFY(m.Load(s->db(), Q::Build(node(Q::tbGun, Q::nlGroup, {1801}), QStringLiteral("x"))));
    m.sort(0, Qt::AscendingOrder);
    // This comparison also requires that exactly these three rows are listed for group 1801 with
    // the search "x".
    QCOMPARE(pecNosOf(m), (QList<int>{90011, 90010, 90012}));
    m.sort(0, Qt::DescendingOrder);
    QCOMPARE(pecNosOf(m), (QList<int>{90012, 90010, 90011}));
    // Removed so that later slots do not see these rows. addUnit adds another food to the same
    // group afterwards.
    s->exec(QStringLiteral("DELETE FROM Zmst WHERE PecNo IN (90010, 90011, 90012)"));
}

void TestZaiSelection::unitCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("good") << QStringLiteral("個") << QStringLiteral("50.00") << int(TTanUnits::tfNone) << QString();
    // Five characters is the largest name allowed. The next row, with six, is refused with its own
    // message.
    QTest::newRow("five characters") << QStringLiteral("大さじ１杯") << QStringLiteral("15") << int(TTanUnits::tfNone) << QString();
    QTest::newRow("no name") << QString() << QStringLiteral("50") << int(TTanUnits::tfName) << VTMessages::Msg25;
    QTest::newRow("blank name") << QStringLiteral("  ") << QStringLiteral("50") << int(TTanUnits::tfName) << VTMessages::Msg25;
    QTest::newRow("six characters") << QStringLiteral("大さじ１杯分") << QStringLiteral("15") << int(TTanUnits::tfName)
                                    << QStringLiteral("単位名称は5文字以内で入力してください。");
    QTest::newRow("weight 0") << QStringLiteral("個") << QStringLiteral("0.00") << int(TTanUnits::tfWeight) << VTMessages::Msg26;
    // 0.004 rounds to 0.00 at two decimals, so it counts as a weight of zero.
    QTest::newRow("weight rounding to 0.00") << QStringLiteral("個") << QStringLiteral("0.004") << int(TTanUnits::tfWeight) << VTMessages::Msg26;
    QTest::newRow("weight text") << QStringLiteral("個") << QStringLiteral("abc") << int(TTanUnits::tfWeight) << VTMessages::Msg26;
    QTest::newRow("weight negative") << QStringLiteral("個") << QStringLiteral("-5") << int(TTanUnits::tfWeight) << VTMessages::Msg26;
    QTest::newRow("weight not finite") << QStringLiteral("個") << QStringLiteral("inf") << int(TTanUnits::tfWeight) << VTMessages::Msg26;
    // When both fields are bad, only the name is reported.
    QTest::newRow("name checked first") << QString() << QStringLiteral("0") << int(TTanUnits::tfName) << VTMessages::Msg25;
}

void TestZaiSelection::unitCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, weight);
    QFETCH(int, field);
    QFETCH(QString, message);
    QString got;
    // Check returns the field that is in error and writes the message through the pointer. The
    // field is compared as an int because the data column holds ints.
    QCOMPARE(int(TTanUnits::Check(name, weight, &got)), field);
    QCOMPARE(got, message);
}

void TestZaiSelection::addUnit()
{
    const int rice = s->scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088'")).toInt();
    QVERIFY(rice > 0);
    // The template gives this food units 1 and 2 with jun 1 and 2. This is the starting point for
    // the codes expected below.
    QCOMPARE(s->rows(QStringLiteral("SELECT tan_cd, jun FROM tan_m WHERE PecNo = %1 ORDER BY tan_cd").arg(rice)),
             (QStringList{QStringLiteral("1|1"), QStringLiteral("2|2")}));
    TTaniRec rec;
    rec.PecNo = rice;
    rec.tan = QStringLiteral("茶碗");
    rec.jyuuryou = 150;
    QString error;
    QVERIFY2(TTanUnits::AddUnit(*s->con(), &rec, &error), qPrintable(error));
    // The new unit takes the next code and the next jun after the highest existing ones. syoku_cd
    // is filled from the food's Code.
    QCOMPARE(rec.cd, 3);
    QCOMPARE(rec.jun, 3);
    QCOMPARE(rec.syoku_cd, QStringLiteral("01088"));
    // Cleared so that the second call starts from the same state as a fresh record. It then
    // receives code 4.
    rec.cd = 0;
    rec.tan = QStringLiteral("おにぎり");
    rec.jyuuryou = 100.5;
    QVERIFY2(TTanUnits::AddUnit(*s->con(), &rec, &error), qPrintable(error));
    QCOMPARE(rec.cd, 4);
    QCOMPARE(s->rows(QStringLiteral("SELECT Z_Code, tan_cd, tan, jun, jyuuryou FROM tan_m WHERE PecNo = %1 AND tan_cd > 2 ORDER BY tan_cd").arg(rice)),
             (QStringList{QStringLiteral("01088|3|茶碗|3|150"), QStringLiteral("01088|4|おにぎり|4|100.5")}));
    // A successful add leaves no transaction open on the shared connection.
    QVERIFY(!s->con()->inTransaction());

    // A food without any unit row still never gets the codes of "g" and "kg".
    s->exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd) VALUES (90020, '90020', '自家製', 2, 1801)"));
    TTaniRec bare;
    bare.PecNo = 90020;
    bare.tan = QStringLiteral("袋");
    bare.jyuuryou = 30;
    QVERIFY2(TTanUnits::AddUnit(*s->con(), &bare, &error), qPrintable(error));
    QCOMPARE(bare.cd, 3);
    // The food has no unit rows, so jun starts at 1 while the code still starts at 3.
    QCOMPARE(bare.jun, 1);
}

void TestZaiSelection::addUnitRefused()
{
    const int rice = s->scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01083'")).toInt();
    const QString units = QStringLiteral("SELECT PecNo, tan_cd, tan, jun, jyuuryou FROM tan_m ORDER BY PecNo, tan_cd");
    // A snapshot of every unit row, compared at the end to show that no refusal stored anything.
    const QStringList before = s->rows(units);
    TTaniRec rec;
    rec.PecNo = rice;
    rec.tan = QStringLiteral("杯");
    rec.jyuuryou = 10;
    QString error;

    // A weight of 0 and an unknown food: refused, nothing stored.
    TTaniRec zero = rec;
    zero.jyuuryou = 0;
    QVERIFY(!TTanUnits::AddUnit(*s->con(), &zero, &error));
    QCOMPARE(error, VTMessages::Msg26);
    TTaniRec unknown = rec;
    unknown.PecNo = 987654;
    QVERIFY(!TTanUnits::AddUnit(*s->con(), &unknown, &error));
    // An unknown food is refused, and the record's code stays 0.
    QCOMPARE(unknown.cd, 0);

    // The food's units cannot be read: no unit with a made-up code is stored.
    s->exec(QStringLiteral("ALTER TABLE tan_m RENAME TO tan_m_away"));
    error.clear();
    QVERIFY(!TTanUnits::AddUnit(*s->con(), &rec, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(rec.cd, 0);
    // A failed read leaves no transaction open.
    QVERIFY(!s->con()->inTransaction());
    s->exec(QStringLiteral("ALTER TABLE tan_m_away RENAME TO tan_m"));

    // The row cannot be written: rolled back, reported.
    s->exec(QStringLiteral("CREATE TEMP TRIGGER no_units BEFORE INSERT ON tan_m BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    error.clear();
    QVERIFY(!TTanUnits::AddUnit(*s->con(), &rec, &error));
    QVERIFY2(error.contains(QStringLiteral("disk full")), qPrintable(error));
    QVERIFY(!s->con()->inTransaction());
    s->exec(QStringLiteral("DROP TRIGGER no_units"));

    // All four refusals together left the unit table exactly as it was.
    QCOMPARE(s->rows(units), before);
}

// QTEST_GUILESS_MAIN runs the test with a QCoreApplication, since no widgets are created.
QTEST_GUILESS_MAIN(TestZaiSelection)
#include "tst_zaiselection.moc"
