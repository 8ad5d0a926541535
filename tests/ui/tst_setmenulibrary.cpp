// The set-menu library window driven through its widgets: what it lists, dragging a set menu into a
// folder, copy and paste, and set-menu files dropped onto it.

#include "WidgetDriver.h"
#include "menus/SetMenuSession.h"

#include "core/VTMessages.h"
#include "ui/core/TProgres.h"
#include "ui/menus/TKyoListKo.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using A = TBaseFileForm;

// Collects column 0 of the top-level rows only, in display order; child rows are skipped, and an
// empty list gives an empty QStringList.
QStringList listNames(const QTreeWidget *list)
{
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names.append(list->topLevelItem(i)->text(0));
    return names;
}

// Scrolls first so that visualItemRect gives the row's on-screen place. The x is 30 pixels in from
// the row's left edge, or half the width when that is narrower: a 300-wide row gives left+30 and a
// 40-wide row gives left+20. The y is the row's vertical centre.
QPoint on(QTreeWidget *view, QTreeWidgetItem *item)
{
    view->scrollToItem(item);
    const QRect r = view->visualItemRect(item);
    return QPoint(r.left() + qMin(30, r.width() / 2), r.center().y());
}

void click(QTreeWidget *view, QTreeWidgetItem *item)
{
    // Sent to the viewport, which is the widget an item view takes its mouse events on.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, on(view, item));
}

// Stands in for a real drag loop by sending enter, move and drop straight to the viewport. If the
// enter is refused, no move or drop is sent and the result is false. Otherwise the result is true
// only when both the move and the drop were accepted.
bool dropOn(QTreeWidget *view, const QPoint &pos, const QMimeData *data)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QDropEvent drop(QPointF(pos), actions, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &drop);
    // Lets work that the drop queued run before the caller checks the outcome.
    QCoreApplication::processEvents();
    return move.isAccepted() && drop.isAccepted();
}

QPoint emptyListSpace(QTreeWidget *list)
{
    // A point 10 pixels in and 4 above the viewport's bottom. It lies below the rows while the
    // list holds few of them, so the drop lands on the list rather than on an item.
    return QPoint(10, list->viewport()->height() - 4);
}

int setMenuCount(const TestSession &s)
{
    // Counts the rows of Ko_Lib whose Type is 7. After one saved set menu the tests expect 1.
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ko_Lib WHERE Type = 7")).toInt();
}

// The library window built on the session's sets, sized and shown before any test clicks on it.
struct Window
{
    explicit Window(SetMenuSession &s)
        : w(s.sets())
    {
        w.resize(800, 500);
        w.show();
        // Waits for exposure because clicks and visualItemRect need a laid-out, visible widget. If
        // the window never shows, qFatal ends the whole run.
        if (!QTest::qWaitForWindowExposed(&w))
            qFatal("the set-menu library did not show");
    }
    TKyoListKo w;
    QTreeWidget *tree() const { return w.treeView(); }
    QTreeWidget *list() const { return w.listView(); }
};

// A set menu with one food of rice, saved.
TKyoKoFile *lunch(SetMenuSession &s, const QString &name, TVTFile *folder = nullptr)
{
    // ORDER BY with LIMIT 1 picks the lowest PecNo for that code, so every run uses the same row.
    const int rice = s.scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088' ORDER BY PecNo LIMIT 1")).toInt();
    TKyoRyouriFile *food = s.newFood(QStringLiteral("ごはん"), {s.line(rice, 150)});
    TKyoKoFile *set = s.newSetMenu(name, folder);
    // The returned unique_ptr owns the food list, which is released when the function returns.
    std::unique_ptr<TKyoKo_RyouriFiles> foods = set->GetRyourifiles();
    SetMenuSession::paste(*foods, *food);
    // A set menu that fails to save ends the run and prints the reason from lastError.
    if (!set->Save())
        qFatal("set menu not saved: %s", qPrintable(set->lastError()));
    return set;
}

