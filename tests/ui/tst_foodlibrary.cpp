// The food library window driven through its widgets: folders, renaming, deleting, copy and paste,
// dragging between folders and windows, dropped export files, searching and sorting, and the food
// finder that browses the same library.

#include "WidgetDriver.h"
#include "dishes/FoodLibSession.h"

#include "core/VTMessages.h"
#include "documents/TVTClipBord.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/dishes/TKyoRyFinder.h"
#include "ui/documents/TBaseFileList.h"
#include "ui/documents/TCustomDragObject.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using A = TBaseFileForm;

// Returns the smallest PecNo among the Zmst rows whose Code is the given food number. If there is
// no such row, the whole run stops with qFatal rather than failing one test, because every food
// the tests build needs a real ingredient.
int pecNo(const TestSession &s, const QString &foodNumber)
{
    const QVariant v = s.scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = ? ORDER BY PecNo LIMIT 1"), {foodNumber});
    // The query yields an invalid QVariant when no row matches; that is how a missing ingredient
    // is told apart from a PecNo of 0.
    if (!v.isValid())
        qFatal("no ingredient %s", qPrintable(foodNumber));
    return v.toInt();
}

// A food of rice with this many grams (energy grows with the grams).
TKyoRyouriFile *rice(FoodLibSession &s, const QString &name, double grams, TVTFile *folder = nullptr)
{
    // Every test food holds one line of the same ingredient, "01088", so foods differ in nutrients
    // only through their grams. The sort tests depend on this: more grams always means more
    // energy. The folder argument defaults to null, and those foods are the ones the tests later
    // find at Parent 0.
    return s.newFood(name, {s.line(pecNo(s, QStringLiteral("01088")), grams)}, QStringLiteral("1"), QStringLiteral("100"), folder);
}

// Gives the column-0 texts of the list's top-level entries in display order. Callers compare the
// result directly, so the order is part of what they check; the tests that don't care about order
// sort the result first.
QStringList listNames(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names.append(list->topLevelItem(i)->text(0));
    return names;
}

// Gives the column-0 texts of one tree node's direct children only, in display order.
QStringList childNames(const QTreeWidgetItem *node)
{
    QStringList names;
    for (int i = 0; i < node->childCount(); ++i)
        names.append(node->child(i)->text(0));
    return names;
}

// Types text as key presses; characters beyond ASCII come as the text of an otherwise unknown key,
// the way an input method's keyboard delivers them.
void typeText(QWidget *w, const QString &text)
{
    // toUcs4 walks whole code points. A character outside the basic plane is therefore sent as one
    // event carrying both UTF-16 halves, never as two separate halves; the pair-at-the-cut rename
    // row needs that.
    for (uint u : text.toUcs4()) {
        const char32_t c = char32_t(u);
        // ASCII goes through QTest::keyClick, so a real key code reaches the widget and the name
        // and search filters see keys such as '!', '/' or '#'.
        if (c < 128) {
            QTest::keyClick(w, char(c));
            continue;
        }
        const QString t = QString::fromUcs4(&c, 1);
        // Both press and release are sent, each carrying the character as event text with
        // Qt::Key_unknown. A widget that reads only event text still receives the character.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, t);
        QCoreApplication::sendEvent(w, &release);
    }
}

// A point on the entry's name (rows of the food list are far wider than the window).
QPoint on(QTreeWidget *view, QTreeWidgetItem *item)
{
    // Scrolling first keeps the visual rect inside the viewport, so a click at the returned point
    // reaches the entry. A collapsed child has no visual rect, which is why the tests expand a
    // parent before clicking a subfolder.
    view->scrollToItem(item);
    const QRect r = view->visualItemRect(item);
    // The x position is 30 px from the left edge, or half the width for narrower rects. A
    // 1100-wide row gives left+30; a 40-wide rect gives left+20. Either way the point stays on the
    // name and not out in a nutrient column.
    return QPoint(r.left() + qMin(30, r.width() / 2), r.center().y());
}

void click(QTreeWidget *view, QTreeWidgetItem *item, Qt::KeyboardModifiers mods = {})
{
    // The click goes to the viewport because item views take mouse events there, not on the view
    // widget itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, on(view, item));
}

// Starts editing the current entry's name with the rename action and returns the editor.
QLineEdit *startRename(TBaseFileForm &w, QTreeWidget *view)
{
    // Triggering the action runs the same code as the menu and shortcut. The editor is looked up
    // as a QLineEdit child of the view's viewport; the result is null if no editor opened, and
    // every caller checks it.
    w.action(A::acReName)->trigger();
    return view->viewport()->findChild<QLineEdit *>();
}

// What dragging data onto the view at pos does: enter, move and drop, as the platform sends them.
bool dropOn(QTreeWidget *view, const QPoint &pos, const QMimeData *data)
{
    // Both copy and move are offered, so the target widget chooses. A drag within one library
    // moves, while a drag into a window of another collection copies.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    // A refused enter stops the sequence here, as it does on a real drag. A move and drop are then
    // never delivered, so a refusing target cannot be changed by them.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(QPointF(pos), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    // The window takes the dropped documents once the drop has returned.
    QCoreApplication::processEvents();
    // Success needs both the move and the drop accepted. A target that accepts the enter but
    // refuses the spot under the cursor, such as the folder the entry already lies in, makes this
    // return false.
    return move.isAccepted() && drop.isAccepted();
}

QPoint emptyListSpace(QTreeWidget *list)
{
    // Gives a point 10 px from the left and 4 px above the bottom of the list viewport. In the
    // 600-high window the tests use, with only a few rows, it lies below every row, so a drop
    // there means the folder shown rather than an entry.
    return QPoint(10, list->viewport()->height() - 4);
}

int foodCount(const TestSession &s)
{
    // Only rows with Type 8 count as foods; folders are stored in the same table with Type 1, as
    // the folder-name query below shows.
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib WHERE Type = 8")).toInt();
}

QString storedName(const TestSession &s, int code)
{
    // Reads the name straight from Ry_Lib, so a rename is checked where it is stored and not only
    // on screen.
    return s.scalar(QStringLiteral("SELECT Name FROM Ry_Lib WHERE Code = ?"), {code}).toString();
}

int storedParent(const TestSession &s, int code)
{
    // A Parent of 0 is the top level under the root. Foods created without a folder, and entries
    // dropped on the root item, end up there.
    return s.scalar(QStringLiteral("SELECT Parent FROM Ry_Lib WHERE Code = ?"), {code}).toInt();
}

// One library window over the session's library, shown and exposed before any test clicks in it. A
// window that never gets exposed stops the run, since no geometry-based click could work without
// it.
struct Window
{
    explicit Window(FoodLibSession &s)
        : w(s.lib())
    {
        // The fixed size makes the geometry predictable: row rects, header section positions and
        // the empty space below the rows that emptyListSpace relies on.
        w.resize(1100, 600);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("the food library did not show");
    }
    // The window is built on s.lib(), so every Window made from the same session shows one shared
    // collection. The test of two windows relies on this.
    TKyoListRy w;
    QTreeWidget *tree() const { return w.treeView(); }
    QTreeWidget *list() const { return w.listView(); }
};

} // namespace

