#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QValidator;
class TRyLineTable;

// The checks of the editor's number fields, one of each for the whole program: each validator
// compiles its pattern the first time it checks a text, which costs more than making the field.
// Whole numbers (food numbers, servings) and amounts (digits and one decimal point).
const QValidator *wholeNumberValidator();
const QValidator *amountValidator();

// The cell editors of the line grid: the food number takes digits only (at most 10), the amounts
// digits and one decimal point (at most 6). Enter in a cell editor commits it and asks the grid to
// move on (enterPressed); Esc in the food-number cell is the grid's to handle (escapePressed).
class TRyLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TRyLineDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // The food number of a row was edited: the window resolves it (the pop-up is involved).
    std::function<void(int row, const QString &text)> codeCommitted;

signals:
    void enterPressed();
    void escapePressed();
    // Text typed into the food-number cell so far.
    void codeTyped(const QString &text);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;
};

// The line grid of the food editor over a TRyLineTable: Enter moves food number → net → prepare →
// unit → next row's food number; Alt+Up/Down move a line, Delete removes one while no cell is being
// edited; a line dragged with the mouse to another row moves there. The grid only shows and forwards:
// the window decides (signals).
class TRyLineGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TRyLineGrid(QWidget *parent = nullptr);

    TRyLineDelegate *lineDelegate() const { return m_delegate; }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Commits the open cell editor, if any.
    void commitPending();
    // The cell's rectangle in the coordinates of w.
    QRect cellRect(const QModelIndex &index, QWidget *w) const;
    // A TRyLineTable gets the sizes of its headings before the header asks for them.
    void setModel(QAbstractItemModel *model) override;

signals:
    void enterPressed();
    void escapePressed();
    void moveUpRequested();
    void moveDownRequested();
    void deleteRequested();
    void rowDragged(int from, int to);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveHeadingSizes(TRyLineTable *lines);

    TRyLineDelegate *m_delegate;
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
};
