// The maintenance commands of the selection window: edit, create, delete, print, moving foods to
// another group by dragging them onto a tree, and closing with the recalculation.

#include "ui/ingredients/TZaiSctFrm.h"

#include "core/TVortana.h"
#include "core/VTMessages.h"
#include "ingredients/TZaiListModel.h"
#include "ingredients/TZaiReculc.h"
#include "ingredients/TZaiStore.h"
#include "reports/TVSKPdf.h"
#include "reports/TZaiPrint.h"
#include "reports/gui/TPDFViewer.h"
#include "reports/pdf/TPDFException.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TProgres.h"
#include "ui/core/VTMessageBox.h"
#include "ui/ingredients/TFrmZaiEdit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// These must equal the roles in TZaiSctFrm.cpp, because the tree nodes built there store their
// level and codes under them.
constexpr int LevelRole = Qt::UserRole;
constexpr int CodesRole = Qt::UserRole + 1;

} // namespace

void TZaiSctFrm::CreateCommands()
{
    // Command buttons never take focus when clicked; the accessible name is the caption without
    // spaces, so "編 集" becomes "編集".
    auto button = [this](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAccessibleName(QString(text).remove(u' '));
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    BtnEdit = button(QStringLiteral("編 集"), QStringLiteral("BtnEdit"));
    BtnDelete = button(QStringLiteral("削 除"), QStringLiteral("BtnDelete"));
    BtnNew = button(QStringLiteral("材料作成"), QStringLiteral("BtnNew"));
    BtnPrint = button(QStringLiteral("材料一覧表"), QStringLiteral("BtnPrint"));
    BtnClose = button(QStringLiteral("閉じる"), QStringLiteral("BtnClose"));
    // The four commands go left of the stretch the constructor put into the bar; the close button
    // goes after it, at the right edge.
    m_buttonBar->insertWidget(0, BtnEdit);
    m_buttonBar->insertWidget(1, BtnDelete);
    m_buttonBar->insertWidget(2, BtnNew);
    m_buttonBar->insertWidget(3, BtnPrint);
    m_buttonBar->addWidget(BtnClose);
    // ListActivated and ListDeleteKey check these enabled states, so while they are disabled Enter
    // and Delete on the list do nothing.
    BtnEdit->setEnabled(false);
    BtnDelete->setEnabled(false);
    connect(BtnEdit, &QPushButton::clicked, this, &TZaiSctFrm::OpenSelected);
    connect(BtnDelete, &QPushButton::clicked, this, &TZaiSctFrm::DeleteSelected);
    connect(BtnNew, &QPushButton::clicked, this, &TZaiSctFrm::CreateNew);
    connect(BtnPrint, &QPushButton::clicked, this, &TZaiSctFrm::PrintList);
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() { SelectionChanged(); });

    // Each tree only accepts drops, and its viewport is filtered so this object sees the drag and
    // drop events arriving on it.
    for (QTreeWidget *t : {TreeGun, TreeTou, TreeZin}) {
        t->setAcceptDrops(true);
        t->viewport()->setAcceptDrops(true);
        t->setDragDropMode(QAbstractItemView::DropOnly);
        t->viewport()->installEventFilter(this);
    }
    setObjectName(QStringLiteral("ZaiSctFrm"));
}

void TZaiSctFrm::ListActivated()
{
    // Opening also needs exactly one selected food; OpenSelected ignores a multiple selection.
    if (BtnEdit && BtnEdit->isEnabled())
        OpenSelected();
}

void TZaiSctFrm::ListDeleteKey()
{
    if (BtnDelete && BtnDelete->isEnabled())
        DeleteSelected();
}

QList<TFrmZaiEdit *> TZaiSctFrm::editors() const
{
    QList<TFrmZaiEdit *> out;
    // Editors are tracked through QPointer, so closed and deleted editors read as null and are
    // left out.
    for (const QPointer<TFrmZaiEdit> &e : m_editors)
        if (e)
            out.append(e);
    return out;
}

void TZaiSctFrm::OpenEditor(int pecNo)
{
    // CreateNew passes 0 here; any other value is the record number of the food to edit.
    auto *editor = new TFrmZaiEdit(pecNo);
    m_editors.append(editor);
    // Each save reloads the list with the current filter, so the edit shows at once.
    connect(editor, &TFrmZaiEdit::saved, this, [this]() { Refresh(); });
    // The editor's parent is a subwindow when it placed itself in the frame; otherwise it is shown
    // as its own window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(editor->parentWidget())) {
        sub->show();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    } else {
        editor->show();
    }
}

