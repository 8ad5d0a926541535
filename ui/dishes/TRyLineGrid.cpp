/*
 * Shows and edits the lines of a dish as a grid drawn on a scroll area. Cells are painted through
 * a standard delegate, headings are drawn in a child row widget at sizes a header would measure,
 * and one line edit is reused for every cell edit. The grid scrolls by whole rows and columns and
 * keeps the current cell as a persistent index that follows row removals. Edits, key commands and
 * row drags go out as signals or the codeCommitted callback. setModel must be given a TRyLineTable
 * before anything is shown, and an accessibility factory exposes headings and cells to screen
 * readers.
 */
#include "ui/dishes/TRyLineGrid.h"

#include "dishes/TRyLineTable.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>

namespace {

const int kColumns = TRyLineTable::ColCount;
// The width array and the accessible child numbering assume seven columns, so a change to the
// table's column count stops the build here.
static_assert(kColumns == 7, "the grid keeps one width per column of the line table");

// Measures headings as a standard header does; the grid draws its headings at those sizes.
class HeadingMeasurer : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;
    // sectionSizeFromContents is protected; this exposes it for one section at a time.
    QSize measure(int section) const { return sectionSizeFromContents(section); }
};

// The heading row, a widget of its own so that the styles draw its headings within it; the grid
// paints it and takes its mouse events.
class HeadingRow : public QWidget
{
public:
    HeadingRow(TRyLineGrid *grid, std::function<void(QPainter &, const QRect &)> paint)
        : QWidget(grid), m_paint(std::move(paint))
    {
        // Presses over the headings pass through to the grid's own event handler, which does the
        // column resizing.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // In the grid's coordinates.
        painter.translate(-pos());
        // The callback works in grid coordinates: the painter is shifted by minus the row's
        // position and the dirty rectangle by plus it, so headingRect can be used unchanged.
        m_paint(painter, event->rect().translated(pos()));
    }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};

// Fills the option of a cell from its model data as the standard delegate does.
class CellPainter : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

// The slot belongs to the caller, so each pattern has one validator shared by every grid. A
// QPointer is used so that the slot empties when the application object deletes the validator.
const QValidator *sharedValidator(QPointer<QRegularExpressionValidator> &slot, const QString &pattern)
{
    // Owned by the application; made again should a test make a new one.
    if (!slot)
        slot = new QRegularExpressionValidator(QRegularExpression(pattern), QCoreApplication::instance());
    return slot;
}

// The font a header in the grid would have: the header's own application font, with what the grid
// was given on top.
QFont headingFontOf(const QWidget *w)
{
    const QFont own = QApplication::font("QHeaderView");
    // With no font set for headers, the header font is a copy of the application font and the
    // widget's font is used as it is. Otherwise what the widget sets wins, and everything else
    // comes from the header font.
    if (own.isCopyOf(QApplication::font()))
        return w->font();
    return w->font().resolve(own);
}

} // namespace

const QValidator *wholeNumberValidator()
{
    static QPointer<QRegularExpressionValidator> v;
    // Digits only, in any count including none, so a food number can be emptied while it is typed.
    return sharedValidator(v, QStringLiteral("[0-9]*"));
}

const QValidator *amountValidator()
{
    static QPointer<QRegularExpressionValidator> v;
    // Digits with at most one point anywhere, such as "12.5", ".5" or "12."; a sign or a second
    // point is refused.
    return sharedValidator(v, QStringLiteral("[0-9]*\\.?[0-9]*"));
}

// ---------------------------------------------------------------------------------------------
// What a screen reader sees: a table whose children are the headings, then the cells row by row.

