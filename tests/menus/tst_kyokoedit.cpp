// The set-menu editor's rules and its editing session without a window: which commands a selection
// allows, what a typed quantity becomes, which drags come in, and the session's opening, order,
// scaling, totals, unsaved mark and saving.

#include "SetMenuSession.h"

#include "menus/TKyoKoEditRules.h"
#include "menus/TKyoKoEditSession.h"

#include "core/NutritionProperty.h"

#include <cmath>

using Flags = TKyoKoEditRules::Flags;
// Registers Flags with Qt's meta-type system so data rows can carry it through QFETCH.
Q_DECLARE_METATYPE(Flags)

namespace {

// others sets remove, copy, cut, exportFile and quantity together, and upDown sets up and down.
// Fields not named keep the value a default-built Flags has.
Flags flags(bool open, bool rename, bool others, bool upDown)
{
    Flags f;
    f.open = open;
    f.rename = rename;
    f.remove = f.copy = f.cut = f.exportFile = f.quantity = others;
    f.up = f.down = upDown;
    return f;
}

// A saved set menu with the given library foods pasted in order.
TKyoKoFile *setMenuOf(SetMenuSession &s, const QString &name, const QList<TKyoRyouriFile *> &foods)
{
    // The session creates the set menu. Each paste adds one copy of a library food in list order,
    // so a food listed twice appears twice.
    TKyoKoFile *set = s.newSetMenu(name);
    auto coll = set->GetRyourifiles();
    for (TKyoRyouriFile *f : foods)
        SetMenuSession::paste(*coll, *f);
    // Saving makes the pasted foods the stored state that later sessions open from. A failed save
    // aborts the binary.
    if (!set->Save())
        qFatal("set menu not saved: %s", qPrintable(set->lastError()));
    return set;
}

// Reads one food's line amounts, ordered by sort_no, from the w_ work table, so they reflect the
// session's unsaved edits rather than the stored rows.
QList<double> netAmounts(const TestSession &s, int ko, int food)
{
    QList<double> out;
    for (const QString &r : s.rows(QStringLiteral("SELECT Syoumi FROM w_Ko_Lib_Ry_s WHERE Ko = %1 AND Ry = %2 ORDER BY sort_no")
                                       .arg(ko)
                                       .arg(food)))
        out.append(r.toDouble());
    return out;
}

} // namespace

class TestKyoKoEdit : public QObject
{
    Q_OBJECT
private slots:
    void actionFlags_data();
    void actionFlags();
    void clampQuantity_data();
    void clampQuantity();
    void acceptsDrop_data();
    void acceptsDrop();

    void failedLoadOpensNothing();
    void oneSessionPerSetMenu();
    void upAndDownAndTheMark();
    void batchScalingSkipsOpenFoods();
    void totalsSumVisibleNutrients();
    void saveUnderNameAndFailedSaveKeepsMark();
    void closeWithoutSavingDropsChanges();
    void saveOverAnotherProgramsChange_data();
    void saveOverAnotherProgramsChange();
};

// open and rename need exactly one entry. up and down need exactly one food, and ftCook counts
// like ftKyoCook. A folder gets everything but up and down, and an empty selection gets default
// Flags.
void TestKyoKoEdit::actionFlags_data()
{
    QTest::addColumn<QList<TVTFileType>>("selected");
    QTest::addColumn<Flags>("expected");
    QTest::newRow("none") << QList<TVTFileType>{} << Flags{};
    QTest::newRow("one food") << QList<TVTFileType>{ftKyoCook} << flags(true, true, true, true);
    QTest::newRow("one dish of the base edition") << QList<TVTFileType>{ftCook} << flags(true, true, true, true);
    QTest::newRow("two foods") << QList<TVTFileType>{ftKyoCook, ftKyoCook} << flags(false, false, true, false);
    QTest::newRow("three foods") << QList<TVTFileType>{ftKyoCook, ftKyoCook, ftKyoCook} << flags(false, false, true, false);
    QTest::newRow("one folder") << QList<TVTFileType>{ftFolder} << flags(true, true, true, false);
}

void TestKyoKoEdit::actionFlags()
{
    QFETCH(QList<TVTFileType>, selected);
    QFETCH(Flags, expected);
    QCOMPARE(TKyoKoEditRules::ActionFlags(selected), expected);
}

