// Filling the calculation work table: grams per person from foods, editor lines, set menus and diaries.

#include "CalcFixture.h"

#include "calculation/TCalc.h"
#include "calculation/TCalcTable.h"

#include <QTest>

namespace {

// Food number of the rice fixture. Both numbers come back as PecNo in the rows the tests read.
const int kRice = 900001;
const int kCarrot = 900002;

// Adds rice (342 kcal, 6.1 g protein per 100 g) and carrot (35 kcal, 0.7 g). The expected figures
// in the tests below treat unit 1 as grams, unit 2 as 1000 g and unit 3 as 50 g.
void addTwoFoods(const CalcFixture &f)
{
    f.addFood({kRice, 101, CalcFixture::touCode(1), CalcFixture::zinCode(1), 2,
               {{QStringLiteral("Ene"), 342}, {QStringLiteral("Pro"), 6.1}}});
    f.addFood({kCarrot, 601, CalcFixture::touCode(6), CalcFixture::zinCode(3), 2,
               {{QStringLiteral("Ene"), 35}, {QStringLiteral("Pro"), 0.7}}});
}

double sumOf(const CalcFixture &f, const QString &sql)
{
    return f.rows(sql).value(0).value(QStringLiteral("s")).toDouble();
}

} // namespace

class TestCalcTable : public QObject
{
    Q_OBJECT
private slots:
    void foodGramsPerServing_data();
    void foodGramsPerServing();
    void foodLeavesOutLinesWithoutUnit();
    void foodFiguresEqualIndependentComputation();
    void editorLines_data();
    void editorLines();
    void setMenu_data();
    void setMenu();
    void setMenuRowsAreNotCountedTwice();
    void setMenuFillsOnlyItsOwnRows();
    void fillReplacesPreviousRows();
    void failedFillKeepsPreviousRowsAndLogs();
    void fillInsideCallersTransaction();
    void dayMenu_data();
    void dayMenu();
    void diaryPeriod();
    void energyBalancePerDay();
};

// Each row traces one line through grams / servings. "4 servings of 2 pieces" is 2 × 50 g / 4 = 25
// g, and "0.5 kg for 2" is 0.5 × 1000 / 2 = 250 g. Zero servings and a null QVariant are both
// expected to divide by 1.
void TestCalcTable::foodGramsPerServing_data()
{
    QTest::addColumn<QVariant>("servings");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("tanni");
    QTest::addColumn<double>("expected");
    QTest::newRow("4 servings of 2 pieces of 50 g") << QVariant(4) << 2.0 << 3 << 25.0;
    QTest::newRow("grams, one serving") << QVariant(1) << 80.0 << 1 << 80.0;
    QTest::newRow("0.5 kg for 2") << QVariant(2) << 0.5 << 2 << 250.0;
    QTest::newRow("3 servings, not a whole gram") << QVariant(3) << 100.0 << 1 << 100.0 / 3;
    QTest::newRow("0 servings count as one") << QVariant(0) << 30.0 << 1 << 30.0;
    QTest::newRow("no servings count as one") << QVariant() << 30.0 << 1 << 30.0;
}

// Uses a fresh fixture per data row, so only library food 20's single line is in w_CalcData.
// Besides the grams, it checks that a food fill sets RCode and leaves KCode and DCode at 0 and
// Meal NULL.
void TestCalcTable::foodGramsPerServing()
{
    QFETCH(QVariant, servings);
    QFETCH(double, amount);
    QFETCH(int, tanni);
    QFETCH(double, expected);
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.addLibraryFood(20, servings, {{kRice, amount, tanni}});
    QString err;
    // Passes the error text to QVERIFY2, so a failed insert prints the database's reason rather
    // than a bare false.
    QVERIFY2(TCalcTable::InsertFood(20, &err), qPrintable(err));
    const QList<QVariantMap> rows = f.rows(QStringLiteral("SELECT * FROM w_CalcData"));
    QCOMPARE(rows.size(), 1);
    // QCOMPARE on doubles is a fuzzy compare, so 100.0 / 3 matches even if the code divides in
    // another order.
    QCOMPARE(rows[0].value(QStringLiteral("Syoumi")).toDouble(), expected);
    QCOMPARE(rows[0].value(QStringLiteral("RCode")).toInt(), 20);
    QCOMPARE(rows[0].value(QStringLiteral("KCode")).toInt(), 0);
    QCOMPARE(rows[0].value(QStringLiteral("DCode")).toInt(), 0);
    QCOMPARE(rows[0].value(QStringLiteral("PecNo")).toInt(), kRice);
    QVERIFY(rows[0].value(QStringLiteral("Meal")).isNull());
}