class TRyLineGridCell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // row -1 is the heading of the column.
    TRyLineGridCell(TRyLineGrid *grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

    // Row -1 always passes the row check, so headings stay valid while the grid has a model. A
    // body cell becomes invalid once rows are removed past it or the grid is gone.
    bool isValid() const override
    {
        return m_grid && m_grid->model() && m_row < m_grid->model()->rowCount() && m_column >= 0 && m_column < kColumns;
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_grid ? QAccessible::queryAccessibleInterface(m_grid) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    // Headings answer only with a name. Body cells give the model's display text both as name and
    // as value.
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        if (m_row < 0)
            return t == QAccessible::Name ? m_grid->headingText(m_column) : QString();
        return m_grid->model()->index(m_row, m_column).data().toString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        // Results are in screen coordinates: headings map from the grid, and cells map from the
        // viewport, because visualRect works in viewport coordinates.
        if (m_row < 0) {
            const QRect r = m_grid->headingRect(m_column);
            return QRect(m_grid->mapToGlobal(r.topLeft()), r.size());
        }
        const QRect r = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
        return QRect(m_grid->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        // A heading outside the heading row, or a cell scrolled out of the viewport, is marked
        // invisible and offscreen.
        const QRect visible = m_row < 0 ? m_grid->headingArea() : m_grid->viewport()->rect();
        const QRect r = m_row < 0 ? m_grid->headingRect(m_column) : m_grid->visualRect(m_grid->model()->index(m_row, m_column));
        if (!visible.intersects(r))
            s.invisible = s.offscreen = true;
        if (m_row < 0)
            return s;
        const QModelIndex idx = m_grid->model()->index(m_row, m_column);
        s.selectable = true;
        s.focusable = true;
        if (idx.flags() & Qt::ItemIsEditable)
            s.editable = true;
        // Only the current cell counts as selected, and it is focused only while the grid itself
        // has focus.
        if (idx == m_grid->currentIndex()) {
            s.selected = true;
            s.focused = m_grid->hasFocus();
        }
        return s;
    }
    // Only body cells offer the table-cell interface; headings do not.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableCellInterface && m_row >= 0)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override { return isValid() && m_grid->currentIndex() == m_grid->model()->index(m_row, m_column); }
    // Children 0 to 6 of the table are the headings, so a cell's heading is the child with the
    // cell's column number.
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QAccessibleInterface *t = table();
        QAccessibleInterface *h = t ? t->child(m_column) : nullptr;
        return h ? QList<QAccessibleInterface *>{h} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

    int row() const { return m_row; }
    int column() const { return m_column; }
    const TRyLineGrid *grid() const { return m_grid; }

private:
    QPointer<TRyLineGrid> m_grid;
    int m_row;
    int m_column;
};

// Gives the grid a table interface for screen readers. It hands out one cell interface per child
// number and caches these until the rows change.
class TRyLineGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit TRyLineGridAccessible(TRyLineGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // Cell interfaces are registered with the accessibility registry, so they are deleted through
    // it, never directly.
    ~TRyLineGridAccessible() override { forgetCells(); }

    TRyLineGrid *grid() const { return static_cast<TRyLineGrid *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // One heading row plus every line, seven children each: three lines give 28 children.
    int childCount() const override { return kColumns * (rowCount() + 1); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // m_structure grows on every reset, insert, removal or move. When it differs from the
        // value last seen, every cached cell is dropped, because its row number may now name
        // another line.
        if (m_seen != grid()->m_structure) {
            const_cast<TRyLineGridAccessible *>(this)->forgetCells();
            m_seen = grid()->m_structure;
        }
        if (const auto id = m_cells.value(index))
            return QAccessible::accessibleInterface(id);
        // Example: index 10 is row 10 / 7 - 1 = 0, column 3. Indexes 0 to 6 give row -1, the
        // headings.
        auto *cell = new TRyLineGridCell(grid(), index / kColumns - 1, index % kColumns);
        // Registering lets later calls for the same index return the same interface by its id.
        m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    int indexOfChild(const QAccessibleInterface *iface) const override
    {
        const auto *cell = dynamic_cast<const TRyLineGridCell *>(iface);
        if (!cell || cell->grid() != grid() || !cell->isValid())
            return -1;
        // The inverse of the numbering in child: row 0, column 3 gives 10.
        return (cell->row() + 1) * kColumns + cell->column();
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Headings are matched in grid coordinates, and cells in viewport coordinates below.
        const QPoint inGrid = grid()->mapFromGlobal(QPoint(x, y));
        if (grid()->headingArea().contains(inGrid)) {
            for (int c = 0; c < kColumns; ++c)
                if (grid()->headingRect(c).contains(inGrid))
                    return child(c);
            return nullptr;
        }
        const QModelIndex idx = grid()->indexAt(grid()->viewport()->mapFromGlobal(QPoint(x, y)));
        return idx.isValid() ? child((idx.row() + 1) * kColumns + idx.column()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex idx = grid()->currentIndex();
        // The focused child is the current cell, found through the same numbering as child.
        return idx.isValid() ? cellAt(idx.row(), idx.column()) : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns)
            return nullptr;
        return child((row + 1) * kColumns + column);
    }
    // At most one cell is ever selected, the current one.
    int selectedCellCount() const override { return grid()->currentIndex().isValid() ? 1 : 0; }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QAccessibleInterface *f = focusChild();
        return f ? QList<QAccessibleInterface *>{f} : QList<QAccessibleInterface *>{};
    }
    QString columnDescription(int column) const override { return grid()->headingText(column); }
    QString rowDescription(int) const override { return QString(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return kColumns; }
    int rowCount() const override { return grid()->model() ? grid()->model()->rowCount() : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // modelStructureChanged sends this reset, so the cache is also dropped on any change to the
    // rows.
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetCells(); }

private:
    void forgetCells()
    {
        // Deleting through the registry also removes the ids, so a later child call registers new
        // cells.
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    mutable QHash<int, QAccessible::Id> m_cells;
    mutable quint64 m_seen = 0;
};

namespace {

// Called with each object's class name. Only grid widgets get this interface; returning nullptr
// leaves every other object to Qt's own factories.
QAccessibleInterface *gridAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TRyLineGrid") && object && object->isWidgetType())
        return new TRyLineGridAccessible(static_cast<TRyLineGrid *>(object));
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TRyLineGrid::TRyLineGrid(QWidget *parent) : QAbstractScrollArea(parent)
{
    // The initializer of a function-local static runs once, so the factory is installed the first
    // time any grid is made.
    static const bool factory = (QAccessible::installFactory(gridAccessible), true);
    Q_UNUSED(factory);
    setObjectName(QStringLiteral("ZaiGrid"));
    setAccessibleName(QStringLiteral("材料"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    // The delegate is used only to paint cells, measure them and place the editor; it never
    // creates editors.
    m_painter = new CellPainter(this);
    m_headings = new HeadingRow(this, [this](QPainter &painter, const QRect &area) { paintHeadings(painter, area); });
    // Row height is the font's line height plus 8, for example 24 for a 16-pixel line. It is set
    // here once and used for every row.
    m_rowHeight = fontMetrics().height() + 8;
}

TRyLineGrid::~TRyLineGrid() = default;

void TRyLineGrid::setModel(QAbstractItemModel *model)
{
    auto *lines = qobject_cast<TRyLineTable *>(model);
    // Only a TRyLineTable is accepted, and only the first one: a second call leaves the grid on
    // its first table.
    if (!lines || m_lines)
        return;
    m_lines = lines;
    // The headings are measured before the first layout, because updateGeometries and the heading
    // row use m_headingHeight.
    giveHeadingSizes();
    connect(lines, &QAbstractItemModel::modelReset, this, [this]() {
        // An open editor is closed without committing, because its index no longer names the same
        // line after a reset.
        if (m_editing)
            closeEditor(false, CloseHint::Keep);
        // The current cell is cleared without emitting currentChanged.
        m_current = QPersistentModelIndex();
        modelStructureChanged();
    });
    // This runs before the rows go, while m_current and m_editIndex still point into them.
    connect(lines, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (m_editing && m_editIndex.row() >= first && m_editIndex.row() <= last)
            closeEditor(false, CloseHint::Keep);
        // The current cell goes to the row above, or below when none is left above, as a
        // table view moves it.
        if (m_current.isValid() && m_current.row() >= first && m_current.row() <= last) {
            const QModelIndex old = m_current;
            QModelIndex now;
            // Example: removing rows 2 to 3 of 5 while row 3 is current moves the current cell to
            // row 1. Removing rows 0 to 1 of 3 picks row 2, which the persistent index then
            // follows to row 0. Removing every row leaves no current cell.
            if (first > 0)
                now = m_lines->index(first - 1, old.column());
            else if (last < m_lines->rowCount() - 1)
                now = m_lines->index(last + 1, old.column());
            m_current = now;
            // The old index is the one from before the removal.
            emit currentChanged(now, old);
        }
    });
    // Any change to the rows renumbers cells, so the layout, the painting and the accessible cache
    // all follow it.
    connect(lines, &QAbstractItemModel::rowsRemoved, this, [this]() { modelStructureChanged(); });
    connect(lines, &QAbstractItemModel::rowsInserted, this, [this]() { modelStructureChanged(); });
    connect(lines, &QAbstractItemModel::rowsMoved, this, [this]() { modelStructureChanged(); });
    // A change of values only repaints, because the scroll ranges do not depend on cell text.
    connect(lines, &QAbstractItemModel::dataChanged, this, [this]() { viewport()->update(); });
    connect(lines, &QAbstractItemModel::headerDataChanged, this, [this]() { m_headings->update(); });
    updateGeometries();
}

QAbstractItemModel *TRyLineGrid::model() const
{
    return m_lines;
}

// m_structure is the counter the accessible table compares to decide when to drop its cached
// cells. The reset event tells screen readers to read the table again.
void TRyLineGrid::modelStructureChanged()
{
    ++m_structure;
    updateGeometries();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent e(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&e);
    }
}

void TRyLineGrid::giveHeadingSizes()
{
    if (!m_lines)
        return;
    // Measured once per font, style and sort arrow for the whole program: measuring shapes the text
    // of every heading.
    struct Look
    {
        QFont font;
        const QStyle *style;
        QString styleName;
        QList<QSize> sizes;
        int height;
        int narrowest;
    };
    // Measured looks are kept for the whole program, keyed by the style's address, its name and
    // the font. The name is compared as well because a new style can be created at the address of
    // a deleted one.
    static QList<Look> looks;
    const QFont font = headingFontOf(this);
    QStyle *style = this->style();
    const QString styleName = style->name();
    for (const Look &l : std::as_const(looks)) {
        if (l.style == style && l.styleName == styleName && l.font == font) {
            m_lines->setHeadingSizes(l.sizes);
            m_headingHeight = l.height;
            m_narrowest = l.narrowest;
            return;
        }
    }
    // The table's own headings, measured as a plain header measures them in this look.
    m_lines->setHeadingSizes({});
    HeadingMeasurer m(Qt::Horizontal);
    // A style is set on the measurer only when the grid has its own; otherwise the measurer
    // already uses the application style.
    if (style != QApplication::style())
        m.setStyle(style);
    m.setFont(font);
    m.setModel(m_lines);
    QList<QSize> sizes;
    for (int c = 0; c < kColumns; ++c)
        sizes.append(m.measure(c));
    const int height = m.sizeHint().height();
    const int narrowest = m.minimumSectionSize();
    // At most 16 looks are kept: when the list is full it is emptied and filled again from
    // scratch.
    if (looks.size() >= 16)
        looks.clear();
    looks.append({font, style, styleName, sizes, height, narrowest});
    // The table keeps the sizes and reports them through its heading data, which headingSizeHint
    // reads back.
    m_lines->setHeadingSizes(sizes);
    m_headingHeight = height;
    m_narrowest = narrowest;
}

QSize TRyLineGrid::headingSizeHint(int column) const
{
    if (!m_lines)
        return QSize();
    return m_lines->headerData(column, Qt::Horizontal, Qt::SizeHintRole).toSize();
}

QString TRyLineGrid::headingText(int column) const
{
    return m_lines ? m_lines->headerData(column, Qt::Horizontal).toString() : QString();
}

int TRyLineGrid::contentWidth() const
{
    int w = 0;
    for (int c = 0; c < kColumns; ++c)
        w += m_widths[c];
    return w;
}

// The left edge of a column in content coordinates: with widths 80, 120 and 60, column 2 starts at
// 200. A column past the end gives the total width.
int TRyLineGrid::columnPosition(int column) const
{
    int x = 0;
    for (int c = 0; c < column && c < kColumns; ++c)
        x += m_widths[c];
    return x;
}

// Scrolled by whole rows and columns, as a table view does: at the end of its range a bar shows the
// last row or column whole against the far edge.
int TRyLineGrid::xOffset() const
{
    const QScrollBar *bar = horizontalScrollBar();
    // Example: columns totalling 700 in a 500-wide viewport, with the bar at its maximum, give an
    // offset of 200, so the last column's right edge meets the viewport's. Below the maximum, the
    // offset is the left edge of the column whose number the bar holds.
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        return contentWidth() - viewport()->width();
    return columnPosition(bar->value());
}

int TRyLineGrid::yOffset() const
{
    const QScrollBar *bar = verticalScrollBar();
    // Example: 10 rows of 24 in a 150-high view, at the bottom, give 240 - 150 = 90, so row 9 ends
    // at the bottom edge. Otherwise the bar value times the row height, so 3 gives 72.
    if (bar->maximum() > 0 && bar->value() == bar->maximum())
        return (m_lines ? m_lines->rowCount() : 0) * m_rowHeight - viewport()->height();
    return bar->value() * m_rowHeight;
}

void TRyLineGrid::updateGeometries()
{
    // Showing or hiding a scroll bar resizes the viewport, which lays out again.
    if (m_layingOut)
        return;
    m_layingOut = true;
    // Setting the margins lays out the scroll bars and the viewport again: only when they change.
    if (m_margin != m_headingHeight) {
        // The viewport margin leaves a strip of the heading height above it, and the heading row
        // fills that strip.
        m_margin = m_headingHeight;
        setViewportMargins(0, m_headingHeight, 0, 0);
    }
    // The scroll ranges wait for the grid to be shown (its size is not known before).
    if (!isVisible()) {
        m_rangesDirty = true;
        m_layingOut = false;
        m_headings->setGeometry(headingArea());
        return;
    }
    m_rangesDirty = false;
    const int rows = m_lines ? m_lines->rowCount() : 0;
    QSize vsize = viewport()->size();
    // maximumViewportSize is the size without scroll bars. When everything fits in it, that size
    // is used, so bars appear only when needed.
    const QSize max = maximumViewportSize();
    if (max.width() >= contentWidth() && max.height() >= rows * m_rowHeight)
        vsize = max;

    int rowsInView = 0;
    // Counts the rows that fit, starting from the last, so that the range ends with the last row
    // whole at the bottom. Example: 10 rows of 24 in 150 pixels: 6 rows fit (144 pixels), giving a
    // range of 0 to 4 and a page step of 6.
    for (int h = 0, r = rows - 1; r >= 0; --r) {
        h += m_rowHeight;
        if (h > vsize.height())
            break;
        ++rowsInView;
    }
    // At least one row, so a view shorter than a row still scrolls one row at a time.
    rowsInView = qMax(rowsInView, 1);
    verticalScrollBar()->setRange(0, qMax(0, rows - rowsInView));
    verticalScrollBar()->setPageStep(rowsInView);

    int columnsInView = 0;
    // The same count for columns from the right. The range is in column numbers, so the horizontal
    // bar's value is the first column shown.
    for (int w = 0, c = kColumns - 1; c >= 0; --c) {
        w += m_widths[c];
        if (w > vsize.width())
            break;
        ++columnsInView;
    }
    columnsInView = qMax(columnsInView, 1);
    horizontalScrollBar()->setRange(0, kColumns - columnsInView);
    horizontalScrollBar()->setPageStep(columnsInView);
    m_headings->setGeometry(headingArea());
    m_layingOut = false;
    // The editor is moved after the guard is released, so that it follows its cell in the settled
    // layout.
    placeEditor();
}

// In viewport coordinates, one pixel short on the right and at the bottom, so the grid lines drawn
// on a cell's last pixel stay outside the rectangle.
QRect TRyLineGrid::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_lines)
        return QRect();
    const int c = index.column();
    return QRect(columnPosition(c) - xOffset(), index.row() * m_rowHeight - yOffset(), m_widths[c] - 1, m_rowHeight - 1);
}

QRect TRyLineGrid::cellRect(const QModelIndex &index, QWidget *w) const
{
    const QRect r = visualRect(index);
    return QRect(viewport()->mapTo(w, r.topLeft()), r.size());
}

// Example: rows of 24 scrolled by 72: y 30 is content position 102, which is row 4. Below the last
// row, or with no table, the result is -1.
int TRyLineGrid::rowAt(int y) const
{
    const int at = y + yOffset();
    if (at < 0 || !m_lines)
        return -1;
    const int row = at / m_rowHeight;
    return row < m_lines->rowCount() ? row : -1;
}

// Walks the widths: at 150 with widths 80 and 120, 150 - 80 = 70 is less than 120, so the result
// is column 1. Past the last column the result is -1.
int TRyLineGrid::columnAt(int x) const
{
    int at = x + xOffset();
    if (at < 0)
        return -1;
    for (int c = 0; c < kColumns; ++c) {
        if (at < m_widths[c])
            return c;
        at -= m_widths[c];
    }
    return -1;
}

QModelIndex TRyLineGrid::indexAt(const QPoint &pos) const
{
    const int row = rowAt(pos.y());
    const int column = columnAt(pos.x());
    // rowAt gives -1 when there is no table, so the table is only touched when it exists.
    return row >= 0 && column >= 0 ? m_lines->index(row, column) : QModelIndex();
}

int TRyLineGrid::columnWidth(int column) const
{
    return column >= 0 && column < kColumns ? m_widths[column] : 0;
}

void TRyLineGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= kColumns || width < 0)
        return;
    // No narrower than a header lets a section be.
    width = qMax(width, m_narrowest);
    // The width is raised to the narrowest section size first, so a drag below that size changes
    // nothing.
    if (m_widths[column] == width)
        return;
    m_widths[column] = width;
    updateGeometries();
    viewport()->update();
    m_headings->update();
}

// The options a table view gives its delegate for a cell, before the cell's own rectangle and state.
QStyleOptionViewItem TRyLineGrid::itemOption() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    // No hover highlight is drawn, because the grid does not track the mouse over cells.
    option.state &= ~QStyle::State_MouseOver;
    option.font = font();
    // Without focus, the current cell is drawn in the inactive colours.
    if (!hasFocus())
        option.state &= ~QStyle::State_Active;
    option.state &= ~QStyle::State_HasFocus;
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    option.decorationSize = QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = Qt::ElideRight;
    option.locale = locale();
    // Numbers in cells are shown without group separators, so 1200 rather than 1,200.
    option.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    option.widget = this;
    option.showDecorationSelected = true;
    return option;
}

