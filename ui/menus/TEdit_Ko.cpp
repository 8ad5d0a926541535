/*
 * A list window (TListRy) over a set menu's foods, with a totals tree as a third splitter pane and
 * a set of command actions, each mirrored by a button. The TKyoKoEditSession owned in m_session
 * does the editing. After each session call the window rebuilds the list, refills the totals and
 * reapplies the action states from TKyoKoEditRules. The constructor and takeSession attach a
 * session and run showSetMenu. DataChange marks the session edited. Closing asks the open food
 * editors first, then whether to save, and only then runs closeSession, which detaches the foods
 * collection from the list before the session closes.
 */
#include "ui/menus/TEdit_Ko.h"

#include "reports/TMeisaiPrint.h"
#include "ui/calculation/TKyoVTCalc.h"
#include "ui/core/VTShowReport.h"

#include "calculation/TCalcFlags.h"
#include "core/TNutritionPropertys.h"
#include "core/VTCommon.h"
#include "core/VTMessages.h"
#include "documents/TVTFile.h"
#include "documents/TVTFiles.h"
#include "menus/TKyoKoEditRules.h"
#include "menus/TKyoKoEditSession.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoRyouriFile.h"
#include "menus/TKyoKo_RyouriFiles.h"
#include "reports/TNPTypes.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTCaption.h"
#include "ui/core/VTMessageBox.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TEditRyouri.h"
#include "ui/documents/TInputName.h"
#include "ui/documents/TVTFileView.h"
#include "ui/menus/TchgQuantity.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>

// session->Foods() is read before the move into m_session, because the base class is built before
// any member.
TEdit_Ko::TEdit_Ko(std::unique_ptr<TKyoKoEditSession> session, QWidget *parent)
    : TListRy(session->Foods(), parent, FolderPane::Hidden)
    , m_session(std::move(session))
{
    setObjectName(QStringLiteral("Edit_Ko"));
    // The widget is deleted once a close has been accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    UsingVTFileType = ftKyoCook;
    m_session->Attach(this);

    // One flat list: the folder tree and its search are not shown (FolderPane::Hidden).
    TotalList = new QTreeWidget(Splitter5);
    TotalList->setObjectName(QStringLiteral("TotalList"));
    TotalList->setAccessibleName(QStringLiteral("合計"));
    TotalList->setColumnCount(2);
    TotalList->setHeaderLabels({QStringLiteral("栄養素"), QStringLiteral("合計")});
    TotalList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    TotalList->setRootIsDecorated(false);
    TotalList->setUniformRowHeights(true);
    TotalList->setSelectionMode(QAbstractItemView::NoSelection);
    TotalList->setColumnWidth(0, 150);
    TotalList->setColumnWidth(1, 90);
    TotalList->setMinimumWidth(200);
    Splitter5->addWidget(TotalList);
    Splitter5->setStretchFactor(2, 0);
    // Stretch factor 0 gives extra width to the list rather than the totals; the first pane gets 0
    // pixels, so it stays hidden.
    Splitter5->setSizes({0, 760, 260});

    createEditActions();
    layoutButtons();
    ListView1->setAccessibleName(QStringLiteral("食品"));

    showSetMenu();
}

void TEdit_Ko::showSetMenu()
{
    InitList();
    MakeTree();
    fillTotals();
    // The caption comes from the set menu, or is "セットメニュー" when the session has none.
    WindowCreate(ParentKo() ? ParentKo()->EditWindowCaption() : QStringLiteral("セットメニュー"));
}

void TEdit_Ko::takeSession(std::unique_ptr<TKyoKoEditSession> session)
{
    // Whatever the last set menu left behind goes: its rows and totals, the sort, widths, scrolling
    // and search of the list, the selection (and with it the commands and the information panel),
    // and the panes' sizes. The unsaved mark is the new session's.
    m_session = std::move(session);
    m_session->Attach(this);
    // Cleared so that the next close asks and stores again, as for a live set menu.
    m_documentGone = false;
    // The list is pointed at the new foods before resetView and showSetMenu rebuild from them.
    SetRyFs(m_session->Foods());
    resetView();
    TotalList->clear();
    TotalList->setColumnWidth(0, 150);
    TotalList->setColumnWidth(1, 90);
    TotalList->verticalScrollBar()->setValue(0);
    TotalList->horizontalScrollBar()->setValue(0);
    // A print menu still open from the last set menu would otherwise act on the new one.
    if (QMenu *menu = PrintBtn->menu())
        menu->hide();
    Splitter5->setSizes({0, 760, 260});
    // The constructor's fill is done again here, so the next show need not fill the totals again.
    m_shownBefore = false;
    showSetMenu();
}

