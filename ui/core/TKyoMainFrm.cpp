/*
 * Main frame of the program: a window area holding the child windows, a system menu, and a window
 * menu that lists those children. The constructor records itself as the single instance, builds
 * the menus and runs FormCreate. FormCreate takes a shared lock on the data folder, creates the
 * program object and, if the folder, the log, the lock and the program object are usable, calls
 * loadData to open the databases and load the catalogue, the lists and the libraries. The first
 * show defers FormShow, which opens the main menu or, after a failed start, the backup window.
 * FormDestroy closes the children, releases the data and compacts the databases under an exclusive
 * lock.
 */
#include "ui/core/TKyoMainFrm.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTBackup.h"
#include "core/VTDataLock.h"
#include "core/VTErr.h"
#include "core/VTLibraryWatch.h"
#include "core/VTMessages.h"
#include "core/VTSettings.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTClipBord.h"
#include "documents/TVTFiles.h"
#include "ingredients/GroupLists.h"
#include "menus/TKyoKoFiles.h"
#include "ui/core/TConfigForm.h"
#include "ui/core/TKyofrmMainMenu.h"
#include "ui/core/TKyofrmTitle.h"
#include "ui/core/TKyofrmVersion.h"
#include "ui/core/TProgres.h"
#include "ui/core/TfrmBackUp.h"
#include "ui/ingredients/TZaiSctFrm.h"
#include "ui/core/VTApplication.h"
#include "ui/core/VTFileDialog.h"
#include "ui/core/VTMessageBox.h"
#include "ui/core/VTWindowState.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/documents/TBaseFileForm.h"
#include "ui/menus/TKyoListKo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMdiArea>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTimer>

#include <utility>

namespace {
// This is set by the constructor and cleared only by the destructor of that same frame, so
// instance() is null before construction and after destruction.
TKyoMainFrm *g_frame = nullptr;
}

TKyoMainFrm *TKyoMainFrm::instance()
{
    return g_frame;
}

TKyoMainFrm::TKyoMainFrm(QWidget *parent)
    : QMainWindow(parent)
{
    g_frame = this;
    setObjectName(QStringLiteral("KyoMainFrm"));
    setWindowTitle(VTApplication::programTitle());
    m_mdi = new QMdiArea(this);
    m_mdi->setBackground(QBrush(QColor(0xE8, 0xEE, 0xF4)));
    // Each window opens in its own state: a maximised library does not maximise the next window.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_mdi);

    // N1 is the system menu. MenuItemDisable and MenuItemEnable switch it off and on as a whole.
    N1 = menuBar()->addMenu(QStringLiteral("システム"));
    N1->setObjectName(QStringLiteral("N1"));
    QAction *n3 = N1->addAction(QStringLiteral("メインメニュー表示"));
    n3->setObjectName(QStringLiteral("N3"));
    n3->setShortcut(QKeySequence(Qt::Key_F1));
    // The shortcut is application-wide, so F1 works even while focus is in another top-level
    // window of the program.
    n3->setShortcutContext(Qt::ApplicationShortcut);
    connect(n3, &QAction::triggered, this, &TKyoMainFrm::MainMenuShow);
    QAction *n6 = N1->addAction(QStringLiteral("設定"));
    n6->setObjectName(QStringLiteral("N6"));
    connect(n6, &QAction::triggered, this, &TKyoMainFrm::ShowSettings);
    QAction *n5 = N1->addAction(QStringLiteral("製品・サポート情報"));
    n5->setObjectName(QStringLiteral("N5"));
    connect(n5, &QAction::triggered, this, &TKyoMainFrm::ShowVersion);
    N1->addSeparator();
    QAction *n2 = N1->addAction(QStringLiteral("終了"));
    n2->setObjectName(QStringLiteral("N2"));
    n2->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(n2, &QAction::triggered, this, &QWidget::close);
    // WndMenuAdd gives N4 one action per child window.
    N4 = menuBar()->addMenu(QStringLiteral("ウィンドウ"));
    N4->setObjectName(QStringLiteral("N4"));
    FormCreate();
}

TKyoMainFrm::~TKyoMainFrm()
{
    FormDestroy();
    if (g_frame == this)
        g_frame = nullptr;
}

TKyofrmMainMenu *TKyoMainFrm::mainMenu() const
{
    return m_mainMenu;
}

