/*
 * Exercises the program's main frame window from start to exit: the main menu and its buttons,
 * opening each library window once, settings and backup windows that take over the frame and give
 * it back on close, failed starts, the exit question with its backup offer, refused or damaged
 * backups, and editor captions that follow renames. Before every test, init makes a fresh data
 * folder and points VORTANA_DATA_DIR at it. Message boxes are answered in order by
 * MessageBoxAnswerer, which records their texts for comparison, and file dialogs are answered
 * ahead of time by answerFileDialog. Most tests end with setExitConfirmed(true) so that closing or
 * destroying the frame does not stop on the exit question.
 */
#include "TestDataFolder.h"
#include "WidgetDriver.h"

#include "controls/TplButton.h"
#include "core/TNutritionPropertys.h"
#include "core/VTDataFolder.h"
#include "core/VTMessages.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "dishes/TRyData.h"
#include "core/VTConnection.h"
#include "documents/TVTClipBord.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"
#include "ui/core/TConfigForm.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TKyofrmMainMenu.h"
#include "ui/core/TKyofrmVersion.h"
#include "ui/core/TfrmBackUp.h"
#include "ui/core/VTApplication.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/menus/TKyoEdit_Ko.h"
#include "ui/menus/TKyoListKo.h"

#include "core/VTBackup.h"
#include "core/TVortana.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QWindow>
#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using Closer = std::function<void(QWidget *window)>;
// Registers the closer type so that QTest::addColumn<Closer> can carry a std::function in data
// rows.
Q_DECLARE_METATYPE(Closer)

namespace {
// Returns the texts of the window menu's actions in their menu order. Tests compare this list
// exactly, so an extra or stale entry fails.
QStringList windowMenuEntries(const TKyoMainFrm &frame)
{
    QStringList names;
    for (QAction *a : frame.windowMenu()->actions())
        names.append(a->text());
    return names;
}

// Starts the frame on a data folder and waits until it showed itself.
bool startFrame(TKyoMainFrm &frame)
{
    // The spy is made before show() so that a started signal emitted during show() is still
    // caught. The call returns false if nothing arrives within 5 s.
    QSignalSpy started(&frame, &TKyoMainFrm::started);
    frame.show();
    return started.wait(5000);
}
} // namespace

class TestMainFrame : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void startsOnDataFolder();
    void mainMenuButtons();
    void mainMenuOpensEachLibraryOnce();
    void restoreRecreatesTheLibraries();
    void failedStartShowsMessage58();
    void exitAsksAndOffersBackup();
    void exitAfterFailedStartAsksOnlyTheExitQuestion();
    void settingsStoreVisibility();
    void exclusiveWindowRestoresTheFrame_data();
    void exclusiveWindowRestoresTheFrame();
    void maximisedChildDoesNotSpoilTheNextOnes();
    void backupRefusesOtherFilesBeforeAsking_data();
    void backupRefusesOtherFilesBeforeAsking();
    void backupWindowRestoresDamagedFileChangesNothing();
    void productWindowShowsNoPlaceholderContacts();
    void foodEditorCaptionFollowsRenames();
    void keptSetMenuEditorTakesAFrameOfItsOwn();

private:
    // Owns the data folder of the current test; init replaces it, which destroys the previous
    // test's folder.
    std::unique_ptr<TestDataFolder> m_data;
};

void TestMainFrame::init()
{
    // Qt Test calls init before every test slot, so no test sees files left by another one.
    m_data = std::make_unique<TestDataFolder>();
    qputenv("VORTANA_DATA_DIR", m_data->path().toUtf8());
}