TEdit_Ko::~TEdit_Ko()
{
    // The collection goes with the session: the window lets go of it first.
    closeSession(false);
}

TKyoKoFile *TEdit_Ko::ParentKo() const
{
    return m_session ? m_session->SetMenu() : nullptr;
}

void TEdit_Ko::createEditActions()
{
    struct Def
    {
        EditAction id;
        const char *name;
        QString text;
        QKeySequence key;
    };
    // Action id, object name, caption and shortcut; only up and down have keys, Alt+Up and
    // Alt+Down.
    const Def defs[] = {
        {eaSave, "Save", QStringLiteral("保存"), QKeySequence()},
        {eaFind, "FindRy", QStringLiteral("食品検索"), QKeySequence()},
        {eaCalc, "Calc", QStringLiteral("栄養価集計"), QKeySequence()},
        {eaQuantity, "ChgQuantity", QStringLiteral("分量変更"), QKeySequence()},
        {eaUp, "SortUp", QStringLiteral("上へ"), QKeySequence(Qt::ALT | Qt::Key_Up)},
        {eaDown, "SortDown", QStringLiteral("下へ"), QKeySequence(Qt::ALT | Qt::Key_Down)},
        {eaPrintDetail, "PrintMeisai", QStringLiteral("セットメニュー明細表"), QKeySequence()},
        {eaPrintDetail2, "PrintMeisai2", QStringLiteral("セットメニュー明細表(３大栄養素＋食塩相当量)"), QKeySequence()},
    };
    for (const Def &d : defs) {
        auto *a = new QAction(d.text, this);
        a->setObjectName(QString::fromLatin1(d.name));
        a->setShortcut(d.key);
        // Alt+arrow fires only while focus is inside this window, so several open editors do not
        // compete for it.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        // Filled for every EditAction here; applyFlags treats an empty slot as "not created yet".
        m_editActions[d.id] = a;
    }
    connect(m_editActions[eaSave], &QAction::triggered, this, &TEdit_Ko::SaveExecute);
    connect(m_editActions[eaCalc], &QAction::triggered, this, &TEdit_Ko::CalcExecute);
    connect(m_editActions[eaQuantity], &QAction::triggered, this, &TEdit_Ko::QuantityExecute);
    connect(m_editActions[eaUp], &QAction::triggered, this, &TEdit_Ko::UpExecute);
    connect(m_editActions[eaDown], &QAction::triggered, this, &TEdit_Ko::DownExecute);
    connect(m_editActions[eaPrintDetail], &QAction::triggered, this, [this]() { PrintExecute(rpMeisai); });
    connect(m_editActions[eaPrintDetail2], &QAction::triggered, this, [this]() { PrintExecute(rpMeisai2); });
    // In the constructor these virtual calls resolve to TEdit_Ko's own versions, so subclass
    // overrides take effect only through later calls.
    m_editActions[eaCalc]->setEnabled(calculationAvailable());
    m_editActions[eaPrintDetail]->setEnabled(reportsAvailable());
    m_editActions[eaPrintDetail2]->setEnabled(reportsAvailable());
    // Foods only: a set menu holds no folders, and its foods are created with "食品作成".
    action(acFolderCreate)->setEnabled(false);
    action(acFolderCreate)->setVisible(false);
}

