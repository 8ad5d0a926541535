// The food editor's line grid, a widget of its own: over the same lines it must move, scroll, answer
// and look as a table view does; its cells open, commit and give way as the editor expects; a heading's
// edge resizes its column; screen readers find a table of cells with the headings as column headers.

#include "FoodEditorDriver.h"
#include "WidgetDriver.h"
#include "dishes/FoodLibSession.h"

#include "dishes/TRyLineTable.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TRyLineGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

using C = TRyLineTable;

// Widths set on the grid and on the reference table view, one per column in model column order.
// They sum to 16+80+260+80+80+90+80 = 686 px, wider than the 520 px windows in actsAsATableView,
// so a horizontal scroll bar appears and the "right past the view" row has to scroll sideways.
const int kWidths[C::ColCount] = {16, 80, 260, 80, 80, 90, 80};

// A food of 25 lines, more than the grids below show at once.
TKyoRyouriFile *longFood(FoodLibSession &s)
{
    // Collects up to 25 lines. Each one's second argument is 10 plus the count appended so far, so
    // the lines get 10, 11, … 34 in PecNo order; if the query yields fewer rows, the food gets
    // fewer lines.
    QList<RyDataRecord *> lines;
    for (const QString &pecNo : s.rows(QStringLiteral("SELECT PecNo FROM tan_m WHERE tan_cd = 1 ORDER BY PecNo LIMIT 25")))
        lines.append(s.line(pecNo.toInt(), 10 + lines.size()));
    return s.newFood(QStringLiteral("二十五品"), lines);
}

// Returns the grid's cell editor only while it is visible and nullptr otherwise, so
// bool(openCell(g)) tells whether a cell is open now rather than whether an editor widget merely
// exists.
QLineEdit *openCell(TRyLineGrid *g)
{
    QLineEdit *e = g->cellEditor();
    return e && e->isVisible() ? e : nullptr;
}

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data fills the rows that the slot
// of the same name then runs once each.
class TestLineGrid : public QObject
{
    Q_OBJECT
private slots:
    void actsAsATableView_data();
    void actsAsATableView();
    void cellsOpenAndCommit_data();
    void cellsOpenAndCommit();
    void headingEdgeResizesItsColumn();
    void readAsATableByScreenReaders();
};

// Each row gives the start cell and the keys to press. A key may carry modifiers OR-ed into the
// same int, and actsAsATableView splits them again with the modifier mask.
void TestLineGrid::actsAsATableView_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("keys"); // key | modifiers
    // Kept as an int so it can be OR-ed with a Qt::Key in the lists below.
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("shown") << 0 << int(C::ColCode) << QList<int>{};
    QTest::newRow("arrows") << 0 << int(C::ColCode) << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right};
    QTest::newRow("left at the first column") << 3 << int(C::ColMark) << QList<int>{Qt::Key_Left};
    QTest::newRow("up at the top") << 0 << int(C::ColNet) << QList<int>{Qt::Key_Up};
    // QList<int>(12, Key_Down) is twelve Down presses, enough from row 2 to move the current row
    // below what a 300 px high view shows, so both widgets must scroll vertically the same way.
    QTest::newRow("down past the view") << 2 << int(C::ColCode) << QList<int>(12, Qt::Key_Down);
    // Row 25 is the last of the model's 26 rows, so Down here has nowhere to go and both widgets
    // must keep the same cell.
    QTest::newRow("down past the end") << 25 << int(C::ColCode) << QList<int>{Qt::Key_Down};
    // Five Right presses starting from the code column move across the 686 px of columns, past the
    // 520 px window, which forces a horizontal scroll.
    QTest::newRow("right past the view") << 1 << int(C::ColCode) << QList<int>(5, Qt::Key_Right);
    QTest::newRow("end, home") << 4 << int(C::ColName) << QList<int>{Qt::Key_End, Qt::Key_Home};
    QTest::newRow("end") << 4 << int(C::ColName) << QList<int>{Qt::Key_End};
    QTest::newRow("control end, up") << 0 << int(C::ColCode) << QList<int>{ctrl | Qt::Key_End, Qt::Key_Up};
    QTest::newRow("control home") << 20 << int(C::ColNet) << QList<int>{ctrl | Qt::Key_Home};
    QTest::newRow("page down") << 0 << int(C::ColCode) << QList<int>{Qt::Key_PageDown};
    QTest::newRow("page down twice") << 0 << int(C::ColCode) << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown};
    QTest::newRow("page up") << 25 << int(C::ColNet) << QList<int>{Qt::Key_PageUp};
    QTest::newRow("page up near the top") << 2 << int(C::ColNet) << QList<int>{Qt::Key_PageUp};
}

