// The food editor's line table without a window: putting foods into rows, the net and prepare rules,
// units, totals and ratios, delete and move, several foods at a row, lines whose unit is gone.

#include "FoodLibSession.h"

#include "dishes/TRyLineTable.h"
#include "ingredients/TComboZmst.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A food of the master with a refuse ratio and a weight change of our choosing.
int foodWith(const TestSession &s, int pecNo, double ref, double wca)
{
    // Writes the refuse ratio and weight change straight into the master row of pecNo, so any
    // table built afterwards reads these values when the food is put in. A failed update stops the
    // whole run through qFatal, not just the current case. pecNo comes back unchanged so the call
    // can sit inside putFood.
    QSqlQuery q(s.db());
    q.prepare(QStringLiteral("UPDATE Zmst SET Ref = ?, Wca = ? WHERE PecNo = ?"));
    q.addBindValue(ref);
    q.addBindValue(wca);
    q.addBindValue(pecNo);
    if (!q.exec())
        qFatal("cannot set the ratios");
    return pecNo;
}

// Loads the unit list of one food and returns the record with the given code. A failed load or an
// absent code stops the run, so callers only ever get a unit that exists.
TanniRecord unit(const TestSession &s, int pecNo, int code)
{
    TTanniList units;
    if (!TTanniList::Load(s.db(), pecNo, &units) || !units.GetTanni(code))
        qFatal("no unit %d of %d", code, pecNo);
    // GetTanni was checked as non-null just above, and dereferencing it returns a copy of the
    // record.
    return *units.GetTanni(code);
}

} // namespace

// Each slot builds its own TestSession and table, and data-driven slots do so again for every data
// row.
class TestRyLineTable : public QObject
{
    Q_OBJECT
private slots:
    void typedNumberTakesFirstFoodStartingWithIt();
    void amountRules_data();
    void amountRules();
    void badAmountChangesNothing_data();
    void badAmountChangesNothing();
    void unitChangeKeepsTheNumber();
    void replacingTheFoodResetsUnitKeepsAmounts();
    void ratiosStayBesideTheirLines_data();
    void ratiosStayBesideTheirLines();
    void severalFoodsGoInAtTheRow_data();
    void severalFoodsGoInAtTheRow();
    void lineWithoutUnitIsShownAndKept();
    void lookupListIsReadAgainOnlyAfterAChange_data();
    void lookupListIsReadAgainOnlyAfterAChange();
    void positioningInMemoryFollowsTheQuery_data();
    void positioningInMemoryFollowsTheQuery();
};

void TestRyLineTable::typedNumberTakesFirstFoodStartingWithIt()
{
    TestSession s;
    // The smallest Code that begins with 1001 in the lookup view is the food that putTypedNumber
    // should pick.
    const QString expected = s.scalar(QStringLiteral("SELECT Code FROM ComboZmst WHERE Code LIKE '1001%' ORDER BY Code LIMIT 1")).toString();
    QVERIFY(!expected.isEmpty());
    // The unit with the lowest jun of that food is the one a new line is expected to start in.
    const QString firstUnit = s.scalar(QStringLiteral("SELECT tan FROM tan_m JOIN Zmst ON Zmst.PecNo = tan_m.PecNo "
                                                      "WHERE Zmst.Code = ? ORDER BY jun LIMIT 1"), {expected}).toString();
    // The dish code is 20, and every line put into this table is expected to carry Code 20, as
    // checked below.
    TRyLineTable t(s.db(), 20);
    QSignalSpy edited(&t, &TRyLineTable::linesEdited);
    // Putting a food into the new row turns that row into a line and adds a fresh new row below
    // it, so there is one line and two rows.
    QVERIFY(t.putTypedNumber(t.newRow(), QStringLiteral("1001"), 0));
    QCOMPARE(t.lineCount(), 1);
    QCOMPARE(t.rowCount(), 2);
    const RyDataRecord *l = t.line(0);
    QCOMPARE(l->ZaiCode, expected);
    QCOMPARE(l->TanniName, firstUnit);
    QCOMPARE(l->Code, 20);
    // A new line starts with both amounts at zero, shown with two decimals.
    QCOMPARE(t.index(0, TRyLineTable::ColNet).data().toString(), QStringLiteral("0.00"));
    QCOMPARE(t.index(0, TRyLineTable::ColPrepare).data().toString(), QStringLiteral("0.00"));
    QVERIFY(!edited.isEmpty());

    // A number no food starts with takes the food the lookup showed.
    QCOMPARE(TComboZmst::CodeZaiFilter(s.db(), QStringLiteral("99999"), 0, 7), 7);
    // An exact number with its record number goes to that record.
    QCOMPARE(TComboZmst::CodeZaiFilter(s.db(), l->ZaiCode, l->PecNo, 0), l->PecNo);
    // Wildcards are plain characters.
    QCOMPARE(TComboZmst::CodeZaiFilter(s.db(), QStringLiteral("%"), 0, 3), 3);
}