void TEdit_Ko::layoutButtons()
{
    // Each button triggers its action and follows its enabled state through QAction::changed;
    // follow() copies the initial state. NoFocus leaves keyboard focus on the list.
    auto button = [](QAction *a, QWidget *parent, const QString &name, const QString &caption) {
        auto *b = new VTCommandButton(caption, parent);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        auto follow = [b, a]() { b->setEnabled(a->isEnabled()); };
        connect(a, &QAction::changed, b, follow);
        follow();
        return b;
    };
    SaveBtn = button(m_editActions[eaSave], m_buttonBar, QStringLiteral("SaveBtn"), QStringLiteral("保存"));
    FindBtnRy = button(m_editActions[eaFind], m_buttonBar, QStringLiteral("FindRyBtn"), QStringLiteral("食品検索"));
    CalcBtn = button(m_editActions[eaCalc], m_buttonBar, QStringLiteral("CalcBtn"), QStringLiteral("栄養価集計"));
    UpBtn = button(m_editActions[eaUp], m_buttonBar, QStringLiteral("UpBtn"), QStringLiteral("▲"));
    DownBtn = button(m_editActions[eaDown], m_buttonBar, QStringLiteral("DownBtn"), QStringLiteral("▼"));
    UpBtn->setToolTip(QStringLiteral("上へ (Alt+↑)"));
    DownBtn->setToolTip(QStringLiteral("下へ (Alt+↓)"));
    UpBtn->setFixedWidth(36);
    DownBtn->setFixedWidth(36);
    // FindExecute is virtual and does nothing here; subclasses supply the finder.
    connect(m_editActions[eaFind], &QAction::triggered, this, [this]() { FindExecute(); });

    PrintBtn->setText(QStringLiteral("明細表印刷"));
    auto *printMenu = new QMenu(PrintBtn);
    printMenu->setObjectName(QStringLiteral("PrintMenu"));
    printMenu->addAction(m_editActions[eaPrintDetail]);
    printMenu->addAction(m_editActions[eaPrintDetail2]);
    PrintBtn->setMenu(printMenu);
    PrintBtn->setEnabled(reportsAvailable());
    setFileCreateCaption(QStringLiteral("食品作成"));

    // The bar of the set-menu editor: copy, cut and paste stay on their keys and the list menu.
    auto *bar = static_cast<QHBoxLayout *>(m_buttonBar->layout());
    // removeWidget only detaches the buttons; the bar's other items are then deleted, and deleting
    // a layout item leaves its widget alive. The buttons are re-added in the set-menu order, with
    // Close after the stretch.
    for (QPushButton *b : {FileCreateBtn, FolderCreateBtn, CopyBtn, CutBtn, PastBtn, PrintBtn, CloseBtn})
        bar->removeWidget(b);
    while (QLayoutItem *item = bar->takeAt(0))
        delete item;
    // These buttons are hidden, but their actions stay on their keys and in the list menu.
    for (QPushButton *b : {FolderCreateBtn, CopyBtn, CutBtn, PastBtn})
        b->hide();
    for (QPushButton *b : {SaveBtn, PrintBtn, FindBtnRy, FileCreateBtn, CalcBtn, UpBtn, DownBtn})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(CloseBtn);

    DeleteBtn->setText(QStringLiteral("食品削除"));
    QuantityBtn = button(m_editActions[eaQuantity], m_infoPanel, QStringLiteral("QuantityBtn"), QStringLiteral("分量変更"));
    auto *grid = static_cast<QGridLayout *>(m_infoPanel->layout());
    // QuantityBtn goes into whichever row layout of the info panel holds DeleteBtn.
    for (int i = 0; i < grid->count(); ++i)
        if (QLayout *row = grid->itemAt(i)->layout(); row && row->indexOf(DeleteBtn) >= 0)
            static_cast<QHBoxLayout *>(row)->addWidget(QuantityBtn);

    // Every button is known to assistive tools by its caption (the arrows by what they do).
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAccessibleName(b->text());
    UpBtn->setAccessibleName(QStringLiteral("上へ"));
    DownBtn->setAccessibleName(QStringLiteral("下へ"));
}

// ---- list and totals --------------------------------------------------------------------------

void TEdit_Ko::MakeList(int rootCode)
{
    // The base builds the rows; all top-level items are taken out, sorted by SortNo and put back.
    // For example, SortNo 3, 1, 2 becomes 1, 2, 3; the stable sort keeps equal numbers, and rows
    // that are not set-menu foods (position 0), in the base order.
    TListRy::MakeList(rootCode);
    // The foods in their order in the set menu.
    QList<QTreeWidgetItem *> rows;
    while (ListView1->topLevelItemCount() > 0)
        rows.append(ListView1->takeTopLevelItem(0));
    auto position = [this](const QTreeWidgetItem *item) {
        const auto *food = dynamic_cast<const TKyoKoRyouriFile *>(docOf(item));
        return food ? food->SortNo() : 0;
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return position(a) < position(b); });
    ListView1->addTopLevelItems(rows);
}

