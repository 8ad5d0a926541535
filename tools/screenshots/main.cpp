// Screenshots for review: starts the window program offscreen on a fresh data folder holding a few foods
// and set menus, opens each window and saves a PNG of it.
//
//   vt_screenshots OUT_DIR
//   vt_screenshots OUT_DIR --data DIR   (the library windows on an existing data folder, timed)

#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/TNutritionPropertys.h"
#include "ui/core/TConfigForm.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TKyofrmMainMenu.h"
#include "ui/core/TKyofrmVersion.h"
#include "ui/core/TProgres.h"
#include "ui/core/TfrmBackUp.h"
#include "ui/core/VTApplication.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "dishes/TRyLineTable.h"
#include "ui/dishes/TFindZaiLite.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/dishes/TRyLineGrid.h"
#include "ui/dishes/TKyoRyFinder.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"
#include "ui/menus/TKyoEdit_Ko.h"
#include "ui/menus/TKyoListKo.h"
#include "ui/ingredients/TFrmZaiEdit.h"
#include "ui/ingredients/TTanEdit.h"
#include "ui/ingredients/TZaiFinder.h"
#include "ui/ingredients/TZaiSctFrm.h"
#include "ingredients/TTaniRec.h"
#include "ingredients/TZaiListModel.h"
#include "ui/calculation/TKyoVTCalc.h"
#include "calculation/TCalcTable.h"
#include "calculation/TGunPrint.h"
#include "calculation/TKyoTouPrint.h"
#include "calculation/TKyoZinPrint.h"

#include <QComboBox>
#include <QFile>
#include "ui/menus/TchgQuantity.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QPushButton>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// The absolute output folder, set in main before any save.
QString g_out;
// The set menu and the food made by seed, used by the calculation windows. Both stay 0 when seed
// has not run.
int g_setMenu = 0;
int g_food = 0;

// Ten passes of event processing, with 10 ms pauses, so pending layouts, timers and paints run
// before a grab.
void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// grab() renders the widget itself, so it works under the offscreen platform. The path is printed
// only when the PNG was written.
void save(QWidget *w, const QString &name)
{
    settle();
    const QString path = g_out + u'/' + name + QStringLiteral(".png");
    if (w->grab().save(path))
        printf("%s\n", qPrintable(path));
    else
        fprintf(stderr, "vt_screenshots: cannot write %s\n", qPrintable(path));
}

// A few foods and set menus, made through the command line so that they are stored as the program stores them.
void seed(const QString &dir)
{
    // The command-line program is taken from the folder of this executable. Each run is pointed at
    // the new folder with --data.
    const QString vortana = QCoreApplication::applicationDirPath() + QStringLiteral("/vortana");
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(vortana, QStringList{QStringLiteral("--data"), dir} + args);
        // The wait is limited to 60 seconds, and whatever output there is gets read either way.
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The value of "Code" in a command's key and value answer.
    auto code = [](const QString &out) { return out.section(u'\n', 1, 1).section(u'\t', 1, 1); };
    QStringList foods;
    // The four codes are kept for the set menu. The one at index 1, the food of three lines,
    // becomes g_food.
    foods << code(run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--servings"), QStringLiteral("1"),
         QStringLiteral("--base"), QStringLiteral("150"), QStringLiteral("--line"), QStringLiteral("01088:150")}));
    foods << code(run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("豚肉の生姜焼き"), QStringLiteral("--servings"), QStringLiteral("4"),
         QStringLiteral("--base"), QStringLiteral("100"), QStringLiteral("--line"), QStringLiteral("11123:320"),
         QStringLiteral("--line"), QStringLiteral("06103:20"), QStringLiteral("--line"), QStringLiteral("17007:36")}));
    foods << code(run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("キャベツのサラダ"), QStringLiteral("--servings"), QStringLiteral("2"),
         QStringLiteral("--base"), QStringLiteral("80"), QStringLiteral("--line"), QStringLiteral("06061:120"),
         QStringLiteral("--line"), QStringLiteral("06212:30")}));
    foods << code(run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("牛乳"), QStringLiteral("--servings"), QStringLiteral("1"),
         QStringLiteral("--base"), QStringLiteral("206"), QStringLiteral("--line"), QStringLiteral("13003:206")}));
    // The new folder's code is used to rename it and to put the fifth food into it. That food is
    // not added to the set menu.
    const QString folder = code(run({QStringLiteral("foodlib"), QStringLiteral("mkdir")}));
    run({QStringLiteral("foodlib"), QStringLiteral("rename"), folder, QStringLiteral("主菜")});
    run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("鶏の唐揚げ"), QStringLiteral("--servings"), QStringLiteral("4"),
         QStringLiteral("--base"), QStringLiteral("120"), QStringLiteral("--folder"), folder, QStringLiteral("--line"),
         QStringLiteral("11221:400"), QStringLiteral("--line"), QStringLiteral("01015:30"), QStringLiteral("--line"),
         QStringLiteral("14006:20")});
    run({QStringLiteral("foodlib"), QStringLiteral("mkdir")});
    // A code that does not parse gives 0.
    g_food = foods.value(1).toInt();
    g_setMenu = code(run({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("昼食Aセット")})).toInt();
    // All four food codes are appended as arguments, adding them to the set menu in this order.
    run(QStringList{QStringLiteral("setlib"), QStringLiteral("add"), QString::number(g_setMenu)} + foods);
    run({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("夕食Bセット")});
}