TfrmBackUp *TKyoMainFrm::backUpWindow() const
{
    return m_backUp;
}

TConfigForm *TKyoMainFrm::configForm() const
{
    return m_config;
}

TKyoListRy *TKyoMainFrm::foodLibraryWindow() const
{
    return m_foodLib;
}

TKyoListKo *TKyoMainFrm::setMenuLibraryWindow() const
{
    return m_setMenuLib;
}

// The steps run in a fixed order, each using what the earlier ones opened: reset the work
// databases, open the dummy database, check that it links at least one data database, create the
// connections, then load the catalogue, the three lists, the clipboard, the calculation basis and
// the two libraries. The first failure stores its reason in m_startError, logs it and returns
// false. Anything already created stays in place. message and step only drive the title window.
bool TKyoMainFrm::loadData(const std::function<void(const QString &)> &message, const std::function<void()> &step)
{
    auto fail = [this](const QString &why) {
        m_startError = why;
        VTErr::log(QStringLiteral("TKyoMainFrm.FormCreate-") + why);
        return false;
    };
    const QString dir = m_app->DBDirectry();
    message(QStringLiteral("Initializing Works...."));
    if (!m_app->ClearWorks())
        return fail(QStringLiteral("%1: the work databases cannot be reset").arg(QDir::toNativeSeparators(dir)));
    step();
    if (!m_app->OpenDummy())
        return fail(m_app->lastError());
    if (m_app->LinkDBCnt() == 0)
        return fail(QStringLiteral("VTTables.mdb: the catalogue names no data database"));
    // The two steps here bring the total to seven step() calls, matching the maximum set in
    // FormCreate.
    step();
    step();
    if (!m_app->CreateConnection())
        return fail(m_app->lastError());
    message(QStringLiteral("Loading Propertys...."));
    // The catalogue is rebuilt on every call, so a reload replaces the old one. The global
    // instance is set only after the catalogue is known to be non-empty.
    m_catalogue = std::make_unique<TNutritionPropertys>(m_app->ROCon()->db());
    if (!m_catalogue->loaded() || m_catalogue->Count() == 0)
        return fail(QStringLiteral("the nutrient catalogue cannot be read"));
    TNutritionPropertys::setInstance(m_catalogue.get());
    step();
    m_gun = std::make_unique<TGunList>(m_app->ROCon()->db());
    m_tou = std::make_unique<TTouList>(m_app->ROCon()->db());
    m_zin = std::make_unique<TZinList>(m_app->ROCon()->db());
    TGunList::setInstance(m_gun.get());
    TTouList::setInstance(m_tou.get());
    TZinList::setInstance(m_zin.get());
    m_clipboard = std::make_unique<TVTClipBord>();
    m_app->LoadCalcBaseSeting();
    step();
    message(QStringLiteral("Loading RyFiles...."));
    m_foods = std::make_unique<TKyoRyouriFiles>(m_app->RWCon(), m_app->DBName(), QStringLiteral("Ry_LibTree"),
                                                QStringLiteral("Ry_Lib"));
    if (!m_foods->LoadLibrary())
        return fail(QStringLiteral("the food library cannot be read: ") + m_foods->lastError());
    step();
    message(QStringLiteral("Loading KoFiles...."));
    m_setMenus = std::make_unique<TKyoKoFiles>(m_app->RWCon(), m_app->DBName(), QStringLiteral("Ko_LibTree"),
                                               QStringLiteral("Ko_Lib"));
    if (!m_setMenus->LoadLibrary())
        return fail(QStringLiteral("the set-menu library cannot be read: ") + m_setMenus->lastError());
    step();
    watchLibraries();
    return true;
}

void TKyoMainFrm::watchLibraries()
{
    // Any earlier watch and any pending changes are dropped first, so a reload never leaves two
    // watchers connected.
    m_watch.reset();
    m_changedLibraries.clear();
    if (!m_app->isServer())
        return;
    auto watch = std::make_unique<VTLibraryWatch>();
    // Without the notices the program still works; its library windows just show other programs'
    // changes only when reopened.
    if (!watch->start(m_app->Server())) {
        VTErr::log(QStringLiteral("TKyoMainFrm.watchLibraries-") + watch->lastError());
        return;
    }
    // This program's own commits have refreshed its windows already.
    if (m_app->RWCon())
        watch->setIgnoredSession(VTLibraryWatch::sessionId(*m_app->RWCon()));
    connect(watch.get(), &VTLibraryWatch::libraryChanged, this, &TKyoMainFrm::libraryChanged);
    m_watch = std::move(watch);
}