// The grid and a table view over the same lines, of the same size, columns and rows, moved by the
// same keys: the same current cell, scrolled the same, the same cells under the same points, and
// the same picture.
void TestLineGrid::actsAsATableView()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<int>, keys);
    FoodLibSession s;
    TKyoRyouriFile *f = longFood(s);
    // The model holds one row more than the food has lines: 25 lines give 26 rows here, and in
    // readAsATableByScreenReaders 3 lines give 4 rows.
    TRyLineTable lines(s.db(), f->FileCode());
    QVERIFY(f->LoadEditLines(lines.lines()));
    lines.linesReset();
    QCOMPARE(lines.rowCount(), 26);

    TRyLineGrid grid;
    grid.setModel(&lines);
    QTableView table;
    table.setModel(&lines);
    // The table view is set up the way the grid looks and behaves: no row numbers, the grid's row
    // height, no highlighted heading, one selected cell, no editing, and Tab leaving the widget.
    // Without this, the pictures and key results would differ for reasons other than the grid.
    table.verticalHeader()->hide();
    table.verticalHeader()->setDefaultSectionSize(grid.rowHeight());
    table.horizontalHeader()->setHighlightSections(false);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setTabKeyNavigation(false);
    for (int c = 0; c < C::ColCount; ++c) {
        grid.setColumnWidth(c, kWidths[c]);
        table.setColumnWidth(c, kWidths[c]);
    }
    // The same size is given to both, and the test waits until each is exposed so that viewport,
    // scroll-bar and cell geometry are real before anything is compared.
    for (QAbstractScrollArea *w : {static_cast<QAbstractScrollArea *>(&grid), static_cast<QAbstractScrollArea *>(&table)}) {
        w->resize(520, 300);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    // Checks that the widths were taken as given, so any later difference comes from movement and
    // not from layout.
    for (int c = 0; c < C::ColCount; ++c)
        QCOMPARE(grid.columnWidth(c), table.columnWidth(c));
    // Each moved and drawn while its window is the active one, with the focus.
    const QModelIndex start = lines.index(row, column);
    // Both widgets start from the same model index, because the keys move relative to the current
    // cell.
    grid.setCurrentIndex(start);
    table.setCurrentIndex(start);
    QImage pictures[2];
    int n = 0;
    for (QAbstractScrollArea *w : {static_cast<QAbstractScrollArea *>(&grid), static_cast<QAbstractScrollArea *>(&table)}) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->setFocus();
        for (int k : keys)
            QTest::keyClick(w, Qt::Key(k & ~int(Qt::KeyboardModifierMask)), Qt::KeyboardModifiers(k & int(Qt::KeyboardModifierMask)));
        // Lets pending scrolling and repaints run before the picture is taken.
        QCoreApplication::processEvents();
        // A lost focus would mean the keys went somewhere else, which would make the comparisons
        // meaningless.
        QVERIFY(w->hasFocus());
        pictures[n++] = w->grab().toImage();
    }
    // The two grabs must match pixel for pixel, so the grid has to draw cells, current cell,
    // headings and scroll bars exactly as the table view does.
    QCOMPARE(pictures[0], pictures[1]);

    const QModelIndex current = grid.currentIndex();
    QCOMPARE(current, table.currentIndex());
    // Iterates over pointers to the two scroll-bar getters, so that visibility, range and position
    // are checked for both bars with one body.
    for (auto bar : {&QAbstractScrollArea::verticalScrollBar, &QAbstractScrollArea::horizontalScrollBar}) {
        QCOMPARE((grid.*bar)()->isVisible(), (table.*bar)()->isVisible());
        QCOMPARE((grid.*bar)()->maximum(), (table.*bar)()->maximum());
        QCOMPARE((grid.*bar)()->value(), (table.*bar)()->value());
    }
    QCOMPARE(grid.viewport()->geometry(), table.viewport()->geometry());
    QCOMPARE(grid.visualRect(current), table.visualRect(current));
    // The probe points are the top-left corner, a fixed interior point, the current cell's centre
    // and a point 2 px inside the viewport's bottom-right corner. All of them must hit the same
    // index in both widgets, or none in either.
    for (const QPoint at : {QPoint(3, 3), QPoint(100, 40), grid.visualRect(current).center(),
                            QPoint(grid.viewport()->width() - 2, grid.viewport()->height() - 2)})
        QCOMPARE(grid.indexAt(at), table.indexAt(at));
}