// The middle line asks for a unit the carrot lacks. The two kept rows keep ZSort_no 0 and 2, not 0
// and 1, so line positions are not renumbered when a line is dropped.
void TestCalcTable::foodLeavesOutLinesWithoutUnit()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    // Unit 7 does not exist for the carrot: that line cannot be weighed and is left out.
    f.addLibraryFood(21, 1, {{kRice, 10, 1}, {kCarrot, 3, 7}, {kCarrot, 20, 1}});
    QVERIFY(TCalcTable::InsertFood(21));
    const QList<QVariantMap> rows = f.rows(QStringLiteral("SELECT ZSort_no, PecNo FROM w_CalcData ORDER BY ZSort_no"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(QStringLiteral("ZSort_no")).toInt(), 0);
    QCOMPARE(rows[1].value(QStringLiteral("ZSort_no")).toInt(), 2);
    QCOMPARE(rows[1].value(QStringLiteral("PecNo")).toInt(), kCarrot);
}

// Worked example for food 22 with 3 servings. Rice is 1.5 × 50 / 3 = 25 g and carrot is (120 + 7)
// / 3 ≈ 42.33 g. Energy is 25 × 3.42 + 42.33 × 0.35 ≈ 100.32 kcal, and protein is 1.525 + 0.296 ≈
// 1.82 g. The two carrot lines are summed in the nutrition table.
void TestCalcTable::foodFiguresEqualIndependentComputation()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    const int servings = 3;
    f.addLibraryFood(22, servings, {{kRice, 1.5, 3}, {kCarrot, 0.12, 2}, {kCarrot, 7, 1}});
    QVERIFY(TCalcTable::InsertFood(22));
    // Per serving: each line's grams / servings, times the value per 100 g.
    const double riceG = 1.5 * 50 / servings;
    const double carrotG = (0.12 * 1000 + 7) / servings;
    const double ene = riceG * 342 / 100 + carrotG * 35 / 100;
    const double pro = riceG * 6.1 / 100 + carrotG * 0.7 / 100;
    QCOMPARE(sumOf(f, QStringLiteral("SELECT SUM(Syoumi) AS s FROM w_CalcData_Nutrition")), riceG + carrotG);
    QCOMPARE(sumOf(f, QStringLiteral("SELECT SUM(Ene) AS s FROM w_CalcData_Nutrition")), ene);
    QCOMPARE(sumOf(f, QStringLiteral("SELECT SUM(Pro) AS s FROM w_CalcData_Nutrition")), pro);
    // A nutrient the master leaves NULL counts as 0.
    QCOMPARE(sumOf(f, QStringLiteral("SELECT SUM(Kal) AS s FROM w_CalcData_Nutrition")), 0.0);
    // The 0.0 sum alone cannot tell 0 from NULL, so this check reads the row itself and expects a
    // stored 0.
    QVERIFY(!f.rows(QStringLiteral("SELECT Kal FROM w_CalcData_Nutrition")).value(0).value(QStringLiteral("Kal")).isNull());
}

// Servings is a double here, unlike the library food case. Half a serving doubles 10 g to 20 g,
// and an empty list must succeed and leave the table empty.
void TestCalcTable::editorLines_data()
{
    QTest::addColumn<double>("servings");
    QTest::addColumn<QList<double>>("grams");
    QTest::addColumn<QList<double>>("expected");
    QTest::newRow("two servings") << 2.0 << QList<double>{100, 30} << QList<double>{50, 15};
    QTest::newRow("half a serving") << 0.5 << QList<double>{10} << QList<double>{20};
    QTest::newRow("no weight at all") << 4.0 << QList<double>{0, 0} << QList<double>{0, 0};
    QTest::newRow("0 servings count as one") << 0.0 << QList<double>{12} << QList<double>{12};
    QTest::newRow("no lines") << 1.0 << QList<double>{} << QList<double>{};
}

