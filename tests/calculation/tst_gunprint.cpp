// The food-group table: a row per group, figures rounded as shown before they are summed, per-day figures.

#include "CalcFixture.h"

#include "calculation/TCalc.h"
#include "calculation/TCalcTable.h"
#include "calculation/TGunPrint.h"

#include <QSqlQuery>
#include <QTest>

#include <cmath>

namespace {

const int kRice = 900031;   // group 101
const int kCarrot = 900032; // group 601
const int kOdd = 900033;    // group 999, which bun_m does not know

void addFoods(const CalcFixture &f)
{
    f.addFood({kRice, 101, CalcFixture::touCode(1), CalcFixture::zinCode(1), 2,
               {{QStringLiteral("Ene"), 342}, {QStringLiteral("Pro"), 0.4}}});
    f.addFood({kCarrot, 601, CalcFixture::touCode(6), CalcFixture::zinCode(3), 2,
               {{QStringLiteral("Ene"), 6}, {QStringLiteral("Pro"), 0.4}}});
    f.addFood({kOdd, 999, CalcFixture::touCode(1), CalcFixture::zinCode(1), 2, {{QStringLiteral("Ene"), 100}}});
}

int slotOf(const CalcFixture &f, const char *column)
{
    return f.catalogue().indexOf(f.catalogue().NameGet(QLatin1StringView(column)));
}

TCalcFlags menuFlags(int ko)
{
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoMenu;
    flags.KCode = ko;
    return flags;
}

} // namespace

class TestGunPrint : public QObject
{
    Q_OBJECT
private slots:
    void rowForEveryGroup();
    void linesAreRoundedBeforeSumming();
    void diaryFiguresArePerDay();
    void figuresAreThoseOfTheNutritionView_data();
    void figuresAreThoseOfTheNutritionView();
    void emptyCalculation_data();
    void emptyCalculation();
};

void TestGunPrint::rowForEveryGroup()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addFoods(f);
    f.addMenuFood(true, 80, 1, 1, 0, 1, {{kRice, 80.25, 1}, {kCarrot, 12.5, 1}});
    f.addMenuFood(true, 80, 2, 2, 0, 2, {{kCarrot, 41, 1}, {kOdd, 3, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(80, TCalcTable::WorkTables));
    const TGunPrint gun(menuFlags(80));
    QVERIFY(gun.ok());
    QCOMPARE(gun.RecCount(), 4);
    const QList<int> codes = {101, 102, 601, 602};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(gun.GunData().at(i).Syou_CD, codes[i]);
    QCOMPARE(gun.GunData().at(2).Dai_Name, QStringLiteral("野菜類"));
    QCOMPARE(gun.GunData().at(0).Syoumi, 80.25);
    QCOMPARE(gun.GunData().at(2).Syoumi, 12.5 + 20.5);
    // Groups without lines keep their row, at zero.
    QCOMPARE(gun.GunData().at(1).Syoumi, 0.0);
    QCOMPARE(gun.GunData().at(3).Nutrition, QList<double>(f.catalogue().Count() + 1, 0.0));
    // The total net weight is that of the lines; a line of an unknown group shows apart.
    QCOMPARE(gun.SumRec().at(gun.NetSlot()), 80.25 + 12.5 + 20.5);
    QCOMPARE(gun.UngroupedSyoumi(), 1.5);
}

void TestGunPrint::linesAreRoundedBeforeSumming()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addFoods(f);
    // Two carrot lines of 10 g: 0.6 kcal and 0.04 g protein each. Shown as 1 kcal and 0.0 g per line,
    // they add up to 2 kcal and 0.0 g (the unrounded sums would show 1 kcal and 0.1 g).
    f.addMenuFood(true, 81, 1, 1, 0, 1, {{kCarrot, 10, 1}, {kCarrot, 10, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(81, TCalcTable::WorkTables));
    const TGunPrint gun(menuFlags(81));
    const GunDataRec &veg = gun.GunData().at(2);
    QCOMPARE(veg.Nutrition.at(slotOf(f, "Ene")), 2.0);
    QCOMPARE(veg.Nutrition.at(slotOf(f, "Pro")), 0.0);
    QCOMPARE(gun.SumRec().at(slotOf(f, "Ene")), 2.0);
    QCOMPARE(gun.SumRec().at(slotOf(f, "Pro")), 0.0);
}

void TestGunPrint::diaryFiguresArePerDay()
{
    CalcFixture f;
    QVERIFY(f.ok());
    addFoods(f);
    f.exec(QStringLiteral("INSERT OR REPLACE INTO Meal (Code, Name) VALUES (1, '朝食')"));
    const QList<double> grams = {10, 20, 31};
    for (int day = 0; day < 3; ++day) {
        f.exec(QStringLiteral("INSERT INTO D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu) VALUES (90, ?, 1, 1, 1, 'x', 1)"),
               {day + 1});
        f.exec(QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Meal, Ry, sort_no, PecNo, Syoumi, Junbi, Tanni) "
                              "VALUES (90, ?, 1, 1, 0, ?, ?, ?, 1)"),
               {day + 1, kRice, grams[day], grams[day]});
    }
    QVERIFY(TCalcTable::DeleteCalcTable());
    for (int day = 0; day < 3; ++day)
        QVERIFY(TCalcTable::InsertDiaryDay(90, day + 1, QDate(2024, 7, 1 + day), QStringLiteral("d"),
                                           TCalcTable::StoredTables));
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftCallender;
    flags.DCode = 90;
    const TGunPrint gun(flags);
    QCOMPARE(gun.DaysCnt(), 3);
    // Each line's energy is rounded to whole kcal, the three are summed and divided by the days.
    double ene = 0;
    for (double g : grams)
        ene += std::round(g * 342 / 100);
    const GunDataRec &rice = gun.GunData().at(0);
    QCOMPARE(rice.Nutrition.at(slotOf(f, "Ene")), std::round(ene / 3));
    QCOMPARE(rice.Syoumi, std::round(61.0 / 3 * 100) / 100);
    QCOMPARE(gun.SumRec().at(gun.NetSlot()), rice.Syoumi);
}