// Parsable finite text is brought into 30..120, for example 85.4 to 85, 150 to 120 and -50 to 30.
// Text that does not parse, including full-width digits and 'inf', returns false.
void TestKyoKoEdit::clampQuantity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("in range") << QStringLiteral("80") << true << 80;
    QTest::newRow("above") << QStringLiteral("150") << true << 120;
    QTest::newRow("below") << QStringLiteral("10") << true << 30;
    QTest::newRow("lower edge") << QStringLiteral("30") << true << 30;
    QTest::newRow("upper edge") << QStringLiteral("120") << true << 120;
    QTest::newRow("half rounds up") << QStringLiteral("29.5") << true << 30;
    QTest::newRow("fraction in range") << QStringLiteral("85.4") << true << 85;
    QTest::newRow("zero") << QStringLiteral("0") << true << 30;
    QTest::newRow("negative") << QStringLiteral("-50") << true << 30;
    QTest::newRow("huge") << QStringLiteral("99999999999999999999") << true << 120;
    QTest::newRow("blanks around") << QStringLiteral(" 90 ") << true << 90;
    QTest::newRow("empty") << QString() << false << 77;
    QTest::newRow("text") << QStringLiteral("abc") << false << 77;
    QTest::newRow("full-width digits") << QStringLiteral("８０") << false << 77;
    QTest::newRow("not finite") << QStringLiteral("inf") << false << 77;
}

void TestKyoKoEdit::clampQuantity()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // 77 is outside every accepted result. A refused input must leave it as it was, and the error
    // text must be set exactly when ok is false.
    int v = 77;
    QString error;
    QCOMPARE(TKyoKoEditRules::ClampQuantity(typed, &v, &error), ok);
    QCOMPARE(v, value);
    QCOMPARE(error.isEmpty(), ok);
}

// Rows vary three inputs: whether the drop comes from a tree, whether it comes from this set menu
// itself, and the dragged entry types. A folder with a food is accepted, but a folder, root, menu,
// set menu or ftKrnfolder on its own is not.
void TestKyoKoEdit::acceptsDrop_data()
{
    QTest::addColumn<bool>("fromTree");
    QTest::addColumn<bool>("same");
    QTest::addColumn<QList<TVTFileType>>("types");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("foods from the finder's list") << false << false << QList<TVTFileType>{ftKyoCook, ftKyoCook} << true;
    QTest::newRow("a food from a tree") << true << false << QList<TVTFileType>{ftKyoCook} << false;
    QTest::newRow("a folder from a tree") << true << false << QList<TVTFileType>{ftFolder} << false;
    QTest::newRow("the set menu's own foods") << false << true << QList<TVTFileType>{ftKyoCook} << false;
    QTest::newRow("a root") << false << false << QList<TVTFileType>{ftRoot} << false;
    QTest::newRow("a menu") << false << false << QList<TVTFileType>{ftMenu} << false;
    QTest::newRow("a set menu") << false << false << QList<TVTFileType>{ftKyoMenu} << false;
    QTest::newRow("a meal-plan folder") << false << false << QList<TVTFileType>{ftKrnfolder} << false;
    QTest::newRow("a folder and a food") << false << false << QList<TVTFileType>{ftFolder, ftKyoCook} << true;
    QTest::newRow("nothing") << false << false << QList<TVTFileType>{} << false;
}

void TestKyoKoEdit::acceptsDrop()
{
    QFETCH(bool, fromTree);
    QFETCH(bool, same);
    QFETCH(QList<TVTFileType>, types);
    QFETCH(bool, accepted);
    QCOMPARE(TKyoKoEditRules::AcceptsDrop(fromTree, same, types), accepted);
}