// Each row gives the refuse and weight change ratios, the column typed into, the text typed and
// the expected net and prepare texts. The column not typed into is derived from the one that was.
void TestRyLineTable::amountRules_data()
{
    QTest::addColumn<double>("ref");
    QTest::addColumn<double>("wca");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("prepare");
    const int N = TRyLineTable::ColNet, P = TRyLineTable::ColPrepare;
    // A net of 90 with 10 % refuse gives a prepare of 90 / 0.9 = 100. Going the other way, a
    // prepare of 50 loses 10 % and gives a net of 45.
    QTest::newRow("net 90, refuse 10") << 10.0 << 0.0 << N << QStringLiteral("90") << QStringLiteral("90.00") << QStringLiteral("100.00");
    QTest::newRow("prepare 50, refuse 10") << 10.0 << 0.0 << P << QStringLiteral("50") << QStringLiteral("45.00") << QStringLiteral("50.00");
    // With a weight change of 250 the net is 2.5 times the prepare, so a net of 250 pairs with a
    // prepare of 100 in both directions.
    QTest::newRow("net 250, weight change 250") << 0.0 << 250.0 << N << QStringLiteral("250") << QStringLiteral("250.00") << QStringLiteral("100.00");
    QTest::newRow("prepare 100, weight change 250") << 0.0 << 250.0 << P << QStringLiteral("100") << QStringLiteral("250.00") << QStringLiteral("100.00");
    // 1.005 must round up to 1.01, not down to the nearest binary value 1.00.
    QTest::newRow("net rounded half up") << 0.0 << 0.0 << N << QStringLiteral("1.005") << QStringLiteral("1.01") << QStringLiteral("1.01");
    // 10 / 0.7 = 14.2857…, which is shown as 14.29.
    QTest::newRow("refuse 30, each step rounded") << 30.0 << 0.0 << N << QStringLiteral("10") << QStringLiteral("10.00") << QStringLiteral("14.29");
    // A 100 % refuse is not used as a divisor; prepare simply stays equal to net.
    QTest::newRow("refuse 100 not applied") << 100.0 << 0.0 << N << QStringLiteral("12") << QStringLiteral("12.00") << QStringLiteral("12.00");
    // An empty text counts as 0 in both columns.
    QTest::newRow("empty is 0") << 10.0 << 0.0 << N << QString() << QStringLiteral("0.00") << QStringLiteral("0.00");
}

void TestRyLineTable::amountRules()
{
    QFETCH(double, ref);
    QFETCH(double, wca);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, net);
    QFETCH(QString, prepare);
    TestSession s;
    // The ratios are written before the table exists, so putFood picks up this case's values.
    const int food = foodWith(s, 3, ref, wca);
    TRyLineTable t(s.db(), 20);
    QVERIFY(t.putFood(t.newRow(), food));
    // setData on the chosen column follows the same conversion path as typing a value.
    QVERIFY(t.setData(t.index(0, column), typed));
    QCOMPARE(t.index(0, TRyLineTable::ColNet).data().toString(), net);
    QCOMPARE(t.index(0, TRyLineTable::ColPrepare).data().toString(), prepare);
}

// Each text must be refused by both setNet and setPrepare.
void TestRyLineTable::badAmountChangesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("letters") << QStringLiteral("1a");
    QTest::newRow("two points") << QStringLiteral("1.2.3");
    QTest::newRow("negative") << QStringLiteral("-5");
    QTest::newRow("not finite") << QStringLiteral("inf");
}