// Page 1 of a printed report as a PNG beside the screenshots.
void savePage(std::unique_ptr<TVSKPdf> doc, const QString &name)
{
    // A null document means the report was not produced. Only a message is printed.
    if (!doc) {
        fprintf(stderr, "vt_screenshots: %s was not printed\n", qPrintable(name));
        return;
    }
    const QString base = g_out + u'/' + name;
    QProcess p;
    // Renders page 1 alone at 60 dpi. -singlefile writes base.png without a page-number suffix.
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), doc->FilePath, base});
    p.waitForFinished(60000);
    // The PDF is removed whether or not the conversion worked.
    QFile::remove(doc->FilePath);
    if (p.exitCode() == 0)
        printf("%s.png\n", qPrintable(base));
    else
        fprintf(stderr, "vt_screenshots: pdftoppm failed for %s\n", qPrintable(name));
}

// Saves the next message box as it appears, then answers it with its escape button (No).
void saveNextMessageBox(const QString &name)
{
    // The timer has no parent. Because the box is shown by a call that waits in its own event
    // loop, polling every 20 ms still runs inside that loop. The first visible box found stops the
    // timer and deletes it, so only one box is saved.
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name]() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                save(box, name);
                box->reject();
                return;
            }
        }
    });
    poll->start();
}

// The frame's window of a child.
QWidget *frameWindow(QWidget *child)
{
    // A window added to the frame sits in a parent frame window, and that parent is what gets
    // grabbed. A widget with no parent is grabbed itself.
    return child->parentWidget() ? child->parentWidget() : child;
}