// Drives the food library window through its widgets and checks the results both on screen and in
// the database tables. Every slot except the _data ones and finderPlacement builds its own
// FoodLibSession, and no slot relies on another having run first.
class TestFoodLibrary : public QObject
{
    Q_OBJECT
private slots:
    void windowShowsFoodsWithNutrientColumns();
    void newFoldersAreNumbered();
    void renameCutsToTwentyCharacters_data();
    void renameCutsToTwentyCharacters();
    void renameKeyFilterAndEmptyName();
    void actionsFollowTheCurrentEntry();
    void searchAllFoldersWithEmptyTextListsTheChosenFolder();
    void searchSelectedFolderByName();
    void switchingTheScopeRefreshesTheSearch();
    void sortNutrientColumnNumerically();
    void sortStaysWhenTheFolderChanges();
    void cutEntryIsDimmedUntilPasted();
    void sortNamesByCollation();
    void deleteAsksFirst();
    void deleteFolderAsksWithItsName();
    void copyAndPasteIntoFolder();
    void cutAndPasteMovesAndEmptiesClipboard();
    void dragFoodOntoFolderMovesIt();
    void dragOntoDocumentOrSameFolderDoesNothing();
    void dragFolderIntoItsOwnSubfolderIsRefused();
    void dragBetweenWindowsOfOtherLibraryCopies();
    void otherWindowsFollowChanges();
    void droppedFoodFileIsImported();
    void refusedDroppedFiles_data();
    void refusedDroppedFiles();
    void exportWritesFileIntoChosenFolder();
    void databaseFailuresAreShown_data();
    void databaseFailuresAreShown();
    void listMenusAndViewStyles();
    void finderBrowsesOnlyAndAddsCopies();
    void finderPlacement_data();
    void finderPlacement();
};

// Checks that a freshly loaded library reads nutrient values when its window opens, and checks the
// window's columns, headings and widths.
void TestFoodLibrary::windowShowsFoodsWithNutrientColumns()
{
    FoodLibSession s;
    const TKyoRyouriFile *saved = rice(s, QStringLiteral("ごはん"), 150);
    // The code and the energy are taken before the reload. After it, the test reaches the food
    // only through s.food(code).
    const int code = saved->FileCode();
    const double ene0 = saved->Get(QStringLiteral("Ene"));
    // The library as the next start reads it: the values are read for the folder shown.
    s.reload();
    TKyoRyouriFile *food = s.food(code);
    // Checked both before and after the window is built, so the reading of values is tied to
    // showing the folder and not to the reload.
    QVERIFY(food->NutrientsPending());
    Window win(s);
    QVERIFY(!food->NutrientsPending());
    QCOMPARE(win.w.windowTitle(), QStringLiteral("食品ライブラリ"));
    QCOMPARE(win.w.fileCreateButton()->text(), QStringLiteral("食品作成"));
    // The print button exists on the shared form but is both hidden and disabled in this window.
    QVERIFY(win.w.printButton()->isHidden());
    QVERIFY(!win.w.printButton()->isEnabled());
    // Foods are created and opened in the food editor.
    QVERIFY(win.w.action(A::acFileCreate)->isEnabled());
    QCOMPARE(win.tree()->topLevelItem(0)->text(0), QStringLiteral("食品"));

    const TNutritionPropertys *cat = TNutritionPropertys::instance();
    QTreeWidget *list = win.list();
    // One column for the name, one for each nutrient of the catalogue, and one for the date:
    // Count() + 2. With a catalogue of 40 nutrients the list would have 42 columns.
    QCOMPARE(list->columnCount(), cat->Count() + 2);
    QCOMPARE(list->headerItem()->text(0), QStringLiteral("ﾌｧｲﾙ名"));
    QCOMPARE(list->headerItem()->text(list->columnCount() - 1), QStringLiteral("更新日時"));
    QCOMPARE(list->columnWidth(0), 200);
    for (int c = 0; c < cat->Count(); ++c) {
        QCOMPARE(list->headerItem()->text(c + 1), cat->Get(c)->NameWithUnit());
        // A nutrient's column is hidden exactly when its Visible flag is false, so column indexes
        // stay the same whichever nutrients are shown.
        QCOMPARE(list->isColumnHidden(c + 1), !cat->Get(c)->Visible);
        // 80 wide, or wider for a long name.
        if (cat->Get(c)->Visible)
            QVERIFY(list->columnWidth(c + 1) >= 80 && list->columnWidth(c + 1) < 200);
    }
    QCOMPARE(listNames(list), QStringList{QStringLiteral("ごはん")});
    // The column of a nutrient is its catalogue index plus 1, because column 0 holds the name.
    const int ene = cat->indexOf(cat->NameGet(QStringLiteral("Ene"))) + 1;
    // The cell must format the same as the energy computed when the food was saved, so values read
    // again at window start match the saved ones.
    QCOMPARE(list->topLevelItem(0)->text(ene), cat->NameGet(QStringLiteral("Ene"))->formatValue(ene0));
    // The unit in the heading.
    QCOMPARE(list->headerItem()->text(ene), QStringLiteral("エネルギー (kcal)"));
    QCOMPARE(list->headerItem()->toolTip(ene), QStringLiteral("エネルギー (kcal)"));
    // 150 g of rice has to give more than 100 here, so the equality above is not met by two empty
    // or zero values.
    QVERIFY(food->Get(QStringLiteral("Ene")) > 100);
    QCOMPARE(list->topLevelItem(0)->text(list->columnCount() - 1), food->FileDate().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")));
}

// Two folders made in a row under the root get distinct names, both on screen and in the table.
void TestFoodLibrary::newFoldersAreNumbered()
{
    FoodLibSession s;
    Window win(s);
    QTreeWidgetItem *root = win.tree()->topLevelItem(0);
    for (int i = 0; i < 2; ++i) {
        // The root is clicked each round so the new folder goes directly under it.
        click(win.tree(), root);
        win.w.action(A::acFolderCreate)->trigger();
        // The new folder is selected with its name open for editing; Escape keeps the name.
        QLineEdit *editor = win.tree()->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!win.tree()->viewport()->findChild<QLineEdit *>());
        // The root item is fetched again each round, so the next click does not use an item
        // pointer from before the new folder was added.
        root = win.tree()->topLevelItem(0);
    }
    // The second folder gets the suffix "[1]" instead of a duplicate name. The query below sorts
    // by Code, so it also shows the creation order.
    QCOMPARE(childNames(root), (QStringList{QStringLiteral("新しいフォルダ"), QStringLiteral("新しいフォルダ[1]")}));
    QCOMPARE(s.rows(QStringLiteral("SELECT Name FROM Ry_Lib WHERE Type = 1 AND Parent = 0 ORDER BY Code")),
             (QStringList{QStringLiteral("新しいフォルダ"), QStringLiteral("新しいフォルダ[1]")}));
}

// Each row gives whether the entry renamed is a tree folder or a list food, the text typed, and
// the name expected to be stored.
void TestFoodLibrary::renameCutsToTwentyCharacters_data()
{
    QTest::addColumn<bool>("inTree");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // n25 holds 25 kana, each a single UTF-16 unit, so left(20) is exactly the first 20
    // characters.
    const QString n25 = QStringLiteral("あいうえおかきくけこさしすせそたちつてとなにぬねの");
    QTest::newRow("folder, 25 characters") << true << n25 << n25.left(20);
    QTest::newRow("food, 25 characters") << false << n25 << n25.left(20);
    QTest::newRow("food, 20 characters") << false << n25.left(20) << n25.left(20);
    // A character outside the basic plane is never cut in half.
    const QString wide = QStringLiteral("あいうえおかきくけこさしすせそたちつて") + QString::fromUcs4(U"\U00020B9F") + QStringLiteral("ん");
    QTest::newRow("food, pair at the cut") << false << wide << wide.left(19);
}

