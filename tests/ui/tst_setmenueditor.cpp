// The set-menu editor driven through its widgets: foods dragged in from the finder, the totals, the
// commands a selection allows, the quantity window, up and down, saving (and a cancelled name),
// opening from the set-menu library, the failures the user is told about, and the closed editor kept
// for the next set menu.

#include "CliRunner.h"
#include "WidgetDriver.h"
#include "menus/SetMenuSession.h"

#include "core/NutritionProperty.h"
#include "core/VTMessages.h"
#include "menus/TKyoKoEditSession.h"
#include "dishes/TRyLineTable.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TKyoRyFinder.h"
#include "ui/documents/TInputName.h"
#include "ui/menus/TKyoEdit_Ko.h"
#include "ui/menus/TKyoListKo.h"
#include "ui/menus/TchgQuantity.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <utility>

namespace {

// The first nutrient the lists show, and its column in them.
std::pair<const NutritionProperty *, int> firstShownNutrient()
{
    // Walks the catalogue in its order and returns the first entry whose Visible flag is set, with
    // its index plus one, because column 0 of the lists holds the food's name. If entries 0 and 1
    // are hidden and entry 2 is shown, the result is {Get(2), 3}.
    const TNutritionPropertys *catalogue = TNutritionPropertys::instance();
    for (int i = 0; i < catalogue->Count(); ++i)
        if (catalogue->Get(i)->Visible)
            return {catalogue->Get(i), i + 1};
    // qFatal does not return, so the loop's end needs no value. It ends the run, because every
    // check that uses the column would be meaningless without a shown nutrient.
    qFatal("no nutrient is shown");
}

using A = TBaseFileForm;
using E = TEdit_Ko;

// Reads column 0 of each top-level row in display order. The tests compare these names to check
// order after drops, up and down moves, reopening and filtering. An empty list gives an empty
// result.
QStringList listNames(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names.append(list->topLevelItem(i)->text(0));
    return names;
}

// Scrolls the row into view first, because visualItemRect gives viewport coordinates and a row
// outside the viewport would give a point the view cannot hit. The x offset is the smaller of 30
// and half the row's width: a 200-pixel row is hit at left+30, a 40-pixel row at left+20.
QPoint on(QTreeWidget *view, QTreeWidgetItem *item)
{
    view->scrollToItem(item);
    const QRect r = view->visualItemRect(item);
    return QPoint(r.left() + qMin(30, r.width() / 2), r.center().y());
}

// Clicks the viewport, which is the widget that receives a tree's mouse events. The modifiers let
// the caller Ctrl+click to extend a selection.
void click(QTreeWidget *view, QTreeWidgetItem *item, Qt::KeyboardModifiers mods = {})
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, on(view, item));
}

// Plays a drag as three events sent synchronously to the viewport: enter, move, then drop. It
// stops at the first refusal and returns false, so a view that rejects the enter never gets the
// drop. processEvents lets work queued by the drop run before the caller looks at the list.
bool dropOn(QTreeWidget *view, const QPoint &pos, const QMimeData *data)
{
    // Both actions are offered so the view can take whichever it supports.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    if (!move.isAccepted())
        return false;
    // In Qt 6 the drop event's constructor takes its position as a QPointF, unlike the enter and
    // move events.
    QDropEvent drop(QPointF(pos), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted();
}

// A point 4 pixels above the viewport's bottom edge, at x 10. It falls below the last row as long
// as the rows do not fill the viewport, so the drop lands on no item.
QPoint emptyListSpace(QTreeWidget *list)
{
    return QPoint(10, list->viewport()->height() - 4);
}

// Runs act on the next visible dialog of type T (a modal window the command opens).
template <typename T>
void whenShown(std::function<void(T *)> act)
{
    // A modal dialog's exec blocks the code that opened it, so this timer polls every 20 ms from
    // inside the dialog's own event loop and finds the dialog among the top-level widgets. It must
    // be set up before the command that opens the dialog is triggered.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // The timer is the connection's context, so the connection ends when the timer is deleted. act
    // is captured by value because whenShown returns long before the timer fires.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<T *>(w); d && d->isVisible()) {
                // The timer is stopped before act runs. act may click buttons and spin event
                // loops, and a timer still running would fire again and find the same dialog.
                timer->stop();
                timer->deleteLater();
                act(d);
                return;
            }
        }
    });
    timer->start();
}

// selectAll followed by Backspace clears the field with a key event, so the field reacts as it
// does to a user's typing. The new text is then typed key by key. For example, "100" becomes "",
// then "150".
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Returns the lowest PecNo among the Zmst rows with that Code. The rice food is built on this row.
int ricePecNo(const TestSession &s)
{
    return s.scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088' ORDER BY PecNo LIMIT 1")).toInt();
}

