// The diabetes and kidney exchange tables: units per line in the food's group, rounding, totals, days.

#include "CalcFixture.h"
#include "reports/PdfReadBack.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdf.h"
#include "reports/pdf/TPDFMaker.h"

#include "calculation/TCalcTable.h"
#include "calculation/TKyoTouPrint.h"
#include "calculation/TKyoZinPrint.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Test foods: diabetes group position, kidney group position, animal (1) or not, and per 100 g values.
struct Food
{
    int pecNo;
    // Positions are 1-based. CalcFixture::touCode and zinCode turn them into group codes, and the
    // unit column each row is checked in is this position minus one.
    int touPos;
    int zinPos;
    // Held in a QVariant so the third food can leave it null. The kidney test expects 1 to count
    // as animal protein, and 2 or null as plant protein.
    QVariant ds;
    // Per 100 g values for the Ene, Pro, Esa, Kal, Pho, ViC and Fol fields; every expected figure
    // scales them by grams / 100.
    double ene, pro, esa, kal, pho, vic, fol;
};

// Diabetes positions 3, 6, 9 and kidney positions 4, 3, 12 are all distinct, so each line has
// exactly one non-zero unit column in either table.
const QList<Food> kFoods = {
    {900011, 3, 4, 1, 250, 20.5, 1.2, 300, 200, 2, 10},
    {900012, 6, 3, 2, 35, 0.7, 0.1, 270, 25, 6, 21},
    {900013, 9, 12, QVariant(), 100, 3, 0, 40, 60, 0, 7},
};

// Set menu 60: food 1 for two servings (150 g of the first food, 70 g of the second), food 2 for one
// (33 g of the third). Per person: 75 g, 35 g, 33 g.
const QList<double> kGramsPerPerson = {75, 35, 33};

// Rounds to one decimal through tenths, e.g. 20.5 * 75 / 100 = 15.375 → 153.75 → 154 → 15.4.
double round1(double v) { return std::round(v * 10) / 10; }
double round0(double v) { return std::round(v); }

// Registers the three foods with the fixture, turning their group positions into table codes and
// passing the nutrient values by field name.
void addFoods(const CalcFixture &f)
{
    for (const Food &x : kFoods)
        f.addFood({x.pecNo, 101, CalcFixture::touCode(x.touPos), CalcFixture::zinCode(x.zinPos), x.ds,
                   {{QStringLiteral("Ene"), x.ene}, {QStringLiteral("Pro"), x.pro}, {QStringLiteral("Esa"), x.esa},
                    {QStringLiteral("Kal"), x.kal}, {QStringLiteral("Pho"), x.pho}, {QStringLiteral("ViC"), x.vic},
                    {QStringLiteral("Fol"), x.fol}}});
}