// Renames one folder or one food with the rename action and checks the stored name, the in-memory
// name, the entry text and the name label.
void TestFoodLibrary::renameCutsToTwentyCharacters()
{
    QFETCH(bool, inTree);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *food = rice(s, QStringLiteral("ごはん"), 150);
    // Only the code differs between the two cases; the entry is then found again through TreeItem
    // or ListItem.
    const int code = inTree ? folder->FileCode() : food->FileCode();
    Window win(s);
    QTreeWidget *view = inTree ? win.tree() : win.list();
    click(view, inTree ? win.w.TreeItem(code) : win.w.ListItem(code));
    QVERIFY(win.w.action(A::acReName)->isEnabled());
    QLineEdit *editor = startRename(win.w, view);
    QVERIFY(editor);
    // selectAll makes the typed text replace the old name instead of being inserted into it.
    editor->selectAll();
    typeText(editor, typed);
    // The editor still holds the full text at this point, so the cut happens when the name is
    // committed, not while typing.
    QCOMPARE(editor->text(), typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY because the stored name is checked by polling; the name may reach the table only after
    // Return has been handled.
    QTRY_COMPARE(storedName(s, code), stored);
    QCOMPARE(s.lib()->GetItem(code)->FileName(), stored);
    QTreeWidgetItem *entry = inTree ? win.w.TreeItem(code) : win.w.ListItem(code);
    QCOMPARE(entry->text(0), stored);
    QCOMPARE(win.w.fileNameLabel()->text(), stored);
}

// Characters refused by the name filter are dropped as they are typed; an empty name is ignored;
// the search box uses the same filter.
void TestFoodLibrary::renameKeyFilterAndEmptyName()
{
    FoodLibSession s;
    TKyoRyouriFile *food = rice(s, QStringLiteral("ごはん"), 150);
    Window win(s);
    click(win.list(), win.w.ListItem(food->FileCode()));
    QLineEdit *editor = startRename(win.w, win.list());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("a!b/c?d"));
    // '!', '/' and '?' are taken out of "a!b/c?d", which leaves "abcd".
    QCOMPARE(editor->text(), QStringLiteral("abcd"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(storedName(s, food->FileCode()), QStringLiteral("abcd"));

    // An empty name keeps the old one.
    editor = startRename(win.w, win.list());
    QVERIFY(editor);
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!win.list()->viewport()->findChild<QLineEdit *>());
    QCOMPARE(storedName(s, food->FileCode()), QStringLiteral("abcd"));
    QCOMPARE(win.w.ListItem(food->FileCode())->text(0), QStringLiteral("abcd"));

    // The search box takes the same filter.
    QTest::keyClicks(win.w.filterEdit(), QStringLiteral("x#y"));
    // '#' is taken out of "x#y" in the search box, just as in the rename editor.
    QCOMPARE(win.w.filterEdit()->text(), QStringLiteral("xy"));
}

// Which actions are enabled, and what the info panel shows, for a folder, the root, one food, two
// foods, and with the search box focused.
void TestFoodLibrary::actionsFollowTheCurrentEntry()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 20);
    Window win(s);
    // Reads the enabled state of one of the form's actions by its enum value.
    auto enabled = [&](A::ListAction x) { return win.w.action(x)->isEnabled(); };

    // A folder of the tree: open (it shows the folder), rename and delete; nothing to copy or export.
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    QVERIFY(enabled(A::acOpen));
    QVERIFY(enabled(A::acReName));
    QVERIFY(enabled(A::acFileDelete));
    QVERIFY(!enabled(A::acVTCopy));
    QVERIFY(!enabled(A::acCut));
    QVERIFY(!enabled(A::acExpFile));
    QCOMPARE(win.w.categoryLabel()->text(), QStringLiteral("フォルダ"));

    // The root: open only, and a name without kind or date in the panel.
    click(win.tree(), win.tree()->topLevelItem(0));
    QVERIFY(enabled(A::acOpen));
    QVERIFY(!enabled(A::acReName));
    QVERIFY(!enabled(A::acFileDelete));
    QVERIFY(!enabled(A::acVTCopy));
    QCOMPARE(win.w.fileNameLabel()->text(), QStringLiteral("食品"));
    QVERIFY(win.w.categoryLabel()->text().isEmpty());

    // One food: everything, opening in the food editor included.
    click(win.list(), win.w.ListItem(a->FileCode()));
    QVERIFY(enabled(A::acOpen));
    for (A::ListAction x : {A::acReName, A::acFileDelete, A::acVTCopy, A::acCut, A::acExpFile})
        QVERIFY(enabled(x));
    QCOMPARE(win.w.fileNameLabel()->text(), QStringLiteral("A"));
    QCOMPARE(win.w.categoryLabel()->text(), QStringLiteral("食品"));
    QVERIFY(!win.w.editDateLabel()->text().isEmpty());

    // Two foods: no renaming.
    click(win.list(), win.w.ListItem(b->FileCode()), Qt::ControlModifier);
    QCOMPARE(win.w.SelectedFiles().size(), 2);
    QVERIFY(!enabled(A::acReName));
    for (A::ListAction x : {A::acFileDelete, A::acVTCopy, A::acCut, A::acExpFile})
        QVERIFY(enabled(x));
    QCOMPARE(win.w.fileNameLabel()->text(), QStringLiteral("2個のファイル"));

    // While the search box has the focus, Delete belongs to it.
    win.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&win.w));
    win.w.filterEdit()->setFocus();
    QTRY_VERIFY(win.w.filterEdit()->hasFocus());
    // The Delete action is disabled while the search box has focus, so the key edits the text
    // instead of deleting files.
    QVERIFY(!enabled(A::acFileDelete));
    win.list()->setFocus();
    QTRY_VERIFY(enabled(A::acFileDelete));
}

// The tree here is root > f1 > f2, holding 上, 中 and 下 in turn. An empty search in all-folders
// scope keeps the chosen folder's list; a search with text covers every folder; choosing a folder
// in the tree ends any search.
void TestFoodLibrary::searchAllFoldersWithEmptyTextListsTheChosenFolder()
{
    FoodLibSession s;
    TVTFile *f1 = s.lib()->CreateNewFolder(s.lib()->Root());
    TVTFile *f2 = s.lib()->CreateNewFolder(f1);
    rice(s, QStringLiteral("上"), 10);
    rice(s, QStringLiteral("中"), 20, f1);
    rice(s, QStringLiteral("下"), 30, f2);
    Window win(s);
    click(win.tree(), win.w.TreeItem(f1->FileCode()));
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("中")});
    QTest::mouseClick(win.w.findAllButton(), Qt::LeftButton);
    QVERIFY(win.w.findAllButton()->isChecked());
    // Nothing to search for: the chosen folder, not every food of the library.
    QTest::mouseClick(win.w.findButton(), Qt::LeftButton);
    QVERIFY(win.w.Filtering);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("中")});
    // f1 is expanded so f2 has a row to click.
    win.w.TreeItem(f1->FileCode())->setExpanded(true);
    click(win.tree(), win.w.TreeItem(f2->FileCode()));
    QVERIFY(!win.w.Filtering);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("下")});
    // Return with an empty search box still shows f2's food alone.
    QTest::keyClick(win.w.filterEdit(), Qt::Key_Return);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("下")});
    // With a text, every folder.
    typeText(win.w.filterEdit(), QStringLiteral("中"));
    QTest::keyClick(win.w.filterEdit(), Qt::Key_Return);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("中")});
    // Choosing the folder that is already chosen shows that folder again.
    click(win.tree(), win.w.TreeItem(f2->FileCode()));
    QVERIFY(!win.w.Filtering);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("下")});
    // The search text "中" is still in the box, so Return runs the all-folders search again.
    QTest::keyClick(win.w.filterEdit(), Qt::Key_Return);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("中")});
    // Choosing a folder again ends the search.
    click(win.tree(), win.tree()->topLevelItem(0));
    QVERIFY(!win.w.Filtering);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("上")});
}