void TRyLineGrid::resizeColumnToContents(int column)
{
    if (!m_lines || column < 0 || column >= kColumns)
        return;
    // The widest of the cells in view (and the grid line), or the heading when wider.
    QStyleOptionViewItem option = itemOption();
    int content = 0;
    const int first = qMax(0, rowAt(0));
    // Only the rows on screen are measured. When the view reaches past the last row, rowAt gives
    // -1 and the measuring runs to the last line.
    int last = rowAt(viewport()->height() - 1);
    if (last < 0)
        last = m_lines->rowCount() - 1;
    for (int r = first; r <= last; ++r)
        content = qMax(content, m_painter->sizeHint(option, m_lines->index(r, column)).width());
    // One pixel is added for the grid line on the cell's last pixel, and the heading's width wins
    // when it is larger.
    setColumnWidth(column, qMax(content + 1, headingSizeHint(column).width()));
}

// The strip just above the viewport, in grid coordinates, kept free by the viewport margin set in
// updateGeometries.
QRect TRyLineGrid::headingArea() const
{
    const QRect v = viewport()->geometry();
    return QRect(v.left(), v.top() - m_headingHeight, v.width(), m_headingHeight);
}

// Headings scroll with the cells by the same offset, so each heading stays over its column.
QRect TRyLineGrid::headingRect(int column) const
{
    const QRect area = headingArea();
    return QRect(area.left() + columnPosition(column) - xOffset(), area.top(), m_widths[column], area.height());
}

