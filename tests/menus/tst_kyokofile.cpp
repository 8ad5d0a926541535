// Set menus and the foods inside them: the work-table protocol, saving, pasting library foods,
// positions, renaming, deleting, scaling, copying and moving set menus, the calculation fills, and
// the faults the protocol must not have (partial loads, servings of 0, phantom rows).

#include "SetMenuSession.h"

#include "calculation/TCalcTable.h"
#include "core/Cp932Codec.h"
#include "core/VTMessages.h"
#include "dishes/TKyoRyFileImport.h"
#include "documents/VTCatalogue.h"
#include "documents/VTTransaction.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Reads the error log that the session's folder collects and decodes it from CP932, so tests can
// look for the messages a failed load or save writes there.
QString logText(const TestSession &s)
{
    QFile f(s.folder().file(QStringLiteral("VTErrLog.txt")));
    f.open(QIODevice::ReadOnly);
    return Cp932Codec::decode(f.readAll());
}

// Compares with a tolerance relative to b, but never tighter than 1e-9 absolute. For b = 0 the
// bound is 1e-9; for b = 5000 it is 5e-6. This absorbs rounding between sums done in SQL and in
// C++.
bool close(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

// Net grams per person of every line of a set menu, computed here from its stored rows.
QMap<QString, double> expectedTotals(const TestSession &s, int ko)
{
    // Values are keyed by catalogue column, so a column with no rows stays absent and reads as 0
    // through value().
    QMap<QString, double> sum;
    const QStringList cols = VTCatalogue::columns();
    QSqlQuery q(s.db());
    // The first column is net grams per person: net amount × unit weight ÷ servings. For example,
    // 0.05 of a unit weighing 1000 g in a food for 2 gives 25 g. Each Zmst column is read per 100
    // g, hence the /100 below.
    q.exec(QStringLiteral("SELECT S.Syoumi * T.jyuuryou / R.Ninzu, Z.* FROM Ko_Lib_Ry_s S "
                          "JOIN Ko_Lib_Ry R ON R.Ko = S.Ko AND R.Code = S.Ry "
                          "JOIN tan_m T ON T.PecNo = S.PecNo AND T.tan_cd = S.Tanni "
                          "JOIN Zmst Z ON Z.PecNo = S.PecNo WHERE S.Ko = %1").arg(ko));
    while (q.next())
        for (const QString &c : cols)
            sum[c] += q.value(0).toDouble() * q.value(c).toDouble() / 100.0;
    return sum;
}

// Ingredient 206 loses 20 % as refuse; with 250 % weight change on cooking its amount to prepare
// is net / 0.8 x 0.4.
const int kRefusePecNo = 206;

} // namespace

// Each slot builds its own SetMenuSession, so no database state carries from one test to the next.
class TestKyoKoFile : public QObject
{
    Q_OBJECT
private slots:
    void newSetMenuStoresHeaderOnly();
    void pastedFoodGivesFoodFiguresPerServing();
    // Rows cover the lowest and highest percentages the editor offers, plus 80 % and doubling.
    // They check that scaling works by the factor alone and is not clamped to the editor's range.
    void scalingChangesNetAndPrepareAmounts_data();
    void scalingChangesNetAndPrepareAmounts();
    void foodOpenInEditorIsNotScaled();
    void upAndDownReorder();
    void equalPositionsCanStillBeReordered();
    void renameAndDeleteFoods();
    void closingWithoutSavingKeepsStoredSetMenu();
    void deleteSetMenuRemovesEverything();
    void openSetMenuIsNotDeletedWithItsFolder();
    void copyAndMoveBetweenFolders();
    void loadForWorksIsAllOrNothing();
    void failedSaveLeavesStoredSetMenu();
    // Each row gives a bad servings or base-weight string; the test then checks that a valid save
    // still works afterwards.
    void servingsBelowOneRefused_data();
    void servingsBelowOneRefused();
    void viewGuardsStoredZeroServings();
    void viewShowsOnlyThisSetMenusFoods();
    void newFoodsNumberedAfterUnsavedOnes();
    void calculationUsesWorkRows();
    void foodCalculation();
    void droppedFoodFileJoinsSetMenu();
    void setMenuFoodPastesIntoLibrary();
    void captions();
};

void TestKyoKoFile::newSetMenuStoresHeaderOnly()
{
    SetMenuSession s;
    // A new set menu is written to the stored tables straight away, before any food is added, and
    // is registered in the set-menu library.
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("昼の定食"));
    QCOMPARE(set->FileType(), ftKyoMenu);
    QVERIFY(s.sets()->SerchItem(set));
    const int code = set->FileCode();
    // stored() returns one line per stored row. A header-only set menu therefore has exactly one
    // line and no food or ingredient rows.
    QCOMPARE(s.stored(code), QStringList{QStringLiteral("%1|0|7|昼の定食").arg(code)});
    s.reloadSets();
    TKyoKoFile *back = s.sets()->GetSetMenu(code);
    QVERIFY(back);
    QCOMPARE(back->FileName(), QStringLiteral("昼の定食"));
    auto foods = back->GetRyourifiles();
    QVERIFY(foods);
    // Even an empty set menu's food tree holds a root item, so FileCnt counts it as 1.
    QCOMPARE(foods->FileCnt(), 1); // the root only
    QCOMPARE(foods->Root()->FileType(), ftRoot);
}