void TestRyLineTable::badAmountChangesNothing()
{
    QFETCH(QString, typed);
    TestSession s;
    TRyLineTable t(s.db(), 20);
    QVERIFY(t.putFood(t.newRow(), foodWith(s, 3, 10, 0)));
    // A known state is set first: net 90 with 10 % refuse gives prepare 100, so the checks below
    // can show that nothing moved.
    QVERIFY(t.setNet(0, QStringLiteral("90")));
    // The spy is created after the setup, so it only sees signals caused by the refused edits.
    QSignalSpy edited(&t, &TRyLineTable::linesEdited);
    QVERIFY(!t.setNet(0, typed));
    QVERIFY(!t.setPrepare(0, typed));
    QVERIFY(edited.isEmpty());
    // Syoumi holds the net and Junbi the prepare as numbers; both keep the values set before the
    // refused edits.
    QCOMPARE(t.line(0)->Syoumi, 90.0);
    QCOMPARE(t.line(0)->Junbi, 100.0);
    // The new row takes no amount.
    QVERIFY(!t.setNet(t.newRow(), QStringLiteral("5")));
    // A refused amount on the new row does not create a line.
    QCOMPARE(t.lineCount(), 1);
}

void TestRyLineTable::unitChangeKeepsTheNumber()
{
    TestSession s;
    TRyLineTable t(s.db(), 20);
    // Food 3 starts in a unit that counts one to one in the total, so a net of 0.5 totals 0.5.
    QVERIFY(t.putFood(t.newRow(), 3));
    QVERIFY(t.setNet(0, QStringLiteral("0.5")));
    QCOMPARE(t.netTotal(), 0.5);
    // Unit code 2 of food 3 is kg. The typed 0.50 stays as it is, while the total converts it to
    // 500.
    QVERIFY(t.setUnit(0, unit(s, 3, 2)));
    QCOMPARE(t.line(0)->TanniName, QStringLiteral("kg"));
    QCOMPARE(t.index(0, TRyLineTable::ColNet).data().toString(), QStringLiteral("0.50"));
    QCOMPARE(t.netTotal(), 500.0);
    // The prepare total is scaled by the same factor of 1000.
    QCOMPARE(t.prepareTotal(), 1000.0 * t.line(0)->Junbi);
    // A record with unit code 0 is refused, and the line keeps unit 2.
    QVERIFY(!t.setUnit(0, TanniRecord{0, QStringLiteral("新規追加"), 1}));
    QCOMPARE(t.line(0)->Tanni, 2);
}

void TestRyLineTable::replacingTheFoodResetsUnitKeepsAmounts()
{
    TestSession s;
    TRyLineTable t(s.db(), 20);
    QVERIFY(t.putFood(t.newRow(), 3));
    QVERIFY(t.setNet(0, QStringLiteral("2")));
    // The prepare worked out from food 3's ratios is kept, so the check below can show it survives
    // the food change.
    const double prepare = t.line(0)->Junbi;
    QVERIFY(t.setUnit(0, unit(s, 3, 2)));
    // Replacing the food resets the unit to code 1 ("g") but leaves Syoumi and Junbi exactly as
    // they were with food 3.
    QVERIFY(t.putFood(0, 5));
    const RyDataRecord *l = t.line(0);
    QCOMPARE(l->PecNo, 5);
    QCOMPARE(l->Tanni, 1);
    QCOMPARE(l->TanniName, QStringLiteral("g"));
    QCOMPARE(l->Syoumi, 2.0);
    QCOMPARE(l->Junbi, prepare);
    // ZaiCode follows the new food's Code from Zmst.
    QCOMPARE(l->ZaiCode, s.scalar(QStringLiteral("SELECT Code FROM Zmst WHERE PecNo = 5")).toString());
    // The same food again keeps the unit.
    QVERIFY(t.setUnit(0, unit(s, 5, 2)));
    QVERIFY(t.putFood(0, 5));
    QCOMPARE(t.line(0)->Tanni, 2);
    // An unknown record number is refused, and the line keeps food 5.
    QVERIFY(!t.putFood(0, 999999));
    QCOMPARE(t.line(0)->PecNo, 5);
}

using Edit = std::function<bool(TRyLineTable &)>;

