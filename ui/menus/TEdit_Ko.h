#pragma once

#include "ui/dishes/TListRy.h"

#include <memory>

class QAction;
class QTreeWidget;
class TKyoKoEditSession;
class TKyoKoFile;
class TKyoKoRyouriFile;
struct TCalcFlags;

// The editor of a set menu: a list window over the foods of the set menu (held in the work tables)
// with one column per nutrient, the totals of the visible nutrients beside it, and the commands to
// reorder, scale, open and create foods, save the set menu, calculate and print it. The folder tree
// of the list window is not shown: a set menu's foods form one flat list.
//
// The window only shows and wires: the editing itself (open, order, scaling, unsaved mark, save,
// close) is TKyoKoEditSession's, the rules of the commands TKyoKoEditRules'. The window owns the
// session; closing the window closes the set menu. It is freed when closed unless closeAccepted()
// keeps it for the next set menu (takeSession).
class TEdit_Ko : public TListRy
{
    Q_OBJECT
public:
    // session: opened (TKyoKoEditSession::Open succeeded).
    TEdit_Ko(std::unique_ptr<TKyoKoEditSession> session, QWidget *parent = nullptr);
    ~TEdit_Ko() override;

    enum EditAction { eaSave, eaFind, eaCalc, eaQuantity, eaUp, eaDown, eaPrintDetail, eaPrintDetail2, eaCount };
    enum SetMenuReport { rpMeisai, rpMeisai2 };

    TKyoKoEditSession *session() const { return m_session.get(); }
    TKyoKoFile *ParentKo() const;
    QAction *editAction(EditAction a) const { return m_editActions[a]; }
    QTreeWidget *totalsView() const { return TotalList; }

    void DataChange(TVTFile *chgRoot) override;
    // The set menu is being destroyed (called from its destructor, before it asks the editor to
    // close): it is let go unread, and the close that follows neither asks nor stores; the food
    // editors open on its foods close the same way.
    Q_INVOKABLE virtual void documentDestroyed();
    void MakeList(int rootCode) override;

public slots:
    // "保存": asks, then the name; the unsaved mark stays unless the set menu was stored.
    void SaveExecute();
    // "分量変更": the quantity window, then every selected food scaled in list order.
    void QuantityExecute();
    // Up (Alt+↑) and down (Alt+↓) for the selected food.
    void UpExecute();
    void DownExecute();
    // "栄養価集計": fills the calculation table from the work rows and hands it to the calculation window.
    void CalcExecute();
    // "明細表印刷": fills the calculation table and prints one of the two set-menu reports.
    void PrintExecute(SetMenuReport report);
    // Scales the given foods (as the quantity window's "実行" does) and shows what was refused.
    void BatchChangeTheQuantity(int percent);

protected:
    bool CanOpenDocuments() const override;
    void OpenDocument(TVTFile *doc) override;
    bool AcceptsDraggedDocuments(const TCustomDragObject::Payload &payload) const override;
    void OperationFailed(FailedOperation op, const QString &name, const QString &detail) override;
    void SelectionChanged() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // "食品検索": the food finder of this editor.
    virtual void FindExecute() {}
    // Opens a food of the set menu in the food editor (a new one for "食品作成").
    virtual void openFoodEditor(TKyoKoRyouriFile *food);
    // Whether the food editor can be started from here.
    virtual bool foodEditorAvailable() const { return true; }
    // Hands the filled calculation table to the calculation window of this editor (one at a time).
    virtual void showCalculationWindow(const TCalcFlags &flags);
    // Prints one of the set-menu reports from the filled calculation table.
    virtual void printSetMenuReport(SetMenuReport report, const TCalcFlags &flags);
    // Whether the calculation window and the reports can be started from here.
    virtual bool calculationAvailable() const { return true; }
    virtual bool reportsAvailable() const { return true; }

    // The name dialog and the save; false when it was cancelled or failed (the user was told).
    bool saveNamed();
    void fillTotals();
    void showError(const QString &text);
    // Ends the editing: the window lets go of the collection, then the session closes.
    void closeSession(bool discard);
    // The close was accepted and the set menu is closed (documentGone: it was destroyed); the window
    // goes unless this keeps it.
    virtual void closeAccepted(bool documentGone) { Q_UNUSED(documentGone) }
    // Makes the window over for another set menu (session opened), as a new window would show it.
    void takeSession(std::unique_ptr<TKyoKoEditSession> session);

    std::unique_ptr<TKyoKoEditSession> m_session;
    QTreeWidget *TotalList;
    QPushButton *SaveBtn;
    QPushButton *FindBtnRy;
    QPushButton *CalcBtn;
    QPushButton *UpBtn;
    QPushButton *DownBtn;
    QPushButton *QuantityBtn;

private:
    // Columns, rows, totals and caption of the session's set menu.
    void showSetMenu();
    void createEditActions();
    void layoutButtons();
    void applyFlags();
    void moveSelected(bool up);
    void selectFood(int code);

    QAction *m_editActions[eaCount] = {};
    bool m_shownBefore = false; // the constructor fills the totals for the first show
    bool m_documentGone = false;
};