void TestMainFrame::startsOnDataFolder()
{
    {
        TKyoMainFrm frame;
        // Prints the start error if the frame reports one.
        QVERIFY2(!frame.StartingErrorOccurred, qPrintable(frame.startError()));
        QCOMPARE(frame.windowTitle(), QStringLiteral("VortanaV3 栄養計算編"));
        {
            // The desktop adds the program's display name to a title that does not already end with
            // it: the frame's title shows the name once. (The names are put back: the test's
            // temporary folders are named after the application.)
            const QString org = QCoreApplication::organizationName(), name = QCoreApplication::applicationName();
            VTApplication::setIdentity();
            const QString display = QGuiApplication::applicationDisplayName();
            QCoreApplication::setOrganizationName(org);
            QCoreApplication::setApplicationName(name);
            QVERIFY(frame.windowTitle().endsWith(display));
        }
        QCOMPARE(frame.systemMenu()->title(), QStringLiteral("システム"));
        QCOMPARE(frame.windowMenu()->title(), QStringLiteral("ウィンドウ"));
        QStringList items;
        // Separators have no text, so they are skipped to compare only the four commands.
        for (QAction *a : frame.systemMenu()->actions())
            if (!a->isSeparator())
                items.append(a->text());
        QCOMPARE(items, (QStringList{QStringLiteral("メインメニュー表示"), QStringLiteral("設定"), QStringLiteral("製品・サポート情報"),
                                     QStringLiteral("終了")}));
        QVERIFY(startFrame(frame));
        // The main menu comes up and is listed under the window menu.
        QTRY_VERIFY(frame.mainMenu());
        QCOMPARE(windowMenuEntries(frame), QStringList{QStringLiteral("メインメニュー")});
        // F1 brings the same main menu forward rather than a second one.
        QTest::keyClick(&frame, Qt::Key_F1);
        QCOMPARE(frame.mdiArea()->subWindowList().size(), 1);
        // Without this, close() would ask the exit question and return false.
        frame.setExitConfirmed(true);
        QVERIFY(frame.close());
    }
    QFile log(m_data->file(QStringLiteral("VTErrLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The log starts with the Start line and has an End line separated by CRLF.
    QVERIFY(text.startsWith("Start"));
    QVERIFY(text.contains("\r\nEnd"));
}

void TestMainFrame::mainMenuButtons()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    TKyofrmMainMenu *menu = frame.mainMenu();
    QCOMPARE(menu->windowTitle(), QStringLiteral("メインメニュー"));
    // These button numbers must be both hidden and disabled, so they can be neither seen nor
    // triggered by keyboard.
    for (int hidden : {1, 4, 7, 9, 10}) {
        QVERIFY(!menu->button(hidden)->isVisible());
        QVERIFY(!menu->button(hidden)->isEnabled());
    }
    // The captions start with ideographic spaces (U+3000), which the next check must not let pull
    // the drawn text off centre.
    QCOMPARE(menu->button(2)->caption1(), QStringLiteral("\u3000\u3000セットメニュー"));
    QCOMPARE(menu->button(2)->caption2(), QStringLiteral("\u3000ライブラリ"));
    QCOMPARE(menu->button(8)->caption2(), QStringLiteral("終 了"));
    // The captions' leading blanks do not push the text off centre.
    for (int number : {2, 3}) {
        // Every pixel whose RGB distance from the caption ink (sum of the three absolute
        // differences) is under 60 counts as text. The leftmost and rightmost such columns bound
        // the drawn caption.
        const QImage img = menu->button(number)->grab().toImage();
        const QColor ink(20, 40, 90);
        int left = img.width(), right = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (qAbs(c.red() - ink.red()) + qAbs(c.green() - ink.green()) + qAbs(c.blue() - ink.blue()) < 60) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        QVERIFY2(right > left, "no caption drawn");
        // The blank margins on the two sides may differ by at most 8 px. For example, a 200 px
        // grab with ink from x = 40 to x = 155 leaves 40 and 44 px, which passes.
        QVERIFY2(qAbs(left - (img.width() - 1 - right)) <= 8,
                 qPrintable(QStringLiteral("button %1: %2 px left, %3 px right").arg(number).arg(left).arg(img.width() - 1 - right)));
        // The accessible name leaves out the padding spaces, and button 2 joins its two caption
        // lines with one space.
        QCOMPARE(menu->button(number)->accessibleName(), number == 2 ? QStringLiteral("セットメニュー ライブラリ") : QStringLiteral("食品ライブラリ"));
    }
    // Hover colours.
    TplButton *b = menu->button(6);
    QCOMPARE(b->color1(), TplButton::fromStored(TKyofrmMainMenu::DefColor1));
    // The hover colours are driven by emitting the button's own enter and leave signals, not by
    // real mouse movement.
    emit b->mouseEntered();
    QCOMPARE(b->color1(), TplButton::fromStored(TKyofrmMainMenu::OMColor1));
    emit b->mouseLeft();
    QCOMPARE(b->color1(), TplButton::fromStored(TKyofrmMainMenu::DefColor1));
    // The backup button asks to close every window, then shows the backup window and disables the menu.
    MessageBoxAnswerer answers({QMessageBox::Yes});
    b->click();
    QTRY_VERIFY(frame.backUpWindow());
    QCOMPARE(answers.texts.value(0), VTMessages::Msg39);
    // While the backup window is open, the system menu is off and the main menu is gone. Closing
    // the backup window brings both back.
    QVERIFY(!frame.systemMenu()->isEnabled());
    QTRY_VERIFY(!frame.mainMenu());
    frame.backUpWindow()->close();
    QTRY_VERIFY(frame.systemMenu()->isEnabled());
    QTRY_VERIFY(frame.mainMenu());
    frame.setExitConfirmed(true);
}

void TestMainFrame::mainMenuOpensEachLibraryOnce()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    // The start created the clipboard and the two libraries.
    QVERIFY(TVTClipBord::instance());
    QVERIFY(frame.foodLibrary());
    QCOMPARE(frame.foodLibrary()->Root()->FileName(), QStringLiteral("食品"));
    QVERIFY(frame.setMenuLibrary());
    QCOMPARE(frame.setMenuLibrary()->Root()->FileName(), QStringLiteral("セットメニュー"));
    TplButton *foods = frame.mainMenu()->button(3);
    QTest::mouseClick(foods, Qt::LeftButton);
    QTRY_VERIFY(frame.foodLibraryWindow());
    QPointer<TKyoListRy> first = frame.foodLibraryWindow();
    QCOMPARE(first->windowTitle(), QStringLiteral("食品ライブラリ"));
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), first.data());
    // A second click brings the same window forward.
    frame.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(frame.mainMenu()->parentWidget()));
    QTest::mouseClick(frame.mainMenu()->button(3), Qt::LeftButton);
    QCOMPARE(frame.foodLibraryWindow(), first.data());
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), first.data());
    // The main menu and one library window: the second click made no duplicate.
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 2);
    QCOMPARE(windowMenuEntries(frame), (QStringList{QStringLiteral("メインメニュー"), QStringLiteral("食品ライブラリ")}));
    // Closing it clears the reference and the window menu entry; the next click makes a new one.
    first->close();
    QTRY_VERIFY(!first);
    QTRY_VERIFY(!frame.foodLibraryWindow());
    QTRY_COMPARE(windowMenuEntries(frame), QStringList{QStringLiteral("メインメニュー")});
    QTest::mouseClick(frame.mainMenu()->button(3), Qt::LeftButton);
    QTRY_VERIFY(frame.foodLibraryWindow());

    // The set-menu library the same way.
    QTest::mouseClick(frame.mainMenu()->button(2), Qt::LeftButton);
    QTRY_VERIFY(frame.setMenuLibraryWindow());
    QPointer<TKyoListKo> sets = frame.setMenuLibraryWindow();
    QCOMPARE(sets->windowTitle(), QStringLiteral("セットメニューライブラリ"));
    QTest::mouseClick(frame.mainMenu()->button(2), Qt::LeftButton);
    QCOMPARE(frame.setMenuLibraryWindow(), sets.data());
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), sets.data());
    // The main menu plus the two library windows, each library shown once.
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 3);
    QCOMPARE(windowMenuEntries(frame), (QStringList{QStringLiteral("メインメニュー"), QStringLiteral("食品ライブラリ"),
                                                    QStringLiteral("セットメニューライブラリ")}));
    // Every window closes for the settings, the libraries among them.
    QVERIFY(frame.AllWindowClose());
    QTRY_VERIFY(!frame.foodLibraryWindow());
    QTRY_VERIFY(!frame.setMenuLibraryWindow());
    frame.setExitConfirmed(true);
}