int TRyLineGrid::headingEdgeAt(const QPoint &pos) const
{
    if (!headingArea().contains(pos))
        return -1;
    // As a header grips: a few pixels either side of a heading's right edge.
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    // Searched from the last column down, so where two grips overlap around narrow columns, the
    // right-hand column is found.
    for (int c = kColumns - 1; c >= 0; --c) {
        const int edge = headingRect(c).right();
        if (pos.x() >= edge - grip && pos.x() <= edge + grip)
            return c;
    }
    return -1;
}

// Cells and headings are placed from the bar values whenever they are painted, so a scroll only
// repaints and moves the editor; the pixel deltas are not needed.
void TRyLineGrid::scrollContentsBy(int, int)
{
    viewport()->update();
    m_headings->update();
    placeEditor();
}

void TRyLineGrid::scrollTo(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != m_lines)
        return;
    // Vertical: the row at the top when it is above the view, at the bottom when below.
    const int vh = viewport()->height();
    const int y = index.row() * m_rowHeight - yOffset();
    // A row taller than the view is put at the top.
    if (y < 0 || m_rowHeight > vh) {
        verticalScrollBar()->setValue(index.row());
    } else if (y + m_rowHeight > vh) {
        // Counts back from the row while the rows still fit, to make it the bottom row. With rows
        // of 24 in 100 pixels, row 9 gives a first row of 6, since rows 6 to 9 fill 96 pixels.
        int first = index.row();
        for (int h = m_rowHeight; first > 0; --first) {
            h += m_rowHeight;
            if (h > vh)
                break;
        }
        verticalScrollBar()->setValue(first);
    }
    const int vw = viewport()->width();
    const int c = index.column();
    const int x = columnPosition(c) - xOffset();
    // The same for columns: a column left of the view, or wider than the view, becomes the first
    // column shown.
    if (x < 0 || m_widths[c] > vw) {
        horizontalScrollBar()->setValue(c);
    } else if (x + m_widths[c] > vw) {
        // Counts back over the widths of the columns to its left while they still fit, so the
        // column ends at the right edge.
        int first = c;
        for (int w = m_widths[c]; first > 0; --first) {
            w += m_widths[first - 1];
            if (w > vw)
                break;
        }
        horizontalScrollBar()->setValue(first);
    }
}