void TestKyoKoFile::pastedFoodGivesFoodFiguresPerServing()
{
    SetMenuSession s;
    TKyoRyouriFile *lib = s.newFood(QStringLiteral("親子丼"), {s.line(1, 100), s.line(2, 0.05, 2), s.line(kRefusePecNo, 30)},
                                    QStringLiteral("2"), QStringLiteral("350"));
    lib->setMemo(QStringLiteral("卵でとじる"));
    TRyData lines;
    // Loading and saving the lines again with servings 2 and base 350 makes the library food's own
    // figures current before it is pasted.
    QVERIFY(lib->LoadLines(lines));
    QVERIFY(lib->SaveLines(lines, QStringLiteral("2"), QStringLiteral("350")));
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    QVERIFY(!set->pEdited);
    // Pasting only changes work rows, yet it must set pEdited so the editor offers to save.
    TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *lib);
    QVERIFY(set->pEdited);
    // The first food pasted into a set menu gets code 15 and position 1; later pastes continue
    // from there, as the reorder tests rely on.
    QCOMPARE(food->FileCode(), 15);
    QCOMPARE(food->SortNo(), 1);
    QCOMPARE(food->FileName(), QStringLiteral("親子丼"));
    QCOMPARE(food->Servings(), 2);
    QCOMPARE(food->BaseWeight, 350.0);
    QCOMPARE(food->Memo(), QStringLiteral("卵でとじる"));
    QCOMPARE(food->Folder(), foods->Root());
    for (const QString &c : VTCatalogue::columns())
        QVERIFY2(close(food->Get(c), lib->Get(c)), qPrintable(c));
    // Guards the comparison above: if both sides were zero the loop would pass without proving
    // anything.
    QVERIFY(lib->Get(QStringLiteral("Ene")) > 0);

    // Lines in their units, as the library food has them.
    TRyData copied;
    QVERIFY(food->LoadLines(copied));
    QCOMPARE(copied.Count(), 3);
    QCOMPARE(copied.Get(1)->Tanni, 2);
    QCOMPARE(copied.Get(1)->Syoumi, 0.05);
    // Each copied line carries the new food's code in Code, not the library food's code, so lines
    // stay tied to their food inside the set menu.
    QCOMPARE(copied.Get(1)->Code, food->FileCode());

    // Saved and read again: the set menu's figures are the food's.
    QVERIFY(set->Save());
    QVERIFY(!set->pEdited);
    const int code = set->FileCode();
    // The food list is dropped before reloading so the reload builds a fresh one from the stored
    // rows rather than reusing this one.
    foods.reset();
    s.reloadSets();
    auto again = s.sets()->GetSetMenu(code)->GetRyourifiles();
    QCOMPARE(again->Foods().size(), 1);
    // The reloaded figures are checked against totals computed independently in SQL from the
    // stored rows, not against the values held in memory.
    const QMap<QString, double> totals = expectedTotals(s, code);
    for (const QString &c : VTCatalogue::columns())
        QVERIFY2(close(again->Foods().first()->Get(c), totals.value(c)), qPrintable(c));
}

void TestKyoKoFile::scalingChangesNetAndPrepareAmounts_data()
{
    QTest::addColumn<int>("percent");
    QTest::newRow("80 %") << 80;
    QTest::newRow("lowest the editor offers") << 30;
    QTest::newRow("highest the editor offers") << 120;
    QTest::newRow("doubled") << 200;
}