void TestMainFrame::restoreRecreatesTheLibraries()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    frame.ShowFoodLibrary();
    frame.ShowSetMenuLibrary();
    QPointer<TKyoListRy> window = frame.foodLibraryWindow();
    QPointer<TKyoListKo> sets = frame.setMenuLibraryWindow();
    QVERIFY(window);
    QVERIFY(sets);
    // Restore frees the libraries with the windows that show them, then loads them again.
    frame.releaseData();
    QVERIFY(!window);
    QVERIFY(!sets);
    QVERIFY(!frame.foodLibrary());
    QVERIFY(!frame.setMenuLibrary());
    QVERIFY(!TVTClipBord::instance());
    // Reloading brings back both libraries and the clipboard, and the food library can be shown
    // again.
    QVERIFY(frame.reloadData(true));
    QVERIFY(frame.foodLibrary());
    QVERIFY(frame.setMenuLibrary());
    QVERIFY(TVTClipBord::instance());
    frame.ShowFoodLibrary();
    QVERIFY(frame.foodLibraryWindow());
    frame.setExitConfirmed(true);
}

void TestMainFrame::failedStartShowsMessage58()
{
    {
        // Replacing the database file with text makes the start fail.
        QFile f(m_data->file(QStringLiteral("VTK.mdb")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
    }
    TKyoMainFrm frame;
    // The failure is already known after construction, before show() runs the start.
    QVERIFY(frame.StartingErrorOccurred);
    QVERIFY(frame.startError().contains(QStringLiteral("VTK.mdb")));
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QVERIFY(startFrame(frame));
    // After Msg58 is answered, the frame offers only the backup window: no main menu and no system
    // menu.
    QTRY_COMPARE(answers.texts.value(0), VTMessages::Msg58);
    QTRY_VERIFY(frame.backUpWindow());
    QVERIFY(!frame.mainMenu());
    QVERIFY(!frame.systemMenu()->isEnabled());
    frame.setExitConfirmed(true);
}

void TestMainFrame::exitAsksAndOffersBackup()
{
    QTemporaryDir out;
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    {
        // No to the exit question refuses the close, and nothing else is asked.
        MessageBoxAnswerer answers({QMessageBox::No});
        QVERIFY(!frame.close());
        QCOMPARE(answers.texts, QStringList{VTMessages::Msg44});
    }
    // Yes to exit (Msg44), Yes to the following question (Msg45), and Ok to the completion notice.
    // The file dialog is answered before close() because it comes up during the close.
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok});
    answerFileDialog(out.path() + QStringLiteral("/plan"));
    QVERIFY(frame.close());
    QCOMPARE(answers.texts.value(0), VTMessages::Msg44);
    QCOMPARE(answers.texts.value(1), VTMessages::Msg45);
    QCOMPARE(answers.texts.value(2), QStringLiteral("バックアップの作成が完了しました。"));
    // A name chosen without extension gets ".VTB".
    QVERIFY(QFile::exists(out.path() + QStringLiteral("/plan.VTB")));
}