void TZaiSctFrm::OpenSelected()
{
    const QList<int> chosen = SelectedPecNos();
    if (chosen.size() == 1)
        OpenEditor(chosen.first());
}

void TZaiSctFrm::CreateNew()
{
    OpenEditor(0);
}

void TZaiSctFrm::DeleteSelected()
{
    const QList<int> chosen = SelectedPecNos();
    // Record numbers and captions are read in the same sorted row order, so captions[i] names
    // chosen[i] in the warning loop below.
    const QStringList captions = SelectedCaptions();
    if (chosen.isEmpty())
        return;
    // The default answer is No; any answer other than Yes cancels.
    if (VTMessageBox::confirmation(Label1->text() + u' ' + VTMessages::Msg14, VTMessageBox::YesNo, VTCommon::mrNo, this)
        != VTCommon::mrYes)
        return;
    TVortana *app = TVortana::instance();
    QList<int> deleted, refused;
    QString err;
    // If the whole call fails, err is shown and the list stays as it was; otherwise the store
    // fills deleted and refused.
    if (!app || !app->RWCon() || !TZaiStore::Delete(*app->RWCon(), chosen, &deleted, &refused, &err)) {
        VTMessageBox::error(QStringLiteral("材料を削除できませんでした。\r") + err, VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    // Each refused food gets its own warning naming its caption.
    for (int i = 0; i < chosen.size(); ++i)
        if (refused.contains(chosen[i]))
            VTMessageBox::warning(VTMessages::Msg1 + captions[i] + VTMessages::Msg1 + VTMessages::Msg18, VTMessageBox::OK,
                                  VTCommon::mrOK, this);
    // Only the deleted rows leave the list, without a reload; refused ones stay.
    m_model->removeFoods(deleted);
}

void TZaiSctFrm::PrintList()
{
    if (m_model->rowCount() == 0) {
        VTMessageBox::warning(QStringLiteral("印刷対象の材料がありません。"), VTMessageBox::OK, VTCommon::mrOK, this);
        return;
    }
    // The printed list is chosen exactly as the list on screen.
    TZaiPrint::Filter filter;
    filter.Search = m_query.Search;
    filter.SearchNameOnly = true;
    const TZaiSctQuery::Node &n = m_query.Chosen;
    switch (n.tab) {
    case TZaiSctQuery::tbGun:
        // The root of the food-group tree leaves the group filter unset; a group node with no
        // codes passes {-1}, so the filter is never empty for a node.
        if (n.level != TZaiSctQuery::nlRoot)
            filter.SyouCds = n.codes.isEmpty() ? QList<int>{-1} : n.codes;
        break;
    case TZaiSctQuery::tbTou:
        // For the exchange trees, a root gives code 0 and a group gives its single code.
        filter.TouCd = n.level == TZaiSctQuery::nlRoot ? 0 : n.codes.value(0);
        break;
    case TZaiSctQuery::tbZin:
        filter.ZinCd = n.level == TZaiSctQuery::nlRoot ? 0 : n.codes.value(0);
        break;
    }
    TCalcFlags flags;
    flags.Title1 = m_query.SubTitle;
    flags.PageSize = psA3yoko;
    // The cursor is restored after the try block, so a TPDFException does not leave the wait
    // cursor set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString err;
    bool ok = false;
    try {
        TZaiPrint print;
        std::unique_ptr<TVSKPdf> pdf = print.PrintMain(flags, filter);
        // A print error takes precedence over a viewer error; a null PDF with no error leaves ok
        // false, so the message is shown with an empty err.
        if (!print.ok())
            err = print.lastError();
        else if (pdf)
            ok = TPDFViewer::ShowPDF(*pdf, &err);
    } catch (const TPDFException &e) {
        err = e.message();
    }
    QApplication::restoreOverrideCursor();
    if (!ok)
        VTMessageBox::error(QStringLiteral("材料一覧表を作成できませんでした。\r") + err, VTMessageBox::OK, VTCommon::mrOK, this);
}

bool TZaiSctFrm::MoveToNode(const QList<int> &pecNos, QTreeWidgetItem *node)
{
    // Only group-level nodes take foods; roots and the food-group tree's major headings refuse
    // them.
    if (!node || pecNos.isEmpty() || node->data(0, LevelRole).toInt() != TZaiSctQuery::nlGroup)
        return false;
    const QTreeWidget *t = node->treeWidget();
    // The target tree decides which classification is rewritten: the diabetes tree sets the
    // diabetes group, the kidney tree the kidney group, any other the food group.
    const TZaiStore::Group group = t == TreeTou ? TZaiStore::grDiabetes : t == TreeZin ? TZaiStore::grKidney : TZaiStore::grFood;
    const int code = node->data(0, CodesRole).toList().value(0).toInt();
    TVortana *app = TVortana::instance();
    QString err;
    if (!app || !app->RWCon() || !TZaiStore::SetGroup(*app->RWCon(), pecNos, group, code, &err))
        return false;
    // The moved foods are removed from the list directly rather than by a reload.
    m_model->removeFoods(pecNos);
    return true;
}

bool TZaiSctFrm::TreeDragEvent(QTreeWidget *tree, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        // DragEnter is accepted anywhere so that DragMove events follow; each move then accepts
        // only over a group node, so the cursor shows where a drop would land.
        QTreeWidgetItem *node = tree->itemAt(e->position().toPoint());
        // Only foods from this list, and only onto a node that stands for one group.
        const bool ok = e->source() == ListView1 && !TZaiListModel::pecNosOf(e->mimeData()).isEmpty()
                        && (event->type() == QEvent::DragEnter
                            || (node && node->data(0, LevelRole).toInt() == TZaiSctQuery::nlGroup));
        if (ok) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (e->source() != ListView1) {
            e->ignore();
            return true;
        }
        const QList<int> foods = TZaiListModel::pecNosOf(e->mimeData());
        QTreeWidgetItem *node = tree->itemAt(e->position().toPoint());
        e->setDropAction(Qt::CopyAction); // the list removes the moved foods itself
        e->accept();
        // The drop is already accepted here; if the node is no group or the store fails, nothing
        // changes.
        MoveToNode(foods, node);
        return true;
    }
    default:
        return false;
    }
}