void TRyLineGrid::scrollToTop()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void TRyLineGrid::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// The area is grown by one pixel right and down so that the cell's grid lines are repainted with
// it.
void TRyLineGrid::updateCell(const QModelIndex &index)
{
    const QRect r = visualRect(index);
    if (r.isValid())
        viewport()->update(r.adjusted(0, 0, 1, 1));
}

void TRyLineGrid::setCurrentIndex(const QModelIndex &index)
{
    // An invalid index is accepted and clears the current cell. An index into another model is
    // ignored.
    if (!m_lines || (index.isValid() && index.model() != m_lines))
        return;
    if (index == QModelIndex(m_current))
        return;
    const QModelIndex previous = m_current;
    m_current = index;
    // An open cell is committed when another cell becomes current.
    if (m_editing && QModelIndex(m_editIndex) != index)
        closeEditor(true, CloseHint::Keep);
    if (previous.isValid())
        updateCell(previous);
    if (index.isValid()) {
        // A hidden grid cannot measure its view, so the scroll waits for showEvent. A cell made
        // current by a click is left where it is.
        if (!isVisible())
            m_scrollOnShow = true;
        else if (!m_clicked)
            scrollTo(index);
        updateCell(index);
    }
    // Input methods are enabled only on a cell that can be typed into, so their text reaches
    // inputMethodEvent only where it can open the editor.
    setAttribute(Qt::WA_InputMethodEnabled, index.isValid() && editable(index));
    emit currentChanged(index, previous);
    notifyAccessibleFocus();
}

// The child number counts the heading row first: row 0, column 2 is child 9.
void TRyLineGrid::notifyAccessibleFocus()
{
    if (!QAccessible::isActive() || !m_current.isValid() || !hasFocus())
        return;
    QAccessibleEvent e(this, QAccessible::Focus);
    e.setChild((m_current.row() + 1) * kColumns + m_current.column());
    QAccessible::updateAccessibility(&e);
}

bool TRyLineGrid::editable(const QModelIndex &index) const
{
    const Qt::ItemFlags f = index.flags();
    return (f & Qt::ItemIsEditable) && (f & Qt::ItemIsEnabled);
}

bool TRyLineGrid::edit(const QModelIndex &index)
{
    return openEditor(index, nullptr);
}

bool TRyLineGrid::openEditor(const QModelIndex &index, QEvent *event)
{
    // Only one cell is open at a time; setCurrentIndex closes the open one before another becomes
    // current.
    if (!m_lines || !index.isValid() || index.model() != m_lines || m_editing || !editable(index))
        return false;
    // One line edit is made on first use, as a child of the viewport, and reused for every cell.
    // The event filter sends its keys and its loss of focus to eventFilter.
    if (!m_editor) {
        m_editor = new QLineEdit(viewport());
        m_editor->setFrame(false);
        m_editor->hide();
        m_editor->installEventFilter(this);
        // Each keystroke in the food-number cell is passed on as it is typed, before the cell is
        // committed.
        connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
            if (m_editing && m_editIndex.column() == TRyLineTable::ColCode)
                emit codeTyped(text);
        });
    }
    // The checks before the text: a shorter limit cuts the text it is given.
    if (index.column() == TRyLineTable::ColCode) {
        m_editor->setObjectName(QStringLiteral("CodeEditor"));
        m_editor->setValidator(wholeNumberValidator());
        // Food numbers take up to 10 digits. Amounts take up to 6 characters, the point included,
        // such as 1234.5.
        m_editor->setMaxLength(10);
        m_editor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        m_editor->setObjectName(QStringLiteral("AmountEditor"));
        m_editor->setValidator(amountValidator());
        m_editor->setMaxLength(6);
        m_editor->setAlignment(Qt::AlignRight);
    }
    m_editor->setAccessibleName(headingText(index.column()));
    // The stored text is shown all selected, so the first key typed replaces it.
    m_editor->setText(index.data(Qt::EditRole).toString());
    m_editor->selectAll();
    m_editIndex = index;
    m_editing = true;
    placeEditor();
    m_editor->show();
    m_editor->setFocus();
    // The key or input-method event that opened the cell is replayed into the editor, so the first
    // character typed is not lost.
    if (event)
        QCoreApplication::sendEvent(m_editor, event);
    return true;
}

// The delegate sets the editor over the cell the way a table view would, with the focus state set.
void TRyLineGrid::placeEditor()
{
    if (!m_editing || !m_editor || !m_editIndex.isValid())
        return;
    QStyleOptionViewItem option = itemOption();
    option.rect = visualRect(m_editIndex);
    option.state |= QStyle::State_HasFocus;
    m_painter->updateEditorGeometry(m_editor, option, m_editIndex);
}