void TestKyoKoFile::scalingChangesNetAndPrepareAmounts()
{
    QFETCH(int, percent);
    SetMenuSession s;
    // Sets a 250 % weight change on the refuse ingredient, so the amount to prepare differs from
    // the net amount and the check at the Junbi line means something.
    s.exec(QStringLiteral("UPDATE Zmst SET Wca = 250 WHERE PecNo = %1").arg(kRefusePecNo));
    TKyoRyouriFile *lib = s.newFood(QStringLiteral("煮物"), {s.line(1, 100), s.line(kRefusePecNo, 40)}, QStringLiteral("4"));
    TKyoRyouriFile *other = s.newFood(QStringLiteral("汁"), {s.line(2, 10)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *lib);
    TKyoKoRyouriFile *rest = SetMenuSession::paste(*foods, *other);
    QVERIFY(set->Save());
    // Snapshots the other food's work lines, to prove that scaling one food leaves its neighbour's
    // rows untouched.
    const QStringList otherBefore = s.rows(QStringLiteral("SELECT * FROM w_Ko_Lib_Ry_s WHERE Ry = %1").arg(rest->FileCode()));
    QMap<QString, double> before;
    for (const QString &c : VTCatalogue::columns())
        before[c] = food->Get(c);

    // Scaling changes the work rows, not the stored ones, which is why pEdited must become true.
    QVERIFY2(food->ChangeTheQuantity(percent), qPrintable(food->lastError()));
    QVERIFY(set->pEdited);
    const double f = percent / 100.0;
    TRyData lines;
    QVERIFY(food->LoadLines(lines));
    QVERIFY(close(lines.Get(0)->Syoumi, 100 * f));
    QVERIFY(close(lines.Get(0)->Junbi, 100 * f));
    QVERIFY(close(lines.Get(1)->Syoumi, 40 * f));
    // The amount to prepare follows from the new net amount: / (1 - 20 %) x 100 / 250.
    QVERIFY(close(lines.Get(1)->Junbi, 40 * f / 0.8 * 0.4));
    // Scaling changes the amounts but keeps the servings, so per-serving figures scale by exactly
    // f.
    QCOMPARE(food->Servings(), 4);
    for (const QString &c : VTCatalogue::columns())
        QVERIFY2(close(food->Get(c), before.value(c) * f), qPrintable(c));
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM w_Ko_Lib_Ry_s WHERE Ry = %1").arg(rest->FileCode())), otherBefore);
}

void TestKyoKoFile::foodOpenInEditorIsNotScaled()
{
    SetMenuSession s;
    TKyoRyouriFile *lib = s.newFood(QStringLiteral("焼き魚"), {s.line(1, 100)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *lib);
    QVERIFY(set->Save());
    const QStringList before = s.work(set->FileCode());
    // Listens on the food list, which is where a refused operation reports its message for
    // display.
    QSignalSpy refused(foods.get(), &TVTFiles::operationRefused);
    // An open editor holds its own lines; scaling then would bring the work rows and the editor
    // out of step, so it must be refused.
    food->Open(nullptr);
    QVERIFY(!food->ChangeTheQuantity(80));
    const QString message = QStringLiteral("焼き魚は編集中のため、分量の変更が出来ませんでした。");
    QCOMPARE(food->lastError(), message);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().toString(), message);
    // The refusal changes no work row and leaves pEdited as it was after the save.
    QCOMPARE(s.work(set->FileCode()), before);
    QVERIFY(!set->pEdited);
    // Closing releases the editor lock so the session can be torn down normally.
    food->Close();
}

void TestKyoKoFile::upAndDownReorder()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(2, 20)});
    TKyoRyouriFile *c = s.newFood(QStringLiteral("C"), {s.line(3, 30)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *fa = SetMenuSession::paste(*foods, *a);
    TKyoKoRyouriFile *fb = SetMenuSession::paste(*foods, *b);
    TKyoKoRyouriFile *fc = SetMenuSession::paste(*foods, *c);
    QCOMPARE(SetMenuSession::order(*foods), (QList<int>{fa->FileCode(), fb->FileCode(), fc->FileCode()}));
    QCOMPARE((QList<int>{fa->SortNo(), fb->SortNo(), fc->SortNo()}), (QList<int>{1, 2, 3}));
    QVERIFY(set->Save());

    const QStringList saved = s.work(set->FileCode());
    // Moving the first food up or the last down is a no-op. It returns false, changes no row and
    // does not set pEdited.
    QVERIFY(!foods->SortNoUp(fa));
    QVERIFY(!foods->SortNoDown(fc));
    QCOMPARE(s.work(set->FileCode()), saved);
    QVERIFY(!set->pEdited);

    QVERIFY(foods->SortNoDown(fa));
    QCOMPARE(SetMenuSession::order(*foods), (QList<int>{fb->FileCode(), fa->FileCode(), fc->FileCode()}));
    QVERIFY(set->pEdited);
    QVERIFY(foods->SortNoUp(fc));
    QCOMPARE(SetMenuSession::order(*foods), (QList<int>{fb->FileCode(), fc->FileCode(), fa->FileCode()}));
    // The new order is already in the work table's sort_no. It reaches Ko_Lib_Ry only through
    // Save, as the next check shows.
    QCOMPARE(s.rows(QStringLiteral("SELECT Code FROM w_Ko_Lib_Ry WHERE Ko = %1 ORDER BY sort_no").arg(set->FileCode())),
             (QStringList{QString::number(fb->FileCode()), QString::number(fc->FileCode()), QString::number(fa->FileCode())}));
    // The stored order changes with the save only.
    QCOMPARE(s.stored(set->FileCode()).mid(1), saved);
    QVERIFY(set->Save());
    const int code = set->FileCode();
    const QList<int> order = SetMenuSession::order(*foods);
    foods.reset();
    s.reloadSets();
    auto again = s.sets()->GetSetMenu(code)->GetRyourifiles();
    // After a reload from the stored tables, the order is the one saved, not the order of the
    // codes.
    QCOMPARE(SetMenuSession::order(*again), order);
}

void TestKyoKoFile::equalPositionsCanStillBeReordered()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    {
        auto foods = set->GetRyourifiles();
        for (int i = 0; i < 3; ++i)
            SetMenuSession::paste(*foods, *a);
        QVERIFY(set->Save());
    }
    // Positions as an older file or another program may leave them: all equal, and 0.
    s.exec(QStringLiteral("UPDATE Ko_Lib_Ry SET sort_no = 0 WHERE Ko = %1").arg(set->FileCode()));
    auto foods = set->GetRyourifiles();
    const QList<int> before = SetMenuSession::order(*foods);
    // With every sort_no at 0, the order falls back to the food code, which gives 15, 16, 17.
    QCOMPARE(before, (QList<int>{15, 16, 17}));
    TKyoKoRyouriFile *last = foods->Foods().last();
    // Moving 17 up swaps it past 16 even though their positions are equal. A swap of equal sort
    // numbers alone would change nothing, so positions are renumbered.
    QVERIFY(foods->SortNoUp(last));
    QCOMPARE(SetMenuSession::order(*foods), (QList<int>{15, 17, 16}));
    QVERIFY(foods->SortNoUp(last));
    QCOMPARE(SetMenuSession::order(*foods), (QList<int>{17, 15, 16}));
    // Once at the top, a further move up fails.
    QVERIFY(!foods->SortNoUp(last));
    // The stored positions now read 1, 2, 3 in the new order. The zeros were replaced by distinct
    // positions, so later moves stay well defined.
    QCOMPARE(s.rows(QStringLiteral("SELECT Code || ':' || sort_no FROM w_Ko_Lib_Ry WHERE Ko = %1 ORDER BY sort_no")
                        .arg(set->FileCode())),
             (QStringList{QStringLiteral("17:1"), QStringLiteral("15:2"), QStringLiteral("16:3")}));
}

