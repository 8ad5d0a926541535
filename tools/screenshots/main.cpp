// Screenshots for review: starts the window program offscreen on a fresh data folder holding a few foods
// and set menus, opens each window and saves a PNG of it.
//
//   vt_screenshots OUT_DIR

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
#include "ui/menus/TchgQuantity.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

QString g_out;

void settle()
{
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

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
    const QString vortana = QCoreApplication::applicationDirPath() + QStringLiteral("/vortana");
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.start(vortana, QStringList{QStringLiteral("--data"), dir} + args);
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The value of "Code" in a command's key and value answer.
    auto code = [](const QString &out) { return out.section(u'\n', 1, 1).section(u'\t', 1, 1); };
    const QString rice = code(run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--servings"),
                                   QStringLiteral("1"), QStringLiteral("--base"), QStringLiteral("150"), QStringLiteral("--line"),
                                   QStringLiteral("01088:150")}));
    const QString pork = code(run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("豚肉の生姜焼き"),
                                   QStringLiteral("--servings"), QStringLiteral("4"), QStringLiteral("--base"), QStringLiteral("100"),
                                   QStringLiteral("--line"), QStringLiteral("11123:320"), QStringLiteral("--line"),
                                   QStringLiteral("06103:20"), QStringLiteral("--line"), QStringLiteral("17007:36")}));
    const QString salad = code(run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("キャベツのサラダ"),
                                    QStringLiteral("--servings"), QStringLiteral("2"), QStringLiteral("--base"), QStringLiteral("80"),
                                    QStringLiteral("--line"), QStringLiteral("06061:120"), QStringLiteral("--line"),
                                    QStringLiteral("06212:30")}));
    const QString folder = code(run({QStringLiteral("foodlib"), QStringLiteral("mkdir")}));
    run({QStringLiteral("foodlib"), QStringLiteral("rename"), folder, QStringLiteral("主菜")});
    run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("鶏の唐揚げ"), QStringLiteral("--servings"), QStringLiteral("4"),
         QStringLiteral("--base"), QStringLiteral("120"), QStringLiteral("--folder"), folder, QStringLiteral("--line"),
         QStringLiteral("11221:400"), QStringLiteral("--line"), QStringLiteral("01015:30"), QStringLiteral("--line"),
         QStringLiteral("14006:20")});
    run({QStringLiteral("foodlib"), QStringLiteral("mkdir")});
    const QString lunch = code(run({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("昼食Aセット")}));
    run({QStringLiteral("setlib"), QStringLiteral("add"), lunch, rice, pork, salad});
    run({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("夕食Bセット")});
}

// The frame's window of a child.
QWidget *frameWindow(QWidget *child)
{
    return child->parentWidget() ? child->parentWidget() : child;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VTApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kirabune"));
    QCoreApplication::setApplicationName(QStringLiteral("Vortana/Kyo3.1"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vortana V3 栄養計算編"));
    if (argc != 2) {
        fprintf(stderr, "usage: vt_screenshots OUT_DIR\n");
        return 2;
    }
    g_out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_out);
    QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/vt-screens-XXXXXX"));
    const QString data = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(data);
    if (!made.ok) {
        fprintf(stderr, "vt_screenshots: %s\n", qPrintable(made.message));
        return 1;
    }
    seed(data);
    qputenv("VORTANA_DATA_DIR", data.toUtf8());

    TKyoMainFrm frame;
    frame.resize(1280, 860);
    frame.show();
    settle();
    QTimer::singleShot(0, [] {});
    settle();
    save(&frame, QStringLiteral("01-main-menu"));

    {
        TKyofrmVersion version(frame.property("version").toString().isEmpty() ? QStringLiteral(VT_VERSION_STRING) : QString(), &frame);
        version.show();
        save(&version, QStringLiteral("02-product-information"));
    }
    {
        TProgres progress(&frame);
        progress.SetFormCaption(QStringLiteral("終了処理中"));
        progress.SetMaxValue(4);
        progress.show();
        progress.IncValue();
        progress.SetLabelCaption(QStringLiteral("VTR.mdb"));
        save(&progress, QStringLiteral("03-progress"));
    }
    frame.ShowBackUp();
    settle();
    save(&frame, QStringLiteral("04-backup-create"));
    frame.backUpWindow()->tabs()->setCurrentIndex(1);
    save(&frame, QStringLiteral("05-backup-restore"));
    frame.backUpWindow()->parentWidget()->close();
    settle();
    {
        TConfigForm config(TVortana::instance(), TNutritionPropertys::instance(), &frame);
        config.show();
        save(&config, QStringLiteral("06-settings-nutrients"));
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
    foods->SelectNode(foods->treeView()->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toInt());
    foods->listView()->setCurrentItem(foods->listView()->topLevelItem(0));
    save(frameWindow(foods), QStringLiteral("10-food-library-folder"));
    foods->findAllButton()->setChecked(true);
    foods->Search();
    save(frameWindow(foods), QStringLiteral("11-food-library-search-all"));

    frame.ShowSetMenuLibrary();
    settle();
    save(frameWindow(frame.setMenuLibraryWindow()), QStringLiteral("12-set-menu-library"));

    {
        // The finder belongs to a set menu editor; a plain window with an editor's caption stands in.
        auto *editor = new QWidget;
        editor->setWindowTitle(QStringLiteral("食品ライブラリ > セットメニュー作成:昼食Aセット"));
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
        for (TVTFile *f : *frame.foodLibrary()->Items())
            if (f && f->FileName() == QStringLiteral("豚肉の生姜焼き"))
                food = dynamic_cast<TKyoRyouriFile *>(f);
        if (TKyoEditRyouri *editor = food ? TKyoEditRyouri::OpenFile(food, &frame) : nullptr) {
            frameWindow(editor)->move(10, 10);
            frameWindow(editor)->resize(1000, 560);
            settle();
            editor->grid()->setCurrentIndex(editor->lineTable()->index(1, TRyLineTable::ColNet));
            save(frameWindow(editor), QStringLiteral("15-food-editor"));
            editor->grid()->setCurrentIndex(editor->lineTable()->index(editor->lineTable()->newRow(), TRyLineTable::ColCode));
            editor->grid()->setFocus();
            editor->grid()->edit(editor->grid()->currentIndex());
            settle();
            if (auto *cell = editor->grid()->viewport()->findChild<QLineEdit *>(QStringLiteral("CodeEditor"))) {
                cell->setText(QStringLiteral("0606"));
                emit cell->textEdited(cell->text());
            }
            save(frameWindow(editor), QStringLiteral("16-food-editor-lookup"));
            save(&frame, QStringLiteral("17-food-editor-frame"));
            // The typed number is left, as Esc leaves it, so that closing asks nothing.
            if (auto *cell = editor->grid()->viewport()->findChild<QLineEdit *>(QStringLiteral("CodeEditor"))) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(cell, &esc);
            }
            frameWindow(editor)->close();
            settle();
        }
    }
    {
        TKyoKoFile *lunch = nullptr;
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
                TchgQuantity quantity(editor);
                quantity.show();
                save(&quantity, QStringLiteral("20-quantity"));
            }
            frameWindow(editor)->close();
            settle();
        }
    }
    frame.setExitConfirmed(true);
    frame.close();
    return 0;
}
