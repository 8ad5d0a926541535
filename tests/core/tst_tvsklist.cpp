/*
 * Checks the list template through a small Item type. The cases cover Put past the end, MoveItem
 * between positions, Remove and Delete with the indices shifting after them, and reads deep into a
 * 300-item list. A last case checks how a nutrition property joins its name with its unit. order
 * turns a list into its names joined by spaces, so a whole ordering is checked with one QCOMPARE.
 * Items made with new go into TVSKOwningList; the plain TVSKList case only holds the address of an
 * Item on the stack.
 */
#include "core/NutritionProperty.h"
#include "core/TVSKList.h"

#include <QTest>

class TestTVSKList : public QObject
{
    Q_OBJECT
private slots:
    void putBeyondCountAppends();
    void moveItem_data();
    void moveItem();
    void removeOnlyItem();
    void largeListAccess();
    void nutrientNameWithUnit_data();
    void nutrientNameWithUnit();
};

namespace {
struct Item
{
    QString name;
};

// Reads the list strictly by index from 0 to Count - 1, so a gap or a stale slot would show as a
// wrong or missing name.
QString order(const TVSKList<Item> &l)
{
    QStringList names;
    for (int i = 0; i < l.Count(); ++i)
        names.append(l.Get(i)->name);
    return names.join(u' ');
}
} // namespace

void TestTVSKList::putBeyondCountAppends()
{
    TVSKOwningList<Item> l;
    l.Add(new Item{QStringLiteral("a")});
    l.Add(new Item{QStringLiteral("b")});
    l.Add(new Item{QStringLiteral("c")});
    auto *v = new Item{QStringLiteral("v")};
    // Put at index 10 with three items appends instead of leaving a gap. The item lands at index
    // 3, and Get one past the end gives nullptr.
    l.Put(10, v);
    QCOMPARE(l.Count(), 4);
    QCOMPARE(l.Get(3), v);
    QCOMPARE(l.Get(4), nullptr);
}

void TestTVSKList::moveItem_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");
    // Each row moves the item at from to position to, and the items in between shift by one.
    // Moving 5 to 2 slides A2 to A4 right; moving 3 to 4 amounts to swapping neighbours.
    QTest::newRow("5 to 2") << 5 << 2 << QStringLiteral("A0 A1 A5 A2 A3 A4");
    QTest::newRow("1 to 4") << 1 << 4 << QStringLiteral("A0 A2 A3 A4 A1 A5");
    QTest::newRow("0 to 5 (rotate)") << 0 << 5 << QStringLiteral("A1 A2 A3 A4 A5 A0");
    QTest::newRow("5 to 0 (rotate back)") << 5 << 0 << QStringLiteral("A5 A0 A1 A2 A3 A4");
    QTest::newRow("3 to 4 (swap)") << 3 << 4 << QStringLiteral("A0 A1 A2 A4 A3 A5");
}

void TestTVSKList::moveItem()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    TVSKOwningList<Item> l;
    for (int i = 0; i < 6; ++i)
        l.Add(new Item{QStringLiteral("A%1").arg(i)});
    l.MoveItem(from, to);
    QCOMPARE(order(l), expected);
}

void TestTVSKList::removeOnlyItem()
{
    TVSKList<Item> l;
    Item a{QStringLiteral("a")};
    QCOMPARE(l.Add(&a), 0);
    l.Remove(5); // beyond the end: nothing
    QCOMPARE(l.Count(), 1);
    l.Remove(0);
    QCOMPARE(l.Count(), 0);
    // Add returns the new item's index, so adding to the emptied list gives 0 again.
    QCOMPARE(l.Add(&a), 0);
}

void TestTVSKList::largeListAccess()
{
    TVSKOwningList<Item> l;
    for (int i = 0; i < 300; ++i)
        l.Add(new Item{QString::number(i)});
    QCOMPARE(l.Get(250)->name, QStringLiteral("250"));
    QCOMPARE(l.Get(99)->name, QStringLiteral("99"));
    // Delete removes index 100 and shifts the rest down, so index 100 now holds the item named 101
    // and the count drops from 300 to 299.
    l.Delete(100);
    QCOMPARE(l.Get(100)->name, QStringLiteral("101"));
    QCOMPARE(l.Count(), 299);
}

void TestTVSKList::nutrientNameWithUnit_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("shown");
    // A unit already at the end of the name, in ASCII or full-width brackets, is replaced by the
    // standard " (unit)" suffix instead of being doubled. Brackets holding other words stay, and
    // the suffix follows them.
    QTest::newRow("kcal") << QStringLiteral("エネルギー") << QStringLiteral("kcal") << QStringLiteral("エネルギー (kcal)");
    // The two energies read alike.
    QTest::newRow("unit already in full-width brackets") << QStringLiteral("エネルギー（kJ）") << QStringLiteral("kJ")
                                                         << QStringLiteral("エネルギー (kJ)");
    QTest::newRow("unit already in brackets") << QStringLiteral("エネルギー(kJ)") << QStringLiteral("kJ") << QStringLiteral("エネルギー (kJ)");
    QTest::newRow("other words in brackets stay") << QStringLiteral("利用可能炭水化物（単糖当量）") << QStringLiteral("g")
                                                  << QStringLiteral("利用可能炭水化物（単糖当量） (g)");
    QTest::newRow("micrograms") << QStringLiteral("ビタミンD") << QStringLiteral("μg") << QStringLiteral("ビタミンD (μg)");
    // An empty or blank unit gives the name alone, with no empty brackets.
    QTest::newRow("no unit") << QStringLiteral("食塩相当量") << QString() << QStringLiteral("食塩相当量");
    QTest::newRow("blank unit") << QStringLiteral("食塩相当量") << QStringLiteral(" ") << QStringLiteral("食塩相当量");
}

void TestTVSKList::nutrientNameWithUnit()
{
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, shown);
    NutritionProperty p;
    p.Name = name;
    p.PTanni = unit;
    QCOMPARE(p.NameWithUnit(), shown);
}

QTEST_GUILESS_MAIN(TestTVSKList)
#include "tst_tvsklist.moc"
