// The calculation window opened as the editors open it: tabs by document kind, the kidney unit basis,
// copying a tab, printing a tab, and one window per editor.

#include "WidgetDriver.h"
#include "calculation/CalcFixture.h"

#include "calculation/TCalcSheet.h"
#include "calculation/TCalcTable.h"
#include "ingredients/TTouList.h"
#include "ui/calculation/TKyoVTCalc.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

// Two foods with energy and protein in different exchange groups, so that every line has units on
// both bases and the two bases give different figures.
void addFoods(const CalcFixture &f)
{
    f.addFood({900041, 101, CalcFixture::touCode(1), CalcFixture::zinCode(1), 2,
               {{QStringLiteral("Ene"), 350}, {QStringLiteral("Pro"), 6.1}, {QStringLiteral("Esa"), 0}}});
    f.addFood({900042, 601, CalcFixture::touCode(3), CalcFixture::zinCode(4), 1,
               {{QStringLiteral("Ene"), 250}, {QStringLiteral("Pro"), 20}, {QStringLiteral("Esa"), 1.2}}});
}

TCalcFlags setMenuFlags()
{
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoMenu;
    flags.KCode = 60;
    flags.Title1 = QStringLiteral("昼食Aセット");
    return flags;
}

// Set menu 60 with two foods, calculated from its work rows as the set-menu editor does.
void calculateSetMenu(const CalcFixture &f)
{
    addFoods(f);
    f.addMenuFood(true, 60, 1, 1, 0, 2, {{900041, 160, 1}, {900042, 30, 1}});
    f.addMenuFood(true, 60, 2, 2, 0, 1, {{900042, 70, 1}});
    QVERIFY(TCalcTable::InsertSetMenu(60, TCalcTable::WorkTables));
}

QStringList columnTexts(const QTableWidget *grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r)
        texts.append(grid->item(r, column)->text());
    return texts;
}

void clickTab(TVTCalc &w, const QString &caption)
{
    QTabBar *bar = w.tabs()->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == caption)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QCOMPARE(w.tabs()->tabText(w.tabs()->currentIndex()), caption);
}

} // namespace

class TestCalcWindow : public QObject
{
    Q_OBJECT
private slots:
    void tabsByDocumentKind_data();
    void tabsByDocumentKind();
    void kidneyBasisRewritesEveryUnitAndTheSubtitle();
    void copyingTheDiabetesTabStartsWithTheFoodName();
    void printingATabOpensItsReport();
    void calculatingTwiceLeavesOneWindow();
    void aTableThatCannotBeShownIsReported();
    void namesStayInSightWhileTheFiguresScroll_data();
    void namesStayInSightWhileTheFiguresScroll();
    void headingsFitTheirColumns();
    void theDaySelectorShowsEachDayOfTheWorkTable_data();
    void theDaySelectorShowsEachDayOfTheWorkTable();
};

void TestCalcWindow::tabsByDocumentKind_data()
{
    QTest::addColumn<bool>("setMenu");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("food") << false << QStringList{QStringLiteral("群別集計表")};
    QTest::newRow("set menu") << true
                              << QStringList{QStringLiteral("群別集計表"), QStringLiteral("糖尿病交換表"),
                                             QStringLiteral("腎臓病交換表")};
}