void TRyLineGrid::closeEditor(bool commit, CloseHint hint)
{
    if (!m_editing)
        return;
    const QModelIndex index = m_editIndex;
    const QString text = m_editor->text();
    // The state is cleared before the commit, so a reset or removal that the commit sets off finds
    // no open editor and does not close it a second time.
    m_editing = false;
    m_editIndex = QPersistentModelIndex();
    if (commit && index.isValid()) {
        if (index.column() == TRyLineTable::ColCode) {
            // The grid does not write the food number itself: it goes with its row to the
            // codeCommitted callback, and nothing happens when none is set.
            if (codeCommitted)
                codeCommitted(index.row(), text);
        } else {
            // Text that is not an amount is refused by the table and the cell shows the stored amount again.
            m_lines->setData(index, text);
        }
    }
    // Focus returns to the grid only when the editor had it, so a click into another widget keeps
    // that widget's focus.
    const bool hadFocus = m_editor->hasFocus();
    if (hadFocus)
        setFocus();
    m_editor->hide();
    updateCell(index);
    if (hint == CloseHint::Keep || !m_current.isValid())
        return;
    // Tab in an open cell: the next cell (wrapping round the rows) becomes current and is opened
    // when it can be typed into.
    int row = m_current.row();
    int column = m_current.column();
    const int rows = m_lines->rowCount();
    // Tab in the last column of the last row goes to column 0 of row 0. Backtab in column 0 of row
    // 0 goes to the last column of the last row.
    if (hint == CloseHint::NextCell) {
        if (++column >= kColumns) {
            column = 0;
            row = row + 1 < rows ? row + 1 : 0;
        }
    } else if (--column < 0) {
        column = kColumns - 1;
        row = row > 0 ? row - 1 : rows - 1;
    }
    const QPersistentModelIndex next = m_lines->index(row, column);
    setCurrentIndex(next);
    // The next cell is opened only if it really became current; edit refuses cells that cannot be
    // typed into.
    if (next.isValid() && next == m_current)
        edit(next);
}

void TRyLineGrid::commitPending()
{
    closeEditor(true, CloseHint::Keep);
}

void TRyLineGrid::cancelEditing()
{
    closeEditor(false, CloseHint::Keep);
}

bool TRyLineGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || !m_editing)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter commits the cell and is then passed on as enterPressed, as Enter on a closed
            // cell would be.
            closeEditor(true, CloseHint::Keep);
            emit enterPressed();
            return true;
        case Qt::Key_Escape: {
            const bool code = m_editIndex.column() == TRyLineTable::ColCode;
            // In an amount cell, Esc only discards the typed text.
            closeEditor(false, CloseHint::Keep);
            // Esc in the food-number cell is the window's to handle.
            if (code)
                emit escapePressed();
            return true;
        }
        case Qt::Key_Tab:
            closeEditor(true, CloseHint::NextCell);
            return true;
        case Qt::Key_Backtab:
            closeEditor(true, CloseHint::PreviousCell);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Focus gone elsewhere (a click outside, another window): the cell is committed.
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == m_editor)
                return false;
        // Reached only when the new focus widget is neither the editor nor inside it.
        closeEditor(true, CloseHint::Keep);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void TRyLineGrid::moveCurrent(int row, int column)
{
    if (!m_lines)
        return;
    const QModelIndex next = m_lines->index(row, column);
    if (next.isValid())
        setCurrentIndex(next);
}

void TRyLineGrid::keyPressEvent(QKeyEvent *event)
{
    // Alt+Up and Alt+Down ask the window to move the line; they do not move the current cell.
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (alt && event->key() == Qt::Key_Up) {
        emit moveUpRequested();
        return;
    }
    if (alt && event->key() == Qt::Key_Down) {
        emit moveDownRequested();
        return;
    }
    // Enter, Esc and Delete on a closed cell are commands for the window, sent before any cell
    // movement.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit enterPressed();
        return;
    case Qt::Key_Escape:
        emit escapePressed();
        return;
    case Qt::Key_Delete:
        emit deleteRequested();
        return;
    default:
        break;
    }
    if (!m_lines)
        return QAbstractScrollArea::keyPressEvent(event);
    const QModelIndex current = m_current;
    const int rows = m_lines->rowCount();
    // Without a current cell, moves start from row 0, column 0.
    int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() : 0;
    const bool control = event->modifiers() & Qt::ControlModifier;
    bool moves = true;
    switch (event->key()) {
    case Qt::Key_Up:
        row = qMax(0, row - 1);
        break;
    case Qt::Key_Down:
        // With no rows, qMin gives -1, the index is invalid and the key is ignored.
        row = qMin(rows - 1, row + 1);
        break;
    case Qt::Key_Left:
        column = qMax(0, column - 1);
        break;
    case Qt::Key_Right:
        column = qMin(kColumns - 1, column + 1);
        break;
    case Qt::Key_Home:
        column = 0;
        if (control)
            row = 0;
        break;
    case Qt::Key_End:
        column = kColumns - 1;
        if (control)
            row = rows - 1;
        break;
    case Qt::Key_PageUp: {
        // Page Up goes to the row one view height above the current row's bottom edge, or to row 0
        // when that point lies above the first row.
        const int r = rowAt(visualRect(current).bottom() - viewport()->height());
        row = r < 0 ? 0 : r;
        break;
    }
    case Qt::Key_PageDown: {
        const int r = rowAt(visualRect(current).top() + viewport()->height());
        // Page Down goes to the row one view height below the current row's top edge, or to the
        // last row when that point lies past the end.
        row = r < 0 ? rows - 1 : r;
        break;
    }
    default:
        moves = false;
        break;
    }
    if (moves) {
        const QModelIndex next = m_lines->index(row, column);
        if (next.isValid() && next != current) {
            // The grid takes the focus from the cell's own editor, or when nothing has it, as a
            // table view does.
            QWidget *cellEditor = m_editing && QModelIndex(m_editIndex) == current ? m_editor : nullptr;
            // When the open editor of the current cell has focus, the grid takes the focus first.
            // The move then commits that cell through setCurrentIndex.
            if (!hasFocus() && QApplication::focusWidget() == cellEditor)
                setFocus();
            setCurrentIndex(next);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (event->key() == Qt::Key_F2) {
        if (!openEditor(current, nullptr))
            event->ignore();
        return;
    }
    // Copy puts the current cell's display text on the clipboard, and nothing when there is no
    // current cell.
    if (event->matches(QKeySequence::Copy)) {
        if (current.isValid())
            QGuiApplication::clipboard()->setText(current.data().toString());
        event->accept();
        return;
    }
    const bool modified = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Typing into a cell opens it with the key; into one that cannot be typed into, it looks for the
    // row whose text in this column starts with what was typed.
    if (!event->text().isEmpty() && !modified) {
        if (!openEditor(current, event))
            keyboardSearch(event->text());
        event->accept();
        return;
    }
    event->ignore();
}

void TRyLineGrid::keyboardSearch(const QString &text)
{
    if (!m_lines || m_lines->rowCount() == 0)
        return;
    QModelIndex start = m_current.isValid() ? QModelIndex(m_current) : m_lines->index(0, 0);
    bool skipRow = false;
    const bool timed = m_searchTime.isValid();
    const qint64 elapsed = timed ? m_searchTime.restart() : 0;
    if (!timed)
        m_searchTime.start();
    // A new search starts on the first key, or once the keyboard input interval has passed since
    // the last key. It then starts on the row after the current one, so the current row is not
    // found again.
    if (text.isEmpty() || !timed || elapsed > QApplication::keyboardInputInterval()) {
        m_search = text;
        skipRow = m_current.isValid();
    } else {
        m_search += text;
    }
    // A search made only of one repeated character, such as "aaa", also starts from the next row.
    if (m_search.size() > 1 && m_search.count(m_search.back()) == m_search.size())
        skipRow = true;
    if (skipRow)
        start = m_lines->index(start.row() + 1 < m_lines->rowCount() ? start.row() + 1 : 0, start.column());
    // Only the current cell's column is searched, wrapping from the last row to the first, and the
    // first match becomes current.
    const QModelIndexList found = m_lines->match(start, Qt::DisplayRole, m_search, 1, Qt::MatchStartsWith | Qt::MatchWrap);
    if (!found.isEmpty())
        setCurrentIndex(found.first());
}

void TRyLineGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Text from an input method opens the current cell as a typed key does.
    if ((!event->commitString().isEmpty() || !event->preeditString().isEmpty()) && openEditor(m_current, event))
        return;
    // Committed text on a cell that cannot be typed into searches the rows, as typed keys do.
    if (!event->commitString().isEmpty())
        keyboardSearch(event->commitString());
    event->ignore();
}

