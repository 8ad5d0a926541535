// The texts of the calculation window's tables and of its clipboard copy, without a window: formats,
// blanks for units that show as 0.0, totals that are always shown, negative figures, and the copy's
// tabs, line ends and left-out meal column.

#include "CalcFixture.h"

#include "calculation/TCalc.h"
#include "calculation/TCalcSheet.h"
#include "calculation/TCalcTable.h"
#include "calculation/TGunPrint.h"
#include "calculation/TKyoTouPrint.h"

#include <QTest>

class TestCalcSheet : public QObject
{
    Q_OBJECT
private slots:
    void figureTexts_data();
    void figureTexts();
    void exchangeSheetBlanksAndTotals();
    void groupSheetAndCopy();
};

void TestCalcSheet::figureTexts_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half up") << 1 << 0.25 << QStringLiteral("0.3");
    QTest::newRow("negative half away from zero") << 1 << -0.25 << QStringLiteral("-0.3");
    QTest::newRow("small negative shows no minus") << 1 << -0.04 << QStringLiteral("0.0");
    QTest::newRow("two decimals stored below the half") << 2 << 2.675 << QStringLiteral("2.68");
    QTest::newRow("whole") << 0 << -2.5 << QStringLiteral("-3");
}

void TestCalcSheet::figureTexts()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TCalc::formatText(decimals, value), text);
    NutritionProperty p;
    p.Format = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
    QCOMPARE(p.formatValue(value), text);
}

void TestCalcSheet::exchangeSheetBlanksAndTotals()
{
    CalcFixture f;
    QVERIFY(f.ok());
    // 0.4 kcal per line is 0.005 units: shown as a blank in the line, while the group total shows.
    // A food with a negative energy (a corrected entry) keeps its minus sign.
    f.addFood({900051, 101, CalcFixture::touCode(2), CalcFixture::zinCode(1), 2, {{QStringLiteral("Ene"), 0.4}}});
    f.addFood({900052, 101, CalcFixture::touCode(5), CalcFixture::zinCode(1), 2,
               {{QStringLiteral("Ene"), -40}, {QStringLiteral("Esa"), 0.04}}});
    f.addMenuFood(true, 60, 1, 1, 0, 1, {{900051, 100, 1}, {900051, 100, 1}});
    f.addMenuFood(true, 60, 2, 2, 0, 1, {{900052, 100, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(60, TCalcTable::WorkTables));
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoMenu;
    flags.KCode = 60;
    const TKyoTouPrint tou(flags);
    QVERIFY(tou.ok());
    const TCalcSheet s = TCalcSheet::Exchange(tou, 0, QStringLiteral("食品名"));
    QCOMPARE(s.RowCount(), 2 + 3 + 1);
    QCOMPARE(s.ColCount(), 15);
    QCOMPARE(s.Cells.at(0).mid(0, 5), (QStringList{QStringLiteral("食事"), QStringLiteral("食品名"), QStringLiteral("材料名"),
                                                  QStringLiteral("正味量"), QStringLiteral("表1")}));
    QCOMPARE(s.Cell(1, 3), QStringLiteral("(g)"));
    QCOMPARE(s.Cell(1, 4), QStringLiteral("糖1"));
    QCOMPARE(s.Cell(0, 13), QStringLiteral("エネルギー"));
    QCOMPARE(s.Cell(1, 13), QStringLiteral("kcal"));
    // Line 1: the second group's column is blank, every other group too.
    for (int c = 4; c < 13; ++c)
        QCOMPARE(s.Cell(2, c), QString());
    QCOMPARE(s.Cell(2, 1), QStringLiteral("献立食品1"));
    QCOMPARE(s.Cell(2, 3), QStringLiteral("100.00"));
    // Line 3: -40 kcal are -0.5 units in the fifth group; salt 0.04 g shows 0.0.
    QCOMPARE(s.Cell(4, 8), QStringLiteral("-0.5"));
    QCOMPARE(s.Cell(4, 13), QStringLiteral("-40"));
    QCOMPARE(s.Cell(4, 14), QStringLiteral("0.0"));
    // The total row shows every group, 0.0 included, and the sums of the shown figures.
    const int total = s.RowCount() - 1;
    QCOMPARE(s.Cell(total, 2), QStringLiteral("合計"));
    QCOMPARE(s.Cell(total, 3), QStringLiteral("300.00"));
    QCOMPARE(s.Cell(total, 5), QStringLiteral("0.0"));
    QCOMPARE(s.Cell(total, 8), QStringLiteral("-0.5"));
    QCOMPARE(s.Cell(total, 13), QStringLiteral("-40"));
    QCOMPARE(s.Cell(total, 14), QStringLiteral("0.0"));

    // The copy leaves out the meal: every row starts with the food's column.
    const QString copy = s.ClipboardText(1);
    const QStringList lines = copy.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), s.RowCount() + 1);
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines.at(2), QStringLiteral("献立食品1\tT900051 試験食品900051\t100.00\t\t\t\t\t\t\t\t\t\t0\t0.0\t"));
    // A day the table does not have: the heading only.
    QCOMPARE(TCalcSheet::Exchange(tou, 1, QStringLiteral("食品名")).RowCount(), 2);
}

