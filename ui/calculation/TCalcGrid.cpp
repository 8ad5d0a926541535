#include "ui/calculation/TCalcGrid.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

TCalcGrid::TCalcGrid(QWidget *parent)
    : QTableWidget(parent)
{
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(QStringLiteral("frozenColumns"));
    m_frozen->setModel(model());
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_frozen->verticalHeader()->hide();
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setHorizontalScrollMode(ScrollPerPixel);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    // The fixed part draws no frame of its own; a line on its right edge marks where the scrolling
    // figures pass under it.
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(mid); }"));
    viewport()->stackUnder(m_frozen);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    m_frozen->hide();

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index, int, int size) {
        if (index < m_frozenCount) {
            m_frozen->setColumnWidth(index, size);
            updateFrozenGeometry();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int index, int, int size) { m_frozen->setRowHeight(index, size); });
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    // Rebuilding the grid (clear, a new column count) reaches the fixed part through the model.
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this]() { syncFrozenColumns(); });
    connect(model(), &QAbstractItemModel::columnsRemoved, this, [this]() { syncFrozenColumns(); });
}

void TCalcGrid::setFrozenColumnCount(int count)
{
    m_frozenCount = qMax(0, count);
    syncFrozenColumns();
}

void TCalcGrid::syncFrozenColumns()
{
    const int columns = model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        const bool frozen = c < m_frozenCount;
        m_frozen->setColumnHidden(c, !frozen || isColumnHidden(c));
        if (frozen)
            m_frozen->setColumnWidth(c, columnWidth(c));
    }
    for (int r = 0; r < model()->rowCount(); ++r)
        m_frozen->setRowHeight(r, rowHeight(r));
    m_frozen->horizontalHeader()->setDefaultAlignment(horizontalHeader()->defaultAlignment());
    updateFrozenGeometry();
}

bool TCalcGrid::frozenInUse() const
{
    // In a window too narrow for the names and some figures beside them the fixed part would hide
    // the figures for good: then the whole grid scrolls.
    const int width = frozenWidth();
    return width > 0 && width <= viewport()->width() * 2 / 3;
}

int TCalcGrid::frozenWidth() const
{
    int width = 0;
    const int columns = qMin(m_frozenCount, model()->columnCount());
    for (int c = 0; c < columns; ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    return width;
}

void TCalcGrid::updateFrozenGeometry()
{
    m_frozen->setVisible(frozenInUse());
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_frozen->horizontalHeader()->setFixedHeight(header);
    m_frozen->setGeometry(viewport()->x(), frameWidth(), frozenWidth(), viewport()->height() + header);
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TCalcGrid::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    updateFrozenGeometry();
}

void TCalcGrid::updateGeometries()
{
    QTableWidget::updateGeometries();
    if (m_frozen)
        updateFrozenGeometry();
}

QModelIndex TCalcGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableWidget::moveCursor(cursorAction, modifiers);
    // Moving left onto a cell hidden under the fixed part scrolls it out from under it.
    if (cursorAction == MoveLeft && frozenInUse() && current.column() >= m_frozenCount) {
        const int left = visualRect(current).topLeft().x();
        const int fixed = frozenWidth();
        if (left < fixed) {
            const int value = horizontalScrollBar()->value() + left - fixed;
            horizontalScrollBar()->setValue(value);
        }
    }
    return current;
}

void TCalcGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // The fixed columns are always in sight: for a cell of theirs only the rows scroll, the figures
    // stay where they are.
    if (index.column() >= m_frozenCount || !frozenInUse()) {
        QTableWidget::scrollTo(index, hint);
        return;
    }
    const int sideways = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}
