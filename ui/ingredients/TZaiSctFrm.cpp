/*
 * The selection window's lists: three classification trees in tabs on the left with a search field
 * above them, and a nutrient table on the right backed by TZaiListModel. Choosing a node,
 * switching tab or searching builds a TZaiSctQuery from the node's stored level and codes plus the
 * trimmed search text, and CreateList loads the model with it from the read-only connection. The
 * query is kept in m_query so Refresh and printing can repeat it. Selection changes update Label1
 * through the virtual SelectionChanged, while Enter, Delete and double-click reach virtual hooks
 * that subclasses fill with their commands.
 */
#include "ui/ingredients/TZaiSctFrm.h"

#include "core/NutritionProperty.h"
#include "core/TVortana.h"
#include "core/VTErr.h"
#include "ingredients/GroupLists.h"
#include "ingredients/TZaiListModel.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/documents/VTNameKeyFilter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Roles on tree nodes: the node level, its codes as a QVariantList, and, for food-group leaves,
// the name of the major group above them.
constexpr int LevelRole = Qt::UserRole;
constexpr int CodesRole = Qt::UserRole + 1;
constexpr int MajorRole = Qt::UserRole + 2;

// Level and codes drive the query in NodeChosen; major stays empty except on food-group leaves.
QTreeWidgetItem *node(QTreeWidgetItem *parent, const QString &text, TZaiSctQuery::Level level, const QList<int> &codes,
                      const QString &major = QString())
{
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, LevelRole, int(level));
    QVariantList v;
    for (int c : codes)
        v.append(c);
    item->setData(0, CodesRole, v);
    item->setData(0, MajorRole, major);
    return item;
}

// Clears the tree and adds its single top-level item; roots carry no codes.
QTreeWidgetItem *root(QTreeWidget *tree, const QString &text)
{
    tree->clear();
    auto *item = new QTreeWidgetItem(tree, {text});
    item->setData(0, LevelRole, int(TZaiSctQuery::nlRoot));
    return item;
}

QTreeWidget *makeTree(QWidget *parent, const QString &name, const QString &accessible)
{
    auto *t = new QTreeWidget(parent);
    t->setObjectName(name);
    t->setAccessibleName(accessible);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

} // namespace

TZaiSctFrm::TZaiSctFrm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ZaiSctFrm"));
    setWindowTitle(QStringLiteral("材料選択"));

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(6, 6, 6, 6);
    mainLayout->setSpacing(6);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(4);
    auto *searchRow = new QHBoxLayout;
    Edit1 = new QLineEdit(left);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("材料名検索"));
    Edit1->installEventFilter(new VTNameKeyFilter(Edit1));
    FindBtn = new QPushButton(QStringLiteral("検 索"), left);
    FindBtn->setObjectName(QStringLiteral("FindBtn"));
    FindBtn->setAccessibleName(FindBtn->text());
    FindBtn->setFocusPolicy(Qt::NoFocus);
    searchRow->addWidget(Edit1, 1);
    searchRow->addWidget(FindBtn);
    leftLayout->addLayout(searchRow);

    TabControl1 = new QTabWidget(left);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setAccessibleName(QStringLiteral("分類"));
    TreeGun = makeTree(TabControl1, QStringLiteral("TreeGun"), QStringLiteral("食品群"));
    TreeTou = makeTree(TabControl1, QStringLiteral("TreeTou"), QStringLiteral("糖尿交換"));
    TreeZin = makeTree(TabControl1, QStringLiteral("TreeZin"), QStringLiteral("腎臓交換"));
    TabControl1->addTab(TreeGun, QStringLiteral("食品群"));
    TabControl1->addTab(TreeTou, QStringLiteral("糖尿交換"));
    TabControl1->addTab(TreeZin, QStringLiteral("腎臓交換"));
    TabControl1->setMinimumWidth(220);
    leftLayout->addWidget(TabControl1, 1);

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(4);
    m_model = new TZaiListModel(nullptr, this);
    ListView1 = new QTableView(right);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("材料一覧"));
    ListView1->setModel(m_model);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(true);
    ListView1->setWordWrap(false);
    ListView1->setTabKeyNavigation(false);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font height plus 6 pixels.
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->horizontalHeader()->setHighlightSections(false);
    ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    ListView1->horizontalHeader()->setStretchLastSection(false);
    // Rows can be dragged out of the list but nothing can be dropped onto it.
    ListView1->setDragEnabled(true);
    ListView1->setDragDropMode(QAbstractItemView::DragOnly);
    // Filtered so plain Enter and Delete reach ListActivated and ListDeleteKey instead of the
    // view's own key handling.
    ListView1->installEventFilter(this);
    rightLayout->addWidget(ListView1, 1);
    Label1 = new QLabel(right);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAccessibleName(QStringLiteral("選択中の材料"));
    Label1->setMinimumHeight(Label1->fontMetrics().height() + 4);
    rightLayout->addWidget(Label1);

    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Starts at 240 and 760 pixels; when the window widens only the list grows, since its stretch
    // factor is 1 against 0.
    splitter->setSizes({240, 760});
    mainLayout->addWidget(splitter, 1);

    m_buttonBar = new QHBoxLayout;
    // The stretch comes first, so subclasses insert their commands at index 0 to go left of it, or
    // append to go right.
    m_buttonBar->addStretch(1);
    mainLayout->addLayout(m_buttonBar);

    // Columns and trees are filled before the connections below exist, so filling them triggers no
    // list load.
    SizeColumns();
    MakeTrees();

    connect(FindBtn, &QPushButton::clicked, this, &TZaiSctFrm::Search);
    connect(Edit1, &QLineEdit::returnPressed, this, &TZaiSctFrm::Search);
    for (QTreeWidget *t : {TreeGun, TreeTou, TreeZin}) {
        // currentItemChanged follows keyboard moves; itemClicked covers a click on the node
        // already current, which NodeChosen skips if its list would not change.
        connect(t, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
            if (current)
                NodeChosen(current);
        });
        connect(t, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { NodeChosen(item); });
    }
    // Each tab keeps its tree's current node; a tab not used yet has no current item and falls
    // back to its root.
    connect(TabControl1, &QTabWidget::currentChanged, this, [this](int index) {
        auto *t = qobject_cast<QTreeWidget *>(TabControl1->widget(index));
        if (t && t->currentItem())
            NodeChosen(t->currentItem());
        else
            ChooseRoot();
    });
    connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this]() { SelectionChanged(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this]() { SelectionChanged(); });
    // Removed rows can take the selection with them, so the label is refreshed.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this]() { SelectionChanged(); });
    connect(ListView1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            ListActivated();
    });
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TZaiSctFrm::HeaderClicked);
}