// Each row gives an edit run on lines a, b and c, the food order expected afterwards, and the
// ratio shown beside each line. An edit that returns false fails the case.
void TestRyLineTable::ratiosStayBesideTheirLines_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("ratios");
    // Lines of 10, 30 and 60 g: 10, 30 and 60 %.
    QTest::newRow("as entered") << Edit([](TRyLineTable &) { return true; })
                                << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"10.00"_s, u"30.00"_s, u"60.00"_s};
    // Without b the total is 70 g, so 10 / 70 = 14.29 % and 60 / 70 = 85.71 %.
    QTest::newRow("delete the middle") << Edit([](TRyLineTable &t) { return t.removeLine(1); })
                                       << QStringList{u"a"_s, u"c"_s} << QStringList{u"14.29"_s, u"85.71"_s};
    // A target of 7 lies past the end, so a becomes the last line; each ratio moves with its own
    // line.
    QTest::newRow("drag the first past the end") << Edit([](TRyLineTable &t) { return t.moveLine(0, 7); })
                                                 << QStringList{u"b"_s, u"c"_s, u"a"_s} << QStringList{u"30.00"_s, u"60.00"_s, u"10.00"_s};
    QTest::newRow("drag the last to the top") << Edit([](TRyLineTable &t) { return t.moveLine(2, 0); })
                                              << QStringList{u"c"_s, u"a"_s, u"b"_s} << QStringList{u"60.00"_s, u"10.00"_s, u"30.00"_s};
    // canMoveUp is static and works from the row and the line count alone; row 0 is never allowed
    // to go up.
    QTest::newRow("the first cannot go up") << Edit([](TRyLineTable &t) { return !TRyLineTable::canMoveUp(0, t.lineCount()); })
                                            << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"10.00"_s, u"30.00"_s, u"60.00"_s};
    // Row 3 is the new row, and it can be neither removed nor moved.
    QTest::newRow("the new row cannot go") << Edit([](TRyLineTable &t) { return !t.removeLine(t.newRow()) && !t.moveLine(3, 0); })
                                           << QStringList{u"a"_s, u"b"_s, u"c"_s} << QStringList{u"10.00"_s, u"30.00"_s, u"60.00"_s};
}

void TestRyLineTable::ratiosStayBesideTheirLines()
{
    QFETCH(Edit, edit);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, ratios);
    TestSession s;
    TRyLineTable t(s.db(), 20);
    // foods maps each letter to its record number, and grams maps it to the net typed for it.
    const QMap<QString, int> foods{{u"a"_s, 3}, {u"b"_s, 5}, {u"c"_s, 6}};
    const QMap<QString, QString> grams{{u"a"_s, u"10"_s}, {u"b"_s, u"30"_s}, {u"c"_s, u"60"_s}};
    for (const QString &k : {u"a"_s, u"b"_s, u"c"_s}) {
        QVERIFY(t.putFood(t.newRow(), foods.value(k)));
        // lineCount() - 1 is the line that the new row has just become.
        QVERIFY(t.setNet(t.lineCount() - 1, grams.value(k)));
    }
    QVERIFY(edit(t));
    QCOMPARE(t.lineCount(), numbers.size());
    for (int r = 0; r < numbers.size(); ++r) {
        QCOMPARE(t.line(r)->PecNo, foods.value(numbers.at(r)));
        // The net column still shows each food's own grams after the edit, so amounts travel with
        // their lines.
        QCOMPARE(t.index(r, TRyLineTable::ColNet).data().toString(), grams.value(numbers.at(r)) + u".00"_s);
        QCOMPARE(t.index(r, TRyLineTable::ColRatio).data().toString(), ratios.at(r));
    }
    // The new row has no amount, so its ratio reads 0.00.
    QCOMPARE(t.index(t.newRow(), TRyLineTable::ColRatio).data().toString(), u"0.00"_s);
}

// Each row gives where to insert, the foods to insert, the record numbers of all lines afterwards,
// and the row that insertFoods should return for the last food it placed.
void TestRyLineTable::severalFoodsGoInAtTheRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("foods");
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<int>("last");
    // Lines 3, 5 and 6 to begin with.
    QTest::newRow("two at the new row") << 3 << QList<int>{8, 9} << QList<int>{3, 5, 6, 8, 9} << 4;
    // At a line, the first food replaces that line (3 is gone) and the rest are inserted right
    // after it: 8, 9, 10, then 5 and 6, with the last on row 2.
    QTest::newRow("three at the first line") << 0 << QList<int>{8, 9, 10} << QList<int>{8, 9, 10, 5, 6} << 2;
    // A single food only replaces the line it is dropped on.
    QTest::newRow("one at the middle") << 1 << QList<int>{8} << QList<int>{3, 8, 6} << 1;
    // The unknown 999999 is skipped, so 9 is the food that replaces row 1.
    QTest::newRow("an unknown food is left out") << 1 << QList<int>{999999, 9} << QList<int>{3, 9, 6} << 1;
}

