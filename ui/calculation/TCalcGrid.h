#pragma once

#include <QTableWidget>

class QTableView;

// A grid of the calculation window whose leading name columns stay in place while the figures
// scroll sideways: a second view over the same model, laid over the left edge of the grid, shows
// those columns with their heading and follows the grid's vertical scrolling, row heights and
// column widths. A dietitian reading the twentieth nutrient column still sees which group or
// ingredient line the figure belongs to.
class TCalcGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit TCalcGrid(QWidget *parent = nullptr);

    // How many leading columns stay in place (hidden ones included). 0 turns the fixed part off.
    void setFrozenColumnCount(int count);
    int frozenColumnCount() const { return m_frozenCount; }

    // The view that shows the fixed columns.
    QTableView *frozenView() const { return m_frozen; }
    // Whether the fixed part is shown: not when the names would take more than two thirds of the
    // grid's width (the whole grid scrolls then).
    bool frozenInUse() const;

    // Brings the fixed part in line with the grid after its columns were rebuilt or hidden.
    void syncFrozenColumns();

protected:
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void updateGeometries() override;

private:
    int frozenWidth() const;
    void updateFrozenGeometry();

    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
};