void TKyoMainFrm::libraryChanged(const QString &library)
{
    if (!m_changedLibraries.contains(library))
        m_changedLibraries.append(library);
    // A burst of commits (an import, say) is read once.
    if (!m_reloadScheduled) {
        // The flag stays set until reloadChangedLibraries runs. Further notices before then only
        // add names to the list.
        m_reloadScheduled = true;
        QTimer::singleShot(0, this, &TKyoMainFrm::reloadChangedLibraries);
    }
}

void TKyoMainFrm::reloadChangedLibraries()
{
    m_reloadScheduled = false;
    // m_destroying stops a reload that was scheduled before exit from touching libraries that
    // FormDestroy is releasing.
    if (m_destroying || m_changedLibraries.isEmpty())
        return;
    // A question or a progress window may belong to an operation that holds documents of the
    // library: the reload waits until it is over.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_reloadScheduled = true;
        QTimer::singleShot(250, this, &TKyoMainFrm::reloadChangedLibraries);
        return;
    }
    // The list is taken and emptied before the reloads start. The flag is already clear, so a
    // notice that arrives during a reload schedules a new pass.
    const QStringList libraries = std::exchange(m_changedLibraries, {});
    for (const QString &library : libraries) {
        // Only Ry_Lib and Ko_Lib map to a collection; any other name is skipped without a log
        // entry.
        TVTFiles *files = library == QStringLiteral("Ry_Lib")   ? static_cast<TVTFiles *>(m_foods.get())
                          : library == QStringLiteral("Ko_Lib") ? static_cast<TVTFiles *>(m_setMenus.get())
                                                                : nullptr;
        if (files && !files->Reload())
            VTErr::log(QStringLiteral("TKyoMainFrm.reloadChangedLibraries-") + library + u' ' + files->lastError());
    }
}

QString TKyoMainFrm::serverRefusal()
{
    return QStringLiteral("データがサーバーにあるため、バックアップと復元はこの画面では行えません。");
}

void TKyoMainFrm::FormCreate()
{
    // The start counts as failed until loadData succeeds, so every early branch below leaves it
    // marked as failed.
    StartingErrorOccurred = true;
    auto title = std::make_unique<TKyofrmTitle>();
    title->show();
    QApplication::processEvents();
    title->ShowMessage(QStringLiteral("Initializing Program...."));
    // Seven matches the number of step() calls in loadData.
    title->setMaximum(7);

    // Every program on the data folder holds its lock, shared for ordinary work; the main and work
    // databases of this run live in the folder the lock makes for it.
    const QString dataDir = QDir::cleanPath(VTSettings::dataDir());
    m_dataLock = std::make_unique<VTDataLock>(dataDir, QStringLiteral("VTKyo"));
    // A missing folder skips the lock attempt. Otherwise the shared lock waits up to 10000 ms.
    const bool locked = QDir(dataDir).exists() && m_dataLock->lock(VTDataLock::Shared, 10000);
    m_app = std::make_unique<TVortana>(QCoreApplication::applicationFilePath(), TVortana::MainProgram, dataDir,
                                       m_dataLock->runDir());
    const QString dir = m_app->DBDirectry();
    m_log = std::make_unique<VTErr>(dir);
    auto fail = [this](const QString &why) {
        m_startError = why;
        VTErr::log(QStringLiteral("TKyoMainFrm.FormCreate-") + why);
    };
    // The checks run in order and only the first failure is recorded; loadData runs only when all
    // of them pass.
    if (!QDir(dir).exists()) {
        fail(QStringLiteral("%1: no such data folder").arg(QDir::toNativeSeparators(dir)));
    } else if (!m_log->ok()) {
        fail(QStringLiteral("%1: the error log cannot be written").arg(QDir::toNativeSeparators(m_log->fileName())));
    } else if (!locked) {
        fail(m_dataLock->lastError());
    } else if (!m_app->constructed()) {
        fail(m_app->constructError());
    } else {
        StartingErrorOccurred = !loadData([&title](const QString &m) { title->ShowMessage(m); }, [&title]() { title->step(); });
    }
    // The title window closes here whatever the outcome, before the frame is shown.
    title.reset();
}

void TKyoMainFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show schedules FormShow; later shows, such as a restore from minimised, do
    // not.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // After the frame is on screen, as the form's OnShow would run.
        QTimer::singleShot(0, this, [this]() { FormShow(); });
    }
}

void TKyoMainFrm::FormShow()
{
    emit started(!StartingErrorOccurred);
    if (StartingErrorOccurred) {
        VTMessageBox::warning(VTMessages::Msg58, VTMessageBox::OK, VTCommon::mrOK, this);
        MenuItemDisable();
        // A restore would only replace the data folder's files, not the server's data.
        if (!m_app || !m_app->isServer())
            ShowBackUp();
    } else {
        MainMenuShow();
    }
}

QMdiSubWindow *TKyoMainFrm::addChildWindow(QWidget *window, const QString &caption, ChildLayout layout)
{
    // Both the child and its frame delete themselves on close. The two destroyed connections below
    // keep the window menu and the frame in step with the child.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = m_mdi->addSubWindow(window);
    if (layout == clFixed)
        VTWindowState::keepNormal(sub);
    sub->setWindowTitle(caption);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    WndMenuAdd(sub, caption);
    // Removing the entry when the frame is destroyed covers every path, including FormDestroy's
    // direct delete.
    connect(sub, &QObject::destroyed, this, [this, sub]() { WndMenuDel(sub); });
    // A child closed by its own close button takes its frame window with it.
    connect(window, &QObject::destroyed, sub, [sub]() { sub->close(); });
    return sub;
}

void TKyoMainFrm::WndMenuAdd(QMdiSubWindow *window, const QString &caption)
{
    QAction *a = N4->addAction(caption);
    // The frame is stored as a QObject pointer, which is the value WndMenuDel compares against.
    a->setData(QVariant::fromValue(static_cast<QObject *>(window)));
    // The entry keeps the window's caption, which changes when its document is renamed.
    connect(window, &QWidget::windowTitleChanged, a, &QAction::setText);
    connect(a, &QAction::triggered, this, [this, window]() {
        window->showNormal();
        m_mdi->setActiveSubWindow(window);
    });
}

void TKyoMainFrm::WndMenuDel(QMdiSubWindow *window)
{
    // Only the first matching entry is removed; WndMenuAdd adds one entry per frame.
    const QList<QAction *> actions = N4->actions();
    for (QAction *a : actions) {
        if (a->data().value<QObject *>() == window) {
            N4->removeAction(a);
            a->deleteLater();
            return;
        }
    }
}

void TKyoMainFrm::MainMenuShow()
{
    // A menu asked for just before the exit (an exclusive window closed by it) would outlive the
    // frame's own clean-up: the compaction at exit lets that request run.
    if (m_destroying)
        return;
    // The menu is created once. Later calls only show, activate and raise its frame.
    if (!m_mainMenu) {
        m_mainMenu = new TKyofrmMainMenu(this);
        QMdiSubWindow *sub = addChildWindow(m_mainMenu, m_mainMenu->windowTitle(), clFixed);
        sub->adjustSize();
        // The menu is centred horizontally and placed a third of the way down. For example, in a
        // 900-pixel-high area a 300-pixel window lands at y = 200; a window taller than the area
        // is placed at the top.
        sub->move((m_mdi->width() - sub->width()) / 2, qMax(0, (m_mdi->height() - sub->height()) / 3));
    }
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(m_mainMenu->parentWidget());
    if (sub) {
        sub->show();
        m_mdi->setActiveSubWindow(sub);
        sub->raise();
    }
}

void TKyoMainFrm::MenuItemDisable()
{
    N1->setEnabled(false);
}

void TKyoMainFrm::MenuItemEnable()
{
    N1->setEnabled(true);
}

bool TKyoMainFrm::AllWindowClose(const QString &exclFrm)
{
    // The frame itself, the named exception, and any window whose name contains FindZaiLite or a
    // diary name stay open.
    auto spared = [&](const QWidget *w) {
        const QString name = w->objectName();
        return name == QStringLiteral("KyoMainFrm") || (!exclFrm.isEmpty() && name == exclFrm)
               || name.contains(QStringLiteral("FindZaiLite")) || name.contains(QStringLiteral("PDiary"))
               || name.contains(QStringLiteral("MPDiary")) || name.contains(QStringLiteral("LDiary"));
    };
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // Windows close newest first. The first child that refuses to close stops the loop with false,
    // and older windows are left open.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QMdiSubWindow *sub = *it;
        QWidget *w = sub->widget() ? sub->widget() : sub;
        if (spared(w))
            continue;
        if (!sub->close())
            return false;
        // Pending events run between closes, so each deletion and its destroyed handlers finish
        // before the next window is closed.
        QApplication::processEvents();
    }
    return true;
}