void TestKyoKoFile::renameAndDeleteFoods()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10), s.line(2, 5)});
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(3, 20)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *fa = SetMenuSession::paste(*foods, *a);
    TKyoKoRyouriFile *fb = SetMenuSession::paste(*foods, *b);
    QVERIFY(set->Save());

    // Renaming is written to the work table only; the stored name stays "A" until Save.
    QVERIFY(fa->setFileName(QStringLiteral("特製「A」")));
    QVERIFY(set->pEdited);
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM w_Ko_Lib_Ry WHERE Ko = ? AND Code = ?"), {set->FileCode(), fa->FileCode()})
                 .toString(),
             QStringLiteral("特製「A」"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ko_Lib_Ry WHERE Ko = ? AND Code = ?"), {set->FileCode(), fa->FileCode()})
                 .toString(),
             QStringLiteral("A"));

    const int code = fb->FileCode();
    // Deleting removes the food and its work lines at once. The stored lines (count 1) remain
    // until the set menu is saved.
    foods->Delete(fb);
    QVERIFY(!foods->GetItem(code));
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM w_Ko_Lib_Ry_s WHERE Ko = ? AND Ry = ?"), {set->FileCode(), code}).toInt(), 0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry_s WHERE Ko = ? AND Ry = ?"), {set->FileCode(), code}).toInt(), 1);
    QVERIFY(set->Save());
    QCOMPARE(s.rows(QStringLiteral("SELECT Code, Name FROM Ko_Lib_Ry WHERE Ko = %1").arg(set->FileCode())),
             QStringList{QStringLiteral("%1|特製「A」").arg(fa->FileCode())});
    // After the save only A remains stored, with its two lines; B's stored line is gone.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry_s WHERE Ko = ?"), {set->FileCode()}).toInt(), 2);

    // A food open in its editor is not deleted.
    fa->Open(nullptr);
    // Delete on a food whose editor is open leaves both the item and its work lines in place.
    foods->Delete(fa);
    QCOMPARE(foods->GetItem(fa->FileCode()), fa);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM w_Ko_Lib_Ry_s WHERE Ko = ?"), {set->FileCode()}).toInt(), 2);
    fa->Close();
}

void TestKyoKoFile::closingWithoutSavingKeepsStoredSetMenu()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(2, 10)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    {
        auto foods = set->GetRyourifiles();
        SetMenuSession::paste(*foods, *a);
        SetMenuSession::paste(*foods, *b);
        QVERIFY(set->Save());
    }
    const QStringList stored = s.stored(set->FileCode());
    // Opening the set menu marks it as in the editor. While it is open, GetRyourifiles must return
    // the pending work rows rather than reload them.
    set->Open(nullptr);
    {
        auto foods = set->GetRyourifiles();
        QVERIFY(foods->SortNoDown(foods->Foods().first()));
        QVERIFY(foods->Foods().first()->setFileName(QStringLiteral("改名")));
    }
    // Still open: unsaved edits survive a second look at the foods.
    {
        auto foods = set->GetRyourifiles();
        QCOMPARE(foods->Foods().first()->FileName(), QStringLiteral("改名"));
    }
    // The editor closes without saving: it clears the mark, and the next look is the stored set menu.
    set->Close();
    // Reset by hand here; it stands for the editor discarding its changes on close.
    set->pEdited = false;
    QCOMPARE(s.stored(set->FileCode()), stored);
    // With the set menu closed and unmarked, the next look reloads from the stored rows: original
    // order 15, 16 and the name "A".
    auto foods = set->GetRyourifiles();
    QCOMPARE(SetMenuSession::order(*foods), (QList<int>{15, 16}));
    QCOMPARE(foods->Foods().first()->FileName(), QStringLiteral("A"));
}

void TestKyoKoFile::deleteSetMenuRemovesEverything()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *keep = s.newSetMenu(QStringLiteral("残す"));
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("消す"));
    for (TKyoKoFile *k : {keep, set}) {
        auto foods = k->GetRyourifiles();
        SetMenuSession::paste(*foods, *a);
        QVERIFY(k->Save());
    }
    // Both the stored and the work rows of the kept set menu are snapshotted, to show that
    // deleting the other touches neither.
    const QStringList kept = s.stored(keep->FileCode()) + s.work(keep->FileCode());
    const int code = set->FileCode();
    // Deleting a set menu removes its stored rows and its work rows, as well as the library item.
    s.sets()->Delete(set);
    QVERIFY(!s.sets()->GetItem(code));
    QCOMPARE(s.stored(code), QStringList());
    QCOMPARE(s.work(code), QStringList());
    QCOMPARE(s.stored(keep->FileCode()) + s.work(keep->FileCode()), kept);
}