// The library windows on an existing data folder (a large one, for load checks): the frame's start,
// the food library, a folder, a search across every folder and the set-menu library, each saved and
// timed (milliseconds on standard output, for the load benchmark).
int libraryWindows(const QString &data)
{
    // The data folder is handed over through VORTANA_DATA_DIR before the frame is built.
    qputenv("VORTANA_DATA_DIR", data.toUtf8());
    QElapsedTimer t;
    t.start();
    TKyoMainFrm frame;
    frame.resize(1280, 860);
    frame.show();
    settle();
    // Each timing is printed as "time <step> <ms>" for the benchmark to read.
    printf("time start %lld\n", t.elapsed());
    save(&frame, QStringLiteral("load-01-main-menu"));
    frame.MainMenuShow();
    t.restart();
    frame.ShowFoodLibrary();
    // One pass of events only, so the timing covers the opening and its first round of queued
    // work.
    QCoreApplication::processEvents();
    printf("time food-library %lld\n", t.elapsed());
    TKyoListRy *foods = frame.foodLibraryWindow();
    // The steps below select the first child of the first top node, so a library without one stops
    // the run with 1.
    if (!foods || !foods->treeView()->topLevelItem(0) || foods->treeView()->topLevelItem(0)->childCount() == 0) {
        fprintf(stderr, "vt_screenshots: the food library window shows no folders\n");
        return 1;
    }
    save(frameWindow(foods), QStringLiteral("load-02-food-library"));
    t.restart();
    // A folder's number is kept in column 0 under Qt::UserRole.
    foods->SelectNode(foods->treeView()->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toInt());
    QCoreApplication::processEvents();
    printf("time folder %lld\n", t.elapsed());
    save(frameWindow(foods), QStringLiteral("load-03-food-library-folder"));
    // With "find all" checked, the search runs across every folder rather than the selected one.
    foods->findAllButton()->setChecked(true);
    foods->filterEdit()->setText(QStringLiteral("食品0001"));
    t.restart();
    foods->Search();
    QCoreApplication::processEvents();
    printf("time search %lld (%d listed)\n", t.elapsed(), foods->listView()->topLevelItemCount());
    save(frameWindow(foods), QStringLiteral("load-04-food-library-search"));
    t.restart();
    frame.ShowSetMenuLibrary();
    QCoreApplication::processEvents();
    printf("time set-menu-library %lld\n", t.elapsed());
    if (!frame.setMenuLibraryWindow()) {
        fprintf(stderr, "vt_screenshots: the set-menu library window did not open\n");
        return 1;
    }
    save(frameWindow(frame.setMenuLibraryWindow()), QStringLiteral("load-05-set-menu-library"));
    // Marked as confirmed so that closing the frame at the end of this function asks nothing.
    frame.setExitConfirmed(true);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform must be set before the application object is made, since the plugin is chosen
    // when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VTApplication app(argc, argv);
    // Either OUT_DIR alone or OUT_DIR --data DIR is accepted. Anything else exits with 2.
    if (argc != 2 && !(argc == 4 && qstrcmp(argv[2], "--data") == 0)) {
        fprintf(stderr, "usage: vt_screenshots OUT_DIR [--data DIR]\n");
        return 2;
    }
    g_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_out);
    // With --data, the existing folder is used and nothing is seeded.
    if (argc == 4)
        return libraryWindows(QDir(QString::fromLocal8Bit(argv[3])).absolutePath());
    // The temporary folder is removed when tmp goes out of scope on return.
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/vt-screens-XXXXXX"));
    const QString data = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(data);
    if (!made.ok) {
        fprintf(stderr, "vt_screenshots: %s\n", qPrintable(made.message));
        return 1;
    }
    seed(data);
    // Set only after seeding. Seed passes the folder to each run itself.
    qputenv("VORTANA_DATA_DIR", data.toUtf8());

    TKyoMainFrm frame;
    frame.resize(1280, 860);
    frame.show();
    settle();
    // An empty zero-time timer plus a second settle gives work queued during the first show
    // another round before the main menu is saved.
    QTimer::singleShot(0, [] {});
    settle();
    save(&frame, QStringLiteral("01-main-menu"));

    {
        // The build's version string is passed only when the frame has no "version" property.
        // Otherwise an empty string is passed.
        TKyofrmVersion version(frame.property("version").toString().isEmpty() ? QStringLiteral(VT_VERSION_STRING) : QString(), &frame);
        version.show();
        save(&version, QStringLiteral("02-product-information"));
    }
    {
        TProgres progress(&frame);
        progress.SetFormCaption(QStringLiteral("終了処理中"));
        progress.SetMaxValue(4);
        progress.show();
        // The bar shows step 1 of the 4 set above, with the compaction label for the same step.
        progress.IncValue();
        progress.SetLabelCaption(TKyoMainFrm::compactionLabel(1, 4));
        save(&progress, QStringLiteral("03-progress"));
    }
    frame.ShowBackUp();
    settle();
    save(&frame, QStringLiteral("04-backup-create"));
    // Tab 1 shows the restore page. Closing the backup window's frame window removes it before the
    // settings are shown.
    frame.backUpWindow()->tabs()->setCurrentIndex(1);
    save(&frame, QStringLiteral("05-backup-restore"));
    frame.backUpWindow()->parentWidget()->close();
    settle();
    {
        TConfigForm config(TVortana::instance(), TNutritionPropertys::instance(), &frame);
        config.show();
        save(&config, QStringLiteral("06-settings-nutrients"));
        // The settings dialog has one tab widget, and its tab 1 holds the print settings.
        config.findChild<QTabWidget *>()->setCurrentIndex(1);
        save(&config, QStringLiteral("07-settings-print"));
        config.hide();
    }
    frame.MainMenuShow();
    frame.ShowFoodLibrary();
    settle();
    TKyoListRy *foods = frame.foodLibraryWindow();
    save(&frame, QStringLiteral("08-food-library-frame"));
    save(frameWindow(foods), QStringLiteral("09-food-library"));
    // The first folder under the first top node is opened, and its first food is made current.
    foods->SelectNode(foods->treeView()->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toInt());
    foods->listView()->setCurrentItem(foods->listView()->topLevelItem(0));
    save(frameWindow(foods), QStringLiteral("10-food-library-folder"));
    foods->findAllButton()->setChecked(true);
    foods->filterEdit()->setText(QStringLiteral("の"));
    foods->Search();
    save(frameWindow(foods), QStringLiteral("11-food-library-search-all"));
    foods->filterEdit()->clear();
    foods->findFolderButton()->setChecked(true);

    // The root folder: a food cut and waiting for its paste, then the question before a delete.
    foods->SelectNode(0);
    if (QTreeWidgetItem *first = foods->listView()->topLevelItem(0)) {
        foods->listView()->setFocus();
        foods->listView()->setCurrentItem(first);
        // After the cut, the selection is cleared and row 1 made current, so the cut row is seen
        // unselected.
        foods->action(TBaseFileForm::acCut)->trigger();
        foods->listView()->clearSelection();
        foods->listView()->setCurrentItem(foods->listView()->topLevelItem(1));
        save(frameWindow(foods), QStringLiteral("15-food-library-cut"));
        foods->listView()->setCurrentItem(first);
        // The watcher is started before the delete, because the delete shows its question in a
        // waiting call. It is answered No, so nothing is deleted.
        saveNextMessageBox(QStringLiteral("16-question-delete"));
        foods->action(TBaseFileForm::acFileDelete)->trigger();
    }

    frame.ShowSetMenuLibrary();
    settle();
    save(frameWindow(frame.setMenuLibraryWindow()), QStringLiteral("12-set-menu-library"));

    {
        // The finder belongs to a set menu editor; a plain window with an editor's caption stands in.
        auto *editor = new QWidget;
        editor->setWindowTitle(QStringLiteral("食品ライブラリ > セットメニュー作成:昼食Aセット"));
        // The plain window goes into the frame as a child window. The finder is owned by it and
        // shown in a window of its own.
        QMdiSubWindow *owner = frame.addChildWindow(editor, editor->windowTitle());
        owner->resize(700, 460);
        owner->move(20, 340);
        owner->show();
        auto *finder = new TKyoRyFinder(frame.foodLibrary(), editor);
        frameWindow(finder)->resize(860, 480);
        frameWindow(finder)->show();
        settle();
        save(frameWindow(finder), QStringLiteral("13-food-finder"));
        save(&frame, QStringLiteral("14-food-finder-frame"));
    }
    {
        // The food editor on a food of several lines, then with the lookup pop-up open under the new
        // row's food-number cell while a number is typed.
        TKyoRyouriFile *food = nullptr;
        // Foods are matched by name, and the last match wins.
        for (TVTFile *f : *frame.foodLibrary()->Items())
            if (f && f->FileName() == QStringLiteral("豚肉の生姜焼き"))
                food = dynamic_cast<TKyoRyouriFile *>(f);
        if (TKyoEditRyouri *editor = food ? TKyoEditRyouri::OpenFile(food, &frame) : nullptr) {
            frameWindow(editor)->move(10, 10);
            frameWindow(editor)->resize(1000, 560);
            settle();
            editor->grid()->setCurrentIndex(editor->lineTable()->index(1, TRyLineTable::ColNet));
            save(frameWindow(editor), QStringLiteral("15-food-editor"));
            // newRow() is the empty row at the end. Editing its code cell opens the line edit
            // named "CodeEditor".
            editor->grid()->setCurrentIndex(editor->lineTable()->index(editor->lineTable()->newRow(), TRyLineTable::ColCode));
            editor->grid()->setFocus();
            editor->grid()->edit(editor->grid()->currentIndex());
            settle();
            if (auto *cell = editor->grid()->viewport()->findChild<QLineEdit *>(QStringLiteral("CodeEditor"))) {
                cell->setText(QStringLiteral("0606"));
                // setText does not emit textEdited, so it is emitted by hand to start the lookup
                // for "0606".
                emit cell->textEdited(cell->text());
            }
            save(frameWindow(editor), QStringLiteral("16-food-editor-lookup"));
            save(&frame, QStringLiteral("17-food-editor-frame"));
            // The typed number is left, as Esc leaves it, so that closing asks nothing.
            if (auto *cell = editor->grid()->viewport()->findChild<QLineEdit *>(QStringLiteral("CodeEditor"))) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(cell, &esc);
            }
            // The editor's window is closed, and settle lets the close finish before the same food
            // is opened again.
            frameWindow(editor)->close();
            settle();
            // Opened again: the closed editor kept and made over must look as the first one did.
            if (TKyoEditRyouri *again = TKyoEditRyouri::OpenFile(food, &frame)) {
                frameWindow(again)->move(10, 10);
                frameWindow(again)->resize(1000, 560);
                settle();
                again->grid()->setCurrentIndex(again->lineTable()->index(1, TRyLineTable::ColNet));
                save(frameWindow(again), QStringLiteral("15-food-editor-reopened"));
                frameWindow(again)->close();
                settle();
            }
        }
    }
    {
        // The ingredient finder of a food editor; again a plain window with an editor's caption stands in.
        auto *editor = new QWidget;
        editor->setWindowTitle(QStringLiteral("食品ライブラリ > 食品作成:ごはん"));
        QMdiSubWindow *owner = frame.addChildWindow(editor, editor->windowTitle());
        owner->resize(700, 460);
        owner->move(20, 340);
        owner->show();
        auto *finder = new TZaiFinder(editor);
        settle();
        finder->searchEdit()->setText(QStringLiteral("米"));
        // setText only fills the box, and Search then applies it to the list.
        finder->Search();
        finder->listView()->selectRow(1);
        save(frameWindow(finder), QStringLiteral("15-ingredient-finder"));
        TTaniRec unit;
        unit.tan = QStringLiteral("茶碗");
        unit.jyuuryou = 150;
        // The dialog is shown without a modal loop, so it can be grabbed and hidden directly.
        TTanEdit dialog(&unit, false, &frame);
        dialog.show();
        save(&dialog, QStringLiteral("16-unit-dialog"));
        dialog.hide();
        // Every child window is closed, finder included, before the selection window opens.
        frame.AllWindowClose();
        settle();
    }
    {
        // The selection window as 材料データ opens it (without the close-all question).
        auto *sct = new TZaiSctFrm;
        // The selection window is added without a parent, and addChildWindow puts it into a frame
        // window.
        QMdiSubWindow *sub = frame.addChildWindow(sct, sct->windowTitle());
        sub->move(0, 0);
        // The window fills the frame's work area, less a margin of 20 across and 30 down.
        sub->resize(frame.mdiArea()->viewport()->width() - 20, frame.mdiArea()->viewport()->height() - 30);
        sub->show();
        sct->ChooseRoot();
        QTreeWidget *gun = sct->tree(TZaiSctQuery::tbGun);
        // The first node three levels down under the food-group root.
        QTreeWidgetItem *rice = gun->topLevelItem(0)->child(0)->child(0);
        gun->setCurrentItem(rice);
        sct->listView()->selectRow(2);
        save(sub, QStringLiteral("17-ingredient-selection-food-groups"));
        sct->tabControl()->setCurrentIndex(1);
        sct->tree(TZaiSctQuery::tbTou)->setCurrentItem(sct->tree(TZaiSctQuery::tbTou)->topLevelItem(0)->child(1));
        save(sub, QStringLiteral("18-ingredient-selection-diabetes"));
        sct->tabControl()->setCurrentIndex(2);
        sct->tree(TZaiSctQuery::tbZin)->setCurrentItem(sct->tree(TZaiSctQuery::tbZin)->topLevelItem(0));
        sct->listView()->selectRow(0);
        sct->listView()->selectRow(3);
        save(sub, QStringLiteral("19-ingredient-selection-kidney"));
        // The ingredient editor puts itself into a frame window, which is reached through
        // parentWidget. Number 0 opens an empty editor for a new food.
        auto *editor = new TFrmZaiEdit(sct->listModel()->pecNo(0));
        QMdiSubWindow *esub = qobject_cast<QMdiSubWindow *>(editor->parentWidget());
        esub->move(40, 30);
        esub->show();
        save(esub, QStringLiteral("20-ingredient-editor-values"));
        editor->pages()->setCurrentIndex(1);
        save(esub, QStringLiteral("21-ingredient-editor-units"));
        auto *created = new TFrmZaiEdit(0);
        QMdiSubWindow *csub = qobject_cast<QMdiSubWindow *>(created->parentWidget());
        csub->move(80, 60);
        csub->show();
        save(csub, QStringLiteral("22-ingredient-editor-new"));
        frame.AllWindowClose();
        settle();
    }
    {
        // The calculation window of a set menu, opened as the set-menu editor opens it; a plain window
        // with the editor's caption stands in for the editor.
        auto *editor = new QWidget;
        editor->setWindowTitle(QStringLiteral("セットメニュー作成:昼食Aセット"));
        frame.addChildWindow(editor, editor->windowTitle())->hide();
        TKyoKoFile *set = frame.setMenuLibrary()->GetSetMenu(g_setMenu);
        TCalcFlags flags;
        flags.FileType = TCalcFlags::ftKyoMenu;
        flags.KCode = g_setMenu;
        flags.Title1 = QStringLiteral("昼食Aセット");
        // The set menu is found by its code, then its works reloaded and its rows put into the
        // calculation table. All three must succeed before the window opens.
        if (set && set->ReloadWorks() && set->InsertCalcTable()) {
            // The PDF opener is replaced by one that reports success and opens nothing.
            TVTCalc::setPdfOpener([](const QUrl &) { return true; });
            TKyoVTCalc *calc = TKyoVTCalc::ShowFor(editor, flags);
            frameWindow(calc)->resize(1100, 620);
            frameWindow(calc)->move(10, 10);
            save(frameWindow(calc), QStringLiteral("15-calc-groups"));
            // Scrolled to the last nutrients: the group names stay at the left.
            QScrollBar *sideways = calc->grid(TVTCalc::tbGroups)->horizontalScrollBar();
            sideways->setValue(sideways->maximum());
            save(frameWindow(calc), QStringLiteral("15-calc-groups-scrolled"));
            sideways->setValue(0);
            calc->tabs()->setCurrentIndex(1);
            save(frameWindow(calc), QStringLiteral("16-calc-diabetes"));
            calc->tabs()->setCurrentIndex(2);
            save(frameWindow(calc), QStringLiteral("17-calc-kidney"));
            // Index 1 of the basis selector is saved as the protein view of the kidney table.
            calc->basisSelector()->setCurrentIndex(1);
            save(frameWindow(calc), QStringLiteral("18-calc-kidney-protein"));
            TGunPrint gun(flags);
            savePage(gun.PrintMain(psA3tate), QStringLiteral("report-groups-A3P"));
            TKyoTouPrint tou(flags);
            savePage(tou.PrintMain(psA3tate), QStringLiteral("report-diabetes-A3P"));
            TKyoZinPrint zin(flags);
            savePage(zin.PrintMain(psA3yoko), QStringLiteral("report-kidney-A3L"));
            // The kidney report again, after DataTypeChg(1), saved under the protein name.
            zin.DataTypeChg(1);
            savePage(zin.PrintMain(psA3yoko), QStringLiteral("report-kidney-protein-A3L"));
        } else {
            fprintf(stderr, "vt_screenshots: the set menu cannot be calculated\n");
        }
        // A food: the food-group table only.
        auto *foodEditor = new QWidget;
        foodEditor->setWindowTitle(QStringLiteral("食品ライブラリ > 食品作成:豚肉の生姜焼き"));
        frame.addChildWindow(foodEditor, foodEditor->windowTitle())->hide();
        // The flags are reset so none of the set menu's fields carry over to the food.
        flags = TCalcFlags();
        flags.FileType = TCalcFlags::ftKyoCook;
        flags.RCode = g_food;
        flags.Title1 = QStringLiteral("豚肉の生姜焼き");
        // The food's rows must be put into the calculation table before its window opens.
        // Otherwise the step is skipped.
        if (TCalcTable::InsertFood(g_food)) {
            TKyoVTCalc *calc = TKyoVTCalc::ShowFor(foodEditor, flags);
            frameWindow(calc)->resize(1100, 620);
            frameWindow(calc)->move(30, 30);
            save(frameWindow(calc), QStringLiteral("19-calc-food"));
        }
    }
    {
        TKyoKoFile *lunch = nullptr;
        // Matched by name as with the food above, the last match winning.
        for (TVTFile *f : *frame.setMenuLibrary()->Items())
            if (f && f->FileName() == QStringLiteral("昼食Aセット"))
                lunch = dynamic_cast<TKyoKoFile *>(f);
        if (TKyoEdit_Ko *editor = lunch ? TKyoEdit_Ko::OpenFile(lunch, frame.foodLibrary(), &frame) : nullptr) {
            frameWindow(editor)->resize(1180, 560);
            frameWindow(editor)->move(10, 10);
            editor->listView()->setCurrentItem(editor->listView()->topLevelItem(1));
            settle();
            save(frameWindow(editor), QStringLiteral("18-set-menu-editor"));
            save(&frame, QStringLiteral("19-set-menu-editor-frame"));
            {
                // The quantity dialog is owned by the editor and destroyed at the end of this
                // block, before the editor closes.
                TchgQuantity quantity(editor);
                quantity.show();
                save(&quantity, QStringLiteral("20-quantity"));
            }
            frameWindow(editor)->close();
            settle();
            // Opened again: the kept editor made over for it shows the same as the first opening.
            if (TKyoEdit_Ko *again = TKyoEdit_Ko::OpenFile(lunch, frame.foodLibrary(), &frame)) {
                frameWindow(again)->resize(1180, 560);
                frameWindow(again)->move(10, 10);
                again->listView()->setCurrentItem(again->listView()->topLevelItem(1));
                settle();
                save(frameWindow(again), QStringLiteral("18-set-menu-editor-reopened"));
                frameWindow(again)->close();
                settle();
            }
        }
    }
    // Confirmed first, so closing the frame asks nothing and the program ends with 0.
    frame.setExitConfirmed(true);
    frame.close();
    return 0;
}