void TestMainFrame::exitAfterFailedStartAsksOnlyTheExitQuestion()
{
    // Removing one database file makes the start fail.
    QFile::remove(m_data->file(QStringLiteral("VTR.mdb")));
    TKyoMainFrm frame;
    {
        MessageBoxAnswerer answers({QMessageBox::Ok});
        QVERIFY(startFrame(frame));
        QTRY_VERIFY(answers.done());
    }
    // A second Yes is offered, but only the exit question may be asked. The 200 ms wait gives any
    // later question time to appear before the list is compared.
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Yes});
    QVERIFY(frame.close());
    QTest::qWait(200);
    QCOMPARE(answers.texts, QStringList{VTMessages::Msg44});
}

void TestMainFrame::settingsStoreVisibility()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    // Yes answers the question about closing every window before the settings open.
    MessageBoxAnswerer answers({QMessageBox::Yes});
    frame.ShowSettings();
    QTRY_VERIFY(frame.configForm());
    TConfigForm *cfg = frame.configForm();
    // Opening the settings closed every other window.
    QTRY_VERIFY(!frame.mainMenu());
    QVERIFY(!cfg->basisGroup()->isVisible());
    // 61 nutrient rows, the first two being the energies in kJ and kcal.
    QCOMPARE(cfg->nutrientList()->count(), 61);
    QListWidgetItem *kj = cfg->nutrientList()->item(0);
    // The two energies with their units, told apart.
    QCOMPARE(kj->text(), QStringLiteral("エネルギー (kJ)"));
    QCOMPARE(cfg->nutrientList()->item(1)->text(), QStringLiteral("エネルギー (kcal)"));
    QCOMPARE(kj->checkState(), Qt::Unchecked);
    kj->setCheckState(Qt::Checked);
    // Also changes a print option, so the close has more than one setting to store.
    cfg->printDateYes()->setChecked(true);
    // Closing stores the choices and gives the frame back, so the system menu is on again.
    cfg->close();
    QTRY_VERIFY(frame.systemMenu()->isEnabled());
    QVERIFY(TNutritionPropertys::instance()->Get(0)->Visible);
    frame.setExitConfirmed(true);
    frame.close();
    // Stored: a new start reads it back.
    TKyoMainFrm again;
    QVERIFY(TNutritionPropertys::instance()->Get(0)->Visible);
    again.setExitConfirmed(true);
}

void TestMainFrame::exclusiveWindowRestoresTheFrame_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<Closer>("closeIt");
    // Finds the visible push button labelled 閉じる, or returns null if there is none.
    auto button = [](QWidget *w) {
        const QList<QPushButton *> buttons = w->findChildren<QPushButton *>();
        for (QPushButton *b : buttons)
            if (b->text() == QStringLiteral("閉じる") && b->isVisible())
                return b;
        // Both returns must have the same type for the lambda's return type to be deduced, so null
        // is cast to QPushButton*.
        return static_cast<QPushButton *>(nullptr);
    };
    const Closer esc = [](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); };
    const Closer closeButton = [button](QWidget *w) {
        QPushButton *b = button(w);
        // QVERIFY in a void lambda only returns from the lambda; the failure is still recorded for
        // the test.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    };
    // The title bar's close button and Alt+F4 reach a top-level window as the window manager's close
    // request.
    const Closer windowManager = [](QWidget *w) {
        QCloseEvent close;
        QCoreApplication::sendEvent(w->windowHandle(), &close);
    };
    // The close button of a window inside the frame closes its frame window.
    const Closer frameWindowClose = [](QWidget *w) { QVERIFY(w->parentWidget()->close()); };
    // Each exclusive window is closed in every way a user can: Esc, the frame or window-manager
    // close, and the 閉じる button.
    QTest::newRow("settings, Esc") << QStringLiteral("settings") << esc;
    QTest::newRow("settings, title bar × or Alt+F4") << QStringLiteral("settings") << windowManager;
    QTest::newRow("settings, 閉じる") << QStringLiteral("settings") << closeButton;
    QTest::newRow("backup, Esc") << QStringLiteral("backup") << esc;
    QTest::newRow("backup, title bar ×") << QStringLiteral("backup") << frameWindowClose;
    QTest::newRow("backup, 閉じる") << QStringLiteral("backup") << closeButton;
}