void TestGunPrint::figuresAreThoseOfTheNutritionView_data()
{
    QTest::addColumn<bool>("mealProvider");
    QTest::newRow("food service") << false;
    QTest::newRow("meal provider") << true;
}

// The table is worked out from the master and the calculation's lines; each figure must be what
// the nutrition view gives for the line, rounded as shown, added up: lines whose products land on a
// rounding edge, a nutrient the master leaves empty, a negative amount, a line without an amount.
void TestGunPrint::figuresAreThoseOfTheNutritionView()
{
    QFETCH(bool, mealProvider);
    CalcFixture f;
    QVERIFY(f.ok());
    addFoods(f);
    f.addMenuFood(true, 82, 1, 1, 0, 1, {{kRice, 80.25, 1}, {kRice, 0.15, 1}, {kCarrot, 12.35, 1}});
    f.addMenuFood(true, 82, 2, 2, 0, 2, {{kCarrot, -4.45, 1}, {kOdd, 3.3, 1}, {kRice, 33.3, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(82, TCalcTable::WorkTables));
    QSqlQuery blank(f.db());
    blank.prepare(QStringLiteral("UPDATE w_CalcData SET Syoumi = NULL WHERE PecNo = ? AND RCode = 2"));
    blank.addBindValue(kRice);
    QVERIFY(blank.exec());
    QCOMPARE(blank.numRowsAffected(), 1);

    const TNutritionPropertys &cat = f.catalogue();
    QHash<int, QList<double>> expected; // per group: each nutrient, then the net amount
    QSqlQuery q(f.db());
    QVERIFY(q.exec(mealProvider ? QStringLiteral("SELECT * FROM w_CalcData_Nutrition_MP")
                                : QStringLiteral("SELECT * FROM w_CalcData_Nutrition")));
    int lines = 0;
    while (q.next()) {
        QList<double> &sum = expected[q.value(QStringLiteral("syou_cd")).toInt()];
        sum.resize(cat.Count() + 1);
        for (int i = 0; i < cat.Count(); ++i) {
            const QVariant v = q.value(cat.Get(i)->FieldName);
            if (v.isValid())
                sum[i] += TCalc::formatRound(TCalc::decimalsOf(cat.Get(i)), v.toDouble());
        }
        sum[cat.Count()] += TCalc::formatRound(2, q.value(QStringLiteral("Syoumi")).toDouble());
        ++lines;
    }
    QCOMPARE(lines, 6);

    TCalcFlags flags = menuFlags(82);
    const TGunPrint gun(flags, mealProvider);
    QVERIFY2(gun.ok(), qPrintable(gun.lastError()));
    for (const GunDataRec &r : gun.GunData()) {
        const QList<double> sum = expected.value(r.Syou_CD, QList<double>(cat.Count() + 1, 0.0));
        for (int i = 0; i < cat.Count(); ++i)
            QVERIFY2(r.Nutrition.at(i) == TCalc::formatRound(TCalc::decimalsOf(cat.Get(i)), sum.at(i)),
                     qPrintable(QStringLiteral("group %1 %2: %3, the view %4").arg(r.Syou_CD).arg(cat.Get(i)->FieldName)
                                    .arg(r.Nutrition.at(i), 0, 'g', 17).arg(sum.at(i), 0, 'g', 17)));
        QCOMPARE(r.Syoumi, TCalc::formatRound(2, sum.at(cat.Count())));
        QCOMPARE(r.Syoumi_Sum, mealProvider ? r.Syoumi : 0.0);
    }
    QVERIFY(gun.SumRec().at(slotOf(f, "Ene")) != 0);
}

void TestGunPrint::emptyCalculation_data()
{
    QTest::addColumn<int>("fileType");
    QTest::newRow("set menu") << int(TCalcFlags::ftKyoMenu);
    QTest::newRow("diary without days") << int(TCalcFlags::ftCallender);
}

void TestGunPrint::emptyCalculation()
{
    QFETCH(int, fileType);
    CalcFixture f;
    QVERIFY(f.ok());
    QVERIFY(TCalcTable::DeleteCalcTable());
    TCalcFlags flags;
    flags.FileType = fileType;
    const TGunPrint gun(flags);
    QVERIFY(gun.ok());
    QCOMPARE(gun.DaysCnt(), 1);
    QCOMPARE(gun.RecCount(), 4);
    QCOMPARE(gun.SumRec(), QList<double>(f.catalogue().Count() + 1, 0.0));
}

QTEST_GUILESS_MAIN(TestGunPrint)
#include "tst_gunprint.moc"