void TestKyoKoEdit::failedLoadOpensNothing()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *set = setMenuOf(s, QStringLiteral("定食"), {a, a});
    const QStringList work = s.work(set->FileCode());
    // The temporary trigger makes every insert into the work table abort, so Open cannot copy the
    // stored lines into work rows.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON w_Ko_Lib_Ry_s BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    {
        // This block destroys the failed session before the second one is built on the same set
        // menu.
        TKyoKoEditSession session(set);
        QVERIFY(!session.Open());
        QVERIFY(!session.lastError().isEmpty());
        QVERIFY(!session.IsOpen());
        QVERIFY(!session.Foods());
        // Not open: nothing can later be saved from these work rows in its name.
        QVERIFY(!set->Editing());
        QCOMPARE(s.work(set->FileCode()), work);
    }
    // With the trigger gone, a new session opens, which shows the failed attempt left no Editing()
    // lock behind.
    s.exec(QStringLiteral("DROP TRIGGER no_lines"));
    TKyoKoEditSession session(set);
    QVERIFY2(session.Open(), qPrintable(session.lastError()));
    QVERIFY(set->Editing());
    // Two foods because setMenuOf pasted a twice.
    QCOMPARE(session.FoodList().size(), 2);
    QVERIFY(!session.Edited());
}

// Editing() works as a lock: while one session is open, a second one on the same set menu cannot
// open until the first closes.
void TestKyoKoEdit::oneSessionPerSetMenu()
{
    SetMenuSession s;
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    TKyoKoEditSession first(set);
    QVERIFY(first.Open());
    TKyoKoEditSession second(set);
    QVERIFY(!second.Open());
    QVERIFY(set->Editing());
    first.Close(false);
    QVERIFY(!set->Editing());
    QVERIFY(second.Open());
}

void TestKyoKoEdit::upAndDownAndTheMark()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(2, 10)});
    TKyoRyouriFile *c = s.newFood(QStringLiteral("C"), {s.line(3, 10)});
    TKyoKoFile *set = setMenuOf(s, QStringLiteral("定食"), {a, b, c});
    TKyoKoEditSession session(set);
    QVERIFY(session.Open());
    const QList<TKyoKoRyouriFile *> foods = session.FoodList();
    const QList<int> before = SetMenuSession::order(*session.Foods());
    const QStringList work = s.work(set->FileCode());
    // Moving the first food up or the last one down returns false. Neither the order, the work
    // rows nor the unsaved mark may change.
    QVERIFY(!session.MoveUp(foods.first()));
    QVERIFY(!session.MoveDown(foods.last()));
    QCOMPARE(SetMenuSession::order(*session.Foods()), before);
    QCOMPARE(s.work(set->FileCode()), work);
    QVERIFY(!session.Edited());
    // A real move swaps the first two foods and sets the unsaved mark.
    QVERIFY(session.MoveDown(foods.first()));
    QCOMPARE(SetMenuSession::order(*session.Foods()), (QList<int>{before[1], before[0], before[2]}));
    QVERIFY(session.Edited());
}

void TestKyoKoEdit::batchScalingSkipsOpenFoods()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("カレー"), {s.line(1, 100), s.line(2, 50)});
    TKyoRyouriFile *b = s.newFood(QStringLiteral("サラダ"), {s.line(3, 40)});
    TKyoRyouriFile *c = s.newFood(QStringLiteral("スープ"), {s.line(4, 200)});
    TKyoKoFile *set = setMenuOf(s, QStringLiteral("定食"), {a, b, c});
    TKyoKoEditSession session(set);
    QVERIFY(session.Open());
    const QList<TKyoKoRyouriFile *> foods = session.FoodList();
    const int ko = set->FileCode();
    const QList<double> openBefore = netAmounts(s, ko, foods[1]->FileCode());
    const QList<double> untouched = netAmounts(s, ko, foods[2]->FileCode());
    // Any QObject can act as the editor that keeps food 1 open.
    QObject editor;
    foods[1]->Open(&editor);
    // 150 is brought to 120 here too.
    TKyoKoEditSession::BatchResult r = session.BatchChangeTheQuantity({foods[0], foods[1]}, 150);
    QCOMPARE(r.changed, 1);
    // Each refused food gives one message containing its name. failed stays empty because an open
    // food counts as refused, not failed.
    QCOMPARE(r.refused, QStringList{QStringLiteral("サラダは編集中のため、分量の変更が出来ませんでした。")});
    QVERIFY(r.failed.isEmpty());
    QCOMPARE(netAmounts(s, ko, foods[0]->FileCode()), (QList<double>{120, 60}));
    QCOMPARE(netAmounts(s, ko, foods[1]->FileCode()), openBefore);
    QCOMPARE(netAmounts(s, ko, foods[2]->FileCode()), untouched);
    QVERIFY(session.Edited());
    foods[1]->Close();
    // Once closed, food 1 scales too: its single line of 40 at 80 % gives 32.
    r = session.BatchChangeTheQuantity({foods[1]}, 80);
    QCOMPARE(r.changed, 1);
    QCOMPARE(netAmounts(s, ko, foods[1]->FileCode()), QList<double>{32});
}