// Builds set menu 60 and loads it into the work tables, which is what the print classes in these
// tests read.
void fillSetMenu(const CalcFixture &f)
{
    addFoods(f);
    // The 2 is the serving count that divides the line grams into per-person amounts: 150 / 2 = 75
    // and 70 / 2 = 35, as kGramsPerPerson expects.
    f.addMenuFood(true, 60, 1, 1, 0, 2, {{kFoods[0].pecNo, 150, 1}, {kFoods[1].pecNo, 70, 1}});
    // One serving, so the 33 g line stays 33 g per person.
    f.addMenuFood(true, 60, 2, 2, 0, 1, {{kFoods[2].pecNo, 33, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(60, TCalcTable::WorkTables));
}

// Flags that select the set-menu document with code 60, the menu that fillSetMenu builds.
TCalcFlags setMenuFlags()
{
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoMenu;
    flags.KCode = 60;
    return flags;
}

} // namespace

class TestExchangePrint : public QObject
{
    Q_OBJECT
private slots:
    void unitsPerLine_data();
    void unitsPerLine();
    void valuesAreRoundedAndTotalled();
    void kidneyProteinSplitAndBasisSwitch();
    void otherGroupCounts_data();
    void otherGroupCounts();
    void headingsFollowTheColumnsOfTheView();
    void daysByDocumentType_data();
    void daysByDocumentType();
    void longNamesAndHeadingsPrintWhole_data();
    void longNamesAndHeadingsPrintWhole();
};

// One row per unit basis. The diabetes table and the kidney energy basis share the 80 kcal unit;
// the kidney protein basis uses 3 g.
void TestExchangePrint::unitsPerLine_data()
{
    QTest::addColumn<int>("table"); // 0 diabetes, 1 kidney energy, 2 kidney protein
    QTest::newRow("diabetes: energy / 80") << 0;
    QTest::newRow("kidney, energy basis: energy / 80") << 1;
    QTest::newRow("kidney, protein basis: protein / 3") << 2;
}

// Example, food 1 for diabetes: 250 * 75 / 100 = 187.5 kcal, / 80 = 2.34375 → 2.3 in column 2. On
// the kidney protein basis: 20.5 * 75 / 100 = 15.375 g, / 3 = 5.125 → 5.1 in column 3.
void TestExchangePrint::unitsPerLine()
{
    QFETCH(int, table);
    CalcFixture f;
    QVERIFY(f.ok());
    fillSetMenu(f);
    std::unique_ptr<TExchangePrint> ex;
    if (table == 0) {
        ex = std::make_unique<TKyoTouPrint>(setMenuFlags());
    } else {
        auto zin = std::make_unique<TKyoZinPrint>(setMenuFlags());
        if (table == 2)
            zin->DataTypeChg(1);
        ex = std::move(zin);
    }
    QVERIFY(ex->ok());
    // A set menu is not day by day, so it gives one section.
    QCOMPARE(ex->DaysCnt(), 1);
    const ExchangeDay &day = ex->Data().at(0);
    QCOMPARE(day.RecCount(), 3);
    // The shown, already rounded units are added per column, so SumRec must equal the sum of the
    // rounded lines, not rounded raw totals.
    QList<double> unitTotals(ex->UnitCount(), 0.0);
    for (int i = 0; i < 3; ++i) {
        const Food &food = kFoods[i];
        const double g = kGramsPerPerson[i];
        const double expected = table == 2 ? round1(food.pro * g / 100 / 3) : round1(food.ene * g / 100 / 80);
        const int column = (table == 0 ? food.touPos : food.zinPos) - 1;
        const ExchangeRec &r = day.Data.at(i);
        QCOMPARE(r.Units.size(), ex->UnitCount());
        for (int c = 0; c < r.Units.size(); ++c) {
            QCOMPARE(r.Units.at(c), c == column ? expected : 0.0);
            unitTotals[c] += r.Units.at(c);
        }
        // Syoumi holds the per-person grams, not the menu line grams.
        QCOMPARE(r.Syoumi, g);
    }
    for (int c = 0; c < ex->UnitCount(); ++c)
        QCOMPARE(day.SumRec.at(c), unitTotals.at(c));
}

// Food 1 energy is 250 * 0.75 = 187.5, which std::round takes away from zero to 188; salt is 1.2 *
// 0.75 = 0.9.
void TestExchangePrint::valuesAreRoundedAndTotalled()
{
    CalcFixture f;
    QVERIFY(f.ok());
    fillSetMenu(f);
    const TKyoTouPrint tou(setMenuFlags());
    const ExchangeDay &day = tou.TouData().at(0);
    double ene = 0, esa = 0, net = 0;
    for (int i = 0; i < 3; ++i) {
        const ExchangeRec &r = day.Data.at(i);
        const double g = kGramsPerPerson[i];
        // Energy is shown in whole kcal, salt with one decimal.
        QCOMPARE(r.Values.at(0), round0(kFoods[i].ene * g / 100));
        QCOMPARE(r.Values.at(1), round1(kFoods[i].esa * g / 100));
        QCOMPARE(r.Name, QStringLiteral("T%1 試験食品%1").arg(kFoods[i].pecNo));
        ene += r.Values.at(0);
        esa += r.Values.at(1);
        net += g;
    }
    // With the fixture's default nine diabetes columns, SumRec holds the units first, then energy
    // at 9 and salt at 10, plus the net weight at NetSlot: 12 slots in all.
    QCOMPARE(day.SumRec.size(), 12);
    QCOMPARE(day.SumRec.at(9), ene);
    QCOMPARE(day.SumRec.at(10), esa);
    QCOMPARE(day.SumRec.at(tou.NetSlot()), net);
    // Food 1 (two lines) and food 2 (one line) are two dish runs with their own totals.
    QCOMPARE(day.Dishes.size(), 2);
    // First and Last are row indexes: the two lines of food 1 form one run, rows 0 to 1.
    QCOMPARE(day.Dishes[0].First, 0);
    QCOMPARE(day.Dishes[0].Last, 1);
    // The dish total of the net weight is that run's per-person grams: 75 + 35 = 110.
    QCOMPARE(day.Dishes[0].Sum.at(tou.NetSlot()), 75.0 + 35.0);
    // The second run has only row 2, so its energy total is that row's energy.
    QCOMPARE(day.Dishes[1].Sum.at(9), day.Data.at(2).Values.at(0));
    QCOMPARE(day.Data.at(0).RName, QStringLiteral("献立食品1"));
}

// On the energy basis, Values are animal protein, plant protein, then potassium. Example: food 3
// has 3 * 0.33 = 0.99 g, which becomes 9.9 tenths → 10 → 1.0 g of plant protein.
void TestExchangePrint::kidneyProteinSplitAndBasisSwitch()
{
    CalcFixture f;
    QVERIFY(f.ok());
    fillSetMenu(f);
    TKyoZinPrint zin(setMenuFlags());
    QCOMPARE(zin.CFlag().HeaderRight, QStringLiteral("1単位 ＝ ｴﾈﾙｷﾞｰ 80kcal"));
    const QList<ExchangeRec> energy = zin.ZinData().at(0).Data;
    // Animal food (D_S 1) to animal protein; plant and unknown food to plant protein.
    const QList<QPair<double, double>> expected = {{round1(20.5 * 0.75), 0}, {0, round1(0.7 * 0.35)}, {0, round1(3 * 0.33)}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(energy[i].Values.at(0), expected[i].first);
        QCOMPARE(energy[i].Values.at(1), expected[i].second);
        QCOMPARE(energy[i].Values.at(2), round0(kFoods[i].kal * kGramsPerPerson[i] / 100));
    }
    // Switching the basis recomputes the units only; the nutrient values stay the same, and
    // switching back gives the energy units again.
    zin.DataTypeChg(1);
    QCOMPARE(zin.CFlag().HeaderRight, QStringLiteral("1単位 ＝ ﾀﾝﾊﾟｸ質 3g"));
    const QList<ExchangeRec> protein = zin.ZinData().at(0).Data;
    for (int i = 0; i < 3; ++i) {
        // Every line changes. Food 3 is 33 / 80 = 0.41 → 0.4 on the energy basis but 0.99 / 3 =
        // 0.33 → 0.3 on the protein basis.
        QVERIFY(protein[i].Units != energy[i].Units);
        QCOMPARE(protein[i].Values, energy[i].Values);
    }
    zin.DataTypeChg(0);
    QCOMPARE(zin.ZinData().at(0).Data.at(0).Units, energy[0].Units);
}

// A value of 0 means the fixture's defaults: nine diabetes groups and twelve kidney groups.
void TestExchangePrint::otherGroupCounts_data()
{
    QTest::addColumn<int>("groups");
    QTest::newRow("8 groups") << 8;
    QTest::newRow("9 diabetes, 12 kidney groups") << 0;
    QTest::newRow("13 groups") << 13;
}

void TestExchangePrint::otherGroupCounts()
{
    QFETCH(int, groups);
    // The same count is given to both tables unless it is 0, which falls back to 9 and 12.
    CalcFixture f(groups ? groups : 9, groups ? groups : 12);
    QVERIFY(f.ok());
    // A food in the last group of each table.
    f.addFood({900021, 101, CalcFixture::touCode(groups ? groups : 9), CalcFixture::zinCode(groups ? groups : 12), 2,
               {{QStringLiteral("Ene"), 160}, {QStringLiteral("Pro"), 6}}});
    f.addMenuFood(true, 60, 1, 1, 0, 1, {{900021, 100, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(60, TCalcTable::WorkTables));
    const TKyoTouPrint tou(setMenuFlags());
    const TKyoZinPrint zin(setMenuFlags());
    // Both tables are checked through the base interface, each against its own column count.
    for (const TExchangePrint *ex : {static_cast<const TExchangePrint *>(&tou), static_cast<const TExchangePrint *>(&zin)}) {
        const int columns = ex->UnitCount();
        // inTable is the number of groups in the master; columns is the table's fixed column
        // count.
        const int inTable = groups ? groups : columns;
        QCOMPARE(ex->Headings().size(), columns);
        // Here 13 groups exceed either table's columns. With 8 groups every unit still has a
        // column, and the headings after the eighth stay blank.
        if (inTable > columns) {
            // The groups after the last column would lose their units: the table is refused.
            QVERIFY(!ex->ok());
            // The expected code is 100 (diabetes) or 200 (kidney), minus the column count, minus
            // one; with nine diabetes columns the message must name 90.
            QVERIFY2(ex->lastError().contains(QStringLiteral("group code %1").arg(100 * (ex == &tou ? 1 : 2) - columns - 1)),
                     qPrintable(ex->lastError()));
            QCOMPARE(ex->DaysCnt(), 0);
            QTemporaryDir out;
            // A refused table also refuses to print and leaves the output folder empty.
            QVERIFY(!const_cast<TExchangePrint *>(ex)->PrintMain(psA3tate, out.path()));
            QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
            continue;
        }
        QVERIFY(ex->ok());
        for (int c = 0; c < columns; ++c)
            QCOMPARE(ex->Headings().at(c).Name, c < inTable ? QStringLiteral("表%1").arg(c + 1) : QString());
        const ExchangeRec &r = ex->Data().at(0).Data.at(0);
        QCOMPARE(r.Units.size(), columns);
        // 160 kcal are two units in the last group's column.
        for (int c = 0; c < columns; ++c)
            QCOMPARE(r.Units.at(c), c == inTable - 1 ? 2.0 : 0.0);
        // The day total has one slot per value slot of the table, whatever the group count.
        QCOMPARE(ex->Data().at(0).SumRec.size(), ex->SlotCount());
    }
    QCOMPARE(tou.Headings().at(0).SubName, QStringLiteral("糖1"));
    QCOMPARE(zin.Headings().at(0).SubName, QStringLiteral("腎1"));
}

void TestExchangePrint::headingsFollowTheColumnsOfTheView()
{
    CalcFixture f;
    QVERIFY(f.ok());
    // Two diabetes groups share their display position: the view orders them by code, so the
    // heading of each column must be that of the group whose units it holds, whatever order the
    // program's list keeps them in.
    f.exec(QStringLiteral("DELETE FROM tounyou_m"));
    f.exec(QStringLiteral("INSERT INTO tounyou_m (jun, tou_cd, name, name2) VALUES (1, 50, '表B', 'b'), (1, 40, '表A', 'a')"));
    // Built after the table change and passed to the print class, so the headings come from this
    // list.
    TTouList swapped(f.db());
    f.addFood({900031, 101, 50, CalcFixture::zinCode(1), 2, {{QStringLiteral("Ene"), 80}}});
    f.addMenuFood(true, 60, 1, 1, 0, 1, {{900031, 100, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(60, TCalcTable::WorkTables));
    const TKyoTouPrint tou(setMenuFlags(), nullptr, nullptr, &swapped);
    QVERIFY(tou.ok());
    const ExchangeRec &r = tou.TouData().at(0).Data.at(0);
    // 80 kcal / 80 = 1.0 unit, so the one non-zero column is found by its value. The other heading
    // is at 1 - column because there are only two columns.
    const int column = int(r.Units.indexOf(1.0));
    QVERIFY(column >= 0);
    QCOMPARE(tou.Headings().at(column).Name, QStringLiteral("表B"));
    QCOMPARE(tou.Headings().at(1 - column).Name, QStringLiteral("表A"));
}

void TestExchangePrint::daysByDocumentType_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("kyo");
    QTest::addColumn<int>("days");
    // Only the personal diary read with the food-service table gives a single section; the other
    // combinations give one section per day.
    QTest::newRow("diary, food-service table") << int(TCalcFlags::ftCallender) << true << 2;
    QTest::newRow("personal diary, food-service table") << int(TCalcFlags::ftPsnlCallender) << true << 1;
    QTest::newRow("personal diary, base table") << int(TCalcFlags::ftPsnlCallender) << false << 2;
    QTest::newRow("food-service diary, base table") << int(TCalcFlags::ftPMCallender) << false << 2;
}

void TestExchangePrint::daysByDocumentType()
{
    QFETCH(int, fileType);
    QFETCH(bool, kyo);
    QFETCH(int, days);
    CalcFixture f;
    QVERIFY(f.ok());
    addFoods(f);
    f.exec(QStringLiteral("INSERT OR REPLACE INTO Meal (Code, Name) VALUES (1, '朝食'), (2, '夕食')"));
    // Diary 70 on day 1 has two meals: meal 1 with 80 g of food 1 and meal 2 with 40 g of food 2.
    // Day 2 has one meal with 10 g of food 3.
    f.exec(QStringLiteral("INSERT INTO D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu) VALUES "
                          "(70, 1, 1, 1, 1, 'a', 1), (70, 1, 1, 2, 2, 'b', 1), (70, 2, 1, 1, 1, 'c', 1)"));
    f.exec(QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Meal, Ry, sort_no, PecNo, Syoumi, Junbi, Tanni) VALUES "
                          "(70, 1, 1, 1, 0, ?, 80, 80, 1), (70, 1, 2, 2, 0, ?, 40, 40, 1), (70, 2, 1, 1, 0, ?, 10, 10, 1)"),
           {kFoods[0].pecNo, kFoods[1].pecNo, kFoods[2].pecNo});
    // The calculation table is emptied first, so only the two diary days stored next are present,
    // each under its own date.
    QVERIFY(TCalcTable::DeleteCalcTable());
    QVERIFY(TCalcTable::InsertDiaryDay(70, 1, QDate(2024, 6, 1), QStringLiteral("d"), TCalcTable::StoredTables));
    QVERIFY(TCalcTable::InsertDiaryDay(70, 2, QDate(2024, 6, 2), QStringLiteral("d"), TCalcTable::StoredTables));
    TCalcFlags flags;
    flags.FileType = fileType;
    flags.DCode = 70;
    flags.KCode = 1;
    // The food-service form (TKyoTouPrint) and the base form (TTouPrint) read the same days; the
    // rows decide which form is expected.
    std::unique_ptr<TTouPrint> tou = kyo ? std::make_unique<TKyoTouPrint>(flags) : std::make_unique<TTouPrint>(flags);
    QCOMPARE(tou->DaysCnt(), days);
    if (days == 2) {
        QCOMPARE(tou->TouData().at(0).Day, QDate(2024, 6, 1));
        QCOMPARE(tou->TouData().at(1).Day, QDate(2024, 6, 2));
        QCOMPARE(tou->TouData().at(1).RecCount(), 1);
        // Day 1 has two meals: two meal runs, each closing its own dish run.
        const ExchangeDay &d1 = tou->TouData().at(0);
        QCOMPARE(d1.Meals.size(), 2);
        QCOMPARE(d1.Dishes.size(), 2);
        // The second meal holds only the 40 g line of food 2.
        QCOMPARE(d1.Meals[1].Sum.at(tou->NetSlot()), 40.0);

        // Printed: each day on its own page under its date; the food-service form has no meal level.
        QTemporaryDir out;
        const std::unique_ptr<TVSKPdf> doc = tou->PrintMain(psA4tate, out.path());
        QVERIFY2(doc, qPrintable(tou->lastError()));
        // Three rows are printed in all: two on day 1 and one on day 2.
        QCOMPARE(tou->PrintedRows(), 3);
        // The page and text checks run only where pdftotext is installed; the printed row count is
        // checked either way.
        if (PdfReadBack::available(QStringLiteral("pdftotext"))) {
            QCOMPARE(doc->pdfMaker()->Page(), 2);
            const QString first = PdfReadBack::text(doc->FilePath, 1);
            const QString second = PdfReadBack::text(doc->FilePath, 2);
            QVERIFY(first.contains(QStringLiteral("2024年6月1日")) && !first.contains(QStringLiteral("2024年6月2日")));
            QVERIFY(second.contains(QStringLiteral("2024年6月2日")));
            // The food-service form prints no meal totals or meal names, and it labels its day and
            // dish totals differently from the base form.
            QCOMPARE(first.contains(QStringLiteral("食事計")), !kyo);
            QVERIFY(first.contains(kyo ? QStringLiteral("メニュー計") : QStringLiteral("日計")));
            QVERIFY(first.contains(kyo ? QStringLiteral("食品計") : QStringLiteral("料理計")));
            QCOMPARE(first.contains(QStringLiteral("朝食")), !kyo);
            QCOMPARE(PdfReadBack::check(doc->FilePath).exitCode, 0);
        }
    } else {
        // Not a day-by-day document: one section, the rows of the menu code.
        QCOMPARE(tou->TouData().at(0).RecCount(), 2);
        QVERIFY(tou->TouData().at(0).Day.isNull());
    }
}

void TestExchangePrint::longNamesAndHeadingsPrintWhole_data()
{
    QTest::addColumn<bool>("kidney");
    QTest::addColumn<int>("size");
    QTest::newRow("diabetes A4 portrait") << false << int(psA4tate);
    QTest::newRow("diabetes A3 portrait") << false << int(psA3tate);
    QTest::newRow("kidney A4 portrait") << true << int(psA4tate);
    QTest::newRow("kidney A3 landscape") << true << int(psA3yoko);
}

void TestExchangePrint::longNamesAndHeadingsPrintWhole()
{
    QFETCH(bool, kidney);
    QFETCH(int, size);
    VT_REQUIRE_TOOL("pdftotext");
    CalcFixture f;
    QVERIFY(f.ok());
    // Two foods whose names differ only at the end, longer than the name column at the smallest
    // size; a group description longer than three heading lines of its column.
    const QString stem = QStringLiteral("こむぎ　［即席めん類］　中華スタイル即席カップめん　油揚げ　しょうゆ味　調理後全体　");
    const QString nameA = stem + QStringLiteral("（添付調味料等を含むもの）");
    const QString nameB = stem + QStringLiteral("（スープを残したもの）");
    const QString description = QStringLiteral("野菜（炭水化物の多い一部の野菜を除く）・海藻・きのこ・こんにゃく");
    // Both foods sit in diabetes position 6 and kidney position 3, the groups whose descriptions
    // are lengthened below.
    f.addFood({900051, 101, CalcFixture::touCode(6), CalcFixture::zinCode(3), 2, {{QStringLiteral("Ene"), 80}}});
    f.addFood({900052, 101, CalcFixture::touCode(6), CalcFixture::zinCode(3), 2, {{QStringLiteral("Ene"), 40}}});
    f.exec(QStringLiteral("UPDATE Zmst SET Name = ? WHERE PecNo = 900051"), {nameA});
    f.exec(QStringLiteral("UPDATE Zmst SET Name = ? WHERE PecNo = 900052"), {nameB});
    f.exec(QStringLiteral("UPDATE tounyou_m SET name2 = ? WHERE jun = 6"), {description});
    f.exec(QStringLiteral("UPDATE zin_m SET name3 = ? WHERE jun = 3"), {description});
    // The group lists are read after the UPDATEs so that they carry the long description.
    const TTouList touGroups(f.db());
    const TZinList zinGroups(f.db());
    f.addMenuFood(true, 60, 1, 1, 0, 1, {{900051, 100, 1}, {900052, 50, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(60, TCalcTable::WorkTables));
    std::unique_ptr<TExchangePrint> table;
    if (kidney)
        table = std::make_unique<TKyoZinPrint>(setMenuFlags(), nullptr, nullptr, &zinGroups);
    else
        table = std::make_unique<TKyoTouPrint>(setMenuFlags(), nullptr, nullptr, &touGroups);
    QVERIFY2(table->ok(), qPrintable(table->lastError()));
    QTemporaryDir out;
    const std::unique_ptr<TVSKPdf> doc = table->PrintMain(TNPPageSize(size), out.path());
    QVERIFY2(doc, qPrintable(table->lastError()));

    // Read back in drawing order: a wrapped name's lines follow each other, so with the blanks
    // taken out each name is there whole, and the two names stay apart.
    // (blanks of either width, as the names hold both)
    const auto solid = [](const QString &t) {
        QString out;
        for (const QChar c : t)
            if (!c.isSpace())
                out.append(c);
        return out;
    };
    const QString text = solid(PdfReadBack::text(doc->FilePath, 1));
    // The code is prefixed because the printed row shows the code followed by the name, and both
    // are compared as one solid string.
    for (const auto &[code, name] : {std::pair{QStringLiteral("T900051"), nameA}, std::pair{QStringLiteral("T900052"), nameB}}) {
        const QString whole = solid(code + name);
        QVERIFY2(text.contains(whole), qPrintable(whole));
    }
    // The heading of the group column, shared out over three heading rows, is whole as well.
    TNPGrid *grid = doc->Grid();
    // The grid's group columns start at index 2, so kidney position 3 is column 4 and diabetes
    // position 6 is column 7.
    const int column = kidney ? 2 + 2 : 2 + 5;
    QString heading;
    // The description is split over heading rows 1 to 3; put back together in order, it must equal
    // the full text.
    for (int r = 1; r <= 3; ++r)
        heading += grid->GetCell(column, r)->Value;
    QCOMPARE(heading, description);
    // Every heading line keeps within the heading row it was given: the rows grew to hold them.
    for (int r = 1; r <= 3; ++r) {
        TNPCell *cell = grid->GetCell(column, r);
        const int lines = int(TNPCell::WrapLines(grid->Canv(), cell->Font, cell->FontSize, cell->Value,
                                                 TNPCell::TextRoom(grid->GetColumn(column)->Width(), 0)).size());
        // Each row must be at least as tall as its wrapped lines need at that column width,
        // allowing 5 units of slack.
        QVERIFY(grid->GetRow(r)->Height() >= TNPCell::WrappedHeight(lines, cell->FontSize) - 5);
    }
}

QTEST_GUILESS_MAIN(TestExchangePrint)
#include "tst_exchangeprint.moc"