void TEdit_Ko::fillTotals()
{
    TotalList->clear();
    const TNutritionPropertys *catalogue = TNutritionPropertys::instance();
    // Without a nutrient catalogue or a session, the totals stay empty.
    if (!catalogue || !m_session)
        return;
    QList<QTreeWidgetItem *> rows;
    for (const TKyoKoEditSession::Total &t : m_session->Totals(*catalogue)) {
        auto *row = new QTreeWidgetItem({t.name, t.text});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // The field is kept on the row so the total can be traced back to its nutrient.
        row->setData(0, Qt::UserRole, t.field);
        rows.append(row);
    }
    TotalList->addTopLevelItems(rows);
}

void TEdit_Ko::DataChange(TVTFile *chgRoot)
{
    TListRy::DataChange(chgRoot);
    // Every data change the list reports marks the set menu unsaved before the totals are
    // refilled.
    if (m_session)
        m_session->MarkEdited();
    fillTotals();
}

void TEdit_Ko::showEvent(QShowEvent *event)
{
    TListRy::showEvent(event);
    // The totals were filled a moment ago by the constructor; a later show catches up with what changed
    // while the window was hidden.
    if (m_shownBefore)
        fillTotals();
    m_shownBefore = true;
    // Rerun on each show, when virtual availability hooks resolve to the final class.
    applyFlags();
}

// ---- selection --------------------------------------------------------------------------------

void TEdit_Ko::SelectionChanged()
{
    TListRy::SelectionChanged();
    applyFlags();
}

void TEdit_Ko::applyFlags()
{
    // SelectionChanged can arrive before createEditActions has filled m_editActions.
    if (!m_editActions[eaQuantity])
        return;
    QList<TVTFileType> types;
    // When the list is not the current pane, the flags are computed for an empty selection.
    if (listIsCurrent())
        for (const TVTFile *f : SelectedFiles())
            types.append(f->FileType());
    const TKyoKoEditRules::Flags f = TKyoKoEditRules::ActionFlags(types);
    action(acOpen)->setEnabled(f.open && foodEditorAvailable());
    action(acReName)->setEnabled(f.rename);
    action(acFileDelete)->setEnabled(f.remove);
    action(acVTCopy)->setEnabled(f.copy);
    action(acCut)->setEnabled(f.cut);
    action(acExpFile)->setEnabled(f.exportFile);
    // Folder creation stays off whatever the rules say.
    action(acFolderCreate)->setEnabled(false);
    action(acFileCreate)->setEnabled(foodEditorAvailable());
    m_editActions[eaQuantity]->setEnabled(f.quantity);
    m_editActions[eaUp]->setEnabled(f.up);
    m_editActions[eaDown]->setEnabled(f.down);
}

void TEdit_Ko::selectFood(int code)
{
    // A code no longer in the list (for example a food that was removed) leaves the selection as
    // it is.
    QTreeWidgetItem *item = ListItem(code);
    if (!item)
        return;
    ListView1->clearSelection();
    ListView1->setCurrentItem(item);
    item->setSelected(true);
    ListView1->scrollToItem(item);
    // Called directly so that the action states follow the new selection.
    SelectionChanged();
}

// ---- commands ---------------------------------------------------------------------------------

void TEdit_Ko::showError(const QString &text)
{
    VTMessageBox::error(text, VTMessageBox::OK, VTCommon::mrOK, this);
}

void TEdit_Ko::moveSelected(bool up)
{
    const QList<TVTFile *> sel = SelectedFiles();
    // Moving works on exactly one selected food.
    if (sel.size() != 1 || !m_session)
        return;
    // The code is kept because MakeList replaces every item; the food is found again by it
    // afterwards.
    const int code = sel.first()->FileCode();
    const bool moved = up ? m_session->MoveUp(sel.first()) : m_session->MoveDown(sel.first());
    // A refused move with no error text is silent; the list is rebuilt either way.
    if (!moved && !m_session->lastError().isEmpty())
        showError(QStringLiteral("食品の順番を変更できませんでした。\r") + m_session->lastError());
    MakeList(0);
    selectFood(code);
}

void TEdit_Ko::UpExecute()
{
    // Public slots can be called without the action, so its enabled state is checked again here.
    if (m_editActions[eaUp]->isEnabled())
        moveSelected(true);
}

void TEdit_Ko::DownExecute()
{
    if (m_editActions[eaDown]->isEnabled())
        moveSelected(false);
}