void TestRyLineTable::severalFoodsGoInAtTheRow()
{
    QFETCH(int, row);
    QFETCH(QList<int>, foods);
    QFETCH(QList<int>, lines);
    QFETCH(int, last);
    TestSession s;
    TRyLineTable t(s.db(), 20);
    for (int p : {3, 5, 6})
        QVERIFY(t.putFood(t.newRow(), p));
    QCOMPARE(t.insertFoods(row, foods), last);
    QList<int> got;
    for (const RyDataRecord *l : t.lines())
        got.append(l->PecNo);
    QCOMPARE(got, lines);
}

void TestRyLineTable::lineWithoutUnitIsShownAndKept()
{
    FoodLibSession s;
    // Adds a unit with code 3 to food 4, so that the dish below can be saved with a line in that
    // unit.
    s.exec(QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) SELECT Code, 4, 3, '枚', 3, 10 FROM Zmst WHERE PecNo = 4"));
    // Dish "a" gets three lines; the middle one, with 2 in the net column, is the one whose unit
    // goes missing.
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10), s.line(4, 2, 3), s.line(2, 20)});
    // After this delete, the stored middle line refers to a unit code that no longer exists.
    s.exec(QStringLiteral("DELETE FROM tan_m WHERE PecNo = 4 AND tan_cd = 3"));
    // The stored rows are snapshotted, so the save below can be shown to write them back
    // unchanged.
    const QStringList before = s.rows(QStringLiteral("SELECT sort_no, PecNo, Syoumi, Junbi, Tanni FROM Ry_Lib_s WHERE Ry = %1 ORDER BY sort_no")
                                          .arg(f->FileCode()));
    TRyLineTable t(s.db(), f->FileCode());
    // LoadEditLines fills the table's line list directly, so linesReset has to follow to bring the
    // model up to date.
    QVERIFY(f->LoadEditLines(t.lines()));
    t.linesReset();
    QCOMPARE(t.lineCount(), 3);
    QCOMPARE(t.unitMissingRows(), QList<int>{1});
    QCOMPARE(t.index(1, TRyLineTable::ColUnit).data().toString(), QStringLiteral("(単位なし)"));
    QCOMPARE(t.index(1, TRyLineTable::ColNet).data().toString(), QStringLiteral("2.00"));
    // 10 + 20 = 30: the line without a unit keeps its amount but is left out of the total.
    QCOMPARE(t.netTotal(), 30.0);
    // Saving keeps the missing unit code as it was instead of dropping or changing the line.
    QVERIFY(f->SaveLines(t.lines(), QStringLiteral("1"), QStringLiteral("100")));
    QCOMPARE(s.rows(QStringLiteral("SELECT sort_no, PecNo, Syoumi, Junbi, Tanni FROM Ry_Lib_s WHERE Ry = %1 ORDER BY sort_no")
                        .arg(f->FileCode())),
             before);
    // Choosing a unit puts the line back into the totals.
    QVERIFY(t.setUnit(1, unit(s, 4, 1)));
    QVERIFY(t.unitMissingRows().isEmpty());
    // With unit 1, the 2 of that line counts again: 30 + 2 = 32.
    QCOMPARE(t.netTotal(), 32.0);
}

// Each row gives the SQL change, whether it runs on a second connection, whether the shared list
// must be a new object, and the expected name of food 1.
void TestRyLineTable::lookupListIsReadAgainOnlyAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("otherConnection");
    QTest::addColumn<bool>("readAgain");
    QTest::addColumn<QString>("name"); // of food 1 afterwards in the list
    QTest::newRow("nothing") << QString() << false << false << QString();
    // Ref is not part of what the list shows, so changing it must not cause a re-read.
    QTest::newRow("a nutrient value") << QStringLiteral("UPDATE Zmst SET Ref = Ref + 1 WHERE PecNo = 1") << false << false << QString();
    QTest::newRow("a name") << QStringLiteral("UPDATE Zmst SET Name = '改名' WHERE PecNo = 1") << false << true << QStringLiteral("改名");
    QTest::newRow("a food deleted") << QStringLiteral("DELETE FROM Zmst WHERE PecNo = 2") << false << true << QString();
    QTest::newRow("a name, by another program") << QStringLiteral("UPDATE Zmst SET Name = '別名' WHERE PecNo = 1") << true << true
                                                << QStringLiteral("別名");
}