// Three library foods and a saved set menu holding copies of them (when filled).
struct Fixture
{
    // Builds three library foods: a with one line of 150, b with lines of 10 and 30, and c with
    // lines of 60 and 20. It then makes a set menu. When filled is true, copies of a, b and c are
    // pasted in that order and the set menu is saved. A failed save ends the run, because every
    // filled test reads these rows.
    explicit Fixture(bool filled = true)
    {
        const int rice = ricePecNo(s);
        a = s.newFood(QStringLiteral("ごはん"), {s.line(rice, 150)});
        b = s.newFood(QStringLiteral("みそ汁"), {s.line(1, 10), s.line(2, 30)}, QStringLiteral("2"));
        c = s.newFood(QStringLiteral("サラダ"), {s.line(3, 60), s.line(4, 20)}, QStringLiteral("4"));
        set = s.newSetMenu(QStringLiteral("昼食Aセット"));
        if (filled) {
            auto foods = set->GetRyourifiles();
            for (TKyoRyouriFile *f : {a, b, c})
                SetMenuSession::paste(*foods, *f);
            if (!set->Save())
                qFatal("set menu not saved");
        }
    }
    // Closes the session of an editor that is still alive and deletes the editor. The QPointer is
    // null if the editor was already destroyed, for example when the library goes. A test that
    // sets editor to nullptr keeps its editor out of this teardown.
    ~Fixture()
    {
        if (editor) {
            editor->session()->Close(true);
            delete editor;
        }
    }
    // Opens the set menu in an editor. OpenFile can return a kept window instead of a new one. The
    // fixed size keeps the column layout and emptyListSpace predictable. Waiting for exposure
    // makes sure later mouse events reach a window that is mapped.
    TKyoEdit_Ko *open()
    {
        editor = TKyoEdit_Ko::OpenFile(set, s.lib());
        if (!editor)
            qFatal("the editor did not open");
        editor->resize(1100, 560);
        editor->show();
        if (!QTest::qWaitForWindowExposed(editor))
            qFatal("the editor did not show");
        return editor;
    }
    // The editor's food list. Row r is expected to show foods().at(r).
    QTreeWidget *list() const { return editor->listView(); }
    QList<TKyoKoRyouriFile *> foods() const { return editor->session()->FoodList(); }
    // Reads the Syoumi values of one food from the work table w_Ko_Lib_Ry_s, for this set menu's
    // code, ordered by sort_no. It therefore sees the editor's unsaved state, not the stored
    // tables. For the copy of b just after opening, the result is {10, 30}.
    QList<double> net(int food) const
    {
        QList<double> out;
        for (const QString &r : s.rows(QStringLiteral("SELECT Syoumi FROM w_Ko_Lib_Ry_s WHERE Ko = %1 AND Ry = %2 ORDER BY sort_no")
                                           .arg(set->FileCode())
                                           .arg(food)))
            out.append(r.toDouble());
        return out;
    }
    // Selects these rows of the list as a user does (click, then Ctrl+click).
    void select(const QList<int> &rows)
    {
        // The selection is cleared first, so an empty row list leaves nothing selected. The first
        // click is plain so it replaces any current row; the later ones use Ctrl and add to it.
        list()->clearSelection();
        for (qsizetype i = 0; i < rows.size(); ++i)
            click(list(), list()->topLevelItem(rows[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }

    // Declared first, so the session already exists when the constructor body builds foods in it.
    SetMenuSession s;
    TKyoRyouriFile *a, *b, *c;
    TKyoKoFile *set;
    // A QPointer, so it becomes null when the widget is destroyed elsewhere and the destructor
    // skips it.
    QPointer<TKyoEdit_Ko> editor;
};

} // namespace

// Each slot builds its own Fixture, so the tests share no documents. A slot ending in _data
// supplies the rows of the test with the same name.
class TestSetMenuEditor : public QObject
{
    Q_OBJECT
private slots:
    void foodsDraggedFromFinderComeInOrder();
    void totalsAreTheSumOfTheRows();
    void selectionEnablesCommands_data();
    void selectionEnablesCommands();
    void quantityWindowClampsAndScales();
    void foodOpenInEditorKeepsItsAmounts();
    void upAndDownKeepTheSelection();
    void folderTreeAskedForLateKeepsTheList();
    void cancelledNameKeepsUnsavedMark();
    void saveAndReopenGivesSameSetMenu();
    void saveOverAnotherProgramsChangeAsks_data();
    void saveOverAnotherProgramsChangeAsks();
    void libraryOpensOneEditorPerSetMenu();
    void failedLoadOpensNothing();
    void failuresAreShown();
    void foodOpenedFromSetMenuSavesIntoWorkRows();
    void keptEditorShowsOnlyTheNextSetMenu();
    void infoPanelValueSelectsWithTheMouse();
    void libraryGoneUnderTheEditor_data();
    void libraryGoneUnderTheEditor();
};

void TestSetMenuEditor::foodsDraggedFromFinderComeInOrder()
{
    // Built without foods, so the list starts empty and the drop's order is all that fills it.
    Fixture f(false);
    f.open();
    QCOMPARE(f.editor->windowTitle(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:昼食Aセット"));
    QCOMPARE(f.list()->topLevelItemCount(), 0);
    // Calls the button's click slot directly, which needs no mouse position on the button.
    QMetaObject::invokeMethod(f.editor->findChild<QPushButton *>(QStringLiteral("FindRyBtn")), "click");
    QPointer<TKyoRyFinder> finder = f.editor->finder();
    QVERIFY(finder);
    QCOMPARE(finder->windowTitle(), f.editor->windowTitle() + QStringLiteral(" > 食品検索"));
    // Opened once: the same finder comes forward.
    f.editor->editAction(E::eaFind)->trigger();
    QCOMPARE(f.editor->finder(), finder.data());
    // From the finder's tree nothing comes in; from its list the foods come as copies, in order.
    TCustomDragObject fromTree(finder->formId(), true, {f.b->FileCode()});
    QVERIFY(!dropOn(f.list(), emptyListSpace(f.list()), &fromTree));
    // The codes are given as c then a, and the rows must come in that order, not in library order.
    TCustomDragObject fromList(finder->formId(), false, {f.c->FileCode(), f.a->FileCode()});
    QVERIFY(dropOn(f.list(), emptyListSpace(f.list()), &fromList));
    // QTRY because rows added by the drop may appear only after further events.
    QTRY_COMPARE(listNames(f.list()), (QStringList{QStringLiteral("サラダ"), QStringLiteral("ごはん")}));
    QVERIFY(f.editor->session()->Edited());
    // Each row shows the food's values per serving, as the food library does (the columns of the
    // nutrients that are not shown stay hidden).
    const TNutritionPropertys &catalogue = *TNutritionPropertys::instance();
    for (int row = 0; row < 2; ++row) {
        const TKyoRyouriFile *source = row == 0 ? f.c : f.a;
        for (int i = 0; i < catalogue.Count(); ++i) {
            const NutritionProperty *p = catalogue.Get(i);
            // Column i+1 shows catalogue entry i, because column 0 is the name.
            QCOMPARE(f.list()->isColumnHidden(i + 1), !p->Visible);
            if (p->Visible)
                QCOMPARE(f.list()->topLevelItem(row)->text(i + 1), p->formatValue(source->Get(p->FieldName)));
        }
    }
    // Its own foods dropped back onto the list change nothing.
    TCustomDragObject own(f.editor->formId(), false, {f.foods().first()->FileCode()});
    QVERIFY(!dropOn(f.list(), emptyListSpace(f.list()), &own));
    finder->close();
    // QTRY because the finder is deleted later, not during close().
    QTRY_VERIFY(!f.editor->finder());
}

void TestSetMenuEditor::totalsAreTheSumOfTheRows()
{
    Fixture f;
    f.open();
    const TNutritionPropertys &catalogue = *TNutritionPropertys::instance();
    QTreeWidget *totals = f.editor->totalsView();
    QCOMPARE(totals->headerItem()->text(0), QStringLiteral("栄養素"));
    QCOMPARE(totals->headerItem()->text(1), QStringLiteral("合計"));
    // One total row per shown nutrient; hidden nutrients get no row.
    QCOMPARE(totals->topLevelItemCount(), catalogue.VisibleItem());
    int row = 0;
    for (int i = 0; i < catalogue.Count(); ++i) {
        const NutritionProperty *p = catalogue.Get(i);
        if (!p->Visible)
            continue;
        // For each shown nutrient, the values of all rows are added and formatted once. If three
        // foods have 100, 50 and 25, the total row must show formatValue(175). Each row's cell is
        // checked against its own food along the way.
        double sum = 0;
        for (int r = 0; r < f.list()->topLevelItemCount(); ++r) {
            const TKyoKoRyouriFile *food = f.foods().at(r);
            QCOMPARE(f.list()->topLevelItem(r)->text(i + 1), p->formatValue(food->Get(p->FieldName)));
            sum += food->Get(p->FieldName);
        }
        QCOMPARE(totals->topLevelItem(row)->text(0), p->Name);
        QCOMPARE(totals->topLevelItem(row)->text(1), p->formatValue(sum));
        ++row;
    }
}

void TestSetMenuEditor::selectionEnablesCommands_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<bool>("others");
    // Rename and Up need exactly one selected row; quantity, delete, copy and export need at least
    // one. The "two" row selects 0 and 2, which are not next to each other.
    QTest::newRow("none") << QList<int>{} << false << false;
    QTest::newRow("one") << QList<int>{1} << true << true;
    QTest::newRow("two") << QList<int>{0, 2} << false << true;
}

void TestSetMenuEditor::selectionEnablesCommands()
{
    QFETCH(QList<int>, rows);
    QFETCH(bool, rename);
    QFETCH(bool, others);
    Fixture f;
    f.open();
    f.select(rows);
    TKyoEdit_Ko *panel = f.editor;
    QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("ReNameBtn"))->isEnabled(), rename);
    QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("QuantityBtn"))->isEnabled(), others);
    QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("DeleteBtn"))->isEnabled(), others);
    QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("DeleteBtn"))->text(), QStringLiteral("食品削除"));
    QCOMPARE(panel->action(A::acVTCopy)->isEnabled(), others);
    QCOMPARE(panel->action(A::acExpFile)->isEnabled(), others);
    // Up follows the rename column: row 1 can move up, while no selection or two selected rows
    // leave Up disabled.
    QCOMPARE(panel->editAction(E::eaUp)->isEnabled(), rename);
    // Opening follows one selected food (when the food editor can be started).
    const bool open = panel->findChild<QPushButton *>(QStringLiteral("OpenBtn"))->isEnabled();
    QVERIFY(!open || rows.size() == 1);
    QCOMPARE(panel->findChild<QPushButton *>(QStringLiteral("QuantityBtn"))->accessibleName(), QStringLiteral("分量変更"));
}