// Every line uses recipe code 31 and the rice food. The check expects one row per line, with
// ZSort_no counting from 0 in list order and RCode 31.
void TestCalcTable::editorLines()
{
    QFETCH(double, servings);
    QFETCH(QList<double>, grams);
    QFETCH(QList<double>, expected);
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    QList<TCalcLine> lines;
    for (double g : grams)
        lines.append({31, kRice, QStringLiteral("T%1").arg(kRice), g});
    QString err;
    QVERIFY2(TCalcTable::InsertLines(lines, servings, &err), qPrintable(err));
    const QList<QVariantMap> rows =
        f.rows(QStringLiteral("SELECT ZSort_no, Syoumi, RCode, Z_Code FROM w_CalcData ORDER BY ZSort_no"));
    QCOMPARE(rows.size(), expected.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].value(QStringLiteral("ZSort_no")).toInt(), i);
        QCOMPARE(rows[i].value(QStringLiteral("Syoumi")).toDouble(), expected[i]);
        QCOMPARE(rows[i].value(QStringLiteral("RCode")).toInt(), 31);
    }
}

// Runs the set-menu fill once against the work tables and once against the stored tables, with
// identical expectations.
void TestCalcTable::setMenu_data()
{
    QTest::addColumn<bool>("work");
    QTest::newRow("work tables (set menu being edited)") << true;
    QTest::newRow("stored tables") << false;
}

// Dish 1 serves 4 and dish 2 serves 2, so the grams are 2 × 50 / 4 = 25, 30 / 2 = 15 and 0.1 ×
// 1000 / 2 = 50. Ordering by RSort_no, then ZSort_no, lines the rows up with that list. Meal 0
// gives a single-space MealName.
void TestCalcTable::setMenu()
{
    QFETCH(bool, work);
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    // The foods of a set menu have no meal slot (Meal 0).
    f.addMenuFood(work, 40, 1, 1, 0, 4, {{kRice, 2, 3}});
    f.addMenuFood(work, 40, 2, 2, 0, 2, {{kCarrot, 30, 1}, {kRice, 0.1, 2}});
    QString err;
    QVERIFY2(TCalcTable::InsertSetMenu(40, work ? TCalcTable::WorkTables : TCalcTable::StoredTables, &err), qPrintable(err));
    const QList<QVariantMap> rows = f.rows(
        QStringLiteral("SELECT * FROM w_CalcData ORDER BY RSort_no, ZSort_no"));
    QCOMPARE(rows.size(), 3);
    const QList<double> expected = {2 * 50 / 4.0, 30 / 2.0, 0.1 * 1000 / 2};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(rows[i].value(QStringLiteral("Syoumi")).toDouble(), expected[i]);
        QCOMPARE(rows[i].value(QStringLiteral("KCode")).toInt(), 40);
        QCOMPARE(rows[i].value(QStringLiteral("Meal")).toInt(), 0);
        QCOMPARE(rows[i].value(QStringLiteral("MealName")).toString(), QStringLiteral(" "));
    }
    QCOMPARE(rows[1].value(QStringLiteral("RName")).toString(), QStringLiteral("献立食品2"));
    QCOMPARE(rows[1].value(QStringLiteral("RSort_no")).toInt(), 2);
}