// The list the editors share is kept through a session and read again when, and only when, the
// foods it lists changed, on this connection or by another one.
void TestRyLineTable::lookupListIsReadAgainOnlyAfterAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, otherConnection);
    QFETCH(bool, readAgain);
    QFETCH(QString, name);
    TestSession s;
    // The first call loads the list; a second call with nothing changed must return the very same
    // pointer.
    const std::shared_ptr<TComboZmst> first = TComboZmst::shared(s.db());
    QVERIFY(first);
    const int rows = first->rowCount();
    // More than 100 rows shows that the full master was loaded.
    QVERIFY(rows > 100);
    QCOMPARE(TComboZmst::shared(s.db()), first);
    if (otherConnection) {
        const QString name2 = QStringLiteral("other");
        {
            // The handle and query live inside braces so that every copy is gone before
            // removeDatabase, which Qt otherwise warns about as a connection still in use.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name2);
            // The second connection opens the same database file through its path.
            other.setDatabaseName(s.folder().path() + QStringLiteral("/ZMSTF.mdb"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY2(q.exec(change), qPrintable(q.lastError().text()));
            other.close();
        }
        QSqlDatabase::removeDatabase(name2);
    } else if (!change.isEmpty()) {
        s.exec(change);
    }
    const std::shared_ptr<TComboZmst> now = TComboZmst::shared(s.db());
    QVERIFY(now);
    // A new list object is expected exactly when readAgain is true.
    QCOMPARE(now != first, readAgain);
    if (!name.isEmpty())
        QCOMPARE(now->name(now->rowOfPecNo(1)), name);
    // After a delete, the list is one row shorter and the deleted food is no longer found (-1).
    if (change.startsWith(QStringLiteral("DELETE"))) {
        QCOMPARE(now->rowCount(), rows - 1);
        QCOMPARE(now->rowOfPecNo(2), -1);
    }
    // Number and name of every row come back from the one text buffer as the view has them.
    const int r = now->rowOfPecNo(1);
    // The view's ComboTxt is the code, the ideographic space U+3000, and the name, and the list
    // must rebuild the same text.
    QCOMPARE(now->code(r) + QChar(0x3000) + now->name(r),
             s.scalar(QStringLiteral("SELECT ComboTxt FROM ComboZmst WHERE PecNo = 1")).toString());
    // The display data of column 0 equals comboText for the same row.
    QCOMPARE(now->data(now->index(r, 0)).toString(), now->comboText(r));
    const int last = now->rowCount() - 1;
    // The last row matches the view's last row by Code and then PecNo, so the list uses the same
    // order as the view.
    QCOMPARE(now->comboText(last), s.scalar(QStringLiteral("SELECT ComboTxt FROM ComboZmst ORDER BY Code DESC, PecNo DESC LIMIT 1")).toString());
}

void TestRyLineTable::positioningInMemoryFollowsTheQuery_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withPecNo"); // the record number of the food found by the text itself
    // The texts include empty input, leading zeros, numbers that no food starts with, and the LIKE
    // wildcards % and _ and a backslash, all of which must match as plain characters.
    for (const char *t : {"", "0", "01", "010", "1001", "06061", "1", "17", "18", "2", "99999", "%", "0_", "\\"}) {
        QTest::newRow(t) << QString::fromLatin1(t) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 with its record number").arg(QLatin1StringView(t)))) << QString::fromLatin1(t) << true;
    }
}

// The pop-up positions from the list in memory by the rule of the positioning query.
void TestRyLineTable::positioningInMemoryFollowsTheQuery()
{
    QFETCH(QString, text);
    QFETCH(bool, withPecNo);
    TestSession s;
    // A list of its own, loaded directly rather than taken from the shared one.
    TComboZmst list;
    QVERIFY(list.load(s.db()));
    int pecNo = 0;
    if (withPecNo) {
        // The last food with the number the text begins, so that the exact match is not simply the first.
        pecNo = s.scalar(QStringLiteral("SELECT PecNo FROM ComboZmst WHERE Code = (SELECT Code FROM ComboZmst WHERE Code LIKE ? "
                                        "ORDER BY Code LIMIT 1) ORDER BY PecNo DESC LIMIT 1"),
                         {text + u'%'}).toInt();
        // pecNo stays 0 when no code begins with the text; the text is then kept and searched
        // without a record number.
        if (pecNo > 0)
            text = s.scalar(QStringLiteral("SELECT Code FROM ComboZmst WHERE PecNo = ?"), {pecNo}).toString();
    }
    // The in-memory filter must give the same answer as the database query for the same text,
    // record number and fallback of 7.
    QCOMPARE(list.CodeZaiFilter(text, pecNo, 7), TComboZmst::CodeZaiFilter(s.db(), text, pecNo, 7));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no window system.
QTEST_GUILESS_MAIN(TestRyLineTable)
#include "tst_rylinetable.moc"
