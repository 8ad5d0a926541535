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
#include "ui/dishes/TKyoListRy.h"
#include "ui/dishes/TKyoRyFinder.h"
#include "ui/menus/TKyoListKo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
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
    run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--servings"), QStringLiteral("1"),
         QStringLiteral("--base"), QStringLiteral("150"), QStringLiteral("--line"), QStringLiteral("01088:150")});
    run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("豚肉の生姜焼き"), QStringLiteral("--servings"), QStringLiteral("4"),
         QStringLiteral("--base"), QStringLiteral("100"), QStringLiteral("--line"), QStringLiteral("11123:320"),
         QStringLiteral("--line"), QStringLiteral("06103:20"), QStringLiteral("--line"), QStringLiteral("17007:36")});
    run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("キャベツのサラダ"), QStringLiteral("--servings"), QStringLiteral("2"),
         QStringLiteral("--base"), QStringLiteral("80"), QStringLiteral("--line"), QStringLiteral("06061:120"),
         QStringLiteral("--line"), QStringLiteral("06212:30")});
    // The value of "Code" in a command's key and value answer.
    auto code = [](const QString &out) { return out.section(u'\n', 1, 1).section(u'\t', 1, 1); };
    const QString folder = code(run({QStringLiteral("foodlib"), QStringLiteral("mkdir")}));
    run({QStringLiteral("foodlib"), QStringLiteral("rename"), folder, QStringLiteral("主菜")});
    run({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("鶏の唐揚げ"), QStringLiteral("--servings"), QStringLiteral("4"),
         QStringLiteral("--base"), QStringLiteral("120"), QStringLiteral("--folder"), folder, QStringLiteral("--line"),
         QStringLiteral("11221:400"), QStringLiteral("--line"), QStringLiteral("01015:30"), QStringLiteral("--line"),
         QStringLiteral("14006:20")});
    run({QStringLiteral("foodlib"), QStringLiteral("mkdir")});
    run({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("昼食Aセット")});
    run({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("夕食Bセット")});
}

// Saves the next message box as it appears, then answers it with its escape button (No).
void saveNextMessageBox(const QString &name)
{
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
    return child->parentWidget() ? child->parentWidget() : child;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VTApplication app(argc, argv);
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
        progress.SetLabelCaption(TKyoMainFrm::compactionLabel(1, 4));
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
        foods->action(TBaseFileForm::acCut)->trigger();
        foods->listView()->clearSelection();
        foods->listView()->setCurrentItem(foods->listView()->topLevelItem(1));
        save(frameWindow(foods), QStringLiteral("15-food-library-cut"));
        foods->listView()->setCurrentItem(first);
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
    frame.setExitConfirmed(true);
    frame.close();
    return 0;
}