void TestMainFrame::exclusiveWindowRestoresTheFrame()
{
    QFETCH(QString, window);
    QFETCH(Closer, closeIt);
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    QPointer<QWidget> w;
    {
        // Yes answers the question about closing every window, which both the settings and the
        // backup window ask first.
        MessageBoxAnswerer answers({QMessageBox::Yes});
        if (window == QStringLiteral("settings")) {
            frame.ShowSettings();
            QTRY_VERIFY(frame.configForm());
            w = frame.configForm();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        } else {
            QTest::mouseClick(frame.mainMenu()->button(6), Qt::LeftButton);
            QTRY_VERIFY(frame.backUpWindow());
            w = frame.backUpWindow();
        }
        // Waits until every prepared answer has been used, so the question really came up.
        QTRY_VERIFY(answers.done());
    }
    QTRY_VERIFY(!frame.mainMenu());
    QVERIFY(!frame.systemMenu()->isEnabled());
    // Flips the first nutrient's visibility in the settings window so that the test can tell
    // whether the change was stored.
    const bool visibleBefore = TNutritionPropertys::instance()->Get(0)->Visible;
    if (auto *cfg = qobject_cast<TConfigForm *>(w.data()))
        cfg->nutrientList()->item(0)->setCheckState(visibleBefore ? Qt::Unchecked : Qt::Checked);
    // The QPointer converts to a plain QWidget*. The closer must end with the window deleted,
    // which the next line waits for.
    closeIt(w);
    QTRY_VERIFY(!w);
    // The frame is back: system menu on, main menu shown and listed, F1 answers.
    QTRY_VERIFY(frame.systemMenu()->isEnabled());
    QTRY_VERIFY(frame.mainMenu());
    QVERIFY(frame.mainMenu()->isVisible());
    QCOMPARE(windowMenuEntries(frame), QStringList{QStringLiteral("メインメニュー")});
    // F1 must work again and make the main menu the active window.
    QTest::keyClick(&frame, Qt::Key_F1);
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), frame.mainMenu());
    // The settings were stored whichever way they were closed.
    if (window == QStringLiteral("settings"))
        QCOMPARE(TNutritionPropertys::instance()->Get(0)->Visible, !visibleBefore);
    frame.setExitConfirmed(true);
}