void TestLineGrid::cellsOpenAndCommit_data()
{
    // The enum values are also what the test compares against: open 0 means typing, 1 means F2,
    // and anything else means a double-click. finish 0 to 3 are Return, Escape, Tab and Down, and
    // anything else is a click elsewhere.
    enum Open { Typing, F2, DoubleClick };
    enum Finish { Return, Escape, Tab, Down, ClickAway };
    QTest::addColumn<int>("open");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("finish");
    QTest::addColumn<double>("net");
    QTest::addColumn<int>("row");    // the current cell after
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editing");
    // Typing "75" and pressing Enter stores 75, leaves the editor closed and makes the prepare
    // column of row 0 the current cell.
    QTest::newRow("typed, Enter") << int(Typing) << QStringLiteral("75") << int(Return) << 75.0 << 0 << int(C::ColPrepare) << false;
    QTest::newRow("F2 keeps the amount") << int(F2) << QString() << int(Return) << 150.0 << 0 << int(C::ColPrepare) << false;
    QTest::newRow("F2, typed over") << int(F2) << QStringLiteral("8") << int(Return) << 8.0 << 0 << int(C::ColPrepare) << false;
    QTest::newRow("double-click, typed over") << int(DoubleClick) << QStringLiteral("12.5") << int(Return) << 12.5 << 0
                                              << int(C::ColPrepare) << false;
    // Esc drops the typed 9, keeps 150 and leaves the current cell on the net column.
    QTest::newRow("Esc leaves the amount") << int(Typing) << QStringLiteral("9") << int(Escape) << 150.0 << 0 << int(C::ColNet) << false;
    // Tab commits 80 and opens an editor again on the prepare column, so editing is still true
    // afterwards.
    QTest::newRow("Tab opens the next cell") << int(Typing) << QStringLiteral("80") << int(Tab) << 80.0 << 0 << int(C::ColPrepare) << true;
    QTest::newRow("an arrow moves on") << int(Typing) << QStringLiteral("60") << int(Down) << 60.0 << 1 << int(C::ColNet) << false;
    QTest::newRow("a click elsewhere") << int(Typing) << QStringLiteral("55") << int(ClickAway) << 55.0 << 0 << int(C::ColName) << false;
    // The 'a' still opens the editor (the test requires a cell after the first character), but it
    // is not kept, so only "1" is committed.
    QTest::newRow("letters refused") << int(Typing) << QStringLiteral("a1") << int(Return) << 1.0 << 0 << int(C::ColPrepare) << false;
    // The second decimal point is refused, so "1.2.5" leaves "1.25".
    QTest::newRow("one decimal point") << int(Typing) << QStringLiteral("1.2.5") << int(Return) << 1.25 << 0 << int(C::ColPrepare) << false;
    // The seventh character is refused, so "1234567" leaves "123456".
    QTest::newRow("six characters at most") << int(Typing) << QStringLiteral("1234567") << int(Return) << 123456.0 << 0
                                            << int(C::ColPrepare) << false;
}