QVariant TRyLineGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method's candidate window is placed against the current cell's rectangle.
    if (query == Qt::ImCursorRectangle)
        return m_current.isValid() ? QVariant(visualRect(m_current)) : QVariant(QRect());
    return QAbstractScrollArea::inputMethodQuery(query);
}

bool TRyLineGrid::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Presses on the headings: a heading's edge resizes its column, a double-click on it fits it.
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint pos = m->position().toPoint();
        const int edge = headingEdgeAt(pos);
        if (edge >= 0 && m->button() == Qt::LeftButton) {
            if (event->type() == QEvent::MouseButtonDblClick) {
                resizeColumnToContents(edge);
            } else {
                m_resizing = edge;
                m_resizeStart = pos.x();
                // The press position and the width at the press are kept, and moves set the width
                // from the difference: 80 wide dragged 30 to the right becomes 110.
                m_resizeOrigin = m_widths[edge];
            }
            return true;
        }
        // Any other press on the heading strip is taken here and does nothing.
        if (headingArea().contains(pos))
            return true;
        break;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPoint pos = m->position().toPoint();
        if (m_resizing >= 0 && (m->buttons() & Qt::LeftButton)) {
            setColumnWidth(m_resizing, m_resizeOrigin + pos.x() - m_resizeStart);
            return true;
        }
        // The split cursor shows only over a grip, whether or not a button is held.
        if (headingEdgeAt(pos) >= 0)
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_resizing >= 0) {
            m_resizing = -1;
            return true;
        }
        break;
    case QEvent::Leave:
        unsetCursor();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

void TRyLineGrid::paintHeadings(QPainter &painter, const QRect &area)
{
    if (!m_lines)
        return;
    // As a table's header paints its sections, then the area after the last one.
    painter.save();
    painter.setClipRect(area);
    painter.setFont(headingFontOf(this));
    const bool active = window()->isActiveWindow();
    QRect last;
    for (int c = 0; c < kColumns; ++c) {
        const QRect r = headingRect(c);
        // Only headings that meet the dirty area are drawn, and zero-width ones are skipped.
        if (r.right() < area.left() || r.left() > area.right() || r.width() <= 0)
            continue;
        QStyleOptionHeaderV2 opt;
        opt.initFrom(this);
        opt.state = QStyle::State_None | QStyle::State_Horizontal;
        if (isEnabled())
            opt.state |= QStyle::State_Enabled;
        if (active)
            opt.state |= QStyle::State_Active;
        opt.orientation = Qt::Horizontal;
        opt.section = c;
        opt.textAlignment = Qt::AlignCenter;
        opt.iconAlignment = Qt::AlignVCenter;
        opt.text = headingText(c);
        // The position tells the style which heading is first and which is last, so it can draw
        // their ends differently.
        opt.position = c == 0 ? QStyleOptionHeader::Beginning : c == kColumns - 1 ? QStyleOptionHeader::End : QStyleOptionHeader::Middle;
        opt.selectedPosition = QStyleOptionHeader::NotAdjacent;
        opt.textElideMode = Qt::ElideRight;
        opt.rect = r;
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
        last = r;
    }
    const QRect whole = headingArea();
    // Past the last column, the rest of the strip is drawn as an empty header area: content 600
    // wide in an 800-wide strip leaves 200.
    const int end = whole.left() + contentWidth() - xOffset();
    if (end <= area.right()) {
        QStyleOption opt;
        opt.initFrom(this);
        opt.state |= QStyle::State_Horizontal;
        opt.rect = QRect(end, whole.top(), area.right() - end + 1, whole.height());
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &opt, &painter, this);
    }
    painter.restore();
}