void TZaiSctFrm::closeEvent(QCloseEvent *event)
{
    // The editors opened from here go first, each asking to save; one that stays keeps this open.
    for (TFrmZaiEdit *e : editors()) {
        // An editor inside the frame is closed through its subwindow, so the frame window closes
        // with it.
        QWidget *w = e->parentWidget() && qobject_cast<QMdiSubWindow *>(e->parentWidget()) ? e->parentWidget() : e;
        // A refused close, such as a cancelled save prompt, stops here; editors already closed
        // stay closed.
        if (!w->close()) {
            event->ignore();
            return;
        }
    }
    TVortana *app = TVortana::instance();
    if (app && app->RWCon()) {
        int pending = 0;
        QString err;
        // Recalculation runs only when the store reports pending work; if that check fails,
        // nothing runs.
        if (TZaiReculc::Pending(*app->RWCon(), &pending, &err) && pending > 0) {
            TProgres progress(window());
            TZaiReculc::Progress p;
            p.begin = [&progress](int steps) {
                progress.SetFormCaption(QStringLiteral("再計算中"));
                progress.SetLabelCaption(QStringLiteral("データ量により数分かかる場合があります。"));
                // The maximum is one step more than the store's count because begin already
                // advances once: 10 steps give a maximum of 11, with 1 shown at start.
                progress.SetMaxValue(steps + 1);
                progress.show();
                progress.IncValue();
            };
            p.step = [&progress]() { progress.IncValue(); };
            p.end = [&progress]() { progress.hide(); };
            int lines = 0;
            // A failure is only reported; the close still goes ahead.
            if (!TZaiReculc::Reculc(*app->RWCon(), &lines, &err, p))
                VTMessageBox::error(QStringLiteral("再計算できませんでした。次に閉じるときにもう一度行います。\r") + err,
                                    VTMessageBox::OK, VTCommon::mrOK, this);
        }
    }
    event->accept();
    // However the window is closed (its button, the frame's close box, Esc), the frame gets its menus back.
    if (TKyoMainFrm *frame = TKyoMainFrm::instance())
        frame->ingredientDataClosed();
}
