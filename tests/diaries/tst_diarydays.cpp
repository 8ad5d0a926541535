// Day menus of a diary on a fresh data folder: dishes added to meal slots, a meal scaled, a day
// pasted onto a date that has one, a day deleted, the dishes of a day moved, reordered, renamed,
// deleted and pasted, and the diary saved with every changed day in one transaction.

#include "TestSession.h"

#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TDiKoFile.h"
#include "diaries/TDiKoFiles.h"
#include "diaries/TDiRyouriFile.h"
#include "diaries/TDi_RyouriFiles.h"
#include "dishes/TRyData.h"
#include "documents/ClipRecord.h"
#include "dishes/TKyoRyouriFiles.h"
#include "menus/TKoFiles.h"

#include <memory>

namespace {

const QDate kMon(2026, 1, 5);
const QDate kTue(2026, 1, 6);

// What is done to the dishes of Monday through its dish collection.
enum DishOp { opMove, opUp, opDown, opRename, opDelete, opPasteLibrary, opPasteFromTuesday, opScale };

// Per-ingredient values read from Zmst by ingredient(). pecNo picks out the line rows, and ref and
// wca feed the expected prepare amount in changeTheQuantityScalesOneMeal.
struct Ingredient
{
    int pecNo;
    double ref, wca;
};

} // namespace

class TestDiaryDays : public QObject
{
    Q_OBJECT

private:
    // Created once in initTestCase and kept for every test function, while lib and diary are
    // replaced before each one by resetDiary.
    std::unique_ptr<TestSession> s;
    std::unique_ptr<TDiFiles> lib;
    // Points into lib's tree, so it is valid only while lib lives, and resetDiary resets both
    // together. copyAndDelete points it at a copy for a moment so that stored() reads the copy.
    TDiFile *diary = nullptr;
    Ingredient spinach{}, rice{};
    // These must equal the Code values inserted into Ry_Lib in initTestCase, because LibraryDish
    // is given only the code.
    const int food = 15;  // spinach 80 g and rice 150 g, 2 servings
    const int food2 = 16; // rice 100 g

    Ingredient ingredient(const QString &code) const
    {
        // Three separate scalar queries on the same code. A code missing from Zmst yields zeros,
        // which the check in initTestCase rejects.
        return {s->scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = ?"), {code}).toInt(),
                s->scalar(QStringLiteral("SELECT Ref FROM Zmst WHERE Code = ?"), {code}).toDouble(),
                s->scalar(QStringLiteral("SELECT Wca FROM Zmst WHERE Code = ?"), {code}).toDouble()};
    }
    // Each call builds a new collection loaded from the database, so two calls give independent
    // objects over the same stored rows. qFatal is used because QVERIFY returns from the function
    // and cannot be used in one that returns a value.
    std::unique_ptr<TDiKoFiles> days() const
    {
        auto d = std::make_unique<TDiKoFiles>(s->con(), s->app()->DBName(), diary);
        if (!d->LoadDays())
            qFatal("days: %s", qPrintable(d->lastError()));
        return d;
    }
    QStringList stored() const
    {
        // The LEFT JOINs keep a day without dishes as one row, and a dish without lines as one
        // row. Rows are ordered by day, meal, position and line position, so two snapshots are
        // equal only if every stored value and order is unchanged. The Diary column is left out,
        // so a copy of the diary gives the same list.
        return s->rows(QStringLiteral("SELECT K.Code, K.Day, R.Code, R.Meal, R.sort_no, R.Name, L.sort_no, L.PecNo, L.Syoumi, L.Junbi "
                                      "FROM D_Ko AS K LEFT JOIN D_Ry AS R ON R.Diary = K.Diary AND R.Ko = K.Code "
                                      "LEFT JOIN D_Ry_s AS L ON L.Diary = R.Diary AND L.Ko = R.Ko AND L.Ry = R.Code "
                                      "WHERE K.Diary = %1 ORDER BY K.Day, R.Meal, R.sort_no, L.sort_no")
                              .arg(diary->FileCode()));
    }
    // A stored diary of Monday (breakfast: the food twice, dinner: the second food) and Tuesday.
    void resetDiary(const QString &name)
    {
        // A new library each time, which drops the diary objects of the previous test.
        lib = std::make_unique<TDiFiles>(s->con(), s->app()->DBName());
        QVERIFY(lib->LoadLibrary());
        // The static_cast relies on the item created by TDiFiles being a TDiFile.
        diary = static_cast<TDiFile *>(lib->CreateNewItem(lib->Root()));
        diary->AssignName(name);
        auto d = days();
        TDiKoFile *mon = d->CreateNewDiKoItem(d->Root(), kMon);
        // The second argument is the meal slot. Two copies of food in meal 1 and food2 in meal 3
        // get dish codes 15, 16 and 17, as injectionTakesNextPositionAndCode checks.
        QVERIFY(mon->Injection(TDiKoFile::LibraryDish(food), 1));
        QVERIFY(mon->Injection(TDiKoFile::LibraryDish(food), 1));
        QVERIFY(mon->Injection(TDiKoFile::LibraryDish(food2), 3));
        TDiKoFile *tue = d->CreateNewDiKoItem(d->Root(), kTue);
        QVERIFY(tue->Injection(TDiKoFile::LibraryDish(food2), 2));
        // The stored tables D_Ko, D_Ry and D_Ry_s written here are the baseline the tests compare
        // against.
        QVERIFY2(diary->Save(d.get()), qPrintable(diary->lastError()));
    }