void TestKyoKoEdit::totalsSumVisibleNutrients()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 100), s.line(2, 50)}, QStringLiteral("2"));
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(3, 40)});
    TKyoKoFile *set = setMenuOf(s, QStringLiteral("定食"), {a, b});
    TKyoKoEditSession session(set);
    QVERIFY(session.Open());
    const TNutritionPropertys &catalogue = *TNutritionPropertys::instance();
    // There is one total per visible catalogue property, in catalogue order.
    const QList<TKyoKoEditSession::Total> totals = session.Totals(catalogue);
    QCOMPARE(totals.size(), catalogue.VisibleItem());
    QVERIFY(!totals.isEmpty());
    // i advances only on visible properties, so totals.at(i) lines up with the visible ones in
    // order.
    qsizetype i = 0;
    for (const NutritionProperty *p : catalogue) {
        if (!p->Visible)
            continue;
        const TKyoKoEditSession::Total &t = totals.at(i++);
        QCOMPARE(t.field, p->FieldName);
        // The expected value is a's plus b's Get() for the field. The text must match the
        // property's own formatting of that sum.
        const double expected = a->Get(p->FieldName) + b->Get(p->FieldName);
        QVERIFY2(std::abs(t.value - expected) <= 1e-9 * std::max(1.0, std::abs(expected)), qPrintable(t.field));
        QCOMPARE(t.text, p->formatValue(expected));
    }
}

void TestKyoKoEdit::saveUnderNameAndFailedSaveKeepsMark()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *set = setMenuOf(s, QStringLiteral("定食"), {a});
    TKyoKoEditSession session(set);
    QVERIFY(session.Open());
    SetMenuSession::paste(*session.Foods(), *a);
    QVERIFY(session.Edited());
    const QStringList stored = s.stored(set->FileCode());
    // The trigger makes inserts into the stored lines table abort, so Save fails partway. The
    // checks after it show that the name, the stored rows and the unsaved mark all stay as they
    // were.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON Ko_Lib_Ry_s BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY(!session.Save(QStringLiteral("新定食")));
    QVERIFY(!session.lastError().isEmpty());
    QVERIFY(session.Edited());
    QCOMPARE(set->FileName(), QStringLiteral("定食"));
    QCOMPARE(s.stored(set->FileCode()), stored);
    s.exec(QStringLiteral("DROP TRIGGER no_lines"));
    QVERIFY(session.Save(QStringLiteral("新定食")));
    QVERIFY(!session.Edited());
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ko_Lib WHERE Code = ?"), {set->FileCode()}).toString(), QStringLiteral("新定食"));
    // Two stored foods: the one from setMenuOf plus the pasted copy.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ko_Lib_Ry WHERE Ko = ?"), {set->FileCode()}).toInt(), 2);
}

void TestKyoKoEdit::closeWithoutSavingDropsChanges()
{
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10)});
    TKyoKoFile *set = setMenuOf(s, QStringLiteral("定食"), {a});
    const QStringList stored = s.stored(set->FileCode());
    {
        TKyoKoEditSession session(set);
        QVERIFY(session.Open());
        SetMenuSession::paste(*session.Foods(), *a);
        // Close(true) discards the pasted food and clears both the lock and pEdited. The stored
        // rows stay as saved, and a new session sees one food.
        session.Close(true);
        QVERIFY(!set->Editing());
        QVERIFY(!set->pEdited);
    }
    QCOMPARE(s.stored(set->FileCode()), stored);
    TKyoKoEditSession again(set);
    QVERIFY(again.Open());
    QCOMPARE(again.FoodList().size(), 1);
}