// The net amount of a food's first line opened by a key, F2 or a double-click, typed into and left by
// Enter, Esc, Tab, an arrow or a click elsewhere, in the editor window.
void TestLineGrid::cellsOpenAndCommit()
{
    QFETCH(int, open);
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(double, net);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, editing);
    FoodLibSession s;
    // Two lines with net amounts 150 and 30. The 150 is the value Esc and F2 rows expect to find
    // unchanged afterwards.
    TKyoRyouriFile *f = s.newFood(QStringLiteral("二品"), {s.line(1, 150), s.line(2, 30)});
    QPointer<TKyoEditRyouri> e = openEditor(f);
    QVERIFY(e);
    TRyLineGrid *g = e->grid();
    // Makes row 0's net cell the current cell before any opening gesture.
    clickCell(g, 0, C::ColNet);
    g->setFocus();
    QVERIFY(!g->isEditing());
    QLineEdit *cell = nullptr;
    // Typing opens the cell from the grid with its first character and then receives the rest. F2
    // and a double-click open on the stored amount, and what is typed afterwards replaces the
    // selected text.
    if (open == 0) {
        QTest::keyClicks(g, typed.left(1));
        cell = openCell(g);
        QVERIFY(cell);
        QTest::keyClicks(cell, typed.mid(1));
    } else {
        if (open == 1) {
            QTest::keyClick(g, Qt::Key_F2);
        } else {
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 0, C::ColNet));
        }
        cell = openCell(g);
        QVERIFY(cell);
        // Opened on the stored amount, all of it selected.
        QCOMPARE(cell->text(), QStringLiteral("150.00"));
        QCOMPARE(cell->selectedText(), cell->text());
        QTest::keyClicks(cell, typed);
    }
    QVERIFY(g->isEditing());
    QCOMPARE(cell->objectName(), QStringLiteral("AmountEditor"));
    // The editor must cover exactly the cell's visual rectangle.
    QCOMPARE(cell->geometry(), g->visualRect(g->model()->index(0, C::ColNet)));
    QVERIFY(cell->hasFocus());
    // Each case sends the finishing key to the editor itself, because it holds the focus.
    switch (finish) {
    case 0:
        QTest::keyClick(cell, Qt::Key_Return);
        break;
    case 1:
        QTest::keyClick(cell, Qt::Key_Escape);
        break;
    case 2:
        QTest::keyClick(cell, Qt::Key_Tab);
        break;
    case 3:
        QTest::keyClick(cell, Qt::Key_Down);
        break;
    default:
        clickCell(g, 0, C::ColName);
        break;
    }
    // Lets a commit or a move that was queued by the finishing step take place before the checks.
    QCoreApplication::processEvents();
    QCOMPARE(e->lineTable()->line(0)->Syoumi, net);
    QCOMPARE(g->currentIndex(), g->model()->index(row, column));
    QCOMPARE(g->isEditing(), editing);
    QCOMPARE(bool(openCell(g)), editing);
    // The editor counts as edited only when the stored amount differs from 150, so the Esc row and
    // the "F2 keeps the amount" row must leave it unedited.
    QCOMPARE(e->Edited(), net != 150.0);
    // After Tab the newly opened editor must sit on the new current cell.
    if (editing)
        QCOMPARE(cell->geometry(), g->visualRect(g->currentIndex()));
    // Closes any editor left open by the Tab row before the window closes.
    g->cancelEditing();
    // Answers No to any message box that closing the edited editor raises.
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    // The closed editor stays around hidden, so it is discarded here and the next test starts
    // without it.
    TKyoEditRyouri::discardKept();
    // The QPointer is null if the window is already gone, and deleting nullptr does nothing.
    delete e;
}

// A heading's right edge dragged widens its column; a double-click on it fits the column to the
// wider of its heading and its cells.
void TestLineGrid::headingEdgeResizesItsColumn()
{
    FoodLibSession s;
    QPointer<TKyoEditRyouri> e = openEditor(longFood(s));
    QVERIFY(e);
    TRyLineGrid *g = e->grid();
    const int before = g->columnWidth(C::ColCode);
    const QRect heading = g->headingRect(C::ColCode);
    // The grab point is the heading's last pixel column at mid-height, which is where the resize
    // handle is.
    const QPoint edge(heading.right(), heading.center().y());
    QTest::mousePress(g, Qt::LeftButton, {}, edge);
    // The move is built by hand so that LeftButton is reported as held while moving, which a drag
    // needs.
    QMouseEvent move(QEvent::MouseMove, QPointF(edge + QPoint(40, 0)), g->mapToGlobal(QPointF(edge + QPoint(40, 0))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g, &move);
    QTest::mouseRelease(g, Qt::LeftButton, {}, edge + QPoint(40, 0));
    // The column must grow by exactly the 40 px dragged.
    QCOMPARE(g->columnWidth(C::ColCode), before + 40);
    // headingRect is in grid coordinates and visualRect in viewport coordinates, so subtracting
    // the viewport's x offset checks that the next column's cells start where its heading now
    // starts.
    QCOMPARE(g->visualRect(g->model()->index(0, C::ColName)).left(), g->headingRect(C::ColName).left() - g->viewport()->x());

    const QRect net = g->headingRect(C::ColNet);
    QTest::mouseDClick(g, Qt::LeftButton, {}, QPoint(net.right(), net.center().y()));
    // A table view over the same model, rows and size gives the reference width for fitting the
    // net column to its contents.
    QTableView fitted;
    fitted.setModel(e->lineTable());
    fitted.verticalHeader()->hide();
    fitted.verticalHeader()->setDefaultSectionSize(g->rowHeight());
    fitted.resize(g->size());
    fitted.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fitted));
    fitted.resizeColumnToContents(C::ColNet);
    QCOMPARE(g->columnWidth(C::ColNet), fitted.columnWidth(C::ColNet));
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    TKyoEditRyouri::discardKept();
    delete e;
}