void TestSetMenuEditor::quantityWindowClampsAndScales()
{
    Fixture f;
    f.open();
    const QList<TKyoKoRyouriFile *> foods = f.foods();
    // Captures the work-row amounts of all three foods before any change.
    const QList<double> first = f.net(foods[0]->FileCode());
    const QList<double> second = f.net(foods[1]->FileCode());
    const QList<double> third = f.net(foods[2]->FileCode());
    f.select({0, 2});
    QString typed150, typed80;
    bool shownRight = false;
    // Set up before the click, because the click blocks inside the window's exec until Run closes
    // it. The values it records are read after the click returns.
    whenShown<TchgQuantity>([&](TchgQuantity *d) {
        shownRight = d->windowTitle() == QStringLiteral("分量の変更") && d->input()->text() == QStringLiteral("100");
        typeInto(d->input(), QStringLiteral("150"));
        // Tab moves focus out of the field so its value is settled. Typing 150 leaves 120 there;
        // typing 80 leaves 80.
        QTest::keyClick(d->input(), Qt::Key_Tab);
        typed150 = d->input()->text();
        typeInto(d->input(), QStringLiteral("80"));
        QTest::keyClick(d->input(), Qt::Key_Tab);
        typed80 = d->input()->text();
        QTest::mouseClick(d->runButton(), Qt::LeftButton);
    });
    QTest::mouseClick(f.editor->findChild<QPushButton *>(QStringLiteral("QuantityBtn")), Qt::LeftButton);
    QVERIFY(shownRight);
    QCOMPARE(typed150, QStringLiteral("120"));
    QCOMPARE(typed80, QStringLiteral("80"));
    // Run applies 80 out of 100 to the selected rows only: rows 0 and 2 are multiplied by 0.8, so
    // rice goes from 150 to 120, and row 1 keeps its values.
    auto scaled = [](const QList<double> &v) {
        QList<double> out;
        for (double x : v)
            out.append(x * 0.8);
        return out;
    };
    QCOMPARE(f.net(foods[0]->FileCode()), scaled(first));
    QCOMPARE(f.net(foods[1]->FileCode()), second);
    QCOMPARE(f.net(foods[2]->FileCode()), scaled(third));
    QVERIFY(f.editor->session()->Edited());
    // The list and totals show the new values; the foods stay selected.
    QCOMPARE(f.list()->selectedItems().size(), 2);
    // The first shown nutrient's cell must be recomputed from the food's new value.
    const auto [energy, column] = firstShownNutrient();
    QCOMPARE(f.list()->topLevelItem(0)->text(column), energy->formatValue(foods[0]->Get(energy->FieldName)));
}

void TestSetMenuEditor::foodOpenInEditorKeepsItsAmounts()
{
    Fixture f;
    f.open();
    const QList<TKyoKoRyouriFile *> foods = f.foods();
    const QList<double> before = f.net(foods[1]->FileCode());
    // A food opened by another object counts as being edited. The quantity command must then
    // refuse that food.
    QObject foodEditor;
    foods[1]->Open(&foodEditor);
    f.select({0, 1});
    // Answers Ok to the one message box and records its text.
    MessageBoxAnswerer answers({QMessageBox::Ok});
    whenShown<TchgQuantity>([](TchgQuantity *d) {
        typeInto(d->input(), QStringLiteral("50"));
        QTest::mouseClick(d->runButton(), Qt::LeftButton);
    });
    f.editor->editAction(E::eaQuantity)->trigger();
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{QStringLiteral("みそ汁は編集中のため、分量の変更が出来ませんでした。")});
    QCOMPARE(f.net(foods[1]->FileCode()), before);
    // Only row 0 is scaled by 50 out of 100: 150 becomes 75. The food that is open keeps its
    // amounts and is named in the message.
    QCOMPARE(f.net(foods[0]->FileCode()), QList<double>{75});
    // Releases the food again before the fixture is torn down.
    foods[1]->Close();
}