void TestKyoKoEdit::saveOverAnotherProgramsChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("overwrite");
    // What another program stores while the set menu is open here, and the user's answer.
    const QString line = QStringLiteral("UPDATE Ko_Lib_Ry_s SET Syoumi = Syoumi + 1 WHERE Ko = %1 AND sort_no = 0");
    QTest::newRow("a line, kept") << line << true << false;
    QTest::newRow("a line, overwritten") << line << true << true;
    QTest::newRow("a food removed") << QStringLiteral("DELETE FROM Ko_Lib_Ry WHERE Ko = %1 AND sort_no = 1") << true << true;
    QTest::newRow("servings of a food") << QStringLiteral("UPDATE Ko_Lib_Ry SET Ninzu = 9 WHERE Ko = %1") << true << false;
    // Even a millionth of a gram counts as another program's change.
    QTest::newRow("a line by a millionth of a gram")
        << QStringLiteral("UPDATE Ko_Lib_Ry_s SET Syoumi = Syoumi + 0.000001 WHERE Ko = %1 AND sort_no = 0") << true << false;
    // A memo switching between NULL and '' counts as a change.
    QTest::newRow("a memo between nothing and empty")
        << QStringLiteral("UPDATE Ko_Lib_Ry SET Rymemo = CASE WHEN Rymemo IS NULL THEN '' ELSE NULL END WHERE Ko = %1") << true << false;
    // Only the stored date changes, yet the save is still refused.
    QTest::newRow("saved again unchanged") << QStringLiteral("UPDATE Ko_Lib SET Mk_Date = '2031-01-02 03:04:05' WHERE Code = %1")
                                           << true << true;
    QTest::newRow("deleted") << QStringLiteral("DELETE FROM Ko_Lib WHERE Code = %1") << true << false;
    // Name and folder are this program's own to change while the set menu is open (the library window).
    QTest::newRow("renamed") << QStringLiteral("UPDATE Ko_Lib SET Name = '別名' WHERE Code = %1") << false << false;
    QTest::newRow("nothing") << QString() << false << false;
}

void TestKyoKoEdit::saveOverAnotherProgramsChange()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    QFETCH(bool, overwrite);
    SetMenuSession s;
    TKyoRyouriFile *a = s.newFood(QStringLiteral("A"), {s.line(1, 10), s.line(2, 20)});
    TKyoRyouriFile *b = s.newFood(QStringLiteral("B"), {s.line(3, 30)});
    TKyoKoFile *set = setMenuOf(s, QStringLiteral("定食"), {a, b});
    const int code = set->FileCode();
    TKyoKoEditSession session(set);
    QVERIFY(session.Open());
    // Pasting b gives the editor three foods against the two that are stored.
    SetMenuSession::paste(*session.Foods(), *b);
    const QStringList mine = s.work(code);

    // Another program's connection writes the stored set menu.
    if (!change.isEmpty()) {
        QString err;
        // A connection other than the session's own, so its write counts as another program's
        // change.
        const std::unique_ptr<VTConnection> other = s.app()->OpenConnection(false, &err);
        QVERIFY2(other, qPrintable(err));
        QVERIFY2(other->exec(change.arg(code), &err), qPrintable(err));
    }
    // Whatever is stored now, after the other write, must still be there if the save is refused.
    const QStringList theirs = s.stored(code);
    QCOMPARE(!session.Save(QStringLiteral("定食")), refused);
    QCOMPARE(set->ChangedByOthers(), refused);
    if (refused) {
        // Nothing written: the other program's version stands, the edits stay unsaved.
        QVERIFY(set->lastError().contains(QStringLiteral("another program")));
        QCOMPARE(s.stored(code), theirs);
        QVERIFY(session.Edited());
        QCOMPARE(s.work(code), mine);
        if (!overwrite)
            return;
        // OverwriteOthers makes the next Save go through despite the other program's change.
        set->OverwriteOthers();
        QVERIFY2(session.Save(QStringLiteral("定食")), qPrintable(session.lastError()));
    }
    // What the editor held is stored: three foods, the lines as they were in the work rows.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ko_Lib_Ry WHERE Ko = ?"), {code}).toInt(), 3);
    // stored() starts with one row that work() lacks, so only the rows after it are compared with
    // the work rows taken before the other write.
    QCOMPARE(s.stored(code).mid(1), mine);
    // What was saved is the new reference: saving again asks nothing.
    SetMenuSession::paste(*session.Foods(), *a);
    QVERIFY2(session.Save(QStringLiteral("定食")), qPrintable(session.lastError()));
    QVERIFY(!set->ChangedByOthers());
}

QTEST_GUILESS_MAIN(TestKyoKoEdit)
#include "tst_kyokoedit.moc"