void TestMainFrame::maximisedChildDoesNotSpoilTheNextOnes()
{
    TKyoMainFrm frame;
    // A known frame size, so that maximising a child window visibly differs from its normal size.
    frame.resize(1200, 800);
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    auto sub = [](QWidget *w) { return qobject_cast<QMdiSubWindow *>(w->parentWidget()); };
    // The main menu's window size, which must come back unchanged after maximised windows close.
    const QSize menuSize = sub(frame.mainMenu())->size();
    QTest::mouseClick(frame.mainMenu()->button(3), Qt::LeftButton);
    QTRY_VERIFY(frame.foodLibraryWindow());
    QMdiSubWindow *library = sub(frame.foodLibraryWindow());
    library->showMaximized();
    QTRY_VERIFY(library->isMaximized());
    // A library opened beside it opens in its own state.
    frame.ShowSetMenuLibrary();
    QTRY_VERIFY(frame.setMenuLibraryWindow());
    QVERIFY(!sub(frame.setMenuLibraryWindow())->isMaximized());
    sub(frame.setMenuLibraryWindow())->close();
    QTRY_VERIFY(!frame.setMenuLibraryWindow());
    // Activating the library again must bring back its maximised state.
    frame.mdiArea()->setActiveSubWindow(library);
    QTRY_VERIFY(library->isMaximized());
    // Closing the maximised library: the main menu comes back as it was, not filling the frame.
    QTest::mouseClick(frame.foodLibraryWindow()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!frame.foodLibraryWindow());
    QMdiSubWindow *menu = sub(frame.mainMenu());
    // The 50 ms wait lets a maximise take effect before the state is read.
    frame.MainMenuShow();
    QTest::qWait(50);
    QVERIFY(!menu->isMaximized());
    QCOMPARE(menu->size(), menuSize);
    // Windows of a fixed layout refuse to be maximised and offer no maximise button.
    QVERIFY(!(menu->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Maximising a fixed-layout window is undone, and its size returns to the remembered one.
    menu->showMaximized();
    QTRY_VERIFY(!menu->isMaximized());
    QTRY_COMPARE(menu->size(), menuSize);
    // The backup window opens whole, its 閉じる button in view, even after a maximised window.
    QTest::mouseClick(frame.mainMenu()->button(3), Qt::LeftButton);
    QTRY_VERIFY(frame.foodLibraryWindow());
    sub(frame.foodLibraryWindow())->showMaximized();
    QTRY_VERIFY(sub(frame.foodLibraryWindow())->isMaximized());
    frame.mdiArea()->setActiveSubWindow(menu);
    // Yes answers the question about closing every window before the backup window opens.
    MessageBoxAnswerer answers({QMessageBox::Yes});
    QTest::mouseClick(frame.mainMenu()->button(6), Qt::LeftButton);
    QTRY_VERIFY(frame.backUpWindow());
    QMdiSubWindow *backup = sub(frame.backUpWindow());
    QTest::qWait(50);
    // The backup window must open in its normal state, not maximised after the library, and must
    // refuse to be maximised.
    QVERIFY(!backup->isMaximized());
    QVERIFY(frame.backUpWindow()->closeButton()->isVisible());
    QVERIFY(backup->geometry().contains(frame.backUpWindow()->closeButton()->mapTo(backup, QPoint(0, 0))));
    backup->showMaximized();
    QTRY_VERIFY(!backup->isMaximized());
    frame.setExitConfirmed(true);
}

void TestMainFrame::backupRefusesOtherFilesBeforeAsking_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("chosen"); // chosen with ファイルを選択…, else dropped
    QTest::addColumn<QString>("message");
    const QString notOurs = QStringLiteral("このファイルは「ヴォルタナ栄養計算編」の\rバックアップファイルではありません。");
    QTest::newRow("text file, chosen") << QByteArray("Hello, this is not a backup.\n") << true << notOurs;
    QTest::newRow("text file, dropped") << QByteArray("Hello, this is not a backup.\n") << false << notOurs;
    QTest::newRow("empty file, chosen") << QByteArray() << true << notOurs;
    // The explicit length 12 keeps the embedded zero bytes, which the C-string constructor would
    // stop at.
    QTest::newRow("another edition's backup") << QByteArray("VTA\x03\x01\x01\0\0\x04\0\0\0", 12) << true
                                              << QStringLiteral("このファイルは「") + VTBackup::productName("VTA")
                                                     + QStringLiteral("」のバックアップファイルです。\r本ソフトウェア「ヴォルタナ栄養計算編」へ読み込む事は出来ません。");
    QTest::newRow("version 3.0") << QByteArray("VTB\x03\x00\x05\0\0\x04\0\0\0", 12) << false
                                 << QStringLiteral("このファイルはバージョン3.0.5のバックアップファイルです。\r本バージョンでは読み込むことが出来ません。");
    // Its records promise more than the file holds.
    QTest::newRow("cut short") << QByteArray("VTB\x03\x01\x01\0\0\x04\0\0\0", 12) + QByteArray(40, 'x') << true
                               << QStringLiteral("バックアップ読み込み中にエラーが発生しました。\r");
}

void TestMainFrame::backupRefusesOtherFilesBeforeAsking()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, chosen);
    QFETCH(QString, message);
    QTemporaryDir out;
    // Each row's content is written to a file with the .VTB extension, so the file is turned away
    // for its content, not its name.
    const QString path = out.path() + QStringLiteral("/data.VTB");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    frame.ShowBackUp();
    QTRY_VERIFY(frame.backUpWindow());
    TfrmBackUp *backup = frame.backUpWindow();
    backup->tabs()->setCurrentIndex(1);
    QCOMPARE(backup->chooseButton()->text(), QStringLiteral("ファイルを選択…"));
    QCOMPARE(backup->chooseButton()->accessibleName(), QStringLiteral("ファイルを選択…"));
    QVERIFY(backup->chooseButton()->isVisible());
    // Ok for the refusal. The No would answer a read question, which must not be asked at all.
    MessageBoxAnswerer answers({QMessageBox::Ok, QMessageBox::No});
    if (chosen) {
        answerFileDialog(path);
        QTest::mouseClick(backup->chooseButton(), Qt::LeftButton);
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint pos = backup->dropPanel()->rect().center();
        // The drop panel must accept the drag before the drop is sent, as in a real drag.
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(backup->dropPanel(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(pos), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(backup->dropPanel(), &drop);
    }
    QTRY_COMPARE(answers.texts.size(), 1);
    // After the first message, a 100 ms wait gives a second message box time to appear, and the
    // count must still be one.
    QTest::qWait(100);
    // One message, and no question whether to read it.
    QCOMPARE(answers.texts.size(), 1);
    // Compared by prefix, because a message may go on after the expected text.
    QVERIFY2(answers.texts.first().startsWith(message), qPrintable(answers.texts.first()));
    frame.setExitConfirmed(true);
}

void TestMainFrame::productWindowShowsNoPlaceholderContacts()
{
    // The window is built with a version string and no frame or data folder.
    TKyofrmVersion version(QStringLiteral("3.1.1.46"));
    version.show();
    QVERIFY(QTest::qWaitForWindowExposed(&version));
    QCOMPARE(version.windowTitle(), QStringLiteral("製品・サポート情報"));
    // Contacts are the installation's: none set, none shown.
    for (const char *name : {"lblContact", "lblWeb", "lblMail"})
        QVERIFY(!version.findChild<QLabel *>(QLatin1String(name))->isVisible());
    // No visible label may show text containing "example".
    for (const QLabel *label : version.findChildren<QLabel *>())
        QVERIFY2(!label->isVisible() || !label->text().contains(QStringLiteral("example")), qPrintable(label->text()));
    QVERIFY(version.findChild<QLabel *>(QStringLiteral("lblCredit"))->isVisible());
    // Room for its title beside the title bar's buttons.
    QVERIFY(version.width() >= version.fontMetrics().horizontalAdvance(version.windowTitle()) * 2 + 160);
    QVERIFY(!(version.windowFlags() & Qt::WindowMaximizeButtonHint));
}

void TestMainFrame::backupWindowRestoresDamagedFileChangesNothing()
{
    QTemporaryDir out;
    const QString damaged = out.path() + QStringLiteral("/damaged.VTB");
    // Hashes all data files concatenated, to show after the restores that not one byte of the
    // folder changed.
    auto digest = [this]() {
        QByteArray all;
        for (const QString &f : VTDataFolder::dataFiles()) {
            QFile file(m_data->file(f));
            file.open(QIODevice::ReadOnly);
            all += file.readAll();
        }
        return qHash(all);
    };
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    frame.ShowBackUp();
    QTRY_VERIFY(frame.backUpWindow());
    {
        // A backup of this folder with one byte of its contents changed.
        TVortana *app = TVortana::instance();
        QString err;
        // A real backup of the current data folder.
        QVERIFY2(VTBackup::CreateBackUp(app->DBDirectry(), app->DataBases(), damaged, app->ProgramCode().toLatin1(), app->Maj(),
                                        app->Min(), app->Rev(), &err),
                 qPrintable(err));
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(f.size() - 100));
        char c = 0;
        QVERIFY(f.getChar(&c));
        QVERIFY(f.seek(f.size() - 100));
        // XOR with a nonzero value always changes the byte taken 100 bytes before the end of the
        // file.
        QVERIFY(f.putChar(char(c ^ 0x5a)));
    }
    const size_t before = digest();
    {
        MessageBoxAnswerer answers({QMessageBox::Ok});
        // Two dropped files are refused with one message, before the file is looked at.
        frame.backUpWindow()->RestoreDropped({damaged, damaged});
        QTRY_VERIFY(answers.done());
        QCOMPARE(answers.texts.value(0), QStringLiteral("ドロップするファイルは１個にしてください。"));
    }
    {
        // A backup whose contents do not match its digests: it passes the first look, is asked
        // about, then refused with one message.
        MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});
        // The damaged file passes the first check, so the read question is asked and answered Yes,
        // and then the error comes.
        frame.backUpWindow()->RestoreDropped({damaged});
        QTRY_VERIFY(answers.done());
        QVERIFY(answers.texts.value(0).endsWith(QStringLiteral("を読み込みます。よろしいですか？")));
        QVERIFY(answers.texts.value(1).startsWith(QStringLiteral("バックアップ読み込み中にエラーが発生しました。\r")));
        QTest::qWait(100);
        // After 100 ms there are still only two messages, so no further box followed the error.
        QCOMPARE(answers.texts.size(), 2);
    }
    QCOMPARE(digest(), before);
    frame.setExitConfirmed(true);
}