bool TKyoMainFrm::askAllClosed(const QString &spare)
{
    // Any answer other than Yes cancels, and no window is closed.
    if (VTMessageBox::warning(VTMessages::Msg39, VTMessageBox::YesNo, VTCommon::mrNo, this) != VTCommon::mrYes)
        return false;
    return AllWindowClose(spare);
}

void TKyoMainFrm::showLibrary(QWidget *window, bool created, const QSize &size)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub)
        return;
    if (created) {
        // The size is capped at the area less 20 pixels each way. For example, 1100×640 in an
        // 800×600 area becomes 780×580 and is placed at (10, 5): centred horizontally, a quarter
        // of the way down.
        sub->resize(qMin(size.width(), m_mdi->width() - 20), qMin(size.height(), m_mdi->height() - 20));
        sub->move(qMax(0, (m_mdi->width() - sub->width()) / 2), qMax(0, (m_mdi->height() - sub->height()) / 4));
    }
    sub->showNormal();
    m_mdi->setActiveSubWindow(sub);
    sub->raise();
}

void TKyoMainFrm::ShowFoodLibrary()
{
    if (!m_foods)
        return;
    // The window is created only on the first call; later calls show it again without resizing or
    // moving it.
    const bool create = !m_foodLib;
    if (create)
        m_foodLib = new TKyoListRy(m_foods.get());
    // Wide: a column per visible nutrient.
    showLibrary(m_foodLib, create, QSize(1100, 640));
}

void TKyoMainFrm::ShowSetMenuLibrary()
{
    if (!m_setMenus)
        return;
    const bool create = !m_setMenuLib;
    if (create)
        m_setMenuLib = new TKyoListKo(m_setMenus.get());
    showLibrary(m_setMenuLib, create, QSize(820, 560));
}

TZaiSctFrm *TKyoMainFrm::ingredientWindow() const
{
    return m_zaiSct;
}

void TKyoMainFrm::ShowIngredientData()
{
    // The master may change under any open document: every other window closes first.
    if (!m_zaiSct) {
        // The main menu is spared by the close-all step and closed after the ingredient window is
        // up.
        if (!askAllClosed(QStringLiteral("KyofrmMainMenu")))
            return;
        // The system menu stays off until ingredientDataClosed turns it back on.
        MenuItemDisable();
        m_zaiSct = new TZaiSctFrm;
        QMdiSubWindow *sub = addChildWindow(m_zaiSct, m_zaiSct->windowTitle());
        // Top left of the window area, as large as it less a margin.
        sub->move(0, 0);
        // The window is never smaller than 400×300, even in a smaller area.
        sub->resize(qMax(400, m_mdi->viewport()->width() - 20), qMax(300, m_mdi->viewport()->height() - 30));
    }
    auto *sub = qobject_cast<QMdiSubWindow *>(m_zaiSct->parentWidget());
    if (sub) {
        sub->show();
        m_mdi->setActiveSubWindow(sub);
    }
    m_zaiSct->ChooseRoot();
    m_zaiSct->searchEdit()->setFocus();
    if (m_mainMenu)
        m_mainMenu->parentWidget()->close();
}

void TKyoMainFrm::ingredientDataClosed()
{
    MenuItemEnable();
    // The call is deferred, so the main menu is built after the closing window has finished going.
    QTimer::singleShot(0, this, &TKyoMainFrm::MainMenuShow);
}

