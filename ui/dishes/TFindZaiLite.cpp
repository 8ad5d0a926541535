#include "ui/dishes/TFindZaiLite.h"

#include "ingredients/TComboZmst.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <typeinfo>

namespace {

// The pop-up's list: every row has the height of one (the last, as QListView measures uniform rows),
// so a row's place is worked out instead of being laid out. QListView walks every row of the model
// to lay it out, each time a pop-up is made; this list costs the same for a hundred foods as for
// fifty thousand. It scrolls by whole rows, as QListView does, and paints as QListView does.
class TUniformRowList : public QListView
{
public:
    explicit TUniformRowList(QWidget *parent) : QListView(parent) { setUniformItemSizes(true); }

    QRect visualRect(const QModelIndex &index) const override
    {
        if (!isOurs(index))
            return QRect();
        const QSize item = itemSize();
        return QRect(-horizontalOffset(), index.row() * item.height() - verticalOffset(), qMax(item.width(), viewport()->width()),
                     item.height());
    }

    QModelIndex indexAt(const QPoint &p) const override
    {
        const int h = itemSize().height();
        const int y = p.y() + verticalOffset();
        if (!model() || h <= 0 || y < 0 || p.x() < 0 || p.x() >= qMax(itemSize().width(), viewport()->width()) - horizontalOffset())
            return QModelIndex();
        const int row = y / h;
        return row < rows() ? model()->index(row, modelColumn(), rootIndex()) : QModelIndex();
    }

    void scrollTo(const QModelIndex &index, ScrollHint hint) override
    {
        const int h = itemSize().height();
        if (!isOurs(index) || h <= 0)
            return;
        const QRect rect = visualRect(index);
        const QRect area = viewport()->rect();
        if (hint == EnsureVisible) {
            // Only the height counts, as in QListView: a row wider than the list (a long name, a
            // large font) is shown where it is.
            if (rect.top() >= area.top() && rect.bottom() <= area.bottom()) {
                viewport()->update(rect);
                return;
            }
            hint = rect.top() < area.top() ? PositionAtTop : PositionAtBottom;
        }
        const int row = index.row();
        // The rows that fit above and with it, as QListView counts them when scrolling by rows.
        const int shown = qMin(row + 1, qMax(1, area.height() / h));
        int value = row;
        if (hint == PositionAtBottom)
            value = row - shown + 1;
        else if (hint == PositionAtCenter)
            value = row - shown / 2;
        verticalScrollBar()->setValue(value);
    }

    void doItemsLayout() override
    {
        m_item = QSize();
        QAbstractItemView::doItemsLayout();
    }

    void reset() override
    {
        m_item = QSize();
        QListView::reset();
    }

protected:
    int horizontalOffset() const override { return horizontalScrollBar()->value(); }
    int verticalOffset() const override { return verticalScrollBar()->value() * itemSize().height(); }
    bool isIndexHidden(const QModelIndex &) const override { return false; }

    void updateGeometries() override
    {
        QAbstractItemView::updateGeometries();
        const QSize item = itemSize();
        const int n = rows();
        const int vh = viewport()->height();
        if (item.height() <= 0 || n * item.height() <= vh) {
            verticalScrollBar()->setRange(0, 0);
        } else {
            const int page = qMax(1, vh / item.height());
            verticalScrollBar()->setSingleStep(1);
            verticalScrollBar()->setPageStep(page);
            verticalScrollBar()->setRange(0, n - page);
        }
        horizontalScrollBar()->setSingleStep(qMax(1, item.width() / 10));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setRange(0, qMax(0, item.width() - viewport()->width()));
    }