// Screen readers: the grid is a table named "材料" whose cells give their text, place and heading,
// follow the current cell, and show the lines as they are after one is deleted.
void TestLineGrid::readAsATableByScreenReaders()
{
    FoodLibSession s;
    // Three lines give four model rows, the last one holding no line.
    TKyoRyouriFile *f = s.newFood(QStringLiteral("三品"), {s.line(1, 10), s.line(2, 30), s.line(3, 60)});
    QPointer<TKyoEditRyouri> e = openEditor(f);
    QVERIFY(e);
    TRyLineGrid *g = e->grid();
    TRyLineTable *lines = e->lineTable();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(g);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("材料"));
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->columnCount(), int(C::ColCount));
    // Four rows of cells plus one row of headings: the children include the column headers ahead
    // of the cells.
    QCOMPARE(iface->childCount(), 5 * int(C::ColCount));
    for (int c = 0; c < C::ColCount; ++c)
        QCOMPARE(table->columnDescription(c), lines->headerData(c, Qt::Horizontal).toString());

    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < C::ColCount; ++c) {
            QAccessibleInterface *cell = table->cellAt(r, c);
            QVERIFY(cell);
            QCOMPARE(cell->role(), QAccessible::Cell);
            QCOMPARE(cell->text(QAccessible::Name), lines->index(r, c).data().toString());
            QCOMPARE(cell->parent(), iface);
            QCOMPARE(iface->child(iface->indexOfChild(cell)), cell);
            QAccessibleTableCellInterface *at = cell->tableCellInterface();
            QVERIFY(at);
            QCOMPARE(at->rowIndex(), r);
            QCOMPARE(at->columnIndex(), c);
            const QList<QAccessibleInterface *> headers = at->columnHeaderCells();
            QCOMPARE(headers.size(), 1);
            QCOMPARE(headers.first()->role(), QAccessible::ColumnHeader);
            QCOMPARE(headers.first()->text(QAccessible::Name), lines->headerData(c, Qt::Horizontal).toString());
            const QRect shown = g->visualRect(lines->index(r, c));
            // Accessible rectangles are in screen coordinates, so the cell's visual rectangle is
            // mapped from the viewport to global coordinates.
            QCOMPARE(cell->rect(), QRect(g->viewport()->mapToGlobal(shown.topLeft()), shown.size()));
            QCOMPARE(iface->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
            // A cell is reported editable only when the model flags it so.
            QCOMPARE(cell->state().editable, bool(lines->flags(lines->index(r, c)) & Qt::ItemIsEditable));
        }
    }
    // The first ColCount children are the headings, so child(ColName) is the name column's
    // heading, placed in global coordinates.
    const QRect heading = iface->child(C::ColName)->rect();
    QCOMPARE(heading, QRect(g->mapToGlobal(g->headingRect(C::ColName).topLeft()), g->headingRect(C::ColName).size()));
    QCOMPARE(iface->childAt(heading.center().x(), heading.center().y()), iface->child(C::ColName));

    // The current cell is the focused and selected one.
    clickCell(g, 1, C::ColNet);
    QAccessibleInterface *focused = iface->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->tableCellInterface()->rowIndex(), 1);
    QCOMPARE(focused->tableCellInterface()->columnIndex(), int(C::ColNet));
    QVERIFY(focused->state().selected);
    QVERIFY(focused->state().focused);
    QCOMPARE(table->selectedCellCount(), 1);
    QCOMPARE(table->selectedCells().value(0), focused);

    // A line deleted: the cells read the lines as they are now.
    clickCell(g, 0, C::ColName);
    // Delete on row 0's name cell removes that line, leaving two lines and three rows.
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(lines->lineCount(), 2);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->cellAt(0, C::ColCode)->text(QAccessible::Name), lines->line(0)->ZaiCode);
    QCOMPARE(table->cellAt(1, C::ColCode)->text(QAccessible::Name), lines->line(1)->ZaiCode);
    // Row 3 no longer exists, so no cell interface is returned for it.
    QVERIFY(!table->cellAt(3, C::ColCode));
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    TKyoEditRyouri::discardKept();
    delete e;
}

// Creates the application that the widgets need and runs every private slot of TestLineGrid.
QTEST_MAIN(TestLineGrid)
#include "tst_linegrid.moc"