void TestMainFrame::foodEditorCaptionFollowsRenames()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    TKyoRyouriFiles *lib = frame.foodLibrary();
    auto *food = dynamic_cast<TKyoRyouriFile *>(lib->CreateNewItem(lib->Root()));
    QVERIFY(food);
    food->AssignName(QStringLiteral("煮物"));
    // Takes the code of an item with PecNo 1 so that the saved line refers to a real item.
    QSqlQuery q(TVortana::instance()->RWCon()->db());
    QVERIFY(q.exec(QStringLiteral("SELECT Code FROM Zmst WHERE PecNo = 1")) && q.next());
    TRyData lines;
    auto *line = new RyDataRecord;
    line->PecNo = 1;
    line->ZaiCode = q.value(0).toString();
    line->Syoumi = line->Junbi = 50;
    line->Tanni = 1;
    lines.Add(line);
    QVERIFY2(food->SaveLines(lines, QStringLiteral("1")), qPrintable(food->lastError()));

    // The editor is shown inside the frame, and its window-menu entry is the caption prefix
    // followed by the food's name.
    QPointer<TKyoEditRyouri> e = TKyoEditRyouri::OpenFile(food, &frame);
    QVERIFY(e);
    const QString caption = QStringLiteral("食品ライブラリ > 食品作成:");
    QVERIFY(windowMenuEntries(frame).contains(caption + QStringLiteral("煮物")));

    // Renamed in the library while open: the caption, the window menu and the untouched name field follow.
    QVERIFY(food->setFileName(QStringLiteral("筑前煮")));
    QTRY_VERIFY(windowMenuEntries(frame).contains(caption + QStringLiteral("筑前煮")));
    QVERIFY(!windowMenuEntries(frame).contains(caption + QStringLiteral("煮物")));
    QCOMPARE(e->windowTitle(), caption + QStringLiteral("筑前煮"));
    QCOMPARE(e->parentWidget()->windowTitle(), caption + QStringLiteral("筑前煮"));
    QCOMPARE(e->nameEdit()->text(), QStringLiteral("筑前煮"));
    // Following a library rename does not mark the editor as edited.
    QVERIFY(!e->Edited());

    // Renamed in the editor: the menu follows once the save succeeded.
    QTest::keyClicks(e->nameEdit(), QStringLiteral("2"));
    QVERIFY(!windowMenuEntries(frame).contains(caption + QStringLiteral("筑前煮2")));
    // Yes answers the question that the save asks.
    MessageBoxAnswerer yes({QMessageBox::Yes});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(yes.done());
    QTRY_VERIFY(windowMenuEntries(frame).contains(caption + QStringLiteral("筑前煮2")));
    QCOMPARE(food->FileName(), QStringLiteral("筑前煮2"));

    // A name typed but not saved stays when the library renames the food.
    QTest::keyClicks(e->nameEdit(), QStringLiteral("3"));
    QVERIFY(food->setFileName(QStringLiteral("がめ煮")));
    QTRY_VERIFY(windowMenuEntries(frame).contains(caption + QStringLiteral("がめ煮")));
    QCOMPARE(e->nameEdit()->text(), QStringLiteral("筑前煮23"));
    // No answers the question that the unsaved name raises on close, and the entry leaves the
    // menu.
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    QTRY_VERIFY(no.done());
    QTRY_VERIFY(!windowMenuEntries(frame).contains(caption + QStringLiteral("がめ煮")));
    const int windows = frame.mdiArea()->subWindowList().size();

    // The closed editor is kept out of the window area and takes the next food in a frame of its own,
    // with its own window-menu entry only.
    QVERIFY(e && !e->isVisible());
    auto *next = dynamic_cast<TKyoRyouriFile *>(lib->CreateNewItem(lib->Root()));
    next->AssignName(QStringLiteral("白和え"));
    QVERIFY2(next->SaveLines(lines, QStringLiteral("1")), qPrintable(next->lastError()));
    // OpenFile hands back the same kept editor object, in a new frame window of its own.
    QCOMPARE(TKyoEditRyouri::OpenFile(next, &frame), e.data());
    QVERIFY(e->isVisible());
    QCOMPARE(frame.mdiArea()->subWindowList().size(), windows + 1);
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), e.data());
    QCOMPARE(e->parentWidget()->windowTitle(), caption + QStringLiteral("白和え"));
    QTRY_VERIFY(windowMenuEntries(frame).contains(caption + QStringLiteral("白和え")));
    // No entry of either old food name (both contain 煮) is left in the window menu.
    QVERIFY(!windowMenuEntries(frame).join(u'\n').contains(QStringLiteral("煮")));
    QCOMPARE(e->nameEdit()->text(), QStringLiteral("白和え"));
    // Closed by its frame's own close: the frame and the entry go.
    e->parentWidget()->close();
    QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), windows);
    QTRY_VERIFY(!windowMenuEntries(frame).contains(caption + QStringLiteral("白和え")));
    QVERIFY(e && !e->isVisible());
    // Closing the frame window ends editing of the food, although the editor object lives on.
    QVERIFY(!next->Editing());
    frame.setExitConfirmed(true);
}