// Every progress window shown while it lives: its caption, maximum and modality when it shows; the
// values its bar went through and its label when it goes.
class ProgressWatcher : public QObject
{
public:
    // Installed on the application, so it sees events of every object, including progress windows
    // created after it. The destructor removes it, ending the watching when the watcher goes.
    ProgressWatcher() { qApp->installEventFilter(this); }
    ~ProgressWatcher() override { qApp->removeEventFilter(this); }
    // One entry per show or hide, in order, e.g. "show ファイル読み込み中 max 5 modal" then "hide after
    // 0,1,2,3,4,5: ファイル読み込み中 1 / 1".
    QStringList seen;

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        auto *p = qobject_cast<TProgres *>(obj);
        if (p && event->type() == QEvent::Show) {
            seen.append(QStringLiteral("show %1 max %2%3")
                            .arg(p->windowTitle())
                            .arg(p->maxValue())
                            .arg(p->windowModality() == Qt::ApplicationModal ? QStringLiteral(" modal") : QString()));
            // Values restart with each shown window. If no child bar named ProgrBar is found,
            // nothing is recorded and the hide entry reads "hide after : ...".
            m_values.clear();
            if (auto *bar = p->findChild<QProgressBar *>(QStringLiteral("ProgrBar")))
                connect(bar, &QProgressBar::valueChanged, this, [this](int v) { m_values.append(QString::number(v)); });
        } else if (p && event->type() == QEvent::Hide) {
            seen.append(QStringLiteral("hide after %1: %2").arg(m_values.join(u','), p->labelCaption()));
        }
        // Returning false lets every event still reach its receiver.
        return false;
    }

private:
    QStringList m_values;
};

} // namespace

class TestSetMenuLibrary : public QObject
{
    Q_OBJECT
private slots:
    void windowListsSetMenus();
    void dragSetMenuOntoFolderMovesIt();
    void copyAndPasteSetMenu();
    void droppedSetMenuFileIsImported();
    void refusedDroppedFiles_data();
    void refusedDroppedFiles();
    void longOperationsShowProgress_data();
    void longOperationsShowProgress();
};

// One set menu at the root and one in a new folder. The list first shows the root's contents only,
// and clicking the folder in the tree switches it to the folder's.
void TestSetMenuLibrary::windowListsSetMenus()
{
    SetMenuSession s;
    TVTFile *folder = s.sets()->CreateNewFolder(s.sets()->Root());
    lunch(s, QStringLiteral("昼食Aセット"));
    lunch(s, QStringLiteral("夕食Bセット"), folder);
    Window win(s);
    QCOMPARE(win.w.windowTitle(), QStringLiteral("セットメニューライブラリ"));
    // The full-width spaces are part of the caption and are compared exactly.
    QCOMPARE(win.w.fileCreateButton()->text(), QStringLiteral("\u3000\u3000セットメニュー\u3000作成"));
    QVERIFY(win.w.printButton()->isHidden());
    QCOMPARE(win.tree()->topLevelItem(0)->text(0), QStringLiteral("セットメニュー"));
    QCOMPARE(win.list()->columnCount(), 2);
    QCOMPARE(win.list()->headerItem()->text(0), QStringLiteral("ﾌｧｲﾙ名"));
    QCOMPARE(win.list()->headerItem()->text(1), QStringLiteral("更新日"));
    QCOMPARE(win.list()->columnWidth(0), 300);
    QCOMPARE(win.list()->columnWidth(1), 140);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("昼食Aセット")});
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("夕食Bセット")});
}

void TestSetMenuLibrary::dragSetMenuOntoFolderMovesIt()
{
    SetMenuSession s;
    TVTFile *folder = s.sets()->CreateNewFolder(s.sets()->Root());
    TKyoKoFile *set = lunch(s, QStringLiteral("昼食Aセット"));
    Window win(s);
    // Carries the window's form id and the set menu's code, as a drag started from this window
    // would.
    TCustomDragObject drag(win.w.formId(), false, {set->FileCode()});
    QVERIFY(dropOn(win.tree(), on(win.tree(), win.w.TreeItem(folder->FileCode())), &drag));
    // The move is checked in the database: the set menu's Parent becomes the folder's code. The
    // list, still on the root, is then empty.
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ko_Lib WHERE Code = ?"), {set->FileCode()}).toInt(), folder->FileCode());
    QVERIFY(listNames(win.list()).isEmpty());
}

void TestSetMenuLibrary::copyAndPasteSetMenu()
{
    SetMenuSession s;
    TVTFile *folder = s.sets()->CreateNewFolder(s.sets()->Root());
    TKyoKoFile *set = lunch(s, QStringLiteral("昼食Aセット"));
    Window win(s);
    // A copy needs a selected set menu, and the paste action is enabled only once something is
    // copied.
    click(win.list(), win.w.ListItem(set->FileCode()));
    win.w.action(A::acVTCopy)->trigger();
    QVERIFY(win.w.action(A::acPast)->isEnabled());
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    win.w.action(A::acPast)->trigger();
    // The original stays at the root, so there are 2 set menus. The folder's list shows the copy
    // under the same name.
    QCOMPARE(setMenuCount(s), 2);
    QCOMPARE(listNames(win.list()), QStringList{QStringLiteral("昼食Aセット")});
    // The list keeps each row's file code under Qt::UserRole.
    const int copy = win.list()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    QCOMPARE(s.stored(copy).size(), s.stored(set->FileCode()).size());
}

