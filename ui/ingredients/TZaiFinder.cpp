/*
 * A food finder tied to one editing window. It reuses the selection window's trees and list, adds
 * an add command and a close button, and reports the selected record numbers through foodsChosen.
 * The add action alone decides whether adding is possible: the button mirrors its enabled state
 * through the changed signal and triggers it when clicked. On its first show the finder lists all
 * foods of the first tab and moves itself beside the owner. Closing emits finderClosed once.
 */
#include "ui/ingredients/TZaiFinder.h"

#include "ui/dishes/TKyoRyFinder.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>

// The base is built without a parent; WindowCreate below places the widget in the frame's window
// area when there is a frame.
TZaiFinder::TZaiFinder(QWidget *owner)
    : TZaiSctFrm(nullptr)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("ZaiFinder"));
    setAttribute(Qt::WA_DeleteOnClose);

    AddZai = new QAction(QStringLiteral("追加"), this);
    AddZai->setObjectName(QStringLiteral("AddZai"));
    AddZai->setEnabled(false);
    connect(AddZai, &QAction::triggered, this, &TZaiFinder::AddZaiExecute);
    QWidget::addAction(AddZai);
    BitBtn12 = new QPushButton(QStringLiteral("追 加"), this);
    BitBtn12->setObjectName(QStringLiteral("BitBtn12"));
    BitBtn12->setAccessibleName(QStringLiteral("追加"));
    BitBtn12->setFocusPolicy(Qt::NoFocus);
    BitBtn12->setEnabled(false);
    connect(BitBtn12, &QPushButton::clicked, AddZai, &QAction::trigger);
    // The button's enabled state always follows the action's, so SelectionChanged only has to
    // update AddZai.
    connect(AddZai, &QAction::changed, BitBtn12, [this]() { BitBtn12->setEnabled(AddZai->isEnabled()); });
    auto *close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setAccessibleName(close->text());
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    m_buttonBar->insertWidget(0, BitBtn12);
    m_buttonBar->addWidget(close);

    // m_owner is a QPointer, so once the owner is destroyed it reads as null; the finder also
    // closes itself then.
    if (owner)
        connect(owner, &QObject::destroyed, this, &QWidget::close);
    // In the frame the finder shows itself at once beside its editor (a later show() changes nothing).
    if (QMdiSubWindow *sub = WindowCreate((owner ? owner->windowTitle() : QString()) + QStringLiteral(" > 材料検索"))) {
        if (QMdiArea *area = sub->mdiArea())
            sub->resize(qMin(900, area->viewport()->width()), qMin(520, area->viewport()->height()));
        sub->show();
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
}

void TZaiFinder::SelectionChanged()
{
    TZaiSctFrm::SelectionChanged();
    // Adding is possible whenever at least one row is selected.
    AddZai->setEnabled(!SelectedPecNos().isEmpty());
}

void TZaiFinder::ListActivated()
{
    // Double-click or Enter adds the selection here instead of opening an editor.
    AddZaiExecute();
}

void TZaiFinder::AddZaiExecute()
{
    const QList<int> chosen = SelectedPecNos();
    if (chosen.isEmpty())
        return;
    emit foodsChosen(chosen);
}

void TZaiFinder::showEvent(QShowEvent *event)
{
    TZaiSctFrm::showEvent(event);
    // Only the first show sets the tab, tree root, focus and position; later shows keep the node
    // and place the user left.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // All foods first: the root of the food-group tree.
    TabControl1->setCurrentIndex(0);
    ChooseRoot();
    Edit1->setFocus();
    if (!m_owner)
        return;
    // Both windows are children of the frame's window area; their places are in its coordinates.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    auto *ownerSub = qobject_cast<QMdiSubWindow *>(m_owner->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    const QRect ownerRect = ownerSub ? ownerSub->geometry() : m_owner->geometry();
    sub->move(TKyoRyFinder::placeBeside(ownerRect, sub->width(), sub->mdiArea()->viewport()->width()));
}

void TZaiFinder::closeEvent(QCloseEvent *event)
{
    TZaiSctFrm::closeEvent(event);
    // A close refused by the base emits nothing, and the flag limits finderClosed to a single
    // emission even if closeEvent runs again.
    if (event->isAccepted() && !m_closedSent) {
        m_closedSent = true;
        emit finderClosed();
    }
}