void TestKyoKoFile::openSetMenuIsNotDeletedWithItsFolder()
{
    SetMenuSession s;
    // The folder holds one set menu open in its editor and one that is not.
    TVTFile *folder = s.sets()->CreateNewFolder(s.sets()->Root());
    TKyoKoFile *open = s.newSetMenu(QStringLiteral("編集中"), folder);
    TKyoKoFile *other = s.newSetMenu(QStringLiteral("他"), folder);
    const int otherCode = other->FileCode();
    open->Open(nullptr);
    QSignalSpy refused(s.sets(), &TVTFiles::operationRefused);
    // Deleting the folder removes what it can. The unopened set menu goes, with its stored rows.
    // The open one, and so its folder, stays, and exactly one refusal is signalled, naming the
    // open set menu.
    s.sets()->Delete(folder);
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().toString(), VTMessages::Msg1 + QStringLiteral("編集中") + VTMessages::Msg2);
    QVERIFY(s.sets()->GetItem(folder->FileCode()));
    QVERIFY(s.sets()->GetItem(open->FileCode()));
    QVERIFY(!s.sets()->GetItem(otherCode));
    QCOMPARE(s.stored(otherCode), QStringList());
    open->Close();
}

void TestKyoKoFile::copyAndMoveBetweenFolders()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10), s.line(2, 0.5, 2)}, QStringLiteral("3"), QStringLiteral("120"));
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(3, 20)});
    TVTFile *from = s.sets()->CreateNewFolder(s.sets()->Root());
    TVTFile *to = s.sets()->CreateNewFolder(s.sets()->Root());
    TVTFile *inner = s.sets()->CreateNewFolder(from);
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("原本"), from);
    {
        auto foods = set->GetRyourifiles();
        SetMenuSession::paste(*foods, *a);
        TKyoKoRyouriFile *fb = SetMenuSession::paste(*foods, *b);
        // B is moved above A before saving, so the copy must also keep positions that differ from
        // code order.
        QVERIFY(foods->SortNoUp(fb));
        QVERIFY(set->Save());
    }
    // Unsaved edits are not copied: the copy is taken from the stored set menu.
    {
        auto foods = set->GetRyourifiles();
        set->Open(nullptr);
        // This rename is only in the work rows. The copy must not show it, because SendData reads
        // the stored set menu.
        QVERIFY(foods->Foods().first()->setFileName(QStringLiteral("未保存")));
    }
    const std::unique_ptr<ClipRecord> rec = set->SendData();
    QVERIFY(rec);
    // Receive gives the copy a new code under the target folder. A null result means the paste
    // failed, with the reason in lastError.
    auto *copy = dynamic_cast<TKyoKoFile *>(s.sets()->Receive(to, *rec));
    QVERIFY2(copy, qPrintable(s.sets()->lastError()));
    set->Close();
    QVERIFY(copy->FileCode() != set->FileCode());
    QCOMPARE(copy->FileName(), QStringLiteral("原本"));
    QCOMPARE(copy->Folder(), to);
    QCOMPARE(copy->FileType(), ftKyoMenu);
    // Compares the food and line rows by everything except the set-menu code, so the copy must
    // match the original row for row.
    auto body = [&](int ko) {
        return s.rows(QStringLiteral("SELECT sort_no, Code, Meal, Name, Ninzu, kijun, Rymemo FROM Ko_Lib_Ry WHERE Ko = %1 ORDER BY Code")
                          .arg(ko))
               + s.rows(QStringLiteral("SELECT Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM Ko_Lib_Ry_s WHERE Ko = %1 "
                                       "ORDER BY Ry, sort_no").arg(ko));
    };
    QCOMPARE(body(copy->FileCode()), body(set->FileCode()));
    // A has two lines and B one: 2 food rows + 3 line rows = 5.
    QCOMPARE(body(copy->FileCode()).size(), 5);
    QVERIFY(!body(copy->FileCode()).join(u';').contains(QStringLiteral("未保存")));

    // Moving: into another folder yes, into its own folder or nowhere no.
    QVERIFY(set->setFolder(to));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ko_Lib WHERE Code = ?"), {set->FileCode()}).toInt(), to->FileCode());
    QVERIFY(!set->setFolder(to));
    // Moving a folder into one of its own subfolders is refused, since it would detach the
    // subtree.
    QVERIFY(!from->setFolder(inner));
    QVERIFY(inner->setFolder(to));
    const QList<int> moved = {set->FileCode(), inner->FileCode(), copy->FileCode()};
    const int target = to->FileCode();
    // After a reload, each moved item, including the copy, hangs under the target folder read from
    // the stored rows.
    s.reloadSets();
    for (int code : moved)
        QCOMPARE(s.sets()->GetItem(code)->Folder(), s.sets()->GetItem(target));
}

void TestKyoKoFile::loadForWorksIsAllOrNothing()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    {
        auto foods = set->GetRyourifiles();
        SetMenuSession::paste(*foods, *a);
        SetMenuSession::paste(*foods, *a);
        QVERIFY(set->Save());
    }
    const QStringList work = s.work(set->FileCode());
    // Two foods with one line each give four work rows.
    QCOMPARE(work.size(), 4);
    // The temporary trigger makes every insert into the work line table fail. Copying the lines
    // then fails at a known point while the food rows still go in.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON w_Ko_Lib_Ry_s BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // A reload that cannot copy the lines keeps the work rows as they were.
    QVERIFY(!set->ReloadWorks());
    QCOMPARE(s.work(set->FileCode()), work);
    // A load into empty work tables leaves no food without its lines.
    QVERIFY(set->DeleteForWorks());
    // LoadForWorks runs in one transaction: the food rows already inserted are rolled back, the
    // step is logged, and no transaction is left open.
    QVERIFY(!set->LoadForWorks());
    QCOMPARE(s.work(set->FileCode()), QStringList());
    QVERIFY(logText(s).contains(QStringLiteral("TKyoKoFile.LoadForWorks-SQL [Insert WTbl_s] ERR!")));
    // With the load failed, no food list is offered at all, rather than a list of foods without
    // lines.
    QVERIFY(!set->GetRyourifiles());
    QVERIFY(!s.con()->inTransaction());
    s.exec(QStringLiteral("DROP TRIGGER no_lines"));
    QVERIFY(set->LoadForWorks());
    QCOMPARE(s.work(set->FileCode()), work);
    // Loading over work rows that are there already is refused as a whole.
    QVERIFY(!set->LoadForWorks());
    QCOMPARE(s.work(set->FileCode()), work);
}