// In chosen-folder scope the search matches on part of the name and stays within f1: ごはん大盛
// matches, みそ汁 does not, and 白ごはん sits at the root. In all-folders scope the root's match joins
// it. The result is sorted because only membership is checked.
void TestFoodLibrary::searchSelectedFolderByName()
{
    FoodLibSession s;
    TVTFile *f1 = s.lib()->CreateNewFolder(s.lib()->Root());
    rice(s, QStringLiteral("白ごはん"), 10);
    rice(s, QStringLiteral("ごはん大盛"), 20, f1);
    rice(s, QStringLiteral("みそ汁"), 30, f1);
    Window win(s);
    click(win.tree(), win.w.TreeItem(f1->FileCode()));
    typeText(win.w.filterEdit(), QStringLiteral("ごはん"));
    QTest::keyClick(win.w.filterEdit(), Qt::Key_Return);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("ごはん大盛")});
    QTest::mouseClick(win.w.findAllButton(), Qt::LeftButton);
    QTest::mouseClick(win.w.findButton(), Qt::LeftButton);
    QStringList names = listNames(win.list());
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("ごはん大盛"), QStringLiteral("白ごはん")}));
}

// Once a search has run, changing the scope button re-runs it at once; before any search, changing
// the scope leaves the list alone.
void TestFoodLibrary::switchingTheScopeRefreshesTheSearch()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    rice(s, QStringLiteral("白ごはん"), 10);
    rice(s, QStringLiteral("ごはん大盛"), 20, folder);
    rice(s, QStringLiteral("みそ汁"), 30, folder);
    Window win(s);
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    QTest::mouseClick(win.w.findAllButton(), Qt::LeftButton);
    // Not searching yet: choosing the scope leaves the folder's list alone.
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("ごはん大盛"), QStringLiteral("みそ汁")}));
    typeText(win.w.filterEdit(), QStringLiteral("ごはん"));
    QTest::mouseClick(win.w.findButton(), Qt::LeftButton);
    // In all-folders scope the root's match is listed before the folder's.
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("白ごはん"), QStringLiteral("ごはん大盛")}));
    // Back to the chosen folder only: the results follow at once, without pressing "検 索".
    QTest::mouseClick(win.w.findFolderButton(), Qt::LeftButton);
    QVERIFY(win.w.findFolderButton()->isChecked());
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("ごはん大盛")});
    QTest::mouseClick(win.w.findAllButton(), Qt::LeftButton);
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("白ごはん"), QStringLiteral("ごはん大盛")}));
}

// Energy sorts by value, not by text. The first header click sorts ascending with IsUpperSort set,
// the second descending, and clicking the name column sorts by name.
void TestFoodLibrary::sortNutrientColumnNumerically()
{
    FoodLibSession s;
    rice(s, QStringLiteral("A"), 60);  // about 94 kcal
    rice(s, QStringLiteral("B"), 150); // about 234 kcal
    rice(s, QStringLiteral("C"), 10);  // about 16 kcal
    Window win(s);
    const TNutritionPropertys *cat = TNutritionPropertys::instance();
    const int ene = cat->indexOf(cat->NameGet(QStringLiteral("Ene"))) + 1;
    QVERIFY(!win.list()->isColumnHidden(ene));
    // In the collection's order until a header is clicked.
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QHeaderView *h = win.list()->header();
    // Clicks 10 px into the header section of the given column, at the header's vertical middle.
    auto clickHeader = [&](int column) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
    };
    clickHeader(ene);
    // Numbers, not texts: "16" < "94" < "234".
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    // SortedCol records the list column clicked, which is the catalogue index plus 1.
    QCOMPARE(win.w.SortedCol, ene);
    QVERIFY(win.w.IsUpperSort);
    clickHeader(ene);
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    QVERIFY(!win.w.IsUpperSort);
    // Clicking the name column orders A, B, C, which is also the creation order, so this checks
    // that sorting by name works and not just a reset.
    clickHeader(0);
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
}

// The chosen sort column and direction carry over to other folders, to a search, and to a refresh
// after a new food is added.
void TestFoodLibrary::sortStaysWhenTheFolderChanges()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    rice(s, QStringLiteral("A"), 60);
    rice(s, QStringLiteral("B"), 150);
    rice(s, QStringLiteral("C"), 10);
    rice(s, QStringLiteral("D"), 200, folder);
    rice(s, QStringLiteral("E"), 5, folder);
    rice(s, QStringLiteral("F"), 90, folder);
    Window win(s);
    const TNutritionPropertys *cat = TNutritionPropertys::instance();
    const int ene = cat->indexOf(cat->NameGet(QStringLiteral("Ene"))) + 1;
    QHeaderView *h = win.list()->header();
    auto clickHeader = [&](int column) {
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
    };
    clickHeader(ene);
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    // The folder's foods have 5, 90 and 200 g and come ascending as E, F, D without another header
    // click.
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("D")}));
    QCOMPARE(h->sortIndicatorSection(), ene);
    clickHeader(ene);
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("D"), QStringLiteral("F"), QStringLiteral("E")}));
    click(win.tree(), win.tree()->topLevelItem(0));
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(h->sortIndicatorOrder(), Qt::DescendingOrder);
    // A search and a refresh after a change keep it too.
    QTest::mouseClick(win.w.findAllButton(), Qt::LeftButton);
    typeText(win.w.filterEdit(), QStringLiteral("D"));
    QTest::keyClick(win.w.filterEdit(), Qt::Key_Return);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("D")});
    click(win.tree(), win.tree()->topLevelItem(0));
    // G has 100 g, which falls between B (150) and A (60). After the refresh it must be placed by
    // the descending energy sort, not appended at the end.
    rice(s, QStringLiteral("G"), 100);
    s.lib()->RefreshAllForms(s.lib()->Root());
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("B"), QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("C")}));
}