void TestSetMenuEditor::upAndDownKeepTheSelection()
{
    Fixture f;
    f.open();
    QCOMPARE(f.editor->editAction(E::eaUp)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Up));
    QCOMPARE(f.editor->editAction(E::eaDown)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Down));
    const QStringList names = listNames(f.list());
    const QStringList work = f.s.work(f.set->FileCode());
    f.select({0});
    // Up on the first row is a no-op: the order, the work rows and the unsaved mark all stay as
    // they were.
    QTest::mouseClick(f.editor->findChild<QPushButton *>(QStringLiteral("UpBtn")), Qt::LeftButton);
    QCOMPARE(listNames(f.list()), names);
    QCOMPARE(f.s.work(f.set->FileCode()), work);
    QVERIFY(!f.editor->session()->Edited());
    QTest::mouseClick(f.editor->findChild<QPushButton *>(QStringLiteral("DownBtn")), Qt::LeftButton);
    // Down on row 0 swaps it with row 1, so [a, b, c] becomes [b, a, c]. The selection moves with
    // the food.
    QCOMPARE(listNames(f.list()), (QStringList{names[1], names[0], names[2]}));
    QCOMPARE(f.list()->selectedItems().size(), 1);
    QCOMPARE(f.list()->selectedItems().first()->text(0), names[0]);
    QVERIFY(f.editor->session()->Edited());
}

void TestSetMenuEditor::folderTreeAskedForLateKeepsTheList()
{
    Fixture f;
    f.open();
    const QStringList names = listNames(f.list());
    QCOMPARE(names.size(), 3);
    f.select({1});
    // The editor shows no folder pane; built when something asks for it, its tree shows the set
    // menu with its root chosen, and the list, its selection and the commands stay as they were.
    QTreeWidget *tree = f.editor->treeView();
    QVERIFY(!tree->isVisible());
    QVERIFY(tree->currentItem());
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(listNames(f.list()), names);
    QCOMPARE(f.list()->selectedItems().size(), 1);
    QCOMPARE(f.list()->selectedItems().first()->text(0), names[1]);
    QVERIFY(f.editor->findChild<QPushButton *>(QStringLiteral("QuantityBtn"))->isEnabled());
    // The list goes on following the set menu.
    QTest::mouseClick(f.editor->findChild<QPushButton *>(QStringLiteral("DownBtn")), Qt::LeftButton);
    // Down moves the selected middle row to the end: [a, b, c] becomes [a, c, b].
    QCOMPARE(listNames(f.list()), (QStringList{names[0], names[2], names[1]}));
    QCOMPARE(f.list()->selectedItems().first()->text(0), names[1]);
}

void TestSetMenuEditor::cancelledNameKeepsUnsavedMark()
{
    Fixture f;
    f.open();
    const QStringList stored = f.s.stored(f.set->FileCode());
    f.select({0});
    f.editor->editAction(E::eaDown)->trigger();
    QVERIFY(f.editor->session()->Edited());
    // Answers Yes to the first question, Msg3, so the save goes on to the name window. That window
    // is then cancelled.
    MessageBoxAnswerer yes({QMessageBox::Yes});
    whenShown<TInputName>([](TInputName *d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); });
    QTest::mouseClick(f.editor->findChild<QPushButton *>(QStringLiteral("SaveBtn")), Qt::LeftButton);
    QCOMPARE(yes.texts, QStringList{VTMessages::Msg3});
    QVERIFY(f.editor->session()->Edited());
    // With the name cancelled, nothing reaches the stored rows and the set menu stays marked as
    // changed.
    QCOMPARE(f.s.stored(f.set->FileCode()), stored);
    // Closing still asks, and Cancel keeps the editor.
    MessageBoxAnswerer cancel({QMessageBox::Cancel});
    // Close asks Msg8; Cancel makes close() return false, and the set menu stays open for editing.
    QVERIFY(!f.editor->close());
    QCOMPARE(cancel.texts, QStringList{VTMessages::Msg8});
    QVERIFY(f.editor);
    QVERIFY(f.set->Editing());
}

