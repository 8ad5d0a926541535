#pragma once

#include <QMainWindow>

#include <memory>

class QMdiArea;
class QMenu;
class TGunList;
class TNutritionPropertys;
class TTouList;
class TVortana;
class TZinList;
class VTDataLock;
class VTErr;

// The frame of the window program: every other window is its child. Creating it runs the start
// sequence behind the title window; a failed step leaves StartingErrorOccurred true, and showing the
// frame then reports the start failure instead of the main menu.
class TKyoMainFrm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TKyoMainFrm(QWidget *parent = nullptr);
    ~TKyoMainFrm() override;

    bool StartingErrorOccurred = true;
    // What failed at start (for the log and the tests); empty after a good start.
    QString startError() const { return m_startError; }

    QMdiArea *mdiArea() const { return m_mdi; }
    QMenu *systemMenu() const { return N1; }
    QMenu *windowMenu() const { return N4; }

    // Closes every child window except the spared ones. Returns false (and stops) when a window
    // declines to close.
    bool AllWindowClose(const QString &exclFrm = QString());
    void MenuItemDisable();
    void MenuItemEnable();

    // Answers the exit question without asking (tests, scripted runs).
    void setExitConfirmed(bool confirmed) { m_exitConfirmed = confirmed; }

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

    QMdiArea *m_mdi = nullptr;
    QMenu *N1 = nullptr;
    QMenu *N4 = nullptr;
    bool m_shownOnce = false;
    bool m_exitConfirmed = false;
    QString m_startError;

    std::unique_ptr<VTErr> m_log;
    std::unique_ptr<VTDataLock> m_dataLock;
    std::unique_ptr<TVortana> m_app;
    std::unique_ptr<TNutritionPropertys> m_catalogue;
    std::unique_ptr<TGunList> m_gun;
    std::unique_ptr<TTouList> m_tou;
    std::unique_ptr<TZinList> m_zin;
};