void TestKyoKoFile::failedSaveLeavesStoredSetMenu()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    SetMenuSession::paste(*foods, *a);
    QVERIFY(set->Save());
    const QStringList stored = s.stored(set->FileCode());
    SetMenuSession::paste(*foods, *a);
    QVERIFY(set->pEdited);
    // Only inserts into the stored line table fail; the work tables, where the paste went, are
    // unaffected.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON Ko_Lib_Ry_s BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY(!set->Save());
    // The failed save keeps pEdited, so the unsaved paste can still be saved later, and it rolls
    // back the stored rows.
    QVERIFY(set->pEdited);
    QCOMPARE(s.stored(set->FileCode()), stored);
    QVERIFY(logText(s).contains(QStringLiteral("TKyoKoFile.Save-TKlFile[定食]-SaveQueryExeCute-ADOCommandExecute ERR!")));
    QVERIFY(!s.con()->inTransaction());
}

void TestKyoKoFile::servingsBelowOneRefused_data()
{
    QTest::addColumn<QString>("servings");
    QTest::addColumn<QString>("base");
    QTest::newRow("no servings") << QStringLiteral("0") << QStringLiteral("100");
    QTest::newRow("negative servings") << QStringLiteral("-2") << QStringLiteral("100");
    QTest::newRow("not a number") << QStringLiteral("二") << QStringLiteral("100");
    QTest::newRow("not whole") << QStringLiteral("1.5") << QStringLiteral("100");
    QTest::newRow("base weight not a number") << QStringLiteral("2") << QStringLiteral("abc");
    QTest::newRow("negative base weight") << QStringLiteral("2") << QStringLiteral("-1");
}

void TestKyoKoFile::servingsBelowOneRefused()
{
    QFETCH(QString, servings);
    QFETCH(QString, base);
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)}, QStringLiteral("2"));
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *a);
    const QStringList before = s.work(set->FileCode());
    TRyData lines;
    QVERIFY(food->LoadLines(lines));
    lines.Get(0)->Syoumi = 99;
    // Validation comes before any write: the line edited to 99 is not written, and the servings
    // stay 2.
    QVERIFY(!food->SaveLines(lines, servings, base));
    QCOMPARE(s.work(set->FileCode()), before);
    QCOMPARE(food->Servings(), 2);
    // A valid save right after the refusal works, and a base weight with decimals is kept exactly.
    QVERIFY(food->SaveLines(lines, QStringLiteral("3"), QStringLiteral("250.5")));
    QCOMPARE(food->Servings(), 3);
    QCOMPARE(food->BaseWeight, 250.5);
}

void TestKyoKoFile::viewGuardsStoredZeroServings()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 100)}, QStringLiteral("1"));
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    {
        auto foods = set->GetRyourifiles();
        SetMenuSession::paste(*foods, *a);
        QVERIFY(set->Save());
    }
    // Stored by an older program: no servings at all.
    s.exec(QStringLiteral("UPDATE Ko_Lib_Ry SET Ninzu = 0 WHERE Ko = %1").arg(set->FileCode()));
    auto foods = set->GetRyourifiles();
    QVERIFY(foods);
    TKyoKoRyouriFile *food = foods->Foods().first();
    for (const QString &c : VTCatalogue::columns()) {
        // The figures stay finite and equal the library food's, which has 1 serving, so a stored 0
        // is read as one serving.
        QVERIFY2(std::isfinite(food->Get(c)), qPrintable(c));
        QVERIFY2(close(food->Get(c), a->Get(c)), qPrintable(c));
    }
    QVERIFY(set->InsertCalcTable());
    // The calculation fill guards the same way: 100 g over a stored 0 servings gives 100 g per
    // person.
    QCOMPARE(s.scalar(QStringLiteral("SELECT Syoumi FROM w_CalcData")).toDouble(), 100.0);
}

void TestKyoKoFile::viewShowsOnlyThisSetMenusFoods()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *one = s.newSetMenu(QStringLiteral("一"));
    TKyoKoFile *two = s.newSetMenu(QStringLiteral("二"));
    auto foodsOne = one->GetRyourifiles();
    SetMenuSession::paste(*foodsOne, *a);
    auto foodsTwo = two->GetRyourifiles();
    SetMenuSession::paste(*foodsTwo, *a);
    SetMenuSession::paste(*foodsTwo, *a);
    // A meal slot, as the menus have them, is in the view but must not turn into a food.
    s.exec(QStringLiteral("INSERT OR REPLACE INTO Meal (Code, Name) VALUES (1, '朝食')"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM w_Ko_Lib_RyTree WHERE Ko = 0")).toInt(),
             s.scalar(QStringLiteral("SELECT count(*) FROM Meal")).toInt());
    auto again = one->GetRyourifiles();
    // Root plus one food: the other set menu's two foods and the meal row must not appear.
    QCOMPARE(again->FileCnt(), 2);
    QCOMPARE(again->Foods().size(), 1);
    QCOMPARE(again->Root()->FileType(), ftRoot);
    for (const TVTFile *f : *again->Items())
        QVERIFY(f == again->Root() || f->FileType() == ftKyoCook);
}