void TestSetMenuLibrary::droppedSetMenuFileIsImported()
{
    SetMenuSession s;
    TVTFile *folder = s.sets()->CreateNewFolder(s.sets()->Root());
    TKyoKoFile *set = lunch(s, QStringLiteral("持ち帰りセット"));
    // The directory and the exported file are removed when out goes out of scope.
    QTemporaryDir out;
    QString file;
    QVERIFY2(set->FileExport(out.path(), &file), qPrintable(set->lastError()));
    Window win(s);
    // Selecting the folder first makes it the destination of the drop, as the expected message's
    // path shows.
    click(win.tree(), win.w.TreeItem(folder->FileCode()));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QVERIFY(dropOn(win.list(), emptyListSpace(win.list()), &data));
    // QTRY_ because the import and its message box can finish after dropOn returns.
    QTRY_COMPARE(listNames(win.list()), QStringList{QStringLiteral("持ち帰りセット")});
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{QStringLiteral("1個のファイルを読み込みました。\r読み込み先：セットメニュー > 新しいフォルダ")});
    QCOMPARE(setMenuCount(s), 2);
    const int made = win.list()->topLevelItem(0)->data(0, Qt::UserRole).toInt();
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ko_Lib WHERE Code = ?"), {made}).toInt(), folder->FileCode());
    // The imported set menu brings its one food along: one Ko_Lib_Ry row under its code.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ko_Lib_Ry WHERE Ko = ?"), {made}).toInt(), 1);
}

void TestSetMenuLibrary::refusedDroppedFiles_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("a food file") << QStringLiteral("food") << VTMessages::Msg41;
    QTest::newRow("damaged") << QStringLiteral("truncate") << VTMessages::Msg41;
    QTest::newRow("version 3.0") << QStringLiteral("3.0") << VTMessages::Msg49;
    QTest::newRow("version 4.0") << QStringLiteral("4.0") << VTMessages::Msg50;
}

void TestSetMenuLibrary::refusedDroppedFiles()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    SetMenuSession s;
    TKyoKoFile *set = lunch(s, QStringLiteral("A"));
    QTemporaryDir out;
    QString file;
    // Exports a food file (the lowest Ry_Lib code of Type 8) instead of a set-menu file. A null
    // dynamic_cast or a failed export fails the row.
    if (change == QStringLiteral("food")) {
        auto *food = dynamic_cast<TKyoRyouriFile *>(s.lib()->GetItem(s.scalar(QStringLiteral("SELECT MIN(Code) FROM Ry_Lib WHERE Type = 8")).toInt()));
        QVERIFY(food && food->FileExport(out.path(), &file));
    } else {
        QVERIFY(set->FileExport(out.path(), &file));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        if (change == QStringLiteral("truncate")) {
            // Keeps only the first 48 bytes.
            bytes.truncate(7 + 1 + 40);
        } else {
            // "3.0" writes 3 to byte 3 and 0 to byte 4, and "4.0" writes 4 and 0.
            bytes[3] = char(change.section(u'.', 0, 0).toInt());
            bytes[4] = char(change.section(u'.', 1, 1).toInt());
        }
        // readAll left the position at the end. Truncating and rewinding make the new bytes
        // replace the old ones instead of being appended.
        f.resize(0);
        f.seek(0);
        f.write(bytes);
    }
    Window win(s);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QVERIFY(dropOn(win.list(), emptyListSpace(win.list()), &data));
    QTRY_VERIFY(answers.done());
    QCOMPARE(answers.texts, QStringList{message});
    // Nothing is imported: the set menu made above is still the only one.
    QCOMPARE(setMenuCount(s), 1);
}