void TestSetMenuEditor::saveAndReopenGivesSameSetMenu()
{
    Fixture f;
    f.open();
    f.select({2});
    // Moves c above b, then scales rice to 90%, so 150 becomes 135. The names and work rows
    // captured next are what the reopened set menu must show.
    f.editor->editAction(E::eaUp)->trigger();
    f.select({0});
    whenShown<TchgQuantity>([](TchgQuantity *d) {
        typeInto(d->input(), QStringLiteral("90"));
        QTest::mouseClick(d->runButton(), Qt::LeftButton);
    });
    f.editor->editAction(E::eaQuantity)->trigger();
    const QStringList names = listNames(f.list());
    const QStringList work = f.s.work(f.set->FileCode());
    MessageBoxAnswerer yes({QMessageBox::Yes});
    whenShown<TInputName>([](TInputName *d) {
        // Japanese text comes through the input method, not as key clicks.
        d->nameEdit()->setText(QStringLiteral("昼食Cセット"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    f.editor->editAction(E::eaSave)->trigger();
    // Both are checked right after trigger() returns, because the question and the name window ran
    // in nested loops inside it.
    QVERIFY(!f.editor->session()->Edited());
    QCOMPARE(f.editor->windowTitle(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:昼食Cセット"));
    // Saved: closing asks nothing.
    MessageBoxAnswerer none({});
    QVERIFY(f.editor->close());
    QVERIFY(!f.editor->isVisible());
    QVERIFY(none.texts.isEmpty());
    QVERIFY(!f.set->Editing());
    // Reopening reads the stored set menu back into work rows, which must match what was saved.
    f.open();
    QCOMPARE(listNames(f.list()), names);
    QCOMPARE(f.s.work(f.set->FileCode()), work);

    // The command-line program reads the same data folder. Its JSON must give the new name, the
    // food order and, for each food, its lines' Syoumi equal to that food's work rows.
    const CliResult shown = runCli({QStringLiteral("--data"), f.s.folder().path(), QStringLiteral("--json"), QStringLiteral("setlib"),
                                    QStringLiteral("show"), QString::number(f.set->FileCode())});
    QCOMPARE(shown.exitCode, 0);
    const QJsonObject o = shown.json().object();
    QCOMPARE(o.value(QStringLiteral("Name")).toString(), QStringLiteral("昼食Cセット"));
    const QJsonArray foods = o.value(QStringLiteral("foods")).toArray();
    QStringList shownNames;
    for (const QJsonValue &v : foods)
        shownNames.append(v.toObject().value(QStringLiteral("Name")).toString());
    QCOMPARE(shownNames, names);
    for (qsizetype i = 0; i < foods.size(); ++i) {
        const QJsonArray lines = foods[i].toObject().value(QStringLiteral("lines")).toArray();
        const QList<double> net = f.net(foods[i].toObject().value(QStringLiteral("Code")).toInt());
        QCOMPARE(lines.size(), net.size());
        for (qsizetype l = 0; l < lines.size(); ++l)
            QCOMPARE(lines[l].toObject().value(QStringLiteral("Syoumi")).toDouble(), net[l]);
    }
}

void TestSetMenuEditor::saveOverAnotherProgramsChangeAsks_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("no keeps the other's version") << false;
    QTest::newRow("yes stores this one") << true;
}

void TestSetMenuEditor::saveOverAnotherProgramsChangeAsks()
{
    QFETCH(bool, overwrite);
    Fixture f;
    f.open();
    f.select({2});
    f.editor->editAction(E::eaUp)->trigger();
    // Moves c up so this window has an unsaved change, and takes the work rows as the state this
    // window would store.
    const int code = f.set->FileCode();
    const QStringList work = f.s.work(code);
    {
        // Another program stores a change of a line meanwhile, on a connection of its own.
        QString err;
        // The change is made on a separate connection and the block ends before saving, so the
        // editor finds a stored state that changed after it opened the set menu.
        const std::unique_ptr<VTConnection> other = f.s.app()->OpenConnection(false, &err);
        QVERIFY2(other, qPrintable(err));
        QVERIFY2(other->exec(QStringLiteral("UPDATE Ko_Lib_Ry_s SET Syoumi = 77 WHERE Ko = %1").arg(code), &err), qPrintable(err));
    }
    // The stored state after the other program's change, which No must leave in place.
    const QStringList theirs = f.s.stored(code);

    // The first Yes answers the usual save question. The second answer goes to the question about
    // the other user's change.
    MessageBoxAnswerer answers({QMessageBox::Yes, overwrite ? QMessageBox::Yes : QMessageBox::No});
    whenShown<TInputName>([](TInputName *d) {
        d->nameEdit()->setText(QStringLiteral("昼食Aセット"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
    });
    f.editor->editAction(E::eaSave)->trigger();
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts.value(1), QStringLiteral("\"昼食Aセット\"は開いた後に他の利用者が変更しています。\r上書きして保存しますか？"));
    // No leaves the other program's set menu stored and the edits in the window, unsaved.
    QCOMPARE(f.editor->session()->Edited(), !overwrite);
    // With Yes, the comparison keeps the first stored entry as it is and expects every other entry
    // to equal the work rows. With No, the other program's state stays. The work rows are
    // unchanged in both cases.
    QCOMPARE(f.s.stored(code), overwrite ? f.s.stored(code).mid(0, 1) + work : theirs);
    QCOMPARE(f.s.work(code), work);
    if (overwrite) {
        // What this save stored is the new reference: the next save asks only the usual question.
        f.select({0});
        f.editor->editAction(E::eaDown)->trigger();
        // Only one answer is given and exactly one text is expected, which shows the overwrite
        // question is not asked again.
        MessageBoxAnswerer once({QMessageBox::Yes});
        whenShown<TInputName>([](TInputName *d) { QTest::mouseClick(d->okButton(), Qt::LeftButton); });
        f.editor->editAction(E::eaSave)->trigger();
        QTRY_VERIFY(once.done());
        QCOMPARE(once.texts.size(), 1);
        QVERIFY(!f.editor->session()->Edited());
    }
}

void TestSetMenuEditor::libraryOpensOneEditorPerSetMenu()
{
    Fixture f;
    TKyoListKo library(f.s.sets());
    library.resize(800, 500);
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    // Opening needs a selected set menu; the editor is then found through the set menu's form.
    click(library.listView(), library.ListItem(f.set->FileCode()));
    QVERIFY(library.action(A::acOpen)->isEnabled());
    library.action(A::acOpen)->trigger();
    f.editor = qobject_cast<TKyoEdit_Ko *>(f.set->Form());
    QVERIFY(f.editor);
    QCOMPARE(f.editor->listView()->topLevelItemCount(), 3);
    // A double-click on the same set menu brings the same editor forward. The count below checks
    // that no second editor window exists.
    QTest::mouseDClick(library.listView()->viewport(), Qt::LeftButton, {}, on(library.listView(), library.ListItem(f.set->FileCode())));
    QCOMPARE(qobject_cast<TKyoEdit_Ko *>(f.set->Form()), f.editor.data());
    int editors = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        editors += qobject_cast<TKyoEdit_Ko *>(w) ? 1 : 0;
    QCOMPARE(editors, 1);
    // "セットメニュー 作成": a new set menu in its own editor.
    QVERIFY(library.fileCreateButton()->isEnabled());
    QTest::mouseClick(library.fileCreateButton(), Qt::LeftButton);
    QPointer<TKyoEdit_Ko> created;
    // The new editor is the only TKyoEdit_Ko top-level widget other than the first one.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TKyoEdit_Ko *>(w); e && e != f.editor)
            created = e;
    QVERIFY(created);
    QCOMPARE(created->windowTitle(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:新規セットメニュー"));
    // An untouched new set menu closes without a question, and its session is closed with it.
    QVERIFY(created->close());
    QVERIFY(!created->isVisible());
    QVERIFY(!created->session()->IsOpen());
}

void TestSetMenuEditor::failedLoadOpensNothing()
{
    Fixture f;
    // A TEMP trigger belongs to the connection that makes it. Here it aborts every insert into the
    // work rows, so loading the set menu into its editor fails.
    f.s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON w_Ko_Lib_Ry_s BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    TKyoListKo library(f.s.sets());
    library.show();
    QVERIFY(QTest::qWaitForWindowExposed(&library));
    click(library.listView(), library.ListItem(f.set->FileCode()));
    MessageBoxAnswerer ok({QMessageBox::Ok});
    library.action(A::acOpen)->trigger();
    QTRY_VERIFY(ok.done());
    QVERIFY(ok.texts.value(0).startsWith(QStringLiteral("セットメニューを開けませんでした。")));
    // After the failure nothing is left open: no form, no editing mark and no editor window.
    QVERIFY(!f.set->Form());
    QVERIFY(!f.set->Editing());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TKyoEdit_Ko *>(w));
}

void TestSetMenuEditor::failuresAreShown()
{
    Fixture f;
    f.open();
    // Paste of a food whose source went away since it was copied.
    TKyoRyouriFile *gone = f.s.newFood(QStringLiteral("消えた食品"), {f.s.line(1, 10)});
    // Fills the clipboard as a copy of one food and then deletes the food's library row. The paste
    // then refers to a source that no longer exists.
    TVTClipBord *clip = TVTClipBord::instance();
    clip->Clear();
    clip->setCCFlag(ccCopy);
    clip->setFileType(ftKyoCook);
    clip->AddItem(gone->SendData());
    f.s.exec(QStringLiteral("DELETE FROM Ry_Lib WHERE Code = %1").arg(gone->FileCode()));
    // Activating the form refreshes which commands are enabled, so Paste picks up the clipboard's
    // content.
    f.editor->FormActivate();
    QVERIFY(f.editor->action(A::acPast)->isEnabled());
    {
        MessageBoxAnswerer ok({QMessageBox::Ok});
        f.editor->action(A::acPast)->trigger();
        QTRY_VERIFY(ok.done());
        QVERIFY(ok.texts.value(0).startsWith(QStringLiteral("消えた食品を貼り付けできませんでした。\r")));
    }
    // The failed paste adds no row.
    QCOMPARE(f.list()->topLevelItemCount(), 3);
    // Export into a folder that is gone by the time the file is written.
    {
        QTemporaryDir out;
        const QString dir = out.path() + QStringLiteral("/gone");
        QVERIFY(QDir().mkpath(dir));
        // Waits for the file dialog that the export opens, picks the folder and accepts. The
        // folder is removed right after accept is requested, so the write happens into a folder
        // that no longer exists.
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, dir]() {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *dlg = qobject_cast<QFileDialog *>(w); dlg && dlg->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    dlg->setDirectory(dir);
                    QMetaObject::invokeMethod(dlg, "accept");
                    QDir(dir).removeRecursively();
                    return;
                }
        });
        timer->start();
        f.select({0});
        MessageBoxAnswerer ok({QMessageBox::Ok});
        f.editor->action(A::acExpFile)->trigger();
        QTRY_VERIFY(ok.done());
        // The message names the exported food, which is row 0's name.
        QVERIFY(ok.texts.value(0).startsWith(f.list()->topLevelItem(0)->text(0) + QStringLiteral("をエクスポートできませんでした。\r")));
    }
    // A dropped food file: refused files and failed imports are told, nothing comes in.
    {
        QTemporaryDir dir;
        QString file;
        QVERIFY(f.a->FileExport(dir.path(), &file));
        // Blocks inserts into the import table, so the dropped file is taken but its import fails.
        f.s.exec(QStringLiteral("CREATE TEMP TRIGGER no_import BEFORE INSERT ON FileIn_Ry_Lib BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        MessageBoxAnswerer ok({QMessageBox::Ok});
        // The drop itself is accepted; the failure is reported afterwards by a message.
        QVERIFY(dropOn(f.list(), emptyListSpace(f.list()), &data));
        QTRY_VERIFY(ok.done());
        QVERIFY(ok.texts.value(0).startsWith(QStringLiteral("ドロップされたファイルを読み込めませんでした。\r")));
        f.s.exec(QStringLiteral("DROP TRIGGER no_import"));
        QFile damaged(file);
        // Cutting the exported file to 40 bytes makes it a file that is refused. That case is
        // reported with Msg41.
        QVERIFY(damaged.resize(40));
        MessageBoxAnswerer refused({QMessageBox::Ok});
        QVERIFY(dropOn(f.list(), emptyListSpace(f.list()), &data));
        QTRY_VERIFY(refused.done());
        QCOMPARE(refused.texts, QStringList{VTMessages::Msg41});
        QCOMPARE(f.list()->topLevelItemCount(), 3);
    }
}

void TestSetMenuEditor::foodOpenedFromSetMenuSavesIntoWorkRows()
{
    Fixture f;
    f.open();
    const QStringList stored = f.s.stored(f.set->FileCode());
    TKyoKoRyouriFile *soup = f.foods().at(1);
    f.select({1});
    QPushButton *open = f.editor->findChild<QPushButton *>(QStringLiteral("OpenBtn"));
    QVERIFY(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    QPointer<TKyoEditRyouri> food = qobject_cast<TKyoEditRyouri *>(soup->Form());
    QVERIFY(food);
    QCOMPARE(food->windowTitle(), f.editor->windowTitle() + QStringLiteral(" > 食品作成:みそ汁"));
    // A double-click brings the same food editor forward.
    QTest::mouseDClick(f.list()->viewport(), Qt::LeftButton, {}, on(f.list(), f.list()->topLevelItem(1)));
    QCOMPARE(qobject_cast<TKyoEditRyouri *>(soup->Form()), food.data());

    // Sets the first line to 25 and saves the food with Yes to Msg7. The save goes into the set
    // menu's work rows, so b's lines become {25, 30}, while the stored set menu keeps its rows
    // until the set menu is saved.
    QVERIFY(food->lineTable()->setNet(0, QStringLiteral("25")));
    MessageBoxAnswerer yes({QMessageBox::Yes});
    QTest::mouseClick(food->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(yes.done());
    QCOMPARE(yes.texts, QStringList{VTMessages::Msg7});
    QCOMPARE(f.net(soup->FileCode()), (QList<double>{25, 30}));
    // The set menu shows the change and counts it as unsaved; the stored set menu waits for its save.
    QVERIFY(f.editor->session()->Edited());
    const auto [energy, column] = firstShownNutrient();
    QTRY_COMPARE(f.list()->topLevelItem(1)->text(column), energy->formatValue(soup->Get(energy->FieldName)));
    QCOMPARE(f.s.stored(f.set->FileCode()), stored);

    // A food still open is asked to close first when the set menu closes; one that stays keeps the
    // set menu open (and nothing more is asked).
    QVERIFY(food->lineTable()->setNet(0, QStringLiteral("26")));
    MessageBoxAnswerer stay({QMessageBox::Cancel});
    // Cancel on the food's question stops the whole close. The food editor, the food and the set
    // menu all stay open.
    QVERIFY(!f.editor->close());
    QCOMPARE(stay.texts, QStringList{QStringLiteral("編集中の内容はセットメニューに登録されていません。\r登録して終了しますか?")});
    QVERIFY(food && food->isVisible());
    QVERIFY(soup->Editing());
    QVERIFY(f.set->Editing());
    // No on closing the food discards the unsaved 26, and the saved 25 stays in the work rows.
    MessageBoxAnswerer discard({QMessageBox::No});
    QVERIFY(food->close());
    // QTRY because the food editor's window may be deleted later rather than during close().
    QTRY_VERIFY(!food || !food->isVisible());
    QVERIFY(!soup->Editing());
    QCOMPARE(f.net(soup->FileCode()), (QList<double>{25, 30}));

    // "食品作成": a new food of the set menu in the food editor.
    QTest::mouseClick(f.editor->fileCreateButton(), Qt::LeftButton);
    QPointer<TKyoEditRyouri> made;
    // The new food editor is the visible TKyoEditRyouri.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<TKyoEditRyouri *>(w); e && e->isVisible())
            made = e;
    QVERIFY(made);
    QCOMPARE(made->windowTitle(), f.editor->windowTitle() + QStringLiteral(" > 食品作成:新規食品"));
    QVERIFY(made->close());
}

void TestSetMenuEditor::keptEditorShowsOnlyTheNextSetMenu()
{
    QPointer<TKyoEdit_Ko> kept;
    {
        Fixture f;
        // B: a set menu of one food of its own.
        TKyoKoFile *other = f.s.newSetMenu(QStringLiteral("夕食Bセット"));
        {
            auto foods = other->GetRyourifiles();
            SetMenuSession::paste(*foods, *f.b);
            QVERIFY(other->Save());
        }
        const QStringList storedA = f.s.stored(f.set->FileCode());
        const QStringList storedB = f.s.stored(other->FileCode());

        // A is left with a food moved (unsaved), sorted by a column, a narrowed and a moved heading,
        // scrolled sideways, two foods selected, its finder open, its folder pane searched and its
        // totals narrowed.
        kept = f.open();
        QTreeWidget *list = f.list();
        QHeaderView *header = list->header();
        auto *panes = kept->findChild<QSplitter *>(QStringLiteral("Splitter5"));
        // The pane sizes as first shown; the reused window must come back to them.
        const QList<int> paneSizes = panes->sizes();
        f.select({0});
        f.editor->editAction(E::eaDown)->trigger();
        QVERIFY(f.editor->session()->Edited());
        // Clicks heading 1 so the list is sorted by that column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QVERIFY(header->isSortIndicatorShown());
        list->setColumnWidth(0, 90);
        header->moveSection(2, 1);
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        QVERIFY(list->horizontalScrollBar()->value() > 0);
        f.select({0, 2});
        QPushButton *quantity = f.editor->findChild<QPushButton *>(QStringLiteral("QuantityBtn"));
        QVERIFY(quantity->isEnabled());
        f.editor->editAction(E::eaFind)->trigger();
        QPointer<TKyoRyFinder> finder = f.editor->finder();
        QVERIFY(finder);
        f.editor->totalsView()->setColumnWidth(0, 60);
        panes->setSizes({0, 500, 520});
        // Searching in the folder pane narrows the list to the one matching food.
        f.editor->filterEdit()->setText(QStringLiteral("ごはん"));
        QTest::mouseClick(f.editor->findButton(), Qt::LeftButton);
        QCOMPARE(listNames(list), QStringList{QStringLiteral("ごはん")});
        // No answers Msg8, so A's move is discarded. The window is hidden and kept, not destroyed,
        // while its finder is closed.
        MessageBoxAnswerer no({QMessageBox::No});
        QVERIFY(f.editor->close());
        QCOMPARE(no.texts, QStringList{VTMessages::Msg8});
        QVERIFY(f.editor && !f.editor->isVisible());
        QCOMPARE(TKyoEdit_Ko::keptEditor(), f.editor.data());
        QTRY_VERIFY(!finder);
        QVERIFY(!f.set->Editing());

        // Opening B takes the kept window, which then is no longer kept. Every piece of state left
        // by A must be reset: the selection, the sort, the widths (200 and 150), the heading
        // order, the scroll position, the finder, the search and the pane sizes.
        QCOMPARE(TKyoEdit_Ko::OpenFile(other, f.s.lib()), kept.data());
        QVERIFY(!TKyoEdit_Ko::keptEditor());
        QVERIFY(kept->isVisible());
        QVERIFY(other->Editing());
        QCOMPARE(kept->windowTitle(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:夕食Bセット"));
        QCOMPARE(listNames(list), QStringList{QStringLiteral("みそ汁")});
        QVERIFY(!kept->session()->Edited());
        QVERIFY(list->selectedItems().isEmpty());
        QVERIFY(!list->currentItem());
        for (const char *name : {"QuantityBtn", "OpenBtn", "ReNameBtn", "DeleteBtn", "UpBtn", "DownBtn"})
            QVERIFY2(!kept->findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled(), name);
        QCOMPARE(kept->fileNameLabel()->text(), kept->session()->Foods()->Root()->FileName());
        QVERIFY(!header->isSortIndicatorShown());
        QCOMPARE(list->columnWidth(0), 200);
        for (int c = 0; c < header->count(); ++c)
            QCOMPARE(header->visualIndex(c), c);
        QCOMPARE(list->horizontalScrollBar()->value(), 0);
        QVERIFY(!kept->finder());
        QVERIFY(kept->filterEdit()->text().isEmpty());
        QVERIFY(!kept->findAllButton()->isChecked());
        // The totals are B's alone.
        QTreeWidget *totals = kept->totalsView();
        QCOMPARE(totals->columnWidth(0), 150);
        QCOMPARE(panes->sizes(), paneSizes);
        const TNutritionPropertys &catalogue = *TNutritionPropertys::instance();
        // With one food, each total must equal that food's own value.
        const TKyoKoRyouriFile *soup = kept->session()->FoodList().value(0);
        QVERIFY(soup);
        QCOMPARE(totals->topLevelItemCount(), catalogue.VisibleItem());
        int row = 0;
        for (int i = 0; i < catalogue.Count(); ++i) {
            const NutritionProperty *p = catalogue.Get(i);
            if (!p->Visible)
                continue;
            QCOMPARE(list->topLevelItem(0)->text(i + 1), p->formatValue(soup->Get(p->FieldName)));
            QCOMPARE(totals->topLevelItem(row++)->text(1), p->formatValue(soup->Get(p->FieldName)));
        }

        // B scaled and saved under a new name: A stays as it was stored.
        f.select({0});
        whenShown<TchgQuantity>([](TchgQuantity *d) {
            typeInto(d->input(), QStringLiteral("90"));
            QTest::mouseClick(d->runButton(), Qt::LeftButton);
        });
        // The same button object is clicked, because the reused window keeps its widgets.
        QTest::mouseClick(quantity, Qt::LeftButton);
        QVERIFY(kept->session()->Edited());
        MessageBoxAnswerer yes({QMessageBox::Yes});
        whenShown<TInputName>([](TInputName *d) {
            d->nameEdit()->setText(QStringLiteral("夕食Cセット"));
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        });
        kept->editAction(E::eaSave)->trigger();
        QVERIFY(!kept->session()->Edited());
        QCOMPARE(kept->windowTitle(), QStringLiteral("セットメニューライブラリ > セットメニュー作成:夕食Cセット"));
        // Saving B under a new name must touch only B. A keeps its stored rows, its name and its
        // three food rows.
        QCOMPARE(f.s.stored(f.set->FileCode()), storedA);
        QVERIFY(f.s.stored(other->FileCode()) != storedB);
        QCOMPARE(f.s.scalar(QStringLiteral("SELECT Name FROM Ko_Lib WHERE Code = %1").arg(f.set->FileCode())).toString(),
                 QStringLiteral("昼食Aセット"));
        QCOMPARE(f.s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ko_Lib_Ry WHERE Ko = %1").arg(f.set->FileCode())).toInt(), 3);
        MessageBoxAnswerer none({});
        QVERIFY(kept->close());
        QVERIFY(none.texts.isEmpty());
        // Closing the unedited B asks nothing, and the window is kept again.
        QCOMPARE(TKyoEdit_Ko::keptEditor(), kept.data());
        // Keeps the Fixture's destructor from closing and deleting the kept window, so that it
        // goes only when the library goes.
        f.editor = nullptr;
    }
    // The set-menu library gone, the kept editor goes with it.
    QVERIFY(!kept);
}

void TestSetMenuEditor::infoPanelValueSelectsWithTheMouse()
{
    // The information panel's values become selectable when the mouse first comes over them: in a
    // newly built window the set menu's name and then a chosen food's name are laid out as a
    // selectable label is, and the mouse selects them.
    TKyoEdit_Ko::discardKept();
    Fixture f;
    f.open();
    QLabel *name = f.editor->fileNameLabel();
    // Presses at the label's left edge, drags to its right edge and releases, then returns what
    // the label reports as selected.
    auto selectAll = [name]() {
        const QPoint from(1, name->height() / 2), to(name->width() - 1, name->height() / 2);
        QTest::mouseMove(name, from);
        QTest::mousePress(name, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(name, to);
        QTest::mouseRelease(name, Qt::LeftButton, Qt::NoModifier, to);
        return name->selectedText();
    };
    // Builds a reference label with the same text and font, selectable with the mouse. The label
    // must match its size hints, as a selectable label's layout does.
    auto laidOutAsSelectable = [name]() {
        QLabel reference(name->text());
        reference.setFont(name->font());
        reference.setTextInteractionFlags(Qt::TextSelectableByMouse);
        return name->sizeHint() == reference.sizeHint() && name->minimumSizeHint() == reference.minimumSizeHint();
    };
    QCOMPARE(name->text(), f.editor->session()->Foods()->Root()->FileName());
    QVERIFY(laidOutAsSelectable());
    QCOMPARE(selectAll(), name->text());

    // Choosing a food moves the same label to that food's name, which must also be selectable.
    f.select({1});
    QCOMPARE(name->text(), f.foods().at(1)->FileName());
    QVERIFY(laidOutAsSelectable());
    QCOMPARE(selectAll(), name->text());
}

void TestSetMenuEditor::libraryGoneUnderTheEditor_data()
{
    QTest::addColumn<bool>("change");  // a food moved down in the set menu, not saved
    QTest::addColumn<int>("foodOpen"); // 0: no food editor, 1: a food open unchanged, 2: changed
    QTest::addColumn<bool>("reused");  // the window kept from the last set menu
    QTest::newRow("unchanged") << false << 0 << false;
    QTest::newRow("changed") << true << 0 << false;
    QTest::newRow("a food open in its editor") << false << 1 << false;
    QTest::newRow("changed, a changed food open in its editor") << true << 2 << false;
    QTest::newRow("changed, in the kept window") << true << 0 << true;
}

// The set-menu library goes (a test session ending, the program closing) while a set menu of it is
// open: the set menu is destroyed under its editor. The editor and the food editors open on its foods
// close without a question, read nothing of the half-destroyed set menu (the sanitizers of the debug
// build see any read), store nothing and are not kept; the set menu opens again from a library read
// anew, as stored.
void TestSetMenuEditor::libraryGoneUnderTheEditor()
{
    QFETCH(bool, change);
    QFETCH(int, foodOpen);
    QFETCH(bool, reused);
    // Drops kept windows of both kinds, so each row starts with none. The reused row then makes
    // its own kept window.
    TKyoEdit_Ko::discardKept();
    TKyoEditRyouri::discardKept();
    Fixture f;
    const int code = f.set->FileCode();
    const QStringList stored = f.s.stored(code);
    f.open();
    if (reused) {
        // Closing an unchanged editor keeps it, and the next open returns that same window.
        QPointer<TKyoEdit_Ko> first = f.editor.data();
        QVERIFY(f.editor->close());
        QCOMPARE(TKyoEdit_Ko::keptEditor(), first.data());
        QCOMPARE(f.open(), first.data());
    }
    if (change) {
        f.select({0});
        f.editor->editAction(E::eaDown)->trigger();
        QVERIFY(f.editor->session()->Edited());
    }
    QPointer<TKyoEditRyouri> food;
    if (foodOpen > 0) {
        f.select({1});
        QTest::mouseClick(f.editor->findChild<QPushButton *>(QStringLiteral("OpenBtn")), Qt::LeftButton);
        food = qobject_cast<TKyoEditRyouri *>(f.foods().at(1)->Form());
        QVERIFY(food);
        if (foodOpen == 2) {
            QVERIFY(food->lineTable()->setNet(0, QStringLiteral("25")));
            QVERIFY(food->Edited());
        }
    }
    QPointer<TKyoEdit_Ko> editor = f.editor.data();
    // Two No answers stand ready in case a question appears; the record must stay empty.
    MessageBoxAnswerer asked({QMessageBox::No, QMessageBox::No});
    // Reading the library again destroys the open set menu under its editor.
    f.s.reloadSets();
    QVERIFY(!editor || !editor->isVisible());
    QVERIFY(!food || !food->isVisible());
    QVERIFY(!TKyoEdit_Ko::keptEditor());
    QVERIFY(!TKyoEditRyouri::keptEditor());
    QTRY_VERIFY(!editor);
    QTRY_VERIFY(!food);
    // Gives late deletions and any late message box time to happen before the record is checked.
    QTest::qWait(50);
    QCOMPARE(asked.texts, QStringList{});
    QCOMPARE(f.s.stored(code), stored);

    // The set menu must be taken from the library just read; the old pointer belongs to the
    // destroyed one.
    auto *again = dynamic_cast<TKyoKoFile *>(f.s.sets()->GetItem(code));
    QVERIFY(again);
    f.set = again;
    f.open();
    // The reopened set menu is the stored one: order a, b, c, and b's lines {10, 30}, without the
    // move or the food's 25.
    QCOMPARE(listNames(f.list()), (QStringList{QStringLiteral("ごはん"), QStringLiteral("みそ汁"), QStringLiteral("サラダ")}));
    QVERIFY(!f.editor->session()->Edited());
    QCOMPARE(f.net(f.foods().at(1)->FileCode()), (QList<double>{10, 30}));
}

// Undefined behaviour found by the debug build's sanitizer (a read of a half-destroyed document)
// stops the run instead of being printed and passed over.
extern "C" const char *__ubsan_default_options()
{
    // The sanitizer runtime calls this function for its default options. halt_on_error stops the
    // run at the first report, and print_stacktrace shows where the report came from.
    return "halt_on_error=1:print_stacktrace=1";
}

// Provides main, which creates the application object and runs the private slots in the order
// declared, each test once for every row of its data slot. The moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestSetMenuEditor)
#include "tst_setmenueditor.moc"