// Dish 1 sits under meal slot 1 and dish 2 under meal 0. The set-menu fill must give exactly one
// row per dish, not a second copy of the slotted dish.
void TestCalcTable::setMenuRowsAreNotCountedTwice()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.exec(QStringLiteral("INSERT OR REPLACE INTO Meal (Code, Name) VALUES (1, '朝食')"));
    f.addMenuFood(true, 41, 1, 1, 1, 1, {{kRice, 10, 1}});
    f.addMenuFood(true, 41, 2, 2, 0, 1, {{kCarrot, 20, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(41, TCalcTable::WorkTables));
    // DESC puts meal 1 (the breakfast row) first, so rows[0] is the slotted dish.
    const QList<QVariantMap> rows = f.rows(QStringLiteral("SELECT Meal, MealName, Syoumi FROM w_CalcData ORDER BY Meal DESC"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(QStringLiteral("MealName")).toString(), QStringLiteral("朝食"));
    QCOMPARE(rows[0].value(QStringLiteral("Syoumi")).toDouble(), 10.0);
    QCOMPARE(rows[1].value(QStringLiteral("Meal")).toInt(), 0);
    // A menu without the set-menu step takes only the food under a meal slot.
    QVERIFY(TCalcTable::InsertMenu(41, TCalcTable::WorkTables));
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM w_CalcData")).size(), 1);
}

// Menus 42 and 43 share the work tables. Only menu 43's 20 + 5 = 25 g may land, and no row of
// another KCode.
void TestCalcTable::setMenuFillsOnlyItsOwnRows()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.addMenuFood(true, 42, 1, 1, 0, 1, {{kRice, 10, 1}});
    f.addMenuFood(true, 43, 1, 1, 0, 1, {{kCarrot, 20, 1}, {kCarrot, 5, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(43, TCalcTable::WorkTables));
    QCOMPARE(sumOf(f, QStringLiteral("SELECT SUM(Syoumi) AS s FROM w_CalcData")), 25.0);
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM w_CalcData WHERE KCode <> 43")).size(), 0);
}

// Food 23 fills 20 g, then set menu 44 fills 7 g. A sum of 7 rather than 27 shows each fill clears
// earlier rows first.
void TestCalcTable::fillReplacesPreviousRows()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.addLibraryFood(23, 1, {{kRice, 10, 1}, {kCarrot, 10, 1}});
    f.addMenuFood(true, 44, 1, 1, 0, 1, {{kCarrot, 7, 1}});
    QVERIFY(TCalcTable::InsertFood(23));
    QVERIFY(TCalcTable::InsertSetMenu(44, TCalcTable::WorkTables));
    QCOMPARE(sumOf(f, QStringLiteral("SELECT SUM(Syoumi) AS s FROM w_CalcData")), 7.0);
    QVERIFY(TCalcTable::DeleteCalcTable());
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM w_CalcData")).size(), 0);
}

// The trigger refuses the carrot row after the set menu's rice row and the deletion of food 24's
// rows. The check expects the failed fill to be undone as a whole, so food 24's single row is
// still there. The step name also goes to the log, and no transaction is left open.
void TestCalcTable::failedFillKeepsPreviousRowsAndLogs()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.addLibraryFood(24, 1, {{kRice, 10, 1}});
    f.addMenuFood(true, 45, 1, 1, 0, 1, {{kRice, 5, 1}, {kCarrot, 5, 1}});
    QVERIFY(TCalcTable::InsertFood(24));
    // A write the database refuses in the middle of the set-menu insert.
    f.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_carrot BEFORE INSERT ON w_CalcData WHEN NEW.PecNo = %1 "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")
               .arg(kCarrot));
    QString err;
    QVERIFY(!TCalcTable::InsertSetMenu(45, TCalcTable::WorkTables, &err));
    QVERIFY(err.contains(QStringLiteral("refused")));
    QVERIFY(f.logText().contains(QStringLiteral("TKyoKoFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!")));
    const QList<QVariantMap> rows = f.rows(QStringLiteral("SELECT RCode, Syoumi FROM w_CalcData"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value(QStringLiteral("RCode")).toInt(), 24);
    QVERIFY(!f.con()->inTransaction());
}

// The first fill, inside the caller's transaction, stores 10 / 2 = 5 g. The second fill fails on
// every insert. The sum staying at 5 shows its deletion of the earlier rows was undone without
// ending the outer transaction.
void TestCalcTable::fillInsideCallersTransaction()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.addLibraryFood(25, 2, {{kRice, 10, 1}});
    QVERIFY(f.con()->BeginTrans());
    QVERIFY(TCalcTable::InsertFood(25));
    f.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_all BEFORE INSERT ON w_CalcData BEGIN SELECT RAISE(ABORT, 'no'); END"));
    QVERIFY(!TCalcTable::InsertFood(25));
    // The failed fill undid only its own work; the caller's transaction is still open.
    QVERIFY(f.con()->inTransaction());
    QCOMPARE(sumOf(f, QStringLiteral("SELECT SUM(Syoumi) AS s FROM w_CalcData")), 5.0);
    QVERIFY(f.con()->CommitTrans());
}