void TEdit_Ko::QuantityExecute()
{
    if (!m_editActions[eaQuantity]->isEnabled())
        return;
    TchgQuantity dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    BatchChangeTheQuantity(dialog.percent());
}

void TEdit_Ko::BatchChangeTheQuantity(int percent)
{
    if (!m_session)
        return;
    // Codes are collected first because MakeList replaces the items; the same foods are reselected
    // by code.
    QList<int> codes;
    for (const TVTFile *f : SelectedFiles())
        codes.append(f->FileCode());
    TKyoKoEditSession::BatchResult r;
    {
        // The list is refreshed once, after every food has been scaled.
        QPointer<QObject> previous;
        // previous is a QPointer, so it is null if that form was destroyed during the batch.
        if (VTFs) {
            previous = VTFs->ActiveForm;
            VTFs->ActiveForm = this;
        }
        r = m_session->BatchChangeTheQuantity(SelectedFiles(), percent);
        if (VTFs)
            VTFs->ActiveForm = previous;
    }
    MakeList(0);
    fillTotals();
    ListView1->clearSelection();
    for (int code : std::as_const(codes))
        if (QTreeWidgetItem *item = ListItem(code))
            item->setSelected(true);
    SelectionChanged();
    // Each refusal gets its own message, while all failures are joined into one.
    for (const QString &m : std::as_const(r.refused))
        showError(m);
    if (!r.failed.isEmpty())
        showError(QStringLiteral("分量を変更できませんでした。\r") + r.failed.join(u'\r'));
}

bool TEdit_Ko::saveNamed()
{
    TKyoKoFile *set = ParentKo();
    if (!set || !m_session)
        return false;
    TInputName names(this, set);
    // Cancelled: nothing was stored, so the changes stay marked unsaved.
    if (names.exec() != VTCommon::mrOK)
        return false;
    bool stored = m_session->Save(names.fileName());
    // Only a set menu changed by others triggers the question; Yes overwrites their version and
    // retries the save once.
    if (!stored && set->ChangedByOthers()) {
        // No keeps the other program's version as it is stored; the edits stay in the window.
        if (VTMessageBox::confirmation(TEditRyouri::changedByOthersQuestion(set->FileName()), VTMessageBox::YesNo, VTCommon::mrNo,
                                       this)
            != VTCommon::mrYes)
            return false;
        set->OverwriteOthers();
        stored = m_session->Save(names.fileName());
    }
    // The error shown is the session's last, from whichever attempt failed.
    if (!stored) {
        showError(QStringLiteral("セットメニューを保存できませんでした。\r") + m_session->lastError());
        return false;
    }
    // After a store the caption is refreshed both on the widget and on its MDI subwindow, if it
    // sits in one.
    const QString caption = set->EditWindowCaption();
    setWindowTitle(caption);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setWindowTitle(caption);
    return true;
}

void TEdit_Ko::SaveExecute()
{
    // The confirmation defaults to Yes; No stores nothing and keeps the unsaved mark.
    if (VTMessageBox::confirmation(VTMessages::Msg3, VTMessageBox::YesNo, VTCommon::mrYes, this) != VTCommon::mrYes)
        return;
    saveNamed();
}

void TEdit_Ko::CalcExecute()
{
    if (!m_session)
        return;
    // The calculation window is opened only on a filled table.
    if (!m_session->FillCalcTable()) {
        showError(QStringLiteral("栄養価を集計できませんでした。\r") + m_session->lastError());
        return;
    }
    showCalculationWindow(m_session->CalcFlags());
}

void TEdit_Ko::PrintExecute(SetMenuReport report)
{
    if (!m_session)
        return;
    if (!m_session->FillCalcTable()) {
        showError(QStringLiteral("明細表を印刷できませんでした。\r") + m_session->lastError());
        return;
    }
    TCalcFlags flags = m_session->ReportFlags();
    // rpMeisai prints on psA3yoko and rpMeisai2 on psA4tate; all other settings come from
    // ReportFlags.
    flags.PageSize = report == rpMeisai ? psA3yoko : psA4tate;
    printSetMenuReport(report, flags);
}

void TEdit_Ko::showCalculationWindow(const TCalcFlags &flags)
{
    TKyoVTCalc::ShowFor(this, flags);
}