void TestCalcWindow::tabsByDocumentKind()
{
    QFETCH(bool, setMenu);
    QFETCH(QStringList, tabs);
    CalcFixture f;
    QVERIFY(f.ok());
    TCalcFlags flags;
    if (setMenu) {
        calculateSetMenu(f);
        flags = setMenuFlags();
    } else {
        addFoods(f);
        f.addLibraryFood(20, 4, {{900041, 200, 1}, {900042, 2, 3}});
        QVERIFY(TCalcTable::InsertFood(20));
        flags.FileType = TCalcFlags::ftKyoCook;
        flags.RCode = 20;
        flags.Title1 = QStringLiteral("食品20");
    }
    QWidget editor;
    editor.setWindowTitle(setMenu ? QStringLiteral("セットメニュー作成:昼食Aセット") : QStringLiteral("食品作成:食品20"));
    TKyoVTCalc *w = TKyoVTCalc::ShowFor(&editor, flags);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), editor.windowTitle() + QStringLiteral(" > 栄養価集計"));
    QStringList shown;
    for (int i = 0; i < w->tabs()->count(); ++i)
        shown.append(w->tabs()->tabText(i));
    QCOMPARE(shown, tabs);
    QCOMPARE(w->tabs()->currentIndex(), 0);

    // The food-group grid: a row per food group of the table and the total, which is the sum.
    QTableWidget *groups = w->grid(TVTCalc::tbGroups);
    QCOMPARE(groups->rowCount(), 4 + 1);
    QCOMPARE(groups->item(4, 1)->text(), QStringLiteral("合計"));
    // The major group's name is shown on its first row only.
    QCOMPARE(groups->item(0, 0)->text(), QStringLiteral("穀類"));
    QCOMPARE(groups->item(1, 0)->text(), QString());
    double net = 0;
    for (int r = 0; r < 4; ++r)
        net += groups->item(r, 2)->text().toDouble();
    QCOMPARE(groups->item(4, 2)->text(), QString::number(net, 'f', 2));
    QCOMPARE(groups->horizontalHeaderItem(2)->text(), QStringLiteral("正味量\n(g)"));
}

void TestCalcWindow::kidneyBasisRewritesEveryUnitAndTheSubtitle()
{
    CalcFixture f;
    QVERIFY(f.ok());
    calculateSetMenu(f);
    QWidget editor;
    TKyoVTCalc *w = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    clickTab(*w, QStringLiteral("腎臓病交換表"));
    QTableWidget *grid = w->grid(TVTCalc::tbKidney);
    QCOMPARE(grid->columnCount(), 23);
    QCOMPARE(grid->rowCount(), 3 + 1);
    QVERIFY(grid->isColumnHidden(0));
    QCOMPARE(w->basisLabel()->text(), QStringLiteral("1単位 ＝ ｴﾈﾙｷﾞｰ 80kcal"));
    QList<QStringList> before;
    for (int c = 0; c < grid->columnCount(); ++c)
        before.append(columnTexts(grid, c));
    // 160 g / 2 of the first food: 280 kcal, 3.5 units in the first kidney group.
    QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("3.5"));

    QTest::keyClick(w->basisSelector(), Qt::Key_Down);
    QCOMPARE(w->basisSelector()->currentText(), QStringLiteral("1単位 ＝ ﾀﾝﾊﾟｸ質 3g"));
    QCOMPARE(w->basisLabel()->text(), QStringLiteral("1単位 ＝ ﾀﾝﾊﾟｸ質 3g"));
    // 80 g of 6.1 g protein per 100 g: 4.88 g, 1.6 units.
    QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("1.6"));
    for (int c = 0; c < grid->columnCount(); ++c) {
        const QStringList after = columnTexts(grid, c);
        const bool unitColumn = c >= 4 && c < 16;
        for (int r = 0; r < grid->rowCount(); ++r) {
            const bool hasUnits = !before[c][r].isEmpty() && before[c][r] != QStringLiteral("0.0");
            if (unitColumn && hasUnits)
                QVERIFY2(after[r] != before[c][r], qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(c)));
            else if (!unitColumn)
                QCOMPARE(after[r], before[c][r]);
        }
    }
    // Every line has units in one group on either basis.
    for (int r = 0; r < 3; ++r) {
        int filled = 0;
        for (int c = 4; c < 16; ++c)
            filled += grid->item(r, c)->text().isEmpty() ? 0 : 1;
        QCOMPARE(filled, 1);
    }
}