// When the day comes from the stored tables, DName takes the name passed in. From the work tables,
// it is a single space.
void TestCalcTable::dayMenu_data()
{
    QTest::addColumn<bool>("work");
    QTest::addColumn<QString>("dName");
    QTest::newRow("day being edited") << true << QStringLiteral(" ");
    QTest::newRow("stored day") << false << QStringLiteral("山田");
}

// Diary 50 holds days 3 and 4. Day 3 has rice 100 g for 2 servings (50 g) and carrot 1 × 50 g for
// 1 serving (50 g). Day 4's 9 g line must stay out. The "?" placeholders are bound in order from
// the list passed to exec. KDay is stored as date text with a midnight time.
void TestCalcTable::dayMenu()
{
    QFETCH(bool, work);
    QFETCH(QString, dName);
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.exec(QStringLiteral("INSERT OR REPLACE INTO Meal (Code, Name) VALUES (1, '朝食'), (2, '昼食')"));
    const QString w = work ? QStringLiteral("w_D_Ry") : QStringLiteral("D_Ry");
    const QString s = work ? QStringLiteral("w_D_Ry_s") : QStringLiteral("D_Ry_s");
    f.exec(QStringLiteral("INSERT INTO %1 (Diary, Ko, sort_no, Code, Meal, Name, Ninzu) VALUES "
                          "(50, 3, 1, 1, 1, 'ご飯', 2), (50, 3, 1, 2, 2, '人参', 1), (50, 4, 1, 1, 1, '別の日', 1)")
               .arg(w));
    f.exec(QStringLiteral("INSERT INTO %1 (Diary, Ko, Meal, Ry, sort_no, PecNo, Syoumi, Junbi, Tanni) VALUES "
                          "(50, 3, 1, 1, 0, ?, 100, 100, 1), (50, 3, 2, 2, 0, ?, 1, 1, 3), (50, 4, 1, 1, 0, ?, 9, 9, 1)")
               .arg(s),
           {kRice, kCarrot, kRice});
    QVERIFY(TCalcTable::InsertDayMenu(50, 3, QDate(2024, 5, 1), QStringLiteral("山田"),
                                      work ? TCalcTable::WorkTables : TCalcTable::StoredTables));
    const QList<QVariantMap> rows = f.rows(QStringLiteral("SELECT * FROM w_CalcData ORDER BY Meal"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(QStringLiteral("Syoumi")).toDouble(), 50.0);
    QCOMPARE(rows[1].value(QStringLiteral("Syoumi")).toDouble(), 50.0);
    QCOMPARE(rows[1].value(QStringLiteral("MealName")).toString(), QStringLiteral("昼食"));
    QCOMPARE(rows[0].value(QStringLiteral("DName")).toString(), dName);
    QCOMPARE(rows[0].value(QStringLiteral("KDay")).toString(), QStringLiteral("2024-05-01 00:00:00"));
    QCOMPARE(rows[0].value(QStringLiteral("DCode")).toInt(), 50);
}

// InsertDiaryDay is called once per day that has a menu. Day 5 gives rice 2 × 50 g / 2 = 50 g net
// and 3 × 50 / 2 = 75 g prepared. TanSyoumi and TanJunbi keep the amounts in the line's own unit
// per serving, 2 / 2 and 3 / 2. The ghost food has units but no master row and gets no row, which
// leaves two rows. An empty name gets the default label.
void TestCalcTable::diaryPeriod()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addTwoFoods(f);
    f.exec(QStringLiteral("INSERT OR REPLACE INTO Meal (Code, Name) VALUES (1, '朝食')"));
    // Days 1 and 3 of a three-day period have day menus (5 and 7); a line of day 3 names a food that
    // has units but no master row.
    const int ghost = 900099;
    f.addUnit(ghost, 1, 1);
    f.exec(QStringLiteral("INSERT INTO D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu) VALUES "
                          "(51, 5, 1, 1, 1, 'a', 2), (51, 7, 1, 1, 1, 'b', 1)"));
    f.exec(QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Meal, Ry, sort_no, PecNo, Syoumi, Junbi, Tanni) VALUES "
                          "(51, 5, 1, 1, 0, ?, 2, 3, 3), (51, 7, 1, 1, 0, ?, 40, 44, 1), (51, 7, 1, 1, 1, ?, 5, 5, 1)"),
           {kRice, kCarrot, ghost});
    // Clears the table once, because two InsertDiaryDay calls end with both days' rows, so that
    // call adds to what is there. CheckDays is expected to list each day once, in date order.
    QVERIFY(TCalcTable::DeleteCalcTable());
    QVERIFY(TCalcTable::InsertDiaryDay(51, 5, QDate(2024, 5, 1), QString(), TCalcTable::StoredTables));
    QVERIFY(TCalcTable::InsertDiaryDay(51, 7, QDate(2024, 5, 3), QString(), TCalcTable::StoredTables));
    const QList<QVariantMap> rows = f.rows(QStringLiteral("SELECT * FROM w_CalcData ORDER BY KDay"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value(QStringLiteral("Syoumi")).toDouble(), 2 * 50 / 2.0);
    QCOMPARE(rows[0].value(QStringLiteral("Junbi")).toDouble(), 3 * 50 / 2.0);
    QCOMPARE(rows[0].value(QStringLiteral("TanSyoumi")).toDouble(), 1.0);
    QCOMPARE(rows[0].value(QStringLiteral("TanJunbi")).toDouble(), 1.5);
    QCOMPARE(rows[0].value(QStringLiteral("Tanni")).toInt(), 3);
    QCOMPARE(rows[0].value(QStringLiteral("DName")).toString(), QStringLiteral("新規給食対象"));
    QCOMPARE(rows[1].value(QStringLiteral("PecNo")).toInt(), kCarrot);
    const QList<QDate> days = TCalc::CheckDays(f.db());
    QCOMPARE(days, (QList<QDate>{QDate(2024, 5, 1), QDate(2024, 5, 3)}));
}