void TRyLineGrid::paintEvent(QPaintEvent *event)
{
    if (!m_lines)
        return;
    // As a table view paints: each cell through the standard delegate, then the grid lines.
    QStyleOptionViewItem option = itemOption();
    const QStyle::State state = option.state;
    // The grid lines use the style's table grid colour.
    const QColor gridColor = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QPen gridPen(gridColor, 1, Qt::SolidLine);
    const bool focus = hasFocus() || viewport()->hasFocus();

    const int rows = m_lines->rowCount();
    if (rows == 0)
        return;
    QPainter painter(viewport());
    const int right = contentWidth() - xOffset() - 1;
    const int bottom = rows * m_rowHeight - yOffset() - 1;
    // A cell reaching into several dirty rectangles is drawn once: text drawn twice comes out darker.
    const int firstShown = qMax(0, rowAt(0));
    // One flag for each cell that can be on screen: the view height over the row height, plus 2
    // for partly shown rows, times 7 columns. A 100-high view with rows of 24 gives 6 rows and 42
    // flags, counted from the first row shown.
    QList<bool> drawn((viewport()->height() / m_rowHeight + 2) * kColumns, false);
    for (QRect dirty : event->region()) {
        // Dirty rectangles are clipped to the content, so nothing is drawn past the last row or
        // column.
        dirty.setBottom(qMin(dirty.bottom(), bottom));
        dirty.setRight(qMin(dirty.right(), right));
        if (!dirty.isValid())
            continue;
        int left = columnAt(dirty.left());
        int lastColumn = columnAt(dirty.right());
        if (left < 0)
            left = 0;
        if (lastColumn < 0)
            lastColumn = kColumns - 1;
        const int top = rowAt(dirty.top());
        int lastRow = rowAt(dirty.bottom());
        if (lastRow < 0)
            lastRow = rows - 1;
        if (top < 0 || top > lastRow)
            continue;
        for (int r = top; r <= lastRow; ++r) {
            const int y = r * m_rowHeight - yOffset();
            for (int c = left; c <= lastColumn; ++c) {
                const qsizetype bit = qsizetype(r - firstShown) * kColumns + c;
                if (bit < 0 || bit >= drawn.size() || drawn.at(bit))
                    continue;
                drawn[bit] = true;
                const QModelIndex index = m_lines->index(r, c);
                QStyleOptionViewItem opt = option;
                opt.state = state;
                opt.rect = QRect(columnPosition(c) - xOffset(), y, m_widths[c] - 1, m_rowHeight - 1);
                // The current cell is drawn selected, and it gets the focus frame only while the
                // grid or its viewport has focus.
                if (index == QModelIndex(m_current))
                    opt.state |= QStyle::State_Selected;
                if (opt.state & QStyle::State_Enabled) {
                    QPalette::ColorGroup cg = QPalette::Normal;
                    // A cell that is not enabled is drawn in the disabled colours.
                    if (!(index.flags() & Qt::ItemIsEnabled)) {
                        opt.state &= ~QStyle::State_Enabled;
                        cg = QPalette::Disabled;
                    }
                    opt.palette.setCurrentColorGroup(cg);
                }
                if (focus && index == QModelIndex(m_current))
                    opt.state |= QStyle::State_HasFocus;
                // The row background comes first, as a table view draws it; the delegate then
                // draws the text and the selection over it.
                style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, &painter, this);
                m_painter->paint(&painter, opt, index);
            }
        }
        const QPen old = painter.pen();
        painter.setPen(gridPen);
        // Grid lines run along the last pixel row and column of each cell, the pixels visualRect
        // leaves out.
        for (int r = top; r <= lastRow; ++r) {
            const int y = r * m_rowHeight - yOffset() + m_rowHeight - 1;
            painter.drawLine(dirty.left(), y, dirty.right(), y);
        }
        for (int c = left; c <= lastColumn; ++c) {
            const int x = columnPosition(c) - xOffset() + m_widths[c] - 1;
            painter.drawLine(x, dirty.top(), x, dirty.bottom());
        }
        painter.setPen(old);
    }
}

void TRyLineGrid::mousePressEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_pressRow = -1;
    const QPoint pos = event->position().toPoint();
    const QModelIndex idx = indexAt(pos);
    m_pressPos = pos;
    // A row drag can start only from a left press on a line. Rows at or past lineCount cannot be
    // dragged.
    if (event->button() == Qt::LeftButton && idx.isValid() && m_lines && idx.row() < m_lines->lineCount())
        m_pressRow = idx.row();
    if (!idx.isValid())
        return;
    // The cell clicked becomes current where it stands: a click does not scroll the grid.
    m_clicked = true;
    setCurrentIndex(idx);
    m_clicked = false;
}

void TRyLineGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Once the mouse has moved the start-drag distance from a press on a line, the press becomes a
    // row drag and the current cell stops following the mouse.
    if (m_pressRow >= 0 && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragging = true;
        return;
    }
    // Held down and moved over the cells, the current cell follows.
    const QModelIndex idx = indexAt(pos);
    if (idx.isValid() && idx != QModelIndex(m_current))
        setCurrentIndex(idx);
}

void TRyLineGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        const int from = m_pressRow;
        m_pressRow = -1;
        // A release below the last row drops on the last row.
        int to = rowAt(event->position().toPoint().y());
        if (to < 0)
            to = m_lines ? m_lines->rowCount() - 1 : from;
        // Example: a line pressed in row 2 and released over row 5 gives rowDragged(2, 5);
        // released on its own row, it gives nothing.
        if (to != from)
            emit rowDragged(from, to);
        return;
    }
    m_pressRow = -1;
}

void TRyLineGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex idx = indexAt(event->position().toPoint());
    // A double-click opens the cell only when both clicks were on the current cell; otherwise it
    // is handled as a press.
    if (!idx.isValid() || idx != QModelIndex(m_current) || indexAt(m_pressPos) != idx) {
        mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
        openEditor(idx, nullptr);
}

void TRyLineGrid::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_current.isValid())
        setAttribute(Qt::WA_InputMethodEnabled, editable(m_current));
    // Repainted so the current cell gets its focus frame and active colours.
    viewport()->update();
    notifyAccessibleFocus();
}

void TRyLineGrid::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Repainted so the current cell loses its focus frame and active colours.
    viewport()->update();
}

void TRyLineGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void TRyLineGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Scroll ranges that were put off while the grid was hidden are worked out now that its size
    // is known.
    if (m_rangesDirty)
        updateGeometries();
    if (m_scrollOnShow) {
        m_scrollOnShow = false;
        // A scroll asked for while the grid was hidden is carried out now, to the cell current at
        // this moment.
        scrollTo(m_current);
    }
}

void TRyLineGrid::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // A new font or style measures the headings again, from the program's cache when that look
        // has been seen before, and lays the grid out again.
        giveHeadingSizes();
        updateGeometries();
        update();
        viewport()->update();
    }
}