void TestMainFrame::keptSetMenuEditorTakesAFrameOfItsOwn()
{
    TKyoMainFrm frame;
    QVERIFY(startFrame(frame));
    QTRY_VERIFY(frame.mainMenu());
    TKyoKoFiles *sets = frame.setMenuLibrary();
    QList<TKyoKoFile *> made;
    for (const QString &name : {QStringLiteral("昼食"), QStringLiteral("夕食")}) {
        auto *set = dynamic_cast<TKyoKoFile *>(sets->CreateNewItem(sets->Root()));
        QVERIFY(set);
        set->AssignName(name);
        QVERIFY2(set->Save(), qPrintable(set->lastError()));
        made.append(set);
    }
    // The number of frame windows before the editor opens. Closing the editor must return to
    // exactly this count.
    const int windows = int(frame.mdiArea()->subWindowList().size());
    const QString caption = QStringLiteral("セットメニューライブラリ > セットメニュー作成:");
    QPointer<TKyoEdit_Ko> e = TKyoEdit_Ko::OpenFile(made[0], frame.foodLibrary(), &frame);
    QVERIFY(e);
    QTRY_VERIFY(windowMenuEntries(frame).contains(caption + QStringLiteral("昼食")));

    // Closed by its frame's close: the frame and the entry go, the editor stays hidden.
    e->parentWidget()->close();
    QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), windows);
    QTRY_VERIFY(!windowMenuEntries(frame).contains(caption + QStringLiteral("昼食")));
    QVERIFY(e && !e->isVisible());
    // The hidden editor is the one kept for reuse.
    QCOMPARE(TKyoEdit_Ko::keptEditor(), e.data());
    QVERIFY(!made[0]->Editing());

    // The next set menu comes in a frame of its own, with its own window-menu entry only.
    QCOMPARE(TKyoEdit_Ko::OpenFile(made[1], frame.foodLibrary(), &frame), e.data());
    QVERIFY(e->isVisible());
    QCOMPARE(frame.mdiArea()->subWindowList().size(), windows + 1);
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), e.data());
    QCOMPARE(e->parentWidget()->windowTitle(), caption + QStringLiteral("夕食"));
    QTRY_VERIFY(windowMenuEntries(frame).contains(caption + QStringLiteral("夕食")));
    QVERIFY(!windowMenuEntries(frame).contains(caption + QStringLiteral("昼食")));

    // Closed by its own button: the frame and the entry go again.
    QTest::mouseClick(e->closeButton(), Qt::LeftButton);
    QTRY_COMPARE(frame.mdiArea()->subWindowList().size(), windows);
    QTRY_VERIFY(!windowMenuEntries(frame).contains(caption + QStringLiteral("夕食")));
    QVERIFY(e && !e->isVisible());
    QVERIFY(!made[1]->Editing());
    frame.setExitConfirmed(true);
}

// Creates the application and runs every private slot of TestMainFrame, calling init before each.
QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