// The two lines of one food (50 + 30 g) are expected to collapse into a single row in both
// W_CalcPFC and W_EasyCalc, which hold the fill's totals.
void TestCalcTable::energyBalancePerDay()
{
    CalcFixture f;
    QVERIFY(f.ok());
    f.addFood({900003, 101, CalcFixture::touCode(1), CalcFixture::zinCode(1), 2,
               {{QStringLiteral("Pro"), 10}, {QStringLiteral("Lip"), 5}, {QStringLiteral("Car"), 20}}});
    f.addLibraryFood(26, 1, {{900003, 50, 1}, {900003, 30, 1}});
    QVERIFY(TCalcTable::InsertFood(26));
    // 80 g: 8 g protein, 4 g fat, 16 g carbohydrate at 4, 9 and 4 kcal per gram.
    const QList<QVariantMap> pfc = f.rows(QStringLiteral("SELECT * FROM W_CalcPFC"));
    QCOMPARE(pfc.size(), 1);
    QCOMPARE(pfc[0].value(QStringLiteral("ProEne")).toDouble(), 32.0);
    QCOMPARE(pfc[0].value(QStringLiteral("LipEne")).toDouble(), 36.0);
    QCOMPARE(pfc[0].value(QStringLiteral("CarEne")).toDouble(), 64.0);
    QCOMPARE(pfc[0].value(QStringLiteral("Lip")).toDouble(), 4.0);
    const QList<QVariantMap> totals = f.rows(QStringLiteral("SELECT Syoumi, Car FROM W_EasyCalc"));
    QCOMPARE(totals.size(), 1);
    QCOMPARE(totals[0].value(QStringLiteral("Syoumi")).toDouble(), 80.0);
    QCOMPARE(totals[0].value(QStringLiteral("Car")).toDouble(), 16.0);
}

QTEST_GUILESS_MAIN(TestCalcTable)
#include "tst_calctable.moc"