void TestCalcWindow::copyingTheDiabetesTabStartsWithTheFoodName()
{
    CalcFixture f;
    QVERIFY(f.ok());
    calculateSetMenu(f);
    QWidget editor;
    TKyoVTCalc *w = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    clickTab(*w, QStringLiteral("糖尿病交換表"));
    QApplication::clipboard()->clear();
    QTest::mouseClick(w->copyButton(), Qt::LeftButton);
    const QString text = QApplication::clipboard()->text();
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // Two header rows, three lines, the total row (and nothing after the last CR LF).
    QCOMPARE(lines.size(), 2 + 3 + 1 + 1);
    QVERIFY(lines.at(0).startsWith(QStringLiteral("食品名\t材料名\t正味量\t表1\t")));
    QCOMPARE(lines.at(2).section(u'\t', 0, 1), QStringLiteral("献立食品1\tT900041 試験食品900041"));
    QVERIFY(lines.at(3).startsWith(QStringLiteral("献立食品1\t")));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("献立食品2\t")));
    QVERIFY(lines.at(5).startsWith(QStringLiteral("\t合計\t")));
    // Every cell is followed by a tab: the 14 columns after the meal.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(lines.at(i).count(u'\t'), 14);
}

void TestCalcWindow::printingATabOpensItsReport()
{
    CalcFixture f;
    QVERIFY(f.ok());
    calculateSetMenu(f);
    QList<QUrl> opened;
    TVTCalc::setPdfOpener([&opened](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QWidget editor;
    TKyoVTCalc *w = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    clickTab(*w, QStringLiteral("腎臓病交換表"));
    QTest::mouseClick(w->printButton(TVTCalc::tbKidney), Qt::LeftButton);
    TVTCalc::setPdfOpener({});
    QCOMPARE(opened.size(), 1);
    QFile pdf(opened.first().toLocalFile());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF-1.2"));
    pdf.remove();
}

void TestCalcWindow::calculatingTwiceLeavesOneWindow()
{
    CalcFixture f;
    QVERIFY(f.ok());
    calculateSetMenu(f);
    QWidget editor;
    QWidget otherEditor;
    QPointer<TKyoVTCalc> first = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QPointer<TKyoVTCalc> other = TKyoVTCalc::ShowFor(&otherEditor, setMenuFlags());
    QPointer<TKyoVTCalc> second = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QVERIFY(first.isNull());
    QVERIFY(!second.isNull());
    QVERIFY(!other.isNull());
    QCOMPARE(TVTCalc::windows().size(), 2);
    // Closing the window frees it; the editor's going frees the one it opened.
    QTest::mouseClick(other->closeButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(other.isNull());
    {
        QWidget gone;
        TKyoVTCalc::ShowFor(&gone, setMenuFlags());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(TVTCalc::windows().size(), 1);
    delete second;
}

void TestCalcWindow::aTableThatCannotBeShownIsReported()
{
    // Thirteen kidney groups: the last one has no column, so the kidney table is refused.
    CalcFixture f(9, 13);
    QVERIFY(f.ok());
    calculateSetMenu(f);
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QWidget editor;
    TKyoVTCalc *w = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QVERIFY(answers.done());
    QCOMPARE(answers.texts.size(), 1);
    QVERIFY(answers.texts.first().startsWith(QStringLiteral("集計表のデータを読み込めませんでした。")));
    QVERIFY(answers.texts.first().contains(QStringLiteral("腎臓病交換表: ")));
    QVERIFY(answers.texts.first().contains(QStringLiteral("group code 187 has no column")));
    // The kidney tab shows its heading only and neither prints nor copies; the others are whole.
    QCOMPARE(w->grid(TVTCalc::tbKidney)->rowCount(), 0);
    QVERIFY(!w->printButton(TVTCalc::tbKidney)->isEnabled());
    QCOMPARE(w->grid(TVTCalc::tbDiabetes)->rowCount(), 3 + 1);
    QVERIFY(w->printButton(TVTCalc::tbDiabetes)->isEnabled());
    clickTab(*w, QStringLiteral("腎臓病交換表"));
    QCOMPARE(w->CopyText(), QString());
}

void TestCalcWindow::namesStayInSightWhileTheFiguresScroll_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QList<int>>("nameColumns");
    QTest::addColumn<int>("firstFigure");
    QTest::addColumn<bool>("changeBasis");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fixedShown");
    QTest::newRow("food groups: major and minor group")
        << QStringLiteral("群別集計表") << QList<int>{0, 1} << 2 << false << 560 << true;
    QTest::newRow("diabetes: food and ingredient")
        << QStringLiteral("糖尿病交換表") << QList<int>{1, 2} << 3 << false << 820 << true;
    QTest::newRow("kidney, basis changed after scrolling")
        << QStringLiteral("腎臓病交換表") << QList<int>{1, 2} << 3 << true << 820 << true;
    // A long ingredient name in a window too narrow for the names and figures beside them: the
    // names scroll with the rest.
    QTest::newRow("long names, narrow window")
        << QStringLiteral("糖尿病交換表") << QList<int>{1, 2} << 3 << false << 560 << false;
}

void TestCalcWindow::namesStayInSightWhileTheFiguresScroll()
{
    QFETCH(QString, tab);
    QFETCH(QList<int>, nameColumns);
    QFETCH(int, firstFigure);
    QFETCH(bool, changeBasis);
    QFETCH(int, width);
    QFETCH(bool, fixedShown);
    CalcFixture f;
    QVERIFY(f.ok());
    calculateSetMenu(f);
    if (!fixedShown)
        f.exec(QStringLiteral("UPDATE Zmst SET Name = ? WHERE PecNo = 900041"),
               {QStringLiteral("こむぎ　［即席めん類］　中華スタイル即席カップめん　油揚げ　しょうゆ味　調理後全体")});
    QWidget editor;
    TKyoVTCalc *w = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Low, and narrower than the grid, so that the grid scrolls both ways.
    w->resize(width, 250);
    clickTab(*w, tab);
    TCalcGrid *grid = nullptr;
    for (TVTCalc::Tab t : {TVTCalc::tbGroups, TVTCalc::tbDiabetes, TVTCalc::tbKidney})
        if (w->page(t) == w->tabs()->currentWidget())
            grid = w->grid(t);
    QVERIFY(grid);
    QCoreApplication::processEvents();

    QScrollBar *sideways = grid->horizontalScrollBar();
    QVERIFY(sideways->isVisible());
    QVERIFY(sideways->maximum() > 0);
    sideways->setFocus();
    QTest::keyClick(sideways, Qt::Key_End);
    QCOMPARE(sideways->value(), sideways->maximum());
    if (changeBasis)
        QTest::keyClick(w->basisSelector(), Qt::Key_Down);
    QTest::keyClick(grid->verticalScrollBar(), Qt::Key_End);
    QVERIFY(grid->verticalScrollBar()->value() > 0);
    QCoreApplication::processEvents();

    // In the grid itself the names have scrolled (at least partly) out of sight...
    QVERIFY(grid->columnViewportPosition(nameColumns.first()) < 0);
    QTableView *fixed = grid->frozenView();
    int namesWidth = 0;
    for (int c : nameColumns)
        namesWidth += grid->columnWidth(c);
    QCOMPARE(namesWidth <= grid->viewport()->width() * 2 / 3, fixedShown);
    if (!fixedShown) {
        QVERIFY(!fixed->isVisible());
        QVERIFY(!grid->frozenInUse());
        return;
    }
    // ...and the fixed part shows them at the left edge, under the same heading, on the same rows.
    QVERIFY(fixed->isVisible());
    QCOMPARE(fixed->x(), grid->viewport()->x());
    QCOMPARE(fixed->horizontalHeader()->height(), grid->horizontalHeader()->height());
    QCOMPARE(fixed->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
    QCOMPARE(fixed->width(), namesWidth);
    QVERIFY(fixed->isColumnHidden(firstFigure));
    const int lastRow = grid->rowCount() - 1;
    for (int c : nameColumns) {
        QVERIFY(!fixed->isColumnHidden(c));
        QCOMPARE(fixed->model()->headerData(c, Qt::Horizontal).toString(),
                 grid->horizontalHeaderItem(c)->text());
        // The last row (the total) is in sight at the bottom; what lies at its place in the
        // window is the fixed part's cell of that row and column.
        const QRect cell = fixed->visualRect(fixed->model()->index(lastRow, c));
        QVERIFY2(fixed->viewport()->rect().contains(cell),
                 qPrintable(QStringLiteral("%1 %2 %3 %4 in %5 %6; grid %7 header %8/%9 scroll %10/%11")
                                .arg(cell.x()).arg(cell.y()).arg(cell.width()).arg(cell.height())
                                .arg(fixed->viewport()->width()).arg(fixed->viewport()->height())
                                .arg(grid->viewport()->height()).arg(grid->horizontalHeader()->height())
                                .arg(fixed->horizontalHeader()->height()).arg(fixed->verticalScrollBar()->value())
                                .arg(fixed->verticalScrollBar()->maximum())));
        const QPoint inGrid = fixed->viewport()->mapTo(grid, cell.center());
        QCOMPARE(grid->childAt(inGrid), fixed->viewport());
        QCOMPARE(fixed->indexAt(cell.center()).data().toString(), grid->item(lastRow, c)->text());
    }
    QCOMPARE(grid->item(lastRow, nameColumns.last())->text(), QStringLiteral("合計"));
    // The meal column stays out of sight in the fixed part as in the grid.
    if (tab != QStringLiteral("群別集計表"))
        QVERIFY(fixed->isColumnHidden(0));
}

void TestCalcWindow::headingsFitTheirColumns()
{
    CalcFixture f;
    QVERIFY(f.ok());
    // A description as long as the standard tables' longest (too long for two lines), and one that
    // two lines hold.
    f.exec(QStringLiteral("UPDATE tounyou_m SET name2 = ? WHERE jun = 6"),
           {QStringLiteral("野菜（炭水化物の多い一部の野菜を除く）・海藻・きのこ・こんにゃく")});
    f.exec(QStringLiteral("UPDATE tounyou_m SET name2 = ? WHERE jun = 1"), {QStringLiteral("穀物・いも・炭水化物の多い野菜")});
    TTouList groups(f.db());
    TTouList::setInstance(&groups);
    calculateSetMenu(f);
    QWidget editor;
    TKyoVTCalc *w = TKyoVTCalc::ShowFor(&editor, setMenuFlags());
    QVERIFY(QTest::qWaitForWindowExposed(w));
    int broken = 0;
    int shortened = 0;
    for (TVTCalc::Tab t : {TVTCalc::tbGroups, TVTCalc::tbDiabetes, TVTCalc::tbKidney}) {
        TCalcGrid *grid = w->grid(t);
        const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
        const TCalcSheet sheet = w->Sheet(t);
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QTableWidgetItem *head = grid->horizontalHeaderItem(c);
            const QString full = sheet.Cell(1, c).isEmpty() ? sheet.Cell(0, c) : sheet.Cell(0, c) + u'\n' + sheet.Cell(1, c);
            for (const QString &line : head->text().split(u'\n'))
                QVERIFY2(metrics.horizontalAdvance(line) <= grid->columnWidth(c), qPrintable(line));
            if (head->text() == full)
                continue;
            // Changed to fit: the whole heading is the tip; a broken heading keeps every character.
            QCOMPARE(head->toolTip(), full);
            if (head->text().contains(QChar(0x2026))) {
                ++shortened;
            } else {
                QCOMPARE(QString(head->text()).remove(u'\n'), QString(full).remove(u'\n'));
                ++broken;
            }
        }
    }
    QVERIFY(broken > 0);
    QVERIFY(shortened > 0);
}

void TestCalcWindow::theDaySelectorShowsEachDayOfTheWorkTable_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("diabetes") << int(TVTCalc::tbDiabetes);
    QTest::newRow("kidney") << int(TVTCalc::tbKidney);
}

void TestCalcWindow::theDaySelectorShowsEachDayOfTheWorkTable()
{
    QFETCH(int, tab);
    const auto t = TVTCalc::Tab(tab);
    CalcFixture f;
    QVERIFY(f.ok());
    addFoods(f);
    // A diary whose day menus are being edited: two lines on 1 June, one on 3 June, nothing on 2 June.
    f.exec(QStringLiteral("INSERT OR REPLACE INTO Meal (Code, Name) VALUES (1, '朝食'), (2, '夕食')"));
    f.exec(QStringLiteral("INSERT INTO w_D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu) VALUES "
                          "(70, 1, 1, 1, 1, 'ごはん', 1), (70, 1, 2, 2, 2, '炒め物', 2), (70, 3, 1, 1, 1, '青菜', 1)"));
    f.exec(QStringLiteral("INSERT INTO w_D_Ry_s (Diary, Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) VALUES "
                          "(70, 1, 1, 1, 0, 'T900041', 900041, 80, 80, 1), (70, 1, 2, 2, 0, 'T900042', 900042, 40, 40, 1), "
                          "(70, 3, 1, 1, 0, 'T900042', 900042, 10, 10, 1)"));
    QVERIFY(TCalcTable::DeleteCalcTable());
    QVERIFY(TCalcTable::InsertDiaryDay(70, 1, QDate(2024, 6, 1), QStringLiteral("山田"), TCalcTable::WorkTables));
    QVERIFY(TCalcTable::InsertDiaryDay(70, 3, QDate(2024, 6, 3), QStringLiteral("山田"), TCalcTable::WorkTables));
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftCallender;
    flags.DCode = 70;
    flags.KCode = 1;
    TVTCalc w(nullptr, flags);
    QVERIFY(w.Build());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    clickTab(w, t == TVTCalc::tbDiabetes ? QStringLiteral("糖尿病交換表") : QStringLiteral("腎臓病交換表"));
    QSpinBox *day = w.daySelector(t);
    QTableWidget *grid = w.grid(t);
    QCOMPARE(day->minimum(), 1);
    QCOMPARE(day->maximum(), 2);
    QCOMPARE(day->value(), 1);
    QCOMPARE(w.dateLabel(t)->text(), QStringLiteral("2024年6月1日"));
    QCOMPARE(columnTexts(grid, 1), (QStringList{QStringLiteral("ごはん"), QStringLiteral("炒め物"), QString()}));
    QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("20.00"));

    QTest::keyClick(day, Qt::Key_Up);
    QCOMPARE(day->value(), 2);
    QCOMPARE(w.dateLabel(t)->text(), QStringLiteral("2024年6月3日"));
    QCOMPARE(columnTexts(grid, 0), (QStringList{QStringLiteral("朝食"), QString()}));
    QCOMPARE(columnTexts(grid, 1), (QStringList{QStringLiteral("青菜"), QString()}));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("10.00"));
    QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("10.00"));
    // The last day is the last: the selector goes no further, and the copy is the day on show.
    QTest::keyClick(day, Qt::Key_Up);
    QCOMPARE(day->value(), 2);
    const QStringList lines = w.CopyText().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2 + 1 + 1 + 1);
    QVERIFY(lines.at(2).startsWith(QStringLiteral("朝食\t青菜\t")));

    // The other exchange tab keeps its own day.
    const auto other = t == TVTCalc::tbDiabetes ? TVTCalc::tbKidney : TVTCalc::tbDiabetes;
    QCOMPARE(w.daySelector(other)->value(), 1);
    QCOMPARE(w.dateLabel(other)->text(), QStringLiteral("2024年6月1日"));
}

QTEST_MAIN(TestCalcWindow)
#include "tst_calcwindow.moc"