// A cut food is drawn in the disabled text colour, in its first and last columns alike, from the
// cut until it is pasted. Copying something else or cutting again updates the mark.
void TestFoodLibrary::cutEntryIsDimmedUntilPasted()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 10);
    const int codeA = a->FileCode(), codeB = b->FileCode();
    Window win(s);
    // The test only means something if the disabled and active text colours differ, which the next
    // line checks.
    const QColor dim = win.list()->palette().color(QPalette::Disabled, QPalette::Text);
    QVERIFY(dim != win.list()->palette().color(QPalette::Active, QPalette::Text));
    // Returns false when the code has no entry in the list, so a food that is gone is never
    // counted as dimmed.
    auto dimmed = [&](int code) {
        QTreeWidgetItem *item = win.w.ListItem(code);
        return item && item->foreground(0).color() == dim && item->foreground(win.list()->columnCount() - 1).color() == dim;
    };
    QVERIFY(!dimmed(codeA));
    click(win.list(), win.w.ListItem(codeA));
    win.w.action(A::acCut)->trigger();
    // Only A is selected, so the clipboard holds exactly one entry.
    QCOMPARE(TVTClipBord::instance()->Count(), 1);
    // Shown as cut at once, while it still lies where it was.
    QVERIFY(dimmed(codeA));
    QVERIFY(!dimmed(codeB));
    // Copying something else takes the mark away; cutting again brings it back.
    click(win.list(), win.w.ListItem(codeB));
    win.w.action(A::acVTCopy)->trigger();
    QVERIFY(!dimmed(codeA));
    QVERIFY(!dimmed(codeB));
    click(win.list(), win.w.ListItem(codeA));
    win.w.action(A::acCut)->trigger();
    QVERIFY(dimmed(codeA));
    // Still dimmed after the list is filled again (another folder and back).
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    click(win.tree(), win.tree()->topLevelItem(0));
    QVERIFY(dimmed(codeA));
    // Pasted: moved and shown as any other food.
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    win.w.action(A::acPast)->trigger();
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("A")});
    // The moved food is read back by the code held in the entry's UserRole data. After the paste,
    // A's old code is gone from the library while the food lives on under this code.
    const int moved = win.list()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    QVERIFY(!dimmed(moved));
    QCOMPARE(storedParent(s, moved), folder->FileCode());
    QVERIFY(!s.lib()->GetItem(codeA));
}

// Clicking the name header sorts names without regard to case. All three foods have 10 g, so only
// their names can order them.
void TestFoodLibrary::sortNamesByCollation()
{
    FoodLibSession s;
    rice(s, QStringLiteral("beta"), 10);
    rice(s, QStringLiteral("Alpha"), 10);
    rice(s, QStringLiteral("gamma"), 10);
    Window win(s);
    QHeaderView *h = win.list()->header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(10, h->height() / 2));
    // Without regard to case: "Alpha" sorts before "beta" although "b" < "A" would not hold in code units.
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("gamma")}));
}

// Deleting asks for confirmation every time: No keeps the food and Yes removes it. One entry is
// quoted by name, several are counted.
void TestFoodLibrary::deleteAsksFirst()
{
    FoodLibSession s;
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 10);
    TKyoRyouriFile *c = rice(s, QStringLiteral("C"), 10);
    const int codeA = a->FileCode(), codeB = b->FileCode(), codeC = c->FileCode();
    Window win(s);
    click(win.list(), win.w.ListItem(codeA));
    {
        // MessageBoxAnswerer answers each box in order with the given buttons and records the box
        // texts.
        MessageBoxAnswerer answers({QMessageBox::No});
        win.w.action(A::acFileDelete)->trigger();
        // The name quoted, as Japanese quotes a name.
        QCOMPARE(answers.texts, QStringList{QStringLiteral("「A」") + VTMessages::Msg14});
    }
    QCOMPARE(foodCount(s), 3);
    {
        MessageBoxAnswerer answers({QMessageBox::Yes});
        // A is still the current entry after the refused delete, so this second trigger targets A
        // again.
        win.w.action(A::acFileDelete)->trigger();
        QCOMPARE(answers.texts.size(), 1);
    }
    QCOMPARE(foodCount(s), 2);
    QVERIFY(!s.lib()->GetItem(codeA));
    QCOMPARE(listNames(win.list()), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));

    click(win.list(), win.w.ListItem(codeB));
    click(win.list(), win.w.ListItem(codeC), Qt::ControlModifier);
    {
        MessageBoxAnswerer answers({QMessageBox::Yes});
        win.w.action(A::acFileDelete)->trigger();
        // Two files are named by count, with a space before the shared message and no quotes.
        QCOMPARE(answers.texts, QStringList{QStringLiteral("2個のファイル ") + VTMessages::Msg14});
    }
    QCOMPARE(foodCount(s), 0);
    QVERIFY(listNames(win.list()).isEmpty());
}

// Deleting a folder names it in the question, removes it with all the foods inside, leaves foods
// outside alone, and moves the tree to the folder above.
void TestFoodLibrary::deleteFolderAsksWithItsName()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    const int folderCode = folder->FileCode();
    rice(s, QStringLiteral("A"), 10, folder);
    rice(s, QStringLiteral("B"), 10, folder);
    TKyoRyouriFile *outside = rice(s, QStringLiteral("C"), 10);
    Window win(s);
    click(win.tree(), win.w.TreeItem(folderCode));
    MessageBoxAnswerer answers({QMessageBox::Yes});
    // While the entries go, the progress window holds the whole program: the library window that
    // started the delete takes no input and cannot be closed under it.
    QStringList modalDuringDelete;
    // On each progress step the slot records the application-modal widget's object name, or an
    // empty string when no such window is active.
    connect(s.lib(), &TVTFiles::progressStep, this, [&modalDuringDelete]() {
        QWidget *modal = QApplication::activeModalWidget();
        modalDuringDelete.append(modal && modal->windowModality() == Qt::ApplicationModal ? modal->objectName() : QString());
    });
    win.w.action(A::acFileDelete)->trigger();
    // Three steps are expected for this folder with two foods in it, and each must find the modal
    // window.
    QCOMPARE(modalDuringDelete, QStringList(3, QStringLiteral("Progres")));
    QCOMPARE(answers.texts, QStringList{QStringLiteral("フォルダ「新しいフォルダ」") + VTMessages::Msg15});
    QVERIFY(!s.lib()->GetItem(folderCode));
    QCOMPARE(foodCount(s), 1);
    QVERIFY(s.lib()->GetItem(outside->FileCode()));
    QVERIFY(!win.w.TreeItem(folderCode));
    // The tree went back to the folder above.
    QCOMPARE(win.tree()->currentItem(), win.tree()->topLevelItem(0));
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("C")});
}

// Pasting is disabled until something is copied. A copy pasted into a folder gets a new code
// there, and the clipboard keeps the entry for further pastes.
void TestFoodLibrary::copyAndPasteIntoFolder()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 60);
    Window win(s);
    QVERIFY(!win.w.action(A::acPast)->isEnabled());
    click(win.list(), win.w.ListItem(a->FileCode()));
    win.w.action(A::acVTCopy)->trigger();
    QCOMPARE(TVTClipBord::instance()->Count(), 1);
    // ccCopy marks the clipboard content as copied rather than cut; the cut test below sees the
    // clipboard emptied after one paste.
    QCOMPARE(TVTClipBord::instance()->CCFlag(), ccCopy);
    QVERIFY(win.w.action(A::acPast)->isEnabled());
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    win.w.action(A::acPast)->trigger();
    QCOMPARE(foodCount(s), 2);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("A")});
    const int copy = win.list()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    // The pasted entry is a new record with its own code, so the original remains at the top
    // level.
    QVERIFY(copy != a->FileCode());
    QCOMPARE(storedParent(s, copy), folder->FileCode());
    // A copy stays on the clipboard for another paste.
    QVERIFY(win.w.action(A::acPast)->isEnabled());
    win.w.action(A::acPast)->trigger();
    QCOMPARE(foodCount(s), 3);
}

