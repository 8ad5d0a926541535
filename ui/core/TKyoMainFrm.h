#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class TConfigForm;
class TfrmBackUp;
class TGunList;
class TKyofrmMainMenu;
class TKyoKoFiles;
class TKyoListKo;
class TKyoListRy;
class TKyoRyouriFiles;
class TNutritionPropertys;
class TTouList;
class TVTClipBord;
class TVortana;
class TZinList;
class TZaiSctFrm;
class VTDataLock;
class VTErr;
class VTLibraryWatch;

// The frame of the window program: every other window is its child. Creating it runs the start
// sequence behind the title window; a failed step leaves StartingErrorOccurred true, and showing the
// frame then reports the start failure and opens the backup window instead of the main menu.
class TKyoMainFrm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TKyoMainFrm(QWidget *parent = nullptr);
    ~TKyoMainFrm() override;

    // The frame of this run (nullptr before it is created and after it is gone).
    static TKyoMainFrm *instance();

    bool StartingErrorOccurred = true;
    // What failed at start (for the log and the tests); empty after a good start.
    QString startError() const { return m_startError; }

    QMdiArea *mdiArea() const { return m_mdi; }
    QMenu *systemMenu() const { return N1; }
    QMenu *windowMenu() const { return N4; }
    TKyofrmMainMenu *mainMenu() const;
    TfrmBackUp *backUpWindow() const;
    TConfigForm *configForm() const;
    // The food library of this run (nullptr when the start failed).
    TKyoRyouriFiles *foodLibrary() const { return m_foods.get(); }
    TKyoListRy *foodLibraryWindow() const;
    // The set-menu library of this run (nullptr when the start failed).
    TKyoKoFiles *setMenuLibrary() const { return m_setMenus.get(); }
    TKyoListKo *setMenuLibraryWindow() const;

    // How a child window may be sized: windows laid out for one size (main menu, backup) are never
    // maximised, whatever the window before them was.
    enum ChildLayout { clResizable, clFixed };
    // Puts a window into the frame and lists it under "ウィンドウ" until it is destroyed.
    QMdiSubWindow *addChildWindow(QWidget *window, const QString &caption, ChildLayout layout = clResizable);
    // A window that needs every other one closed (settings, backup, ingredient data) is open: the
    // system menu is off until it is destroyed, however it was closed, and then the main menu comes back.
    void exclusiveOpened(QWidget *window);

    // Closes every child window except the spared ones. Returns false (and stops) as soon as a window
    // declines to close, so that the operation that asked is cancelled instead of asking forever.
    bool AllWindowClose(const QString &exclFrm = QString());
    void MenuItemDisable();
    void MenuItemEnable();

    // Whether this edition has the ingredient master window.
    bool hasIngredientData() const { return true; }
    // The ingredient selection window while it is open.
    TZaiSctFrm *ingredientWindow() const;
    // The ingredient selection window closed: the system menu and the main menu come back.
    void ingredientDataClosed();

    // Restore support: drops every connection and library, then opens them again on the (restored)
    // data. reloadData() with restored true also resets the work databases; it returns whether the
    // data opened, which also repairs a failed start.
    void releaseData();
    bool reloadData(bool restored);
    // The data folder for this program alone (restore) and back to shared use. False with *why (the
    // programs that use it) when others are on it.
    [[nodiscard]] bool takeDataFolder(QString *why);
    void shareDataFolder();
    // An exclusive window went away: the system menu and the main menu come back (not after a failed
    // start that no restore repaired).
    void exclusiveClosed();

    // What the progress window says while the data databases are compacted at exit.
    static QString compactionLabel(int done, int total);

    // With the data on a server: the backup window works on the data folder's files only, so it
    // refuses with this text instead of acting on them.
    static QString serverRefusal();
    // With the data on a server: the session that tells this program of other programs' library
    // commits (nullptr on the data folder, or when it could not be opened; the log says why).
    VTLibraryWatch *libraryWatch() const { return m_watch.get(); }

    // Answers the exit question without asking (scripted runs).
    void setExitConfirmed(bool confirmed) { m_exitConfirmed = confirmed; }

public slots:
    void MainMenuShow();
    void ShowFoodLibrary();
    void ShowSetMenuLibrary();
    void ShowIngredientData();
    void ShowBackUpFromMenu();
    void ShowBackUp();
    void ShowSettings();
    void ShowVersion();

signals:
    void started(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormDestroy();
    bool FormCloseQuery();
    bool loadData(const std::function<void(const QString &)> &message, const std::function<void()> &step);
    void WndMenuAdd(QMdiSubWindow *window, const QString &caption);
    void WndMenuDel(QMdiSubWindow *window);
    // Message 39 and closing every other window; false when the user declined or a window stayed.
    bool askAllClosed(const QString &spare);
    // Shows a library window, placing it the first time.
    void showLibrary(QWidget *window, bool created, const QSize &size);
    // Opens the listening session after the data has opened (server only).
    void watchLibraries();
    void libraryChanged(const QString &library);
    void reloadChangedLibraries();

    QMdiArea *m_mdi = nullptr;
    QMenu *N1 = nullptr;
    QMenu *N4 = nullptr;
    bool m_shownOnce = false;
    bool m_exitConfirmed = false;
    bool m_destroying = false;
    QString m_startError;
    QPointer<TKyofrmMainMenu> m_mainMenu;
    QPointer<TfrmBackUp> m_backUp;
    QPointer<TConfigForm> m_config;
    QPointer<TKyoListRy> m_foodLib;
    QPointer<TKyoListKo> m_setMenuLib;
    QPointer<TZaiSctFrm> m_zaiSct;

    std::unique_ptr<VTErr> m_log;
    std::unique_ptr<VTDataLock> m_dataLock;
    std::unique_ptr<TVortana> m_app;
    std::unique_ptr<TNutritionPropertys> m_catalogue;
    std::unique_ptr<TGunList> m_gun;
    std::unique_ptr<TTouList> m_tou;
    std::unique_ptr<TZinList> m_zin;
    std::unique_ptr<TVTClipBord> m_clipboard;
    std::unique_ptr<TKyoRyouriFiles> m_foods;
    std::unique_ptr<TKyoKoFiles> m_setMenus;
    std::unique_ptr<VTLibraryWatch> m_watch;
    // Libraries changed by another program and not yet read again.
    QStringList m_changedLibraries;
    bool m_reloadScheduled = false;
};