void TestKyoKoFile::newFoodsNumberedAfterUnsavedOnes()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *other = s.newSetMenu(QStringLiteral("他"));
    {
        auto foods = other->GetRyourifiles();
        for (int i = 0; i < 3; ++i)
            SetMenuSession::paste(*foods, *a);
    }
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    // Codes are unique within the set menu: the foods of another set menu take none.
    TKyoKoRyouriFile *first = SetMenuSession::paste(*foods, *a);
    QCOMPARE(first->FileCode(), 15);
    // A new item created in the editor has no lines yet, but it already holds code 16 and position
    // 2.
    auto *unsaved = dynamic_cast<TKyoKoRyouriFile *>(foods->CreateNewItem(foods->Root()));
    QCOMPARE(unsaved->FileCode(), 16);
    QCOMPARE(unsaved->SortNo(), 2);
    // The next free position counts the unsaved item, so a later paste gets position 3 and code 17
    // instead of colliding with it.
    QCOMPARE(foods->GetNewSortNo(nullptr), 3);
    TKyoKoRyouriFile *pasted = SetMenuSession::paste(*foods, *a);
    QCOMPARE(pasted->FileCode(), 17);
    QCOMPARE(pasted->SortNo(), 3);
    // The unsaved food is stored by its first save, at its position.
    unsaved->AssignName(QStringLiteral("新しい食品"));
    TRyData lines;
    lines.Add(s.line(2, 40));
    // Its first SaveLines stores it under the code and position it was given, so the order reads
    // 15, 16, 17.
    QVERIFY(unsaved->SaveLines(lines, QStringLiteral("1"), QStringLiteral("100")));
    QVERIFY(foods->SerchItem(unsaved));
    QCOMPARE(SetMenuSession::order(*foods), (QList<int>{15, 16, 17}));
}

void TestKyoKoFile::calculationUsesWorkRows()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 100), s.line(2, 0.2, 2)}, QStringLiteral("4"));
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(3, 30)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *fa = SetMenuSession::paste(*foods, *a);
    SetMenuSession::paste(*foods, *b);
    QVERIFY(set->Save());
    // This scaling is in the work rows only; InsertCalcTable must read those, not the stored rows.
    QVERIFY(fa->ChangeTheQuantity(50)); // not saved: the calculation still sees it
    QVERIFY(set->InsertCalcTable());
    // A was scaled to 50 % and has 4 servings: 100 × 0.5 / 4 = 12.5 g per person. The 0.2 in unit
    // 2 likewise halves to 25. B's 30 g comes through unchanged.
    QCOMPARE(s.rows(QStringLiteral("SELECT DCode, KCode, Meal, MealName, RSort_no, RCode, RName, ZSort_no, PecNo, Syoumi "
                                   "FROM w_CalcData ORDER BY RSort_no, ZSort_no")),
             (QStringList{QStringLiteral("0|%1|0| |1|15|A|0|1|12.5").arg(set->FileCode()),
                          QStringLiteral("0|%1|0| |1|15|A|1|2|25").arg(set->FileCode()),
                          QStringLiteral("0|%1|0| |2|16|B|0|3|30").arg(set->FileCode())}));
    // The per-person sum over the calculation equals the sum of the foods' values per serving.
    const double ene = s.scalar(QStringLiteral("SELECT SUM(Ene) FROM w_CalcData_Nutrition")).toDouble();
    double sum = 0;
    for (const TKyoKoRyouriFile *f : foods->Foods())
        sum += f->Get(QStringLiteral("Ene"));
    QVERIFY(close(ene, sum));
}

void TestKyoKoFile::foodCalculation()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 100), s.line(2, 0.2, 2)}, QStringLiteral("4"));
    // A library food fills the calculation per person: 100 g over 4 servings gives 25, and its 0.2
    // in unit 2 gives 50.
    QVERIFY(a->InsertCalcTable());
    const QStringList library = s.rows(QStringLiteral("SELECT RCode, ZSort_no, PecNo, Syoumi FROM w_CalcData ORDER BY ZSort_no"));
    QCOMPARE(library, (QStringList{QStringLiteral("%1|0|1|25").arg(a->FileCode()), QStringLiteral("%1|1|2|50").arg(a->FileCode())}));
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *a);
    // The same food pasted into a set menu fills the same amounts, only under its own code.
    QVERIFY(food->InsertCalcTable());
    QCOMPARE(s.rows(QStringLiteral("SELECT RCode, ZSort_no, PecNo, Syoumi FROM w_CalcData ORDER BY ZSort_no")),
             (QStringList{QStringLiteral("%1|0|1|25").arg(food->FileCode()), QStringLiteral("%1|1|2|50").arg(food->FileCode())}));
    // While open, the editor's lines count.
    TRyData edited;
    QVERIFY(food->LoadLines(edited));
    edited.Get(0)->Syoumi = 200;
    // EditData stands for the editor's lines. The calculation uses them only while the food is
    // open, so both steps are needed.
    food->EditData = &edited;
    food->Open(nullptr);
    QVERIFY(food->InsertCalcTable());
    // The edited 200 g over 4 servings gives 50 per person, not the 25 from the work rows.
    QCOMPARE(s.scalar(QStringLiteral("SELECT Syoumi FROM w_CalcData WHERE ZSort_no = 0")).toDouble(), 50.0);
    food->Close();
    // Cleared after Close so the food does not keep a pointer to the local TRyData beyond this
    // scope.
    food->EditData = nullptr;
}