// Cutting two foods and pasting them moves both into the folder, leaves no food at the top level,
// and empties the clipboard.
void TestFoodLibrary::cutAndPasteMovesAndEmptiesClipboard()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 10);
    const int codeA = a->FileCode();
    Window win(s);
    click(win.list(), win.w.ListItem(codeA));
    click(win.list(), win.w.ListItem(b->FileCode()), Qt::ControlModifier);
    win.w.action(A::acCut)->trigger();
    QCOMPARE(TVTClipBord::instance()->Count(), 2);
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    win.w.action(A::acPast)->trigger();
    QCOMPARE(foodCount(s), 2);
    // Parent 0 is the top level, so a count of 0 there means both foods left it rather than being
    // duplicated.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib WHERE Type = 8 AND Parent = 0")).toInt(), 0);
    QStringList names = listNames(win.list());
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(TVTClipBord::instance()->Count(), 0);
    QVERIFY(!win.w.action(A::acPast)->isEnabled());
    click(win.tree(), win.tree()->topLevelItem(0));
    QVERIFY(listNames(win.list()).isEmpty());
}

// A food dragged onto a folder of the tree moves there, both in the table and in memory. Dragging
// it onto the root item brings it back to the top level.
void TestFoodLibrary::dragFoodOntoFolderMovesIt()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    const int folderCode = folder->FileCode();
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 10);
    const int codeA = a->FileCode();
    Window win(s);
    click(win.list(), win.w.ListItem(codeA));
    // The drag payload carries this window's form id, false for food entries (the folder test
    // passes true), and the codes dragged.
    TCustomDragObject drag(win.w.formId(), false, {codeA});
    QTreeWidgetItem *target = win.w.TreeItem(folderCode);
    QVERIFY(dropOn(win.tree(), on(win.tree(), target), &drag));
    QCOMPARE(storedParent(s, codeA), folderCode);
    // Folder() must point to the folder object itself, so the in-memory tree agrees with the
    // stored Parent.
    QCOMPARE(a->Folder(), s.lib()->GetItem(folderCode));
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("B")});
    QCOMPARE(foodCount(s), 2);

    // And back onto the root of the same library: to the top level.
    click(win.tree(), win.w.TreeItem(folderCode));
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("A")});
    QVERIFY(dropOn(win.tree(), on(win.tree(), win.tree()->topLevelItem(0)), &drag));
    QCOMPARE(storedParent(s, codeA), 0);
    QVERIFY(listNames(win.list()).isEmpty());
    // B was never dragged and stays at the top level throughout.
    QCOMPARE(b->FolderCode(), 0);
}

// A drop is refused onto another food, onto the folder the entry already lies in, or when the
// payload was not built by TCustomDragObject.
void TestFoodLibrary::dragOntoDocumentOrSameFolderDoesNothing()
{
    FoodLibSession s;
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 10);
    Window win(s);
    TCustomDragObject drag(win.w.formId(), false, {a->FileCode()});
    // Onto another food of the list: refused.
    QVERIFY(!dropOn(win.list(), on(win.list(), win.w.ListItem(b->FileCode())), &drag));
    // Onto the empty list space of the folder it already is in: nothing to do.
    QVERIFY(!dropOn(win.list(), emptyListSpace(win.list()), &drag));
    QCOMPARE(a->FolderCode(), 0);
    // Data from another program is not ours.
    QMimeData foreign;
    // A hand-written payload under the same mime type is refused on the root item, where a drag
    // from this window would be accepted.
    foreign.setData(TCustomDragObject::mimeType(), QByteArrayLiteral("VT1 1 1 L 15"));
    QVERIFY(!dropOn(win.tree(), on(win.tree(), win.tree()->topLevelItem(0)), &foreign));
}

// A folder dropped onto one of its own subfolders is refused. Dropped onto a sibling, it moves
// with its subtree.
void TestFoodLibrary::dragFolderIntoItsOwnSubfolderIsRefused()
{
    FoodLibSession s;
    TVTFile *outer = s.lib()->CreateNewFolder(s.lib()->Root());
    TVTFile *inner = s.lib()->CreateNewFolder(outer);
    TVTFile *other = s.lib()->CreateNewFolder(s.lib()->Root());
    Window win(s);
    // outer is expanded so inner has a visual rect to aim at.
    win.w.TreeItem(outer->FileCode())->setExpanded(true);
    TCustomDragObject drag(win.w.formId(), true, {outer->FileCode()});
    QVERIFY(!dropOn(win.tree(), on(win.tree(), win.w.TreeItem(inner->FileCode())), &drag));
    QCOMPARE(outer->FolderCode(), 0);
    // Into a sibling it goes, with its subfolder.
    QVERIFY(dropOn(win.tree(), on(win.tree(), win.w.TreeItem(other->FileCode())), &drag));
    QCOMPARE(storedParent(s, outer->FileCode()), other->FileCode());
    QTreeWidgetItem *moved = win.w.TreeItem(outer->FileCode());
    QVERIFY(moved);
    // The moved folder's tree item now hangs under other's item and still has inner as its only
    // child.
    QCOMPARE(moved->parent()->data(0, Qt::UserRole).toInt(), other->FileCode());
    QCOMPARE(childNames(moved), QStringList{inner->FileName()});
}

// A food dragged into a window of a different collection is copied there, and the source keeps the
// original in place.
void TestFoodLibrary::dragBetweenWindowsOfOtherLibraryCopies()
{
    FoodLibSession s;
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 60);
    const int codeA = a->FileCode();
    // A second collection over the same tables stands for another library of foods.
    TKyoRyouriFiles other(s.con(), s.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    QVERIFY(other.LoadLibrary());
    TVTFile *into = other.CreateNewFolder(other.Root());
    Window source(s);
    TKyoListRy target(&other);
    target.show();
    QVERIFY(QTest::qWaitForWindowExposed(&target));
    click(source.list(), source.w.ListItem(codeA));
    TCustomDragObject drag(source.w.formId(), false, {codeA});
    QVERIFY(dropOn(target.treeView(), on(target.treeView(), target.TreeItem(into->FileCode())), &drag));
    // The source stays; the target has a copy in its folder.
    QVERIFY(s.lib()->GetItem(codeA));
    QCOMPARE(storedParent(s, codeA), 0);
    // Two foods in the table: the original and the copy in other's folder.
    QCOMPARE(foodCount(s), 2);
    QCOMPARE(listNames(target.listView()), QStringList{QStringLiteral("A")});
}

// Two windows on the same library: a drag held over the window behind brings it forward, a drop
// there updates the source window, and a folder made in one window appears in the other.
void TestFoodLibrary::otherWindowsFollowChanges()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    Window one(s);
    Window two(s);
    one.w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&one.w));
    click(one.list(), one.w.ListItem(a->FileCode()));
    TCustomDragObject drag(one.w.formId(), false, {a->FileCode()});
    // Held over the window behind, the drag brings it forward after a moment.
    const QPoint pos = on(two.tree(), two.w.TreeItem(folder->FileCode()));
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, &drag, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(two.tree()->viewport(), &enter);
    // The enter event starts the window's drag timer. When it fires the window becomes active, and
    // the timer is stopped again.
    QVERIFY(two.w.dragTimer()->isActive());
    QTRY_VERIFY(two.w.isActiveWindow());
    QVERIFY(!two.w.dragTimer()->isActive());
    // The same position is reused because the second window's tree has not changed since it was
    // computed.
    QVERIFY(dropOn(two.tree(), pos, &drag));
    // The window the food was dragged from no longer lists it.
    QVERIFY(listNames(one.list()).isEmpty());
    // A folder made in one window appears in the other.
    click(one.tree(), one.tree()->topLevelItem(0));
    one.w.action(A::acFolderCreate)->trigger();
    QTest::keyClick(one.tree()->viewport()->findChild<QLineEdit *>(), Qt::Key_Escape);
    QTRY_VERIFY(!one.tree()->viewport()->findChild<QLineEdit *>());
    // The root now holds the folder made at the start and the new one, in the other window as
    // well.
    QCOMPARE(two.tree()->topLevelItem(0)->childCount(), 2);
}