// The trees and tab widget are disconnected first, so signals they emit while child widgets are
// destroyed no longer call into this object.
TZaiSctFrm::~TZaiSctFrm()
{
    for (QTreeWidget *t : {TreeGun, TreeTou, TreeZin})
        t->disconnect(this);
    TabControl1->disconnect(this);
}

QMdiSubWindow *TZaiSctFrm::WindowCreate(const QString &caption)
{
    // Without a frame this returns null and the widget stays a top-level window.
    setWindowTitle(caption);
    if (TKyoMainFrm *frame = TKyoMainFrm::instance())
        return frame->addChildWindow(this, caption);
    return nullptr;
}

QTreeWidget *TZaiSctFrm::tree(TZaiSctQuery::Tab tab) const
{
    // Any other tab value maps to the food-group tree.
    switch (tab) {
    case TZaiSctQuery::tbTou:
        return TreeTou;
    case TZaiSctQuery::tbZin:
        return TreeZin;
    case TZaiSctQuery::tbGun:
        break;
    }
    return TreeGun;
}

void TZaiSctFrm::SizeColumns()
{
    const int n = m_model->nutrientCount();
    ListView1->setColumnWidth(0, 200);
    // Column 0 holds the name and nutrient columns run from 1 to nutrientCount; with 3 nutrients,
    // columns 1 to 3 get width 80.
    for (int c = 1; c <= n; ++c) {
        const NutritionProperty *item = m_model->entryOf(c);
        ListView1->setColumnWidth(c, 80);
        // The nutrients the user chose not to see stay in the list with no width.
        ListView1->setColumnHidden(c, !item || !item->Visible);
    }
    ListView1->setColumnHidden(m_model->pecNoColumn(), true);
}

void TZaiSctFrm::MakeTrees()
{
    QTreeWidgetItem *gunRoot = root(TreeGun, QStringLiteral("食品群"));
    if (const TGunList *gun = TGunList::instance()) {
        // Major groups keep the order of their first appearance, with duplicates merged: entries
        // A, B, A give majors A then B.
        QList<QString> majors;
        for (int i = 0; i < gun->Count(); ++i)
            if (!majors.contains(gun->Get(i)->dai_name))
                majors.append(gun->Get(i)->dai_name);
        for (const QString &major : majors) {
            // A major node carries every minor code under it, so choosing it lists all of its
            // groups at once.
            QList<int> codes;
            for (int i = 0; i < gun->Count(); ++i)
                if (gun->Get(i)->dai_name == major)
                    codes.append(gun->Get(i)->syou_cd);
            QTreeWidgetItem *m = node(gunRoot, major, TZaiSctQuery::nlMajor, codes);
            for (int i = 0; i < gun->Count(); ++i)
                if (gun->Get(i)->dai_name == major)
                    node(m, gun->Get(i)->syou_name, TZaiSctQuery::nlGroup, {gun->Get(i)->syou_cd}, major);
        }
    }
    QTreeWidgetItem *touRoot = root(TreeTou, QStringLiteral("糖尿病交換表分類"));
    // The exchange trees are flat: every entry is a group directly under the root, captioned with
    // both of its names.
    if (const TTouList *tou = TTouList::instance())
        for (int i = 0; i < tou->Count(); ++i)
            node(touRoot, tou->Get(i)->name + u'(' + tou->Get(i)->name2 + u')', TZaiSctQuery::nlGroup, {tou->Get(i)->tou_cd});
    QTreeWidgetItem *zinRoot = root(TreeZin, QStringLiteral("腎臓病交換表分類"));
    if (const TZinList *zin = TZinList::instance())
        for (int i = 0; i < zin->Count(); ++i)
            node(zinRoot, zin->Get(i)->name + u'(' + zin->Get(i)->name2 + u')', TZaiSctQuery::nlGroup, {zin->Get(i)->Zin_cd});
    for (QTreeWidgetItem *r : {gunRoot, touRoot, zinRoot})
        r->setExpanded(true);
}