void TestKyoKoFile::droppedFoodFileJoinsSetMenu()
{
    SetMenuSession s;
    QTemporaryDir dir;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("カレー"), {s.line(1, 100), s.line(kRefusePecNo, 40)}, QStringLiteral("2"),
                                  QStringLiteral("300"));
    TKyoRyouriFile *b = s.newFood(QStringLiteral("サラダ"), {s.line(3, 30)});
    QString path;
    QVERIFY(a->FileExport(dir.path(), &path));
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    SetMenuSession::paste(*foods, *b);
    QVERIFY(set->Save());
    TVortana *app = s.app();
    // The importer adds into the set menu's food list and takes new ingredient numbers from the
    // application when it needs them.
    TKyoRyFileImport imp(foods.get(), [app] { return app->NewPecNo(); });
    auto *food = dynamic_cast<TKyoKoRyouriFile *>(imp.LoadFile(path, nullptr));
    QVERIFY2(food, qPrintable(imp.lastError()));
    QVERIFY(set->pEdited);
    QCOMPARE(food->FileName(), QStringLiteral("カレー"));
    // The imported food is placed after the one food already there, and its servings and base
    // weight come from the file.
    QCOMPARE(food->SortNo(), 2);
    QCOMPARE(food->Servings(), 2);
    QCOMPARE(food->BaseWeight, 300.0);
    TRyData lines;
    QVERIFY(food->LoadLines(lines));
    QCOMPARE(lines.Count(), 2);
    QCOMPARE(lines.Get(1)->PecNo, kRefusePecNo);
    QCOMPARE(lines.Get(1)->Tanni, 1);
    // The line keeps its ingredient, unit and net amount, so its figures match the exported
    // library food's.
    QCOMPARE(lines.Get(1)->Syoumi, 40.0);
    for (const QString &c : VTCatalogue::columns())
        QVERIFY2(close(food->Get(c), a->Get(c)), qPrintable(c));
    // A file of another kind is refused and changes nothing.
    QFile bad(dir.filePath(QStringLiteral("bad.VTF")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // These bytes are not a food file of this kind; the importer must reject the file and return
    // null.
    bad.write(QByteArray("VTB\x03\x01\x01\x07", 7));
    bad.close();
    const QStringList before = s.work(set->FileCode());
    QCOMPARE(imp.LoadFile(bad.fileName(), nullptr), nullptr);
    // The rejection leaves the set menu's work rows exactly as they were.
    QCOMPARE(s.work(set->FileCode()), before);
}

void TestKyoKoFile::setMenuFoodPastesIntoLibrary()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 100), s.line(2, 0.2, 2)}, QStringLiteral("4"), QStringLiteral("321"));
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *a);
    // The set-menu food is scaled to 120 % before copying, so the figures compared after the paste
    // must be the scaled ones.
    QVERIFY(food->ChangeTheQuantity(120));
    const std::unique_ptr<ClipRecord> rec = food->SendData();
    auto *back = dynamic_cast<TKyoRyouriFile *>(s.lib()->Receive(s.lib()->Root(), *rec));
    QVERIFY2(back, qPrintable(s.lib()->lastError()));
    QCOMPARE(back->FileName(), QStringLiteral("A"));
    // Pasting into the library keeps the servings and base weight, and the per-serving figures
    // equal the scaled set-menu food's.
    QCOMPARE(back->Servings(), 4);
    QCOMPARE(back->BaseWeight, 321.0);
    for (const QString &c : VTCatalogue::columns())
        QVERIFY2(close(back->Get(c), food->Get(c)), qPrintable(c));
}

void TestKyoKoFile::captions()
{
    SetMenuSession s;
    // A parent of nullptr is accepted here; the new set menu's caption uses the default name until
    // AssignName gives it one.
    auto *set = dynamic_cast<TKyoKoFile *>(s.sets()->CreateNewItem(nullptr));
    QCOMPARE(set->EditWindowCaption(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:新規セットメニュー"));
    set->AssignName(QStringLiteral("朝"));
    QCOMPARE(set->EditWindowCaption(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:朝"));
    auto foods = set->GetRyourifiles();
    QCOMPARE(foods->Root()->FileName(), QStringLiteral("セットメニュー"));
    // The food caption joins the set menu's current name to the food's default name, so a later
    // rename of the set menu shows up there too.
    auto *food = dynamic_cast<TKyoKoRyouriFile *>(foods->CreateNewItem(nullptr));
    QCOMPARE(food->EditWindowCaption(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:朝 > 食品作成:新規食品"));
    QCOMPARE(s.sets()->Root()->FileName(), QStringLiteral("セットメニュー"));
}

// Runs without a GUI application object, since none of these tests show windows.
QTEST_GUILESS_MAIN(TestKyoKoFile)
#include "tst_kyokofile.moc"