// A .VTF export dropped as a file URL onto the list's empty space is imported into the folder
// shown, and a message reports the count and the destination path.
void TestFoodLibrary::droppedFoodFileIsImported()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("持ち帰りごはん"), 150);
    QTemporaryDir out;
    QString file;
    // FileExport writes into the directory given and returns the path of the file it wrote.
    QVERIFY(a->FileExport(out.path(), &file));
    QVERIFY(file.endsWith(QStringLiteral(".VTF")));
    Window win(s);
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QVERIFY(dropOn(win.list(), emptyListSpace(win.list()), &data));
    QTRY_COMPARE(listNames(win.list()), QStringList{QStringLiteral("持ち帰りごはん")});
    // Once every file is read, the window says how many and into which folder.
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{QStringLiteral("1個のファイルを読み込みました。\r読み込み先：食品 > 新しいフォルダ")});
    QCOMPARE(foodCount(s), 2);
    const int made = win.list()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    QCOMPARE(storedParent(s, made), folder->FileCode());
    // The imported food has its own ingredient rows: exactly one, like the single line rice built.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib_s WHERE Ry = ?"), {made}).toInt(), 1);
    // The tree does not take files.
    QVERIFY(!dropOn(win.tree(), on(win.tree(), win.tree()->topLevelItem(0)), &data));
}

// Each row names how the exported file is spoiled before it is dropped, and which message the
// window must show for it.
void TestFoodLibrary::refusedDroppedFiles_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged: cut in a record") << QStringLiteral("truncate") << VTMessages::Msg41;
    QTest::newRow("a set menu file") << QStringLiteral("type7") << VTMessages::Msg41;
    QTest::newRow("not an export file") << QStringLiteral("text") << VTMessages::Msg41;
    QTest::newRow("gone before it was read") << QStringLiteral("missing") << VTMessages::Msg41;
    QTest::newRow("version 3.0") << QStringLiteral("3.0") << VTMessages::Msg49;
    QTest::newRow("version 3.2") << QStringLiteral("3.2") << VTMessages::Msg50;
    QTest::newRow("version 4.0") << QStringLiteral("4.0") << VTMessages::Msg50;
}

// Exports one food, spoils the file as the row says, drops it on the list and checks that the
// message appears and that neither foods nor ingredients change.
void TestFoodLibrary::refusedDroppedFiles()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    FoodLibSession s;
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 150);
    QTemporaryDir out;
    QString file;
    QVERIFY(a->FileExport(out.path(), &file));
    QByteArray bytes;
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    if (change == QStringLiteral("truncate"))
        bytes.truncate(7 + 1 + 1000);
    else if (change == QStringLiteral("type7"))
        bytes[6] = 7;
    else if (change == QStringLiteral("text"))
        bytes = "not a food file at all";
    else if (change.contains(u'.')) {
        // For a row such as "3.2" the part before the dot goes into byte 3 and the part after it
        // into byte 4: 3 and 2.
        bytes[3] = char(change.section(u'.', 0, 0).toInt());
        bytes[4] = char(change.section(u'.', 1, 1).toInt());
    }
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The file is written first and then removed, so the URL names a file that no longer exists
    // when it is read.
    if (change == QStringLiteral("missing"))
        QVERIFY(QFile::remove(file));
    // The ingredient count is taken before the drop, to show that a refused import adds no
    // ingredients either.
    const int ingredients = s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst")).toInt();
    Window win(s);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    MessageBoxAnswerer answers({QMessageBox::Ok});
    // The drop itself is accepted; the refusal comes later, as the message checked next.
    QVERIFY(dropOn(win.list(), emptyListSpace(win.list()), &data));
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{message});
    QCOMPARE(foodCount(s), 1);
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst")).toInt(), ingredients);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("A")});
}

// Exporting the selection writes one .VTF file per food, named after it, into the folder chosen in
// the dialog, and reports the count and the path. Cancelling the dialog writes nothing.
void TestFoodLibrary::exportWritesFileIntoChosenFolder()
{
    FoodLibSession s;
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 10);
    QTemporaryDir out;
    Window win(s);
    click(win.list(), win.w.ListItem(a->FileCode()));
    click(win.list(), win.w.ListItem(b->FileCode()), Qt::ControlModifier);
    // answerFileDialog sets what the next folder dialog returns: here the temporary directory, and
    // an empty string further down for cancel.
    answerFileDialog(out.path());
    {
        // It says how many files it wrote, and where.
        MessageBoxAnswerer answers({QMessageBox::Ok});
        win.w.action(A::acExpFile)->trigger();
        // The path is compared in native separators, the form the message uses.
        QCOMPARE(answers.texts, QStringList{QStringLiteral("2個のファイルをエクスポートしました。\r保存先：")
                                            + QDir::toNativeSeparators(out.path())});
    }
    QVERIFY(QFile::exists(out.path() + QStringLiteral("/A.VTF")));
    QVERIFY(QFile::exists(out.path() + QStringLiteral("/B.VTF")));
    // Cancelling the folder dialog writes nothing.
    answerFileDialog(QString());
    win.w.action(A::acExpFile)->trigger();
    QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 2);
}


// Each row gives a way to add a food and the start of the message expected when the database
// refuses it.
void TestFoodLibrary::databaseFailuresAreShown_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    QTest::newRow("paste") << "paste" << QStringLiteral("「A」を貼り付けできませんでした。");
    QTest::newRow("dropped file") << "drop" << QStringLiteral("「A.VTF」を読み込めませんでした。");
}

// A food the database refuses to take (here a trigger stands for a full or damaged file) is not
// only logged: the user is told which and why, and the library is unchanged.
void TestFoodLibrary::databaseFailuresAreShown()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 60);
    QTemporaryDir out;
    QString file;
    QVERIFY(a->FileExport(out.path(), &file));
    // The trigger aborts every insert into Ry_Lib with its own error text. It is created only
    // after the food and the export exist, so just the paste or the import fails.
    s.exec(QStringLiteral("CREATE TRIGGER VTR.refuse_foods BEFORE INSERT ON Ry_Lib BEGIN SELECT RAISE(ABORT, 'no room for the food'); END"));
    Window win(s);
    MessageBoxAnswerer answers({QMessageBox::Ok});
    if (how == QStringLiteral("paste")) {
        click(win.list(), win.w.ListItem(a->FileCode()));
        win.w.action(A::acVTCopy)->trigger();
        click(win.tree(), win.w.TreeItem(folder->FileCode()));
        win.w.action(A::acPast)->trigger();
    } else {
        click(win.tree(), win.w.TreeItem(folder->FileCode()));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QVERIFY(dropOn(win.list(), emptyListSpace(win.list()), &data));
    }
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts.size(), 1);
    // The message starts with the row's text followed by '\r', and the database's error text is
    // also checked to appear in it.
    QVERIFY2(answers.texts.first().startsWith(message + u'\r'), qPrintable(answers.texts.first()));
    QVERIFY2(answers.texts.first().contains(QStringLiteral("no room for the food")), qPrintable(answers.texts.first()));
    QCOMPARE(foodCount(s), 1);
    // Both paths end with the folder shown, and the folder stays empty.
    QCOMPARE(listNames(win.list()), QStringList());
}