void TKyoMainFrm::ShowBackUpFromMenu()
{
    if (m_app && m_app->isServer()) {
        VTMessageBox::warning(serverRefusal(), VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    if (!askAllClosed(QStringLiteral("KyofrmMainMenu")))
        return;
    ShowBackUp();
    if (m_mainMenu)
        m_mainMenu->parentWidget()->close();
}

void TKyoMainFrm::ShowBackUp()
{
    if (m_app && m_app->isServer()) {
        VTMessageBox::warning(serverRefusal(), VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    if (!m_backUp) {
        m_backUp = new TfrmBackUp(this);
        QMdiSubWindow *sub = addChildWindow(m_backUp, m_backUp->windowTitle(), clFixed);
        // Registering the window as exclusive disables the system menu now and re-enables it when
        // the window is destroyed.
        exclusiveOpened(m_backUp);
        sub->resize(560, 420);
        sub->move(qMax(0, (m_mdi->width() - sub->width()) / 2), qMax(0, (m_mdi->height() - sub->height()) / 3));
    }
    QMdiSubWindow *sub = qobject_cast<QMdiSubWindow *>(m_backUp->parentWidget());
    if (sub) {
        sub->show();
        m_mdi->setActiveSubWindow(sub);
    }
}

void TKyoMainFrm::exclusiveOpened(QWidget *window)
{
    MenuItemDisable();
    // Destroyed is the one event every way of closing ends in (Esc, the close button, the window
    // manager, a button of the window), so the frame never waits for a close it was not told about.
    connect(window, &QObject::destroyed, this, &TKyoMainFrm::exclusiveClosed);
}

void TKyoMainFrm::exclusiveClosed()
{
    // After a failed start that no restore repaired, the system menu stays off.
    if (m_destroying || StartingErrorOccurred)
        return;
    MenuItemEnable();
    QTimer::singleShot(0, this, &TKyoMainFrm::MainMenuShow);
}

void TKyoMainFrm::ShowSettings()
{
    if (!askAllClosed(QString()))
        return;
    // A new dialog is created on every call, after all other windows have agreed to close.
    m_config = new TConfigForm(m_app.get(), m_catalogue.get(), this);
    m_config->setAttribute(Qt::WA_DeleteOnClose);
    VTWindowState::keepNormal(m_config);
    exclusiveOpened(m_config);
    m_config->show();
}

void TKyoMainFrm::ShowVersion()
{
    // The dialog is modal and blocks in its own event loop until dismissed.
    TKyofrmVersion dlg(m_app->VersinString(), this);
    dlg.exec();
}

void TKyoMainFrm::releaseData()
{
    // The watch goes first, so no reload can start on collections that are being released.
    m_watch.reset();
    // The library windows show documents of the collections about to go: they go first.
    const QList<QMdiSubWindow *> windows = m_mdi->subWindowList();
    for (QMdiSubWindow *w : windows)
        if (qobject_cast<TBaseFileForm *>(w->widget()))
            delete w;
    // Release runs roughly in reverse of loadData. The global instances are cleared before their
    // objects are destroyed, and the connections close last.
    m_setMenus.reset();
    m_foods.reset();
    TNutritionPropertys::setInstance(nullptr);
    TZinList::setInstance(nullptr);
    TTouList::setInstance(nullptr);
    TGunList::setInstance(nullptr);
    m_zin.reset();
    m_tou.reset();
    m_gun.reset();
    m_clipboard.reset();
    m_catalogue.reset();
    m_app->CloseDummy();
    m_app->CloseConnection();
}

bool TKyoMainFrm::takeDataFolder(QString *why)
{
    // The timeout is zero, so the call fails at once if any other program holds the folder. In
    // that case why must point to a string.
    if (m_dataLock && m_dataLock->lock(VTDataLock::Exclusive, 0))
        return true;
    *why = m_dataLock ? m_dataLock->lastError() : QString();
    return false;
}

void TKyoMainFrm::shareDataFolder()
{
    // Returning to shared mode waits up to 10000 ms; a failure is only logged.
    if (m_dataLock && !m_dataLock->lock(VTDataLock::Shared, 10000))
        VTErr::log(QStringLiteral("TKyoMainFrm.shareDataFolder-") + m_dataLock->lastError());
}

bool TKyoMainFrm::reloadData(bool restored)
{
    Q_UNUSED(restored);
    // The work databases are reset from their templates either way: the main database must be a fresh
    // copy whose links point at the files now in place.
    const bool ok = loadData([](const QString &) {}, []() {});
    // A successful reload clears an earlier failed start, which lets exclusiveClosed turn the
    // system menu back on.
    if (ok && StartingErrorOccurred) {
        StartingErrorOccurred = false;
        m_startError.clear();
    }
    return ok;
}

bool TKyoMainFrm::FormCloseQuery()
{
    // Pending events run first, so windows already closing are gone before the question is asked.
    QApplication::processEvents();
    // m_exitConfirmed skips both the exit question and the backup offer.
    if (!m_exitConfirmed
        && VTMessageBox::confirmation(VTMessages::Msg44, VTMessageBox::YesNo, VTCommon::mrNo, this) != VTCommon::mrYes)
        return false;
    if (!AllWindowClose())
        return false;
    // The backup at exit copies the data folder's files; on a server they are not the data.
    if (!StartingErrorOccurred && !m_exitConfirmed && !m_app->isServer()
        && VTMessageBox::confirmation(VTMessages::Msg45, VTMessageBox::YesNo, VTCommon::mrYes, this) == VTCommon::mrYes) {
        QString path = VTFileDialog::getSaveFileName(this, QStringLiteral("バックアップ作成"), TfrmBackUp::startFolder(),
                                                     QStringLiteral("バックアップファイル(*.VTB)"));
        if (!path.isEmpty()) {
            // .VTB is appended when the chosen name does not already end with it.
            if (!path.endsWith(QStringLiteral(".VTB")))
                path += QStringLiteral(".VTB");
            // The dummy database is closed before the folder's files are copied.
            m_app->CloseDummy();
            QString err;
            if (VTBackup::CreateBackUp(m_app->DBDirectry(), m_app->DataBases(), path, m_app->ProgramCode().toLatin1(),
                                       m_app->Maj(), m_app->Min(), m_app->Rev(), &err))
                VTMessageBox::information(QStringLiteral("バックアップの作成が完了しました。"), VTMessageBox::OK, VTCommon::mrOK, this);
            else
                VTMessageBox::warning(QStringLiteral("バックアップ作業中にエラーが発生しました。"), VTMessageBox::OK, VTCommon::mrOK, this);
        }
    }
    // The exit goes on even after a failed backup.
    return true;
}

void TKyoMainFrm::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

QString TKyoMainFrm::compactionLabel(int done, int total)
{
    return QStringLiteral("データを最適化しています（%1 / %2）").arg(done).arg(total);
}

void TKyoMainFrm::FormDestroy()
{
    // This is set first, so MainMenuShow, exclusiveClosed and reloadChangedLibraries do nothing
    // during the teardown.
    m_destroying = true;
    // Child windows go first: they may still refer to the libraries and lists. Windows already closed
    // and waiting for their deletion go too, while the frame can still answer their going.
    delete m_config;
    // Each frame is held through a QPointer. A frame that is deleted along with an earlier one
    // then reads as null, and deleting null does nothing.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow *w : m_mdi->findChildren<QMdiSubWindow *>())
        windows.append(w);
    for (const QPointer<QMdiSubWindow> &w : std::as_const(windows))
        delete w.data();
    if (m_app) {
        releaseData();
        // Compaction only after a good start (a folder that failed to start is left exactly as it is),
        // and only with no other program on the folder.
        // On a server the data folder holds only the log: there is nothing of the data to compact.
        const bool compact = !StartingErrorOccurred && !m_app->isServer();
        // Compaction needs the exclusive lock at once; if another program holds the folder,
        // compaction is skipped and the reason logged.
        if (compact && !m_dataLock->lock(VTDataLock::Exclusive, 0))
            VTErr::log(QStringLiteral("TKyoMainFrm.FormDestroy-compaction skipped: ") + m_dataLock->lastError());
        else if (compact) {
            TProgres progress;
            progress.SetFormCaption(QStringLiteral("終了処理中"));
            const int total = int(m_app->DataBases().size());
            progress.SetMaxValue(total);
            progress.SetLabelCaption(compactionLabel(0, total));
            // With VORTANA_EXIT_AFTER_START set, the progress window stays hidden, but compaction
            // still runs.
            if (!qEnvironmentVariableIsSet("VORTANA_EXIT_AFTER_START"))
                progress.show();
            int done = 0;
            // The callback advances the bar and the label once per database. For example, with
            // four databases the label reads 1 / 4 after the first one.
            VTBackup::CompactDB(m_app->DBDirectry(), m_app->DataBases(), 3, [&progress, &done, total]() {
                progress.IncValue();
                progress.SetLabelCaption(compactionLabel(++done, total));
            });
        }
    }
    // The program object goes before the lock, and the log goes last.
    m_app.reset();
    m_dataLock.reset();
    m_log.reset();
}