void TZaiSctFrm::NodeChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    TZaiSctQuery::Node n;
    QTreeWidget *t = item->treeWidget();
    // The tab comes from the item's own tree, not the current tab, so a node chosen during a tab
    // switch still builds its own tree's query.
    n.tab = t == TreeTou ? TZaiSctQuery::tbTou : t == TreeZin ? TZaiSctQuery::tbZin : TZaiSctQuery::tbGun;
    n.level = TZaiSctQuery::Level(item->data(0, LevelRole).toInt());
    const QVariantList codes = item->data(0, CodesRole).toList();
    for (const QVariant &c : codes)
        n.codes.append(c.toInt());
    n.text = item->text(0);
    n.majorText = item->data(0, MajorRole).toString();
    const TZaiSctQuery q = TZaiSctQuery::Build(n, Edit1->text().trimmed());
    // A click on the node just made current would build the same list again.
    if (q.Where == m_query.Where && q.Binds == m_query.Binds && q.SubTitle == m_query.SubTitle && m_model->rowCount() > 0)
        return;
    // The check above also requires rows, so an empty list is reloaded even when the query is the
    // same.
    CreateList(q);
}

void TZaiSctFrm::CreateList(const TZaiSctQuery &query)
{
    // The query is stored before loading, so Refresh and printing repeat it even if this load
    // fails.
    m_query = query;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TVortana *app = TVortana::instance();
    // A missing application or read-only connection counts as a failed load, which is only logged.
    const bool ok = app && app->ROCon() && m_model->Load(app->ROCon()->db(), query);
    QApplication::restoreOverrideCursor();
    if (!ok)
        VTErr::log(QStringLiteral("TZaiSctFrm.CreateList-DBOpenErr!!"));
    // A fresh load comes in the model's own order, so the header indicator is cleared.
    ResetSortIndicator();
}

void TZaiSctFrm::Refresh()
{
    CreateList(m_query);
}

void TZaiSctFrm::ChooseRoot()
{
    QTreeWidget *t = qobject_cast<QTreeWidget *>(TabControl1->currentWidget());
    if (!t || t->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *r = t->topLevelItem(0);
    if (t->currentItem() != r) {
        // Signals are blocked so this change does not also reach NodeChosen through
        // currentItemChanged.
        const QSignalBlocker block(t);
        t->setCurrentItem(r);
    }
    // NodeChosen runs even when the root was already current, so new search text is applied.
    NodeChosen(r);
}

void TZaiSctFrm::Search()
{
    // The search always narrows the whole tab: its root with the name typed.
    ChooseRoot();
}

QList<int> TZaiSctFrm::SelectedPecNos() const
{
    QList<int> out;
    // selectedRows comes in selection order; sorting turns it into list order, so clicking row 5
    // and then row 2 gives 2, 5.
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    QList<int> r;
    for (const QModelIndex &i : rows)
        r.append(i.row());
    std::sort(r.begin(), r.end());
    for (int row : r)
        out.append(m_model->pecNo(row));
    return out;
}

QStringList TZaiSctFrm::SelectedCaptions() const
{
    QStringList out;
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    QList<int> r;
    for (const QModelIndex &i : rows)
        r.append(i.row());
    std::sort(r.begin(), r.end());
    for (int row : r)
        out.append(m_model->caption(row));
    return out;
}

void TZaiSctFrm::SelectionChanged()
{
    const QStringList chosen = SelectedCaptions();
    if (chosen.isEmpty())
        Label1->clear();
    else if (chosen.size() == 1)
        Label1->setText(chosen.first());
    else
        Label1->setText(QString::number(chosen.size()) + QStringLiteral("個の材料"));
}

void TZaiSctFrm::HeaderClicked(int column)
{
    // The same column again turns the order round; another column starts ascending.
    IsUpperSort = column == SortedCol ? !IsUpperSort : true;
    SortedCol = column;
    m_model->sort(column, IsUpperSort ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The indicator is set by hand because sorting goes directly through the model.
    ListView1->horizontalHeader()->setSortIndicatorShown(true);
    ListView1->horizontalHeader()->setSortIndicator(column, IsUpperSort ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TZaiSctFrm::ResetSortIndicator()
{
    // -1 matches no column, so the next header click on any column starts ascending.
    SortedCol = -1;
    IsUpperSort = true;
    ListView1->horizontalHeader()->setSortIndicatorShown(false);
}

bool TZaiSctFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only unmodified Return, Enter and Delete are taken; with modifiers the view handles the
        // key.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            ListActivated();
            // The event is consumed so the view does not also act on the key.
            return true;
        }
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            ListDeleteKey();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