    // The scroll bars a new range shows or hides are laid out on the next turn of the event loop;
    // QListView lays them out at once. A page counts the rows of the height the list has with them.
    void layOutScrollBarsNow()
    {
        auto mismatched = [this](QScrollBar *bar, Qt::ScrollBarPolicy policy) {
            return policy == Qt::ScrollBarAsNeeded && bar->isVisibleTo(this) != (bar->minimum() < bar->maximum());
        };
        if (mismatched(horizontalScrollBar(), horizontalScrollBarPolicy()) || mismatched(verticalScrollBar(), verticalScrollBarPolicy()))
            setViewportMargins(viewportMargins());
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override
    {
        const int n = rows();
        if (n == 0)
            return QModelIndex();
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return model()->index(0, modelColumn(), rootIndex());
        // A page moves to the farthest row that is wholly shown together with the current one.
        if (action == MovePageUp || action == MovePageDown)
            layOutScrollBarsNow();
        const int h = itemSize().height();
        const int vh = viewport()->height();
        const int page = h > 0 && h < vh ? qMax(1, vh / h - 1) : 1;
        int row = current.row();
        switch (action) {
        case MoveUp:
        case MovePrevious:
            --row;
            break;
        case MoveDown:
        case MoveNext:
            ++row;
            break;
        case MovePageUp:
            row -= page;
            break;
        case MovePageDown:
            row += page;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = n - 1;
            break;
        default:
            break;
        }
        return model()->index(qBound(0, row, n - 1), modelColumn(), rootIndex());
    }

    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override
    {
        if (!selectionModel())
            return;
        const QPair<int, int> span = rowsIn(rect);
        QItemSelection selection;
        if (span.first <= span.second)
            selection.select(model()->index(span.first, modelColumn(), rootIndex()), model()->index(span.second, modelColumn(), rootIndex()));
        selectionModel()->select(selection, command);
    }

    QRegion visualRegionForSelection(const QItemSelection &selection) const override
    {
        QRegion region;
        const QRect area = viewport()->rect();
        for (const QItemSelectionRange &range : selection) {
            if (!range.isValid() || range.parent() != rootIndex() || modelColumn() < range.left() || modelColumn() > range.right())
                continue;
            const QRect top = visualRect(model()->index(range.top(), modelColumn(), rootIndex()));
            const QRect bottom = visualRect(model()->index(range.bottom(), modelColumn(), rootIndex()));
            region += QRect(top.topLeft(), bottom.bottomRight()) & area;
        }
        return region;
    }

    void paintEvent(QPaintEvent *e) override
    {
        if (!model())
            return;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        QPainter painter(viewport());
        const QPair<int, int> span = rowsIn(e->rect());
        const QModelIndex current = currentIndex();
        const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
        const QStyle::State state = option.state;
        const bool enabled = state & QStyle::State_Enabled;
        const QItemSelectionModel *selections = selectionModel();
        for (int row = span.first; row <= span.second; ++row) {
            const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
            option.rect = visualRect(index);
            option.state = state;
            if (selections && selections->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (enabled) {
                const bool itemEnabled = model()->flags(index) & Qt::ItemIsEnabled;
                if (!itemEnabled)
                    option.state &= ~QStyle::State_Enabled;
                option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
            }
            if (focus && current == index)
                option.state |= QStyle::State_HasFocus;
            const QStyle::State withSelection = option.state;
            option.state &= ~QStyle::State_Selected;
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
            option.state = withSelection;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }

private:
    bool isOurs(const QModelIndex &index) const
    {
        return index.isValid() && index.model() == model() && index.parent() == rootIndex() && index.column() == modelColumn();
    }

    int rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

    // The first and last row meeting rect (viewport coordinates); first > last when none.
    QPair<int, int> rowsIn(const QRect &rect) const
    {
        const int h = itemSize().height();
        const int n = rows();
        if (h <= 0 || n == 0 || rect.isEmpty())
            return {0, -1};
        const QRect r = rect.normalized();
        const int first = qMax(0, (r.top() + verticalOffset()) / h);
        const int last = qMin(n - 1, (r.bottom() + verticalOffset()) / h);
        if (r.bottom() + verticalOffset() < 0)
            return {0, -1};
        return {first, last};
    }

    // The size of a row: the last row's, measured once for the model and font (again after a layout
    // request: rows changed, another model, another font).
    QSize itemSize() const
    {
        if (m_item.isValid())
            return m_item;
        const int n = rows();
        if (n == 0)
            return QSize(0, 0); // measured when rows come
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex sample = model()->index(n - 1, modelColumn(), rootIndex());
        m_item = sharedSize(sample, option);
        if (!m_item.isValid())
            m_item = itemDelegateForIndex(sample)->sizeHint(option, sample);
        return m_item;
    }

    // The size of a row of plain text as every pop-up measures it, by text, for the font and style
    // of the pop-ups (measuring shapes the text, and each editor's pop-up measures the same row);
    // invalid when the row is measured by the pop-up itself, and kept then.
    QSize sharedSize(const QModelIndex &sample, const QStyleOptionViewItem &option) const
    {
        struct Look
        {
            QFont font;
            const QStyle *style = nullptr;
            QString styleName;
            bool wrap = false;
            QHash<QString, QSize> sizes;
        };
        static Look look;
        if (typeid(*itemDelegateForIndex(sample)) != typeid(QStyledItemDelegate))
            return QSize();
        for (int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::DecorationRole), int(Qt::CheckStateRole)})
            if (sample.data(role).isValid())
                return QSize();
        const QStyle *s = style();
        const QString styleName = s->name();
        const bool wrap = option.features & QStyleOptionViewItem::WrapText;
        if (look.style != s || look.wrap != wrap || look.styleName != styleName || look.font != option.font) {
            look.font = option.font;
            look.style = s;
            look.styleName = styleName;
            look.wrap = wrap;
            look.sizes.clear();
        }
        const QString text = sample.data(Qt::DisplayRole).toString();
        auto it = look.sizes.constFind(text);
        if (it == look.sizes.cend()) {
            if (look.sizes.size() >= 256)
                look.sizes.clear();
            it = look.sizes.insert(text, itemDelegateForIndex(sample)->sizeHint(option, sample));
        }
        return *it;
    }

    mutable QSize m_item;
};

} // namespace

TFindZaiLite::TFindZaiLite(TComboZmst *foods, QSqlDatabase db, QWidget *useForm)
    : QFrame(useForm), m_foods(foods), m_db(db)
{
    setObjectName(QStringLiteral("FindZaiLite"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ZaiSearch"));
    m_search->setPlaceholderText(QStringLiteral("材料名検索"));
    m_search->setAccessibleName(QStringLiteral("材料名検索"));
    layout->addWidget(m_search);

    // The list shows the foods themselves; a filtering model comes between only while a name is
    // searched for, so that opening an editor does not map every food.
    m_list = new TUniformRowList(this);
    m_list->setObjectName(QStringLiteral("ZaiList"));
    m_list->setModel(foods);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setToolTip(QStringLiteral("ダブルクリックで決定"));
    m_list->setAccessibleName(QStringLiteral("材料一覧"));
    layout->addWidget(m_list);
    resize(360, 220);
    hide();

    connect(m_search, &QLineEdit::textChanged, this, &TFindZaiLite::nameFilter);
    connect(m_search, &QLineEdit::returnPressed, this, [this]() { nameFilter(m_search->text()); });
    connect(m_list, &QListView::doubleClicked, this, [this]() { choose(); });
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    m_search->installEventFilter(this);
}

void TFindZaiLite::MoveLookUp(const QRect &cell)
{
    QWidget *form = parentWidget();
    int y = cell.bottom() + 1;
    if (form && y + height() > form->height())
        y = qMax(0, cell.top() - height());
    move(cell.left(), y);
    raise();
}

void TFindZaiLite::ShowLookUp(int pecNo, const QRect &cell)
{
    MoveLookUp(cell);
    PecNoZaiFilter(pecNo);
    show();
    raise();
}

void TFindZaiLite::select(int pecNo)
{
    const int row = m_foods->rowOfPecNo(pecNo);
    if (row < 0)
        return;
    const QModelIndex source = m_foods->index(row, 0);
    const QModelIndex idx = filtering() ? m_proxy->mapFromSource(source) : source;
    if (!idx.isValid())
        return;
    m_list->setCurrentIndex(idx);
    m_list->scrollTo(idx, QAbstractItemView::PositionAtTop);
}

int TFindZaiLite::CodeZaiFilter(const QString &text, int pecNo)
{
    // The list in memory when it could be read, the database otherwise.
    const int k = m_foods->rowCount() > 0 ? m_foods->CodeZaiFilter(text, pecNo, currentPecNo())
                                          : TComboZmst::CodeZaiFilter(m_db, text, pecNo, currentPecNo());
    if (!m_search->text().isEmpty()) {
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    showAllFoods();
    select(k);
    return k;
}

void TFindZaiLite::PecNoZaiFilter(int pecNo)
{
    if (!m_search->text().isEmpty()) {
        const QSignalBlocker block(m_search);
        m_search->clear();
    }
    showAllFoods();
    select(pecNo);
    BCode = pecNo;
}

int TFindZaiLite::currentPecNo() const
{
    const QModelIndex idx = m_list->currentIndex();
    return idx.isValid() ? idx.data(TComboZmst::PecNoRole).toInt() : 0;
}

bool TFindZaiLite::filtering() const
{
    return m_proxy && m_list->model() == m_proxy;
}

void TFindZaiLite::showAllFoods()
{
    if (filtering())
        setListModel(m_foods);
}

void TFindZaiLite::setListModel(QAbstractItemModel *model)
{
    // The view makes a selection model per model and leaves the old one to its owner.
    QItemSelectionModel *old = m_list->selectionModel();
    m_list->setModel(model);
    delete old;
}

void TFindZaiLite::nameFilter(const QString &text)
{
    if (text.isEmpty()) {
        showAllFoods();
        select(BCode);
        return;
    }
    if (!m_proxy) {
        m_proxy = new QSortFilterProxyModel(this);
        m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_proxy->setSourceModel(m_foods);
    }
    m_proxy->setFilterFixedString(text);
    if (!filtering()) {
        const int current = currentPecNo();
        setListModel(m_proxy);
        select(current);
    }
    if (!m_list->currentIndex().isValid() && m_proxy->rowCount() > 0)
        m_list->setCurrentIndex(m_proxy->index(0, 0));
}

void TFindZaiLite::choose()
{
    const int pecNo = currentPecNo();
    if (pecNo <= 0)
        return;
    BCode = pecNo;
    emit foodChosen(pecNo);
}

bool TFindZaiLite::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == m_list || (watched == m_search && m_list->currentIndex().isValid())) {
                choose();
                return true;
            }
        } else if (k->key() == Qt::Key_Escape) {
            if (BCode > 0)
                PecNoZaiFilter(BCode);
            emit escaped();
            return true;
        } else if (watched == m_search && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    } else if (event->type() == QEvent::Wheel && watched == m_list->viewport()) {
        // One line per wheel step, as the list of the pop-up moves its selection.
        auto *w = static_cast<QWheelEvent *>(event);
        const int step = w->angleDelta().y() > 0 ? -1 : 1;
        QAbstractItemModel *model = m_list->model();
        const int row = qBound(0, m_list->currentIndex().row() + step, model->rowCount() - 1);
        m_list->setCurrentIndex(model->index(row, 0));
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