void TestCalcSheet::groupSheetAndCopy()
{
    CalcFixture f;
    QVERIFY(f.ok());
    f.addFood({900061, 602, CalcFixture::touCode(1), CalcFixture::zinCode(1), 2,
               {{QStringLiteral("Ene"), 30}, {QStringLiteral("Pro"), 0.04}}});
    f.addLibraryFood(20, 1, {{900061, 100, 1}, {900061, 100, 1}});
    QVERIFY(TCalcTable::InsertFood(20));
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoCook;
    flags.RCode = 20;
    const TGunPrint gun(flags);
    QVERIFY(gun.ok());
    const TCalcSheet s = TCalcSheet::Groups(gun, f.catalogue());
    QCOMPARE(s.RowCount(), 2 + 4 + 1);
    QCOMPARE(s.Cells.at(0).mid(0, 3), (QStringList{QStringLiteral("食品群"), QStringLiteral("詳細"), QStringLiteral("正味量")}));
    int visible = 0;
    for (int i = 0; i < f.catalogue().Count(); ++i)
        visible += f.catalogue().Get(i)->Visible ? 1 : 0;
    QCOMPARE(s.ColCount(), 3 + visible);
    const int pro = int(s.Cells.at(0).indexOf(QStringLiteral("たんぱく質")));
    QVERIFY(pro > 0);
    // Two lines of 0.04 g protein: each is 0.0 as shown, and so is the group and the total.
    QCOMPARE(s.Cell(2 + 3, 1), QStringLiteral("その他の野菜"));
    QCOMPARE(s.Cell(2 + 3, 2), QStringLiteral("200.00"));
    QCOMPARE(s.Cell(2 + 3, pro), QStringLiteral("0.0"));
    QCOMPARE(s.Cell(6, 1), QStringLiteral("合計"));
    QCOMPARE(s.Cell(6, pro), QStringLiteral("0.0"));
    // A group without lines has its row with zeros.
    QCOMPARE(s.Cell(2, 0), QStringLiteral("穀類"));
    QCOMPARE(s.Cell(2, 2), QStringLiteral("0.00"));
    const QString copy = s.ClipboardText();
    QVERIFY(copy.startsWith(QStringLiteral("食品群\t詳細\t正味量\t")));
    QCOMPARE(copy.count(QStringLiteral("\r\n")), s.RowCount());
    QCOMPARE(copy.count(u'\t'), s.RowCount() * s.ColCount());
}

QTEST_GUILESS_MAIN(TestCalcSheet)
#include "tst_calcsheet.moc"
