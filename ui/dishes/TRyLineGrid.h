#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QModelIndex>
#include <QPersistentModelIndex>

#include <functional>

class QLineEdit;
class QStyleOptionViewItem;
class QStyledItemDelegate;
class QValidator;
class TRyLineTable;

// The checks of the editor's number fields, one of each for the whole program: each validator
// compiles its pattern the first time it checks a text, which costs more than making the field.
// Whole numbers (food numbers, servings) and amounts (digits and one decimal point).
const QValidator *wholeNumberValidator();
const QValidator *amountValidator();

// The line grid of the food editor over a TRyLineTable: one widget that draws the seven columns and
// their headings itself and edits a cell with one line edit placed over it. It behaves as a table
// view with single cell selection: arrows, Home/End and Page Up/Down move the current cell, typing
// or F2 or a double-click opens its editor when the cell is editable (the food number takes digits
// only, at most 10; the amounts digits and one decimal point, at most 6), Tab in an open cell goes
// on to the next one. Enter moves food number → net → prepare → unit → next row's food number (the
// window decides: enterPressed); Alt+Up/Down move a line, Delete removes one while no cell is being
// edited; a line dragged with the mouse to another row moves there; a heading's edge drags to
// resize its column, a double-click on it fits the column. The grid only shows and forwards: the
// window decides (signals). Screen readers see it as a table of cells with the headings as their
// column headers.
class TRyLineGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TRyLineGrid(QWidget *parent = nullptr);
    ~TRyLineGrid() override;

    // The grid shows a TRyLineTable; any other model is refused.
    void setModel(QAbstractItemModel *model);
    QAbstractItemModel *model() const;

    QModelIndex currentIndex() const { return m_current; }
    // Makes index current (and so selected), scrolled into view; an open cell editor is committed
    // first when another cell becomes current.
    void setCurrentIndex(const QModelIndex &index);

    bool isEditing() const { return m_editing; }
    // Opens the editor on index when the cell is editable (made current first); false otherwise.
    bool edit(const QModelIndex &index);
    // Commits the open cell editor, if any, and closes it.
    void commitPending();
    // Closes the open cell editor without committing it.
    void cancelEditing();
    // The cell editor (shared by every cell; hidden while no cell is edited); null before the first edit.
    QLineEdit *cellEditor() const { return m_editor; }

    // The food number of a row was edited: the window resolves it (the pop-up is involved).
    std::function<void(int row, const QString &text)> codeCommitted;

    // The cell's rectangle in the viewport (the grid line to its right and below left out).
    QRect visualRect(const QModelIndex &index) const;
    // The cell's rectangle in the coordinates of w.
    QRect cellRect(const QModelIndex &index, QWidget *w) const;
    // The cell under a point of the viewport; invalid outside the cells.
    QModelIndex indexAt(const QPoint &pos) const;
    int rowAt(int y) const;
    int columnAt(int x) const;

    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // Fits the column to its heading and its cells.
    void resizeColumnToContents(int column);
    int rowHeight() const { return m_rowHeight; }
    // The heading row, as tall as the standard header of a table measures it.
    int headingHeight() const { return m_headingHeight; }
    // The size a standard header measures for a heading in the grid's font and style.
    QSize headingSizeHint(int column) const;
    QString headingText(int column) const;
    // The heading row and a heading in it, in the grid's own coordinates.
    QRect headingArea() const;
    QRect headingRect(int column) const;

    void scrollTo(const QModelIndex &index);
    void scrollToTop();
    void scrollToBottom();

signals:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    void enterPressed();
    void escapePressed();
    void moveUpRequested();
    void moveDownRequested();
    void deleteRequested();
    void rowDragged(int from, int to);
    // Text typed into the food-number cell so far.
    void codeTyped(const QString &text);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TRyLineGridAccessible;

    enum class CloseHint { Keep, NextCell, PreviousCell };
    void giveHeadingSizes();
    void updateGeometries();
    int contentWidth() const;
    int columnPosition(int column) const; // in the content, before scrolling
    int xOffset() const;
    int yOffset() const;
    int headingEdgeAt(const QPoint &pos) const; // the column whose right edge is at pos, -1 none
    void paintHeadings(QPainter &painter, const QRect &area);
    bool editable(const QModelIndex &index) const;
    bool openEditor(const QModelIndex &index, QEvent *event);
    void placeEditor();
    QStyleOptionViewItem itemOption() const;
    void closeEditor(bool commit, CloseHint hint);
    void moveCurrent(int row, int column);
    void keyboardSearch(const QString &text);
    void updateCell(const QModelIndex &index);
    void notifyAccessibleFocus();
    void modelStructureChanged();

    TRyLineTable *m_lines = nullptr;
    QStyledItemDelegate *m_painter = nullptr;
    QLineEdit *m_editor = nullptr;
    QWidget *m_headings = nullptr;
    QPersistentModelIndex m_current;
    QPersistentModelIndex m_editIndex;
    bool m_editing = false;
    bool m_scrollOnShow = false;
    bool m_layingOut = false;
    bool m_rangesDirty = false;
    int m_margin = -1;
    bool m_clicked = false;
    int m_widths[7] = {100, 100, 100, 100, 100, 100, 100};
    int m_rowHeight = 0;
    int m_headingHeight = 0;
    int m_narrowest = 0; // the narrowest a column may be
    int m_pressRow = -1;
    QPoint m_pressPos;
    bool m_dragging = false;
    int m_resizing = -1; // the column being resized by its heading's edge
    int m_resizeStart = 0;
    int m_resizeOrigin = 0;
    QString m_search;
    QElapsedTimer m_searchTime;
    quint64 m_structure = 0; // counts changes of the rows, for the accessible cells
};