// Checks the order and texts of the two context menus, two shortcuts, and that the view submenu
// switches between list and details style.
void TestFoodLibrary::listMenusAndViewStyles()
{
    FoodLibSession s;
    rice(s, QStringLiteral("A"), 10);
    Window win(s);
    QStringList files;
    for (QAction *a : win.w.filesMenu()->actions())
        files.append(a->text());
    QCOMPARE(files, (QStringList{QStringLiteral("開く"), QStringLiteral("切り取り"), QStringLiteral("コピー"), QStringLiteral("削除"),
                                 QStringLiteral("名前の変更"), QStringLiteral("エクスポート")}));
    QStringList list;
    for (QAction *a : win.w.listMenu()->actions())
        list.append(a->text());
    QCOMPARE(list, (QStringList{QStringLiteral("新規作成"), QStringLiteral("表示"), QStringLiteral("アイコンの整列"), QStringLiteral("貼り付け")}));
    QCOMPARE(win.w.action(A::acCut)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_X));
    QCOMPARE(win.w.action(A::acExpFile)->shortcut(), QKeySequence(Qt::Key_E));
    // The view submenu is the second action of the list menu.
    QMenu *view = win.w.listMenu()->actions().at(1)->menu();
    view->actions().at(1)->trigger(); // 一覧
    QCOMPARE(win.w.viewStyle(), A::vsList);
    QVERIFY(win.list()->isHeaderHidden());
    // List style hides the header and the date column; details style shows both again.
    QVERIFY(win.list()->isColumnHidden(win.list()->columnCount() - 1));
    view->actions().at(2)->trigger(); // 詳細
    QVERIFY(!win.list()->isHeaderHidden());
    QVERIFY(!win.list()->isColumnHidden(win.list()->columnCount() - 1));
}

// The finder browses the library read-only. It hides every editing action, takes no drops, and its
// add button puts copies into the owning editor's collection. It closes with a signal.
void TestFoodLibrary::finderBrowsesOnlyAndAddsCopies()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *a = rice(s, QStringLiteral("A"), 10, folder);
    TKyoRyouriFile *b = rice(s, QStringLiteral("B"), 20, folder);
    rice(s, QStringLiteral("C"), 30, folder);
    // The editor that owns the finder shows another collection of foods (the set menu's).
    TKyoRyouriFiles menuFoods(s.con(), s.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    QVERIFY(menuFoods.LoadLibrary());
    TKyoListRy editor(&menuFoods);
    editor.setWindowTitle(QStringLiteral("セットメニュー作成:昼食"));
    editor.show();
    // QPointer turns null once the finder is deleted, which is how the last check sees the finder
    // gone after closing.
    QPointer<TKyoRyFinder> finder = new TKyoRyFinder(s.lib(), &editor);
    // The title is the owner's title followed by " > 食品検索".
    QCOMPARE(finder->windowTitle(), QStringLiteral("セットメニュー作成:昼食 > 食品検索"));
    finder->resize(900, 500);
    finder->show();
    QVERIFY(QTest::qWaitForWindowExposed(finder));
    // All nine actions are both hidden and disabled, so neither menus nor shortcuts can reach
    // them.
    for (A::ListAction x : {A::acCut, A::acVTCopy, A::acPast, A::acFileDelete, A::acReName, A::acOpen, A::acFileCreate,
                            A::acFolderCreate, A::acExpFile}) {
        QVERIFY(!finder->action(x)->isVisible());
        QVERIFY(!finder->action(x)->isEnabled());
    }
    QVERIFY(finder->action(A::acFileDelete)->shortcut().isEmpty());
    QVERIFY(finder->closeButton()->isVisible());
    QVERIFY(!finder->fileCreateButton()->isVisible());
    QVERIFY(!finder->printButton()->isVisible());
    // Entries in both the tree and the list lack ItemIsEditable, so a double click or F2 cannot
    // start a rename either.
    QVERIFY(!(finder->TreeItem(folder->FileCode())->flags() & Qt::ItemIsEditable));
    click(finder->treeView(), finder->TreeItem(folder->FileCode()));
    QVERIFY(!finder->action(A::acReName)->isEnabled());
    QCOMPARE(finder->listView()->topLevelItemCount(), 3);
    QVERIFY(!(finder->ListItem(a->FileCode())->flags() & Qt::ItemIsEditable));
    // Its list takes no drops.
    TCustomDragObject drag(editor.formId(), false, {a->FileCode()});
    QVERIFY(!dropOn(finder->listView(), emptyListSpace(finder->listView()), &drag));

    QSignalSpy added(finder.data(), &TRyFinder::dishesAdded);
    QVERIFY(!finder->addButton()->isEnabled());
    click(finder->listView(), finder->ListItem(a->FileCode()));
    click(finder->listView(), finder->ListItem(b->FileCode()), Qt::ControlModifier);
    QVERIFY(finder->addButton()->isEnabled());
    QTest::mouseClick(finder->addButton(), Qt::LeftButton);
    QCOMPARE(added.size(), 1);
    // One signal for the whole selection, carrying 2, the number of foods added.
    QCOMPARE(added.at(0).at(0).toInt(), 2);
    // Copies at the top of the editor's collection; the originals stay in their folder.
    QStringList names = listNames(editor.listView());
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(a->FolderCode(), folder->FileCode());
    // Three originals plus two copies in the shared table.
    QCOMPARE(foodCount(s), 5);

    // The finder goes with its editor, and says so.
    QSignalSpy closing(finder.data(), &TRyFinder::RyFinderClose);
    finder->close();
    QCOMPARE(closing.size(), 1);
    QTRY_VERIFY(!finder);
}

// Each row gives the owner window's rect, the finder's width, the width of the available area, and
// the top-left corner where the finder is expected.
void TestFoodLibrary::finderPlacement_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<int>("finderWidth");
    QTest::addColumn<int>("areaWidth");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("room on the right") << QRect(50, 400, 600, 400) << 500 << 1400 << QPoint(450, 100);
    QTest::newRow("near the top") << QRect(50, 120, 600, 400) << 500 << 1400 << QPoint(450, 0);
    // The expected x of 900 plus the finder's 500 is exactly the area's 1400, so the finder ends
    // at the area's right edge.
    QTest::newRow("near the right edge") << QRect(700, 400, 600, 400) << 500 << 1400 << QPoint(900, 100);
}

// placeBeside is static and takes only rects and widths, so this test needs no session and no
// window.
void TestFoodLibrary::finderPlacement()
{
    QFETCH(QRect, owner);
    QFETCH(int, finderWidth);
    QFETCH(int, areaWidth);
    QFETCH(QPoint, expected);
    QCOMPARE(TKyoRyFinder::placeBeside(owner, finderWidth, areaWidth), expected);
}

// QTEST_MAIN creates the application object that widgets require. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFoodLibrary)
#include "tst_foodlibrary.moc"
