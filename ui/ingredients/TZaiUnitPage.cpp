/*
 * Shows a list of units (TTaniRec) in a four-column grid, whose last two columns (cd, jun) stay
 * hidden, with buttons beside it to add or edit, delete and reorder. m_units is the source of
 * truth: every command changes it first, then Fill rebuilds the grid from it with one row
 * selected, and changed() is emitted so the owner can read units(). Button captions and enabled
 * states follow the selected row through UpdateButtons, which runs after each selection change and
 * at the end of each Fill. Sorting, new codes and orders, moving and the deletability of a unit
 * are TTanList's.
 */
#include "ui/ingredients/TZaiUnitPage.h"

#include "core/TVortana.h"
#include "ingredients/TTanList.h"
#include "ingredients/TTanUnits.h"
#include "ingredients/TZaiStore.h"
#include "ui/core/VTMessageBox.h"
#include "ui/ingredients/TTanEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TZaiUnitPage::TZaiUnitPage(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    // The grid starts with no rows; Fill sets the row count from m_units.
    StringGrid1 = new QTableWidget(0, 4, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setAccessibleName(QStringLiteral("単位"));
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("単位"), QStringLiteral("重量(g)"), QStringLiteral("cd"), QStringLiteral("jun")});
    StringGrid1->setColumnHidden(2, true);
    StringGrid1->setColumnHidden(3, true);
    StringGrid1->setColumnWidth(0, 120);
    StringGrid1->setColumnWidth(1, 100);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place: names and weights change only through the TTanEdit dialog.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets eventFilter see Alt+Up and Alt+Down before the grid uses the arrows to move its current
    // cell.
    StringGrid1->installEventFilter(this);
    layout->addWidget(StringGrid1, 1);

    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const QString &text, const QString &name, const QString &accessible) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAccessibleName(accessible);
        buttons->addWidget(b);
        return b;
    };
    BtnAdd = button(QStringLiteral("追 加"), QStringLiteral("BtnAdd"), QStringLiteral("追加"));
    BtnDel = button(QStringLiteral("削 除"), QStringLiteral("BtnDel"), QStringLiteral("削除"));
    BtnUp = button(QStringLiteral("↑"), QStringLiteral("BtnUp"), QStringLiteral("上へ"));
    BtnDown = button(QStringLiteral("↓"), QStringLiteral("BtnDown"), QStringLiteral("下へ"));
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(BtnAdd, &QPushButton::clicked, this, &TZaiUnitPage::AddOrEdit);
    connect(BtnDel, &QPushButton::clicked, this, &TZaiUnitPage::DeleteUnit);
    connect(BtnUp, &QPushButton::clicked, this, &TZaiUnitPage::MoveUp);
    connect(BtnDown, &QPushButton::clicked, this, &TZaiUnitPage::MoveDown);
    connect(StringGrid1, &QTableWidget::itemSelectionChanged, this, &TZaiUnitPage::UpdateButtons);
    // The press of a double click has normally selected the row already, so this opens the dialog
    // on that unit rather than adding one.
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &TZaiUnitPage::AddOrEdit);
    // Sets the empty state: caption "追 加", with delete, up and down disabled.
    UpdateButtons();
}

int TZaiUnitPage::currentRow() const
{
    const QList<QTableWidgetItem *> chosen = StringGrid1->selectedItems();
    // With single selection of whole rows, every selected item lies in one row, so the first
    // item's row is the answer; -1 means nothing is selected.
    return chosen.isEmpty() ? -1 : chosen.first()->row();
}

void TZaiUnitPage::setUnits(const QList<TTaniRec> &units)
{
    m_units = units;
    // Sorted before display, and Fill puts m_units[r] on grid row r, so a grid row number always
    // indexes m_units directly.
    TTanList::Sort(m_units);
    Fill(-1);
}

void TZaiUnitPage::Fill(int selectRow)
{
    // Keeps itemSelectionChanged quiet while rows are rebuilt, so UpdateButtons does not run on a
    // half-filled grid; it is called once at the end instead.
    const QSignalBlocker block(StringGrid1);
    StringGrid1->clearContents();
    StringGrid1->setRowCount(int(m_units.size()));
    for (int r = 0; r < m_units.size(); ++r) {
        const TTaniRec &u = m_units.at(r);
        StringGrid1->setItem(r, 0, new QTableWidgetItem(u.tan));
        auto *w = new QTableWidgetItem(TTanUnits::WeightText(u.jyuuryou));
        w->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        StringGrid1->setItem(r, 1, w);
        StringGrid1->setItem(r, 2, new QTableWidgetItem(QString::number(u.cd)));
        StringGrid1->setItem(r, 3, new QTableWidgetItem(QString::number(u.jun)));
    }
    StringGrid1->clearSelection();
    // A selectRow of -1, or one past the end, leaves nothing selected and the buttons in their add
    // state.
    if (selectRow >= 0 && selectRow < m_units.size())
        StringGrid1->selectRow(selectRow);
    UpdateButtons();
}