void TestSetMenuLibrary::longOperationsShowProgress_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("progress"); // a refused file jumps to the end of its steps
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("added"); // set menus afterwards beyond the one there

    const QString read = QStringLiteral("1個のファイルを読み込みました。\r読み込み先：セットメニュー");
    // The bar's maximum grows with the files: 5 for one and 10 for two, each value from 0 up being
    // seen. A damaged file jumps from 0 to 5, and a paste counts to 1.
    QTest::newRow("one set-menu file")
        << "import" << QStringList{QStringLiteral("show ファイル読み込み中 max 5 modal"), QStringLiteral("hide after 0,1,2,3,4,5: ファイル読み込み中 1 / 1")}
        << QStringList{read} << 1;
    QTest::newRow("two set-menu files")
        << "import twice"
        << QStringList{QStringLiteral("show ファイル読み込み中 max 10 modal"), QStringLiteral("hide after 0,1,2,3,4,5,6,7,8,9,10: ファイル読み込み中 2 / 2")}
        << QStringList{QStringLiteral("2個のファイルを読み込みました。\r読み込み先：セットメニュー")} << 2;
    QTest::newRow("a damaged file")
        << "damaged" << QStringList{QStringLiteral("show ファイル読み込み中 max 5 modal"), QStringLiteral("hide after 0,5: ファイル読み込み中 1 / 1")}
        << QStringList{VTMessages::Msg41} << 0;
    // All steps run before the database refuses. Only the start of the message is fixed here; the
    // trigger's reason is checked in the test.
    QTest::newRow("a file the database refuses")
        << "refused" << QStringList{QStringLiteral("show ファイル読み込み中 max 5 modal"), QStringLiteral("hide after 0,1,2,3,4,5: ファイル読み込み中 1 / 1")}
        << QStringList{QStringLiteral("「三品セット.VTS」を読み込めませんでした。\r")} << 0;
    QTest::newRow("paste of one set menu")
        << "paste" << QStringList{QStringLiteral("show ファイルコピー中 max 1 modal"), QStringLiteral("hide after 0,1: ファイルコピー中 1 / 1")}
        << QStringList() << 1;
}

// A single file or a single clipboard entry may hold many foods: the progress window holds the program
// while it is read, as it does for several, and a failure is told with its reason.
void TestSetMenuLibrary::longOperationsShowProgress()
{
    QFETCH(QString, how);
    QFETCH(QStringList, progress);
    QFETCH(QStringList, messages);
    QFETCH(int, added);
    SetMenuSession s;
    const int rice = s.scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088' ORDER BY PecNo LIMIT 1")).toInt();
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("三品セット"));
    {
        std::unique_ptr<TKyoKo_RyouriFiles> foods = set->GetRyourifiles();
        for (const QString &name : {QStringLiteral("ごはん"), QStringLiteral("おかゆ"), QStringLiteral("おにぎり")})
            SetMenuSession::paste(*foods, *s.newFood(name, {s.line(rice, 150)}));
        QVERIFY2(set->Save(), qPrintable(set->lastError()));
    }
    QTemporaryDir out;
    QString file;
    QVERIFY2(set->FileExport(out.path(), &file), qPrintable(set->lastError()));
    if (how == QStringLiteral("damaged")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cut to 48 bytes, like the truncate row of refusedDroppedFiles.
        QVERIFY(f.resize(7 + 1 + 40));
    } else if (how == QStringLiteral("refused")) {
        // A SQLite trigger that aborts every insert into VTK's Ko_Lib, so the import fails in the
        // database with this text as its reason.
        s.exec(QStringLiteral("CREATE TRIGGER VTK.refuse_sets BEFORE INSERT ON Ko_Lib BEGIN SELECT RAISE(ABORT, 'no room for the set menu'); END"));
    }
    Window win(s);
    // Made once the window is up, so it records only the progress windows of the operation below.
    ProgressWatcher watcher;
    // One Ok per expected message; the paste row expects none.
    MessageBoxAnswerer answers(QList<QMessageBox::StandardButton>(messages.size(), QMessageBox::Ok));
    if (how == QStringLiteral("paste")) {
        click(win.list(), win.w.ListItem(set->FileCode()));
        win.w.action(A::acVTCopy)->trigger();
        // Nothing else is selected, so the paste goes to the root the list shows and adds one set
        // menu, as added = 1 expects.
        win.w.action(A::acPast)->trigger();
    } else {
        QMimeData data;
        QList<QUrl> urls{QUrl::fromLocalFile(file)};
        if (how == QStringLiteral("import twice"))
            urls.append(QUrl::fromLocalFile(file));
        data.setUrls(urls);
        QVERIFY(dropOn(win.list(), emptyListSpace(win.list()), &data));
    }
    QTRY_VERIFY(answers.done());
    // The hide can come after the last box is answered, so the count is waited for before the
    // entries are compared.
    QTRY_COMPARE(watcher.seen.size(), progress.size());
    QCOMPARE(watcher.seen, progress);
    QCOMPARE(answers.texts.size(), messages.size());
    for (qsizetype i = 0; i < messages.size(); ++i)
        QVERIFY2(answers.texts.at(i).startsWith(messages.at(i)), qPrintable(answers.texts.at(i)));
    if (how == QStringLiteral("refused"))
        QVERIFY2(answers.texts.value(0).contains(QStringLiteral("no room for the set menu")), qPrintable(answers.texts.value(0)));
    // Counts the set menu made above plus those the operation added: 0 for the damaged and refused
    // rows.
    QCOMPARE(setMenuCount(s), 1 + added);
}

QTEST_MAIN(TestSetMenuLibrary)
#include "tst_setmenulibrary.moc"