void TEdit_Ko::printSetMenuReport(SetMenuReport report, const TCalcFlags &flags)
{
    std::unique_ptr<TMeisaiPrint> print;
    // The report class follows the enum; any value other than rpMeisai selects TKyoMeisaiPrint2.
    if (report == rpMeisai)
        print = std::make_unique<TKyoMeisaiPrint>();
    else
        print = std::make_unique<TKyoMeisaiPrint2>();
    // Nothing is shown when the report cannot load its data.
    if (!print->GetData()) {
        showError(QStringLiteral("明細表を印刷できませんでした。\r") + print->lastError());
        return;
    }
    VTShowReport::Show(*print, flags, this);
}

// ---- documents --------------------------------------------------------------------------------

bool TEdit_Ko::CanOpenDocuments() const
{
    return foodEditorAvailable();
}

void TEdit_Ko::OpenDocument(TVTFile *doc)
{
    // Documents that are not set-menu foods are ignored.
    if (auto *food = dynamic_cast<TKyoKoRyouriFile *>(doc))
        openFoodEditor(food);
}

void TEdit_Ko::openFoodEditor(TKyoKoRyouriFile *food)
{
    // The food editor saves into the set menu's work rows; the list follows through the collection.
    if (food)
        TKyoEditRyouri::OpenFile(food, TKyoMainFrm::instance());
}

bool TEdit_Ko::AcceptsDraggedDocuments(const TCustomDragObject::Payload &payload) const
{
    // If the source form is gone, files is null, so no types are collected and the drop is judged
    // as coming from another collection.
    const TBaseFileForm *source = formById(payload.form);
    const TVTFiles *files = source ? source->GetFiles() : nullptr;
    QList<TVTFileType> types;
    if (files)
        for (int code : payload.codes)
            if (const TVTFile *doc = files->GetItem(code))
                types.append(doc->FileType());
    return TKyoKoEditRules::AcceptsDrop(payload.fromTree, files == VTFs, types);
}

void TEdit_Ko::OperationFailed(FailedOperation op, const QString &name, const QString &detail)
{
    // A failed export is told by the export's own summary.
    if (op != foPaste) {
        TListRy::OperationFailed(op, name, detail);
        return;
    }
    // With an empty name the message speaks of "食品".
    const QString what = name.isEmpty() ? QStringLiteral("食品") : name;
    showError(what + QStringLiteral("を貼り付けできませんでした。\r") + detail);
}

// ---- closing ----------------------------------------------------------------------------------

void TEdit_Ko::closeSession(bool discard)
{
    if (!m_session)
        return;
    // The list drops the foods collection before the session closes it.
    SetRyFs(nullptr);
    m_session->Close(discard);
}

void TEdit_Ko::documentDestroyed()
{
    // Read by closeEvent, which then closes without asking or storing.
    m_documentGone = true;
    if (m_session)
        m_session->SetMenuDestroyed();
}

void TEdit_Ko::closeEvent(QCloseEvent *event)
{
    // Without an open session, the base class handles the close alone.
    if (!m_session || !m_session->IsOpen()) {
        TListRy::closeEvent(event);
        return;
    }
    if (m_documentGone) {
        // Nothing can be stored any more: the foods go with the session, and each food editor is
        // told that its food went (it closes without asking).
        closeSession(true);
        closeAccepted(true);
        TListRy::closeEvent(event);
        return;
    }
    // Every food editor of the set menu is asked first; one that stays keeps the set menu open.
    for (TKyoKoRyouriFile *food : m_session->OpenFoods())
        food->FormClose();
    if (!m_session->OpenFoods().isEmpty()) {
        event->ignore();
        return;
    }
    bool discard = false;
    // An unedited set menu closes without asking.
    if (m_session->Edited()) {
        const int answer = VTMessageBox::confirmation(VTMessages::Msg8, VTMessageBox::YesNoCancel, VTCommon::mrYes, this);
        if (answer == VTCommon::mrYes) {
            // A cancelled name or a failed save keeps the window: nothing would be stored.
            if (!saveNamed()) {
                event->ignore();
                return;
            }
        } else if (answer == VTCommon::mrNo) {
            // Only No discards; Cancel and a failed save leave the window open.
            discard = true;
        } else {
            event->ignore();
            return;
        }
    }
    closeSession(discard);
    // false: the set menu is still alive, and this was an ordinary close.
    closeAccepted(false);
    TListRy::closeEvent(event);
}