    // Every dish row of one day with its lines: code|meal|position|name|meal:net of each line.
    QStringList dishRows(const QString &dishTable, const QString &lineTable, int day) const
    {
        // The inner subquery orders the lines by sort_no before group_concat joins them, so they
        // read in line order. printf('%g') writes 80 rather than 80.0, matching the expected
        // strings. The table names are parameters, so the same query reads either the work rows or
        // the stored rows.
        return s->rows(QStringLiteral("SELECT R.Code, R.Meal, R.sort_no, R.Name, "
                                      "(SELECT group_concat(L.Meal || ':' || printf('%g', L.Syoumi), ' ') FROM (SELECT * FROM %2 AS L "
                                      "WHERE L.Diary = R.Diary AND L.Ko = R.Ko AND L.Ry = R.Code ORDER BY L.sort_no) AS L) "
                                      "FROM %1 AS R WHERE R.Diary = %3 AND R.Ko = %4 ORDER BY R.Code")
                           .arg(dishTable, lineTable)
                           .arg(diary->FileCode())
                           .arg(day));
    }

private slots:
    void initTestCase()
    {
        s = std::make_unique<TestSession>();
        spinach = ingredient(QStringLiteral("06267"));
        rice = ingredient(QStringLiteral("01088"));
        // A zero PecNo means the code was not found in Zmst. A positive refuse makes the prepare
        // amount differ from the net amount, so the scaling check can tell the two apart.
        QVERIFY(spinach.ref > 0 && spinach.pecNo && rice.pecNo);
        // The doubled quote inside the SQL literal yields one single quote, so the first dish name
        // holds both a single and a double quote. The Ninzu values 2 and 1 reappear in the D_Ry
        // rows checked later.
        s->exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Ninzu) VALUES (15, 0, 8, 'お浸し''\"', 2), (16, 0, 8, 'ごはん', 1)"));
        // Dish 15 gets spinach then rice, and dish 16 gets rice only. These give the net amounts
        // 80, 150 and 100 seen in the expected strings.
        s->exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES "
                               "(15, '06267', %1, 0, 80, 88.89, 1), (15, '01088', %2, 1, 150, 150, 1), (16, '01088', %2, 0, 100, 100, 1)")
                    .arg(spinach.pecNo)
                    .arg(rice.pecNo));
    }

    // Runs before every test function and every data row, so each one starts from a freshly stored
    // two-day diary whose name contains quotes.
    void init() { resetDiary(QStringLiteral("日誌'\";--")); }

    // Positions count within the meal slot, dish codes within the day (15 for the first).
    void injectionTakesNextPositionAndCode()
    {
        // Each row reads Ko|Meal|sort_no|Code|Name|Ninzu. Monday's dishes take codes 15, 16 and 17
        // in injection order across meals, while sort_no starts again at 1 in meal 3. Tuesday's
        // only dish also gets code 15.
        QCOMPARE(s->rows(QStringLiteral("SELECT Ko, Meal, sort_no, Code, Name, Ninzu FROM D_Ry WHERE Diary = %1 ORDER BY Ko, Code")
                             .arg(diary->FileCode())),
                 (QStringList{QStringLiteral("15|1|1|15|お浸し'\"|2"), QStringLiteral("15|1|2|16|お浸し'\"|2"),
                              QStringLiteral("15|3|1|17|ごはん|1"), QStringLiteral("16|2|1|15|ごはん|1")}));
        auto d = days();
        TDiKoFile *mon = d->SerchDateItem(kMon);
        QVERIFY(mon);
        // Meal 1 already holds two dishes, so food2 lands at position 3 and takes the next day
        // code after 17, which is 18.
        QVERIFY(mon->Injection(TDiKoFile::LibraryDish(food2), 1));
        QCOMPARE(s->scalar(QStringLiteral("SELECT sort_no || '/' || Code FROM w_D_Ry WHERE Diary = ? AND Ko = ? AND Name = 'ごはん' AND Meal = 1"),
                           {diary->FileCode(), mon->FileCode()})
                     .toString(),
                 QStringLiteral("3/18"));
        // The lines came with the dish, in the food's units and order.
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM w_D_Ry_s WHERE Diary = ? AND Ko = ? AND Ry = 18 AND Meal = 1"),
                           {diary->FileCode(), mon->FileCode()})
                     .toInt(),
                 1);
        QVERIFY(mon->pEdited);
    }

    void changeTheQuantityScalesOneMeal_data()
    {
        QTest::addColumn<double>("percent");
        QTest::newRow("half") << 50.0;
        QTest::newRow("a third more") << 133.0;
        // At 0 percent both the net and the prepare amounts must drop to 0.
        QTest::newRow("nothing") << 0.0;
    }

    // The net amounts of that meal only are scaled; the amounts to prepare follow from the scaled net
    // amount and the ingredient's refuse.
    void changeTheQuantityScalesOneMeal()
    {
        QFETCH(double, percent);
        auto d = days();
        TDiKoFile *mon = d->SerchDateItem(kMon);
        QVERIFY(mon->ChangeTheQuantity(percent, 1));
        const QVariantList key{diary->FileCode(), mon->FileCode()};
        const double net = s->scalar(QStringLiteral("SELECT Syoumi FROM w_D_Ry_s WHERE Diary = ? AND Ko = ? AND Meal = 1 AND PecNo = %1 "
                                                    "AND Ry = 15").arg(spinach.pecNo), key).toDouble();
        const double prep = s->scalar(QStringLiteral("SELECT Junbi FROM w_D_Ry_s WHERE Diary = ? AND Ko = ? AND Meal = 1 AND PecNo = %1 "
                                                     "AND Ry = 15").arg(spinach.pecNo), key).toDouble();
        // For example, 50 percent gives 40, 133 gives 106.4 and 0 gives 0.
        QCOMPARE(net, 80 * percent / 100);
        // The net amount is divided by the share left after refuse, then multiplied by 100/wca
        // when wca is positive. For example, a net of 40 with refuse 10 and no wca gives 40 / 0.9
        // ≈ 44.44. The tolerance absorbs floating-point rounding.
        const double expectedPrep = net / ((100 - spinach.ref) / 100) * (spinach.wca > 0 ? 100 / spinach.wca : 1);
        QVERIFY(qAbs(prep - expectedPrep) < 1e-9);
        // The dinner line of meal 3 keeps its 100.
        QCOMPARE(s->scalar(QStringLiteral("SELECT Syoumi FROM w_D_Ry_s WHERE Diary = ? AND Ko = ? AND Meal = 3"), key).toDouble(), 100.0);
        // Only in the work rows until the diary is saved.
        QCOMPARE(s->scalar(QStringLiteral("SELECT Syoumi FROM D_Ry_s WHERE Diary = ? AND Ko = ? AND Meal = 1 AND PecNo = %1 AND Ry = 15")
                               .arg(spinach.pecNo), key).toDouble(), 80.0);
        QVERIFY(diary->Save(d.get()));
        QCOMPARE(s->scalar(QStringLiteral("SELECT Syoumi FROM D_Ry_s WHERE Diary = ? AND Ko = ? AND Meal = 1 AND PecNo = %1 AND Ry = 15")
                               .arg(spinach.pecNo), key).toDouble(), net);
    }

    void pasteOntoATakenDate_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no keeps the day") << false;
        QTest::newRow("yes replaces it") << true;
    }

    void pasteOntoATakenDate()
    {
        QFETCH(bool, answer);
        const QStringList before = stored();
        auto d = days();
        TDiKoFile *mon = d->SerchDateItem(kMon);
        const std::unique_ptr<ClipRecord> rec = mon->SendData();
        QVERIFY(rec && ClipRecord::isSafeTail(rec->Info) && ClipRecord::isSafeTail(rec->Data) && ClipRecord::isSafeTail(rec->Data_s));
        QString asked;
        // The callback is the yes/no question. Receive returns null when the answer is no.
        TDiKoFile *pasted = d->Receive(d->Root(), *rec, kTue, [&](const QString &q) {
            asked = q;
            return answer;
        });
        // The question names the target date.
        QCOMPARE(asked, QStringLiteral("2026年1月6日には、既にデータが存在します。\n上書きしますか?"));
        QCOMPARE(pasted != nullptr, answer);
        // Pasting a day onto its own date does nothing and asks nothing.
        asked.clear();
        // Asked nothing and returns null.
        QVERIFY(!d->Receive(d->Root(), *rec, kMon, [&](const QString &q) {
            asked = q;
            return true;
        }));
        QVERIFY(asked.isEmpty());
        // Saving in both rows means the "no" case is checked against what a save really stores.
        QVERIFY(diary->Save(d.get()));
        if (!answer) {
            QCOMPARE(stored(), before);
            return;
        }
        const QStringList after = stored();
        QStringList monRows, tueRows;
        for (const QString &r : after)
            (r.contains(QStringLiteral("2026-01-05")) ? monRows : tueRows).append(r.section(u'|', 2));
        QCOMPARE(tueRows, monRows);
        // Overwriting replaces Tuesday, so there are still two days and no third.
        QCOMPARE(d->Days().size(), 2);
    }

    // A day marked deleted stays stored until the diary is saved.
    void deletedDayGoesOnlyWithTheSave()
    {
        const QStringList before = stored();
        {
            auto d = days();
            QVERIFY(d->SerchDateItem(kTue)->Delete());
            // The deleted day vanishes from the collection's date lookup at once.
            QVERIFY(!d->SerchDateItem(kTue));
        }
        // The collection above was destroyed without a Save.
        QCOMPARE(stored(), before);
        auto d = days();
        QVERIFY(d->SerchDateItem(kTue)->Delete());
        QVERIFY(diary->Save(d.get()));
        // Day is matched with LIKE on the date prefix.
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM D_Ko WHERE Diary = ? AND Day LIKE '2026-01-06%'"), {diary->FileCode()}).toInt(), 0);
        // 16 is Tuesday's day code, as the Ko column in injectionTakesNextPositionAndCode shows.
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM D_Ry_s WHERE Diary = ? AND Ko = 16"), {diary->FileCode()}).toInt(), 0);
        // Tuesday gave stored() exactly one row: one dish with one line.
        QCOMPARE(stored().size(), before.size() - 1);
    }

    // One day that cannot be stored takes the whole save back: no day and no header is half written.
    void saveIsOneTransaction()
    {
        const QStringList before = stored();
        const QString header = s->rows(QStringLiteral("SELECT * FROM Diary WHERE Code = %1").arg(diary->FileCode())).join(u';');
        auto d = days();
        TDiKoFile *mon = d->SerchDateItem(kMon);
        TDiKoFile *tue = d->SerchDateItem(kTue);
        QVERIFY(mon->ChangeTheQuantity(50, 1));
        // Both days are edited, so the save must write both.
        QVERIFY(tue->Injection(TDiKoFile::LibraryDish(food), 2));
        // The temporary trigger aborts any D_Ry insert for Tuesday, so the save fails partway
        // through. The checks below show that neither Monday's rows nor the renamed header stay
        // written.
        s->exec(QStringLiteral("CREATE TEMP TRIGGER refuse_tuesday BEFORE INSERT ON D_Ry WHEN NEW.Ko = %1 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(tue->FileCode()));
        diary->AssignName(QStringLiteral("新しい名前"));
        const bool saved = diary->Save(d.get());
        // Dropped before any check, because a failing QVERIFY returns from the test. A trigger
        // left in place would make the saves of later tests fail.
        s->exec(QStringLiteral("DROP TRIGGER refuse_tuesday"));
        QVERIFY(!saved);
        QVERIFY(!diary->lastError().isEmpty());
        QCOMPARE(stored(), before);
        QCOMPARE(s->rows(QStringLiteral("SELECT * FROM Diary WHERE Code = %1").arg(diary->FileCode())).join(u';'), header);
        // Both days still hold their changes and store them once the save can succeed.
        QVERIFY(mon->pEdited && tue->pEdited);
        QVERIFY(diary->Save(d.get()));
        QVERIFY(stored() != before);
        QCOMPARE(s->scalar(QStringLiteral("SELECT Name FROM Diary WHERE Code = ?"), {diary->FileCode()}).toString(), QStringLiteral("新しい名前"));
    }

    // A day pasted into the menu library becomes a menu named after the diary and the day; the names
    // travel by code, so quotes in them change nothing.
    void dayPastedAsMenu()
    {
        auto d = days();
        const std::unique_ptr<ClipRecord> rec = d->SerchDateItem(kMon)->SendData();
        // The clip does not carry the diary's name, yet the menu below is named after it.
        QVERIFY(!rec->Info.contains(diary->FileName()));
        TKoFiles menus(s->con(), s->app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
        QVERIFY(menus.LoadLibrary());
        TVTFile *menu = menus.Receive(menus.Root(), *rec);
        QVERIFY2(menu, qPrintable(menus.lastError()));
        // The first 10 characters of the diary name followed by the date text.
        QCOMPARE(menu->FileName(), diary->FileName().left(10) + QStringLiteral("2026-01-05"));
        // Five lines: food's two lines twice at breakfast plus food2's one line at dinner.
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM Ko_Lib_Ry_s WHERE Ko = ?"), {menu->FileCode()}).toInt(), 5);
    }

    // Deleting a diary removes every day, dish and line in one go; its copy keeps them all.
    void copyAndDelete()
    {
        const QStringList before = stored();
        const std::unique_ptr<ClipRecord> rec = diary->SendData();
        for (const QString *t : {&rec->Info, &rec->Data, &rec->Data_s, &rec->Data_ss})
            QVERIFY(ClipRecord::isSafeTail(*t));
        // dynamic_cast gives null if Receive did not create a diary.
        auto *copy = dynamic_cast<TDiFile *>(lib->Receive(lib->Root(), *rec));
        QVERIFY2(copy, qPrintable(lib->lastError()));
        QCOMPARE(copy->FileName(), diary->FileName());
        TDiFile *original = diary;
        // stored() queries by diary->FileCode(), so swapping the pointer reads the copy. stored()
        // omits the Diary column, so equal lists mean the copy has the same day codes, dishes and
        // lines.
        diary = copy;
        QCOMPARE(stored(), before);
        diary = original;
        QVERIFY(diary->Delete());
        for (const QString &t : {QStringLiteral("D_Ko"), QStringLiteral("D_Ry"), QStringLiteral("D_Ry_s"), QStringLiteral("w_D_Ry"),
                                 QStringLiteral("w_D_Ry_s")})
            QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Diary = ?").arg(t), {original->FileCode()}).toInt(), 0);
        // The copy keeps both days.
        QCOMPARE(s->scalar(QStringLiteral("SELECT COUNT(*) FROM D_Ko WHERE Diary = ?"), {copy->FileCode()}).toInt(), 2);
    }

    // The collection of a day shows the meal slots and the day's dishes under their slots, in their
    // order, each with the values per serving of the library food it was copied from, and its lines.
    void dishesOfADay()
    {
        auto d = days();
        TDiKoFile *mon = d->SerchDateItem(kMon);
        std::unique_ptr<TDi_RyouriFiles> dishes = mon->GetRyourifiles();
        // GetRyourifiles returns null on failure and leaves the reason in lastError.
        QVERIFY2(dishes, qPrintable(mon->lastError()));
        QCOMPARE(dishes->MealSlots().size(), 4);
        QStringList seen;
        for (TVTFile *slot : dishes->MealSlots())
            for (TVTFile *f : dishes->DishesOf(slot)) {
                auto *dish = dynamic_cast<TDiRyouriFile *>(f);
                QVERIFY(dish);
                // A slot's FileCode is the meal number, as the expected 1 and 3 show.
                seen << QStringLiteral("%1/%2/%3/%4").arg(slot->FileCode()).arg(dish->SortNo()).arg(dish->FileCode()).arg(dish->FileName());
            }
        QCOMPARE(seen, (QStringList{QStringLiteral("1/1/15/お浸し'\""), QStringLiteral("1/2/16/お浸し'\""),
                                    QStringLiteral("3/1/17/ごはん")}));
        // The first dish of meal 1 is dish 15, which was copied from food.
        auto *first = dynamic_cast<TDiRyouriFile *>(dishes->DishesOf(dishes->MealSlot(1)).first());
        for (const QString &col : {QStringLiteral("Ene"), QStringLiteral("Pro"), QStringLiteral("Nat")}) {
            const double library = s->scalar(QStringLiteral("SELECT %1 FROM Ry_LibTree WHERE Code = ?").arg(col), {food}).toDouble();
            QVERIFY(library > 0);
            // The dish's value must equal the library dish's value per serving for each column.
            QVERIFY2(qAbs(first->Get(col) - library) < 1e-9, qPrintable(col));
        }
        TRyData lines;
        QVERIFY(first->LoadLines(lines));
        QCOMPARE(lines.Count(), 2);
        QCOMPARE(lines.Get(0)->PecNo, spinach.pecNo);
        QCOMPARE(lines.Get(0)->Syoumi, 80.0);
        QCOMPARE(lines.Get(1)->PecNo, rice.pecNo);
        // right(8) is " > " plus the five characters of the dish name.
        QCOMPARE(first->EditWindowCaption().right(8), QStringLiteral(" > お浸し'\""));
        // A day is not edited by reading its dishes.
        QVERIFY(!mon->pEdited);
    }

    void dishOperations_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("expected"); // Monday's dish rows after the change
        // The dish strings of 15 and 16 end at the bar before the lines, and lines1 is appended
        // per row.
        const QString s15 = QStringLiteral("15|1|1|お浸し'\"|");
        const QString s16 = QStringLiteral("16|1|2|お浸し'\"|");
        const QString s17 = QStringLiteral("17|3|1|ごはん|3:100");
        const QString lines1 = QStringLiteral("1:80 1:150");
        // Dish 15 goes after 17 in meal 3, at position 2, and its lines take Meal 3. Dish 16 keeps
        // position 2 in meal 1, because positions are not closed up.
        QTest::newRow("move to another slot, at its end, lines too")
            << int(opMove) << QStringList{QStringLiteral("15|3|2|お浸し'\"|3:80 3:150"), s16 + lines1, s17};
        // Dishes 16 and 15 trade positions 1 and 2, each keeping its own lines.
        QTest::newRow("up swaps with the one before")
            << int(opUp) << QStringList{QStringLiteral("15|1|2|お浸し'\"|") + lines1, QStringLiteral("16|1|1|お浸し'\"|") + lines1, s17};
        // Dish 16 is last in meal 1, so there is no dish to swap with.
        QTest::newRow("down of the last changes nothing") << int(opDown) << QStringList{s15 + lines1, s16 + lines1, s17};
        QTest::newRow("rename with quotes")
            << int(opRename) << QStringList{s15 + lines1, QStringLiteral("16|1|2|名'\";--x|") + lines1, s17};
        // Dish 16 and its lines go, and dish 15 keeps position 1.
        QTest::newRow("delete takes the lines") << int(opDelete) << QStringList{s15 + lines1, s17};
        // The new dish takes code 18 after the highest, 17, and position 2 in meal 3.
        QTest::newRow("paste a library dish at the slot's end")
            << int(opPasteLibrary) << QStringList{s15 + lines1, s16 + lines1, s17, QStringLiteral("18|3|2|ごはん|3:100")};
        // Tuesday's dish 15 (food2) arrives in meal 1 as code 18 at position 3, and its line takes
        // Meal 1.
        QTest::newRow("paste a dish of another day")
            << int(opPasteFromTuesday) << QStringList{s15 + lines1, s16 + lines1, s17, QStringLiteral("18|1|3|ごはん|1:100")};
        // 80 percent of 80 and 150 gives 64 and 120. Meal 3 keeps 100.
        QTest::newRow("scale one meal")
            << int(opScale) << QStringList{s15 + QStringLiteral("1:64 1:120"), s16 + QStringLiteral("1:64 1:120"), s17};
    }

    // Each change goes to the day's work rows only and marks the day edited; the diary's save stores
    // it, and the other day and a copy of the diary (with the same day and dish codes) stay as they were.
    void dishOperations()
    {
        QFETCH(int, op);
        QFETCH(QStringList, expected);
        // A copy of the diary has the same day and dish codes; its work rows are loaded too.
        const std::unique_ptr<ClipRecord> whole = diary->SendData();
        auto *twin = dynamic_cast<TDiFile *>(lib->Receive(lib->Root(), *whole));
        QVERIFY(twin);
        TDiKoFiles twinDays(s->con(), s->app()->DBName(), twin);
        QVERIFY(twinDays.LoadDays());
        for (TDiKoFile *day : twinDays.Days())
            QVERIFY(day->GetRyourifiles());
        auto d = days();
        TDiKoFile *mon = d->SerchDateItem(kMon);
        TDiKoFile *tue = d->SerchDateItem(kTue);
        // Day codes are shared with the twin, so a change that ignored the Diary key would show up
        // in the twin's work rows checked at the end.
        QCOMPARE(twinDays.SerchDateItem(kTue)->FileCode(), tue->FileCode());
        const QStringList storedMon = dishRows(QStringLiteral("D_Ry"), QStringLiteral("D_Ry_s"), mon->FileCode());
        const QStringList storedTue = dishRows(QStringLiteral("D_Ry"), QStringLiteral("D_Ry_s"), tue->FileCode());
        // Stored lines of every other diary, the twin included.
        const QString others = s->rows(QStringLiteral("SELECT * FROM D_Ry_s WHERE Diary <> %1 ORDER BY 1, 2, 3, 4, 5").arg(diary->FileCode()))
                                   .join(u';');
        const QString twinWork = QStringLiteral("SELECT * FROM w_D_Ry_s WHERE Diary = %1 ORDER BY 1, 2, 3, 4, 5").arg(twin->FileCode());
        const QStringList twinBefore = s->rows(twinWork);
        std::unique_ptr<TDi_RyouriFiles> dishes = mon->GetRyourifiles();
        QVERIFY(dishes);
        // GetItem looks up by dish code; the cast gives null for an absent code or an item that is
        // not a dish.
        auto dish = [&](int code) { return dynamic_cast<TDiRyouriFile *>(dishes->GetItem(code)); };
        // Read before the change, for the scale check.
        double energyBefore = dish(15)->Get(QStringLiteral("Ene"));
        switch (DishOp(op)) {
        case opMove:
            QVERIFY2(dish(15)->setFolder(dishes->MealSlot(3)), qPrintable(dish(15)->lastError()));
            break;
        case opUp:
            QVERIFY(dishes->SortNoUp(dish(16)));
            break;
        case opDown:
            // SortNoDown returns false for the last dish of a slot.
            QVERIFY(!dishes->SortNoDown(dish(16)));
            break;
        case opRename:
            QVERIFY(dish(16)->setFileName(QStringLiteral("名'\";--x")));
            break;
        case opDelete:
            dishes->Delete(dish(16));
            QVERIFY(!dishes->GetItem(16));
            break;
        case opPasteLibrary: {
            TKyoRyouriFiles foods(s->con(), s->app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
            QVERIFY(foods.LoadLibrary());
            // A clip of the library dish food2, taken from the food library tables.
            const std::unique_ptr<ClipRecord> rec = foods.GetItem(food2)->SendData();
            QVERIFY2(dishes->Receive(dishes->MealSlot(3), *rec), qPrintable(dishes->lastError()));
            break;
        }
        case opPasteFromTuesday: {
            std::unique_ptr<TDi_RyouriFiles> tueDishes = tue->GetRyourifiles();
            // Tuesday's dish 15 is its food2 dish.
            const std::unique_ptr<ClipRecord> rec = tueDishes->GetItem(15)->SendData();
            QVERIFY(rec && ClipRecord::isSafeTail(rec->Info) && ClipRecord::isSafeTail(rec->Data));
            QVERIFY2(dishes->Receive(dishes->MealSlot(1), *rec), qPrintable(dishes->lastError()));
            break;
        }
        case opScale:
            QVERIFY2(dishes->ChangeTheQuantity(dishes->MealSlot(1), 80), qPrintable(dishes->lastError()));
            // The dish's energy scales with its lines, here by 0.8.
            QVERIFY(qAbs(dish(15)->Get(QStringLiteral("Ene")) - 0.8 * energyBefore) < 1e-9);
            break;
        }
        // Every operation but opDown changes the day and marks it edited.
        QCOMPARE(mon->pEdited, op != opDown);
        QCOMPARE(dishRows(QStringLiteral("w_D_Ry"), QStringLiteral("w_D_Ry_s"), mon->FileCode()), expected);
        // Until the save, the stored rows stay as they were.
        QCOMPARE(dishRows(QStringLiteral("D_Ry"), QStringLiteral("D_Ry_s"), mon->FileCode()), storedMon);
        QVERIFY2(diary->Save(d.get()), qPrintable(diary->lastError()));
        // After the save, the stored rows match what the work rows showed.
        QCOMPARE(dishRows(QStringLiteral("D_Ry"), QStringLiteral("D_Ry_s"), mon->FileCode()), expected);
        QCOMPARE(dishRows(QStringLiteral("D_Ry"), QStringLiteral("D_Ry_s"), tue->FileCode()), storedTue);
        QCOMPARE(s->rows(QStringLiteral("SELECT * FROM D_Ry_s WHERE Diary <> %1 ORDER BY 1, 2, 3, 4, 5").arg(diary->FileCode())).join(u';'),
                 others);
        // The twin's work rows are untouched even though they share day and dish codes.
        QCOMPARE(s->rows(twinWork), twinBefore);
    }
};

// Builds main with a non-GUI application object to run the test slots.
QTEST_GUILESS_MAIN(TestDiaryDays)
#include "tst_diarydays.moc"