void TZaiUnitPage::UpdateButtons()
{
    const int row = currentRow();
    // With a unit chosen the first command edits it; without, it adds one.
    BtnAdd->setText(row < 0 ? QStringLiteral("追 加") : QStringLiteral("編 集"));
    BtnAdd->setAccessibleName(row < 0 ? QStringLiteral("追加") : QStringLiteral("編集"));
    BtnDel->setEnabled(row >= 0);
    BtnUp->setEnabled(row > 0);
    // With 3 units, row 2 gives 2 < 2 false, so down is disabled on the last row; up is disabled
    // on row 0.
    BtnDown->setEnabled(row >= 0 && row < m_units.size() - 1);
}

void TZaiUnitPage::AddOrEdit()
{
    const int row = currentRow();
    TTaniRec rec;
    // A new unit gets the page's food number, plus a code and an order computed by TTanList from
    // the current list.
    if (row < 0) {
        rec.PecNo = m_pecNo;
        rec.cd = TTanList::NewCode(m_units);
        rec.jun = TTanList::NewOrder(m_units);
    } else {
        rec = m_units.at(row);
    }
    // The dialog edits rec in place; when it is cancelled, m_units is left untouched.
    TTanEdit dlg(&rec, false, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    int select = row;
    if (row < 0) {
        m_units.append(rec);
        TTanList::Sort(m_units);
        // After the sort the new unit is found again by its code, so it is the row selected after
        // the rebuild.
        for (int i = 0; i < m_units.size(); ++i)
            if (m_units[i].cd == rec.cd)
                select = i;
    } else {
        // Only name and weight are copied back; cd, jun and PecNo stay, so the row keeps its place
        // and select = row still points at it.
        m_units[row].tan = rec.tan;
        m_units[row].jyuuryou = rec.jyuuryou;
    }
    Fill(select);
    emit changed();
}

void TZaiUnitPage::DeleteUnit()
{
    const int row = currentRow();
    // Units that TTanList::CanDelete refuses are kept without a message.
    if (row < 0 || !TTanList::CanDelete(m_units.at(row)))
        return;
    // A unit that stored lines use stays: those lines would lose their amounts.
    if (m_pecNo > 0 && TVortana::instance() && TVortana::instance()->ROCon()) {
        QStringList uses;
        QString err;
        // If the lookup itself fails, the unit is kept and the error text is shown.
        if (!TZaiStore::UnitUses(TVortana::instance()->ROCon()->db(), m_pecNo, m_units.at(row).cd, &uses, &err)) {
            VTMessageBox::error(QStringLiteral("単位の使用状況を確認できませんでした。\r") + err, VTMessageBox::OK, VTCommon::mrOK, this);
            return;
        }
        if (!uses.isEmpty()) {
            // The warning names the unit and every place that uses it, joined with "、".
            VTMessageBox::warning(QStringLiteral("単位「%1」は%2で使用されているため削除できません。").arg(m_units.at(row).tan, uses.join(u'、')),
                                  VTMessageBox::OK, VTCommon::mrOK, this);
            return;
        }
    }
    TTanList::Remove(m_units, row);
    // Nothing is selected after a delete, so the first button reads "追 加" again.
    Fill(-1);
    emit changed();
}

void TZaiUnitPage::MoveUp()
{
    const int row = currentRow();
    // The keyboard path reaches here even while BtnUp is disabled, so only a move that
    // TTanList::MoveUp reports rebuilds the grid (selection one row higher) and emits changed().
    if (TTanList::MoveUp(m_units, row)) {
        Fill(row - 1);
        emit changed();
    }
}

void TZaiUnitPage::MoveDown()
{
    const int row = currentRow();
    if (TTanList::MoveDown(m_units, row)) {
        // As with MoveUp: the selection follows the unit one row down only when TTanList::MoveDown
        // reports a move.
        Fill(row + 1);
        emit changed();
    }
}

bool TZaiUnitPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only Alt on its own counts; returning true keeps the grid from also moving its current
        // cell. Every other key goes to the base filter.
        if (key->modifiers() == Qt::AltModifier && key->key() == Qt::Key_Up) {
            MoveUp();
            return true;
        }
        if (key->modifiers() == Qt::AltModifier && key->key() == Qt::Key_Down) {
            MoveDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
