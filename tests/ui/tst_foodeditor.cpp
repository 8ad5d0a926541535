// The food editor driven through its widgets: opening from the library, typing a food number with the
// lookup pop-up, amounts, save read back through the command line, the closing questions, a failed
// save, the servings checks, and the line commands.

#include "CliRunner.h"
#include "FoodEditorDriver.h"
#include "WidgetDriver.h"
#include "menus/SetMenuSession.h"

#include "dishes/TRyLineTable.h"
#include "ui/calculation/TKyoVTCalc.h"
#include "ui/core/VTShowReport.h"
#include "ui/dishes/TFindZaiLite.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/dishes/TRyLineGrid.h"
#include "ui/ingredients/TTanEdit.h"
#include "ui/ingredients/TZaiFinder.h"
#include "ingredients/TZaiListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using C = TRyLineTable;

// Food 1 with 150 g of the first food of the master.
TKyoRyouriFile *seedFood(FoodLibSession &s)
{
    return s.newFood(QStringLiteral("ごはん"), {s.line(1, 150)}, QStringLiteral("2"), QStringLiteral("150"));
}

// Types into the current cell the way a person does: the first key opens the cell editor, the rest go
// to it; then Enter.
void typeCell(TRyLineGrid *g, const QString &text)
{
    // Focus goes to the grid first so that the key click reaches it and its edit trigger opens the
    // editor of the current cell.
    g->setFocus();
    // Only the first character goes to the grid; it opens the cell editor, and the rest of the
    // text is sent to that editor once it is found.
    QTest::keyClicks(g, text.left(1));
    QWidget *editor = nullptr;
    // The open editor is found as a visible line edit inside the viewport; when several are
    // visible the last one found is used, and the check below fails the helper when none opened.
    for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    // A one-character text has nothing left to send after the key that opened the editor.
    if (text.size() > 1)
        QTest::keyClicks(editor, text.mid(1));
    // Return commits the value; processEvents then lets the grid's queued reactions, such as
    // moving on and updating the totals, run before the caller checks them.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Characters beyond ASCII come as the text of an otherwise unknown key, as an input method sends them.
void typeText(QWidget *w, const QString &text)
{
    // toUcs4 splits the text by code point, so a character outside the basic plane such as U+1F359
    // goes out as one event carrying both of its UTF-16 units, not as two halves.
    for (uint u : text.toUcs4()) {
        const char32_t c = char32_t(u);
        const QString t = QString::fromUcs4(&c, 1);
        // With Key_unknown the receiver gets the character only from the event text, as it does
        // from an input method.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
        // sendEvent delivers at once, and both a press and a release are sent so each character is
        // a whole keystroke.
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, t);
        QCoreApplication::sendEvent(w, &release);
    }
}

// A write by another program on the same file that gives up at once when a lock is held.
bool otherProgramWrites(const QString &file, const QString &sql, QString *error)
{
    // A connection name of its own keeps this connection apart from the connection the session
    // uses.
    const QString name = QStringLiteral("another program");
    bool ok = false;
    {
        // The inner block destroys the database handle and the query before removeDatabase runs,
        // which Qt needs so that the connection is no longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // A busy timeout of 0 makes SQLite fail at once instead of waiting, so any lock the editor
        // still holds shows up as a failed write.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QSqlQuery q(db);
        // exec runs only after open succeeds; on either failure the query's last error text goes
        // to error, which must therefore not be null.
        ok = db.open() && q.exec(sql);
        if (!ok)
            *error = q.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Returns the food's lines in sort order, joined by ';'. Tests compare it before and after an
// action to prove nothing was written, or look for a field such as "|90|" inside it.
QString storedLines(const TestSession &s, int code)
{
    return s.rows(QStringLiteral("SELECT sort_no, Z_Code, PecNo, Syoumi, Junbi, Tanni FROM Ry_Lib_s WHERE Ry = %1 ORDER BY sort_no").arg(code))
        .join(u';');
}

} // namespace

// Each private slot is one test. A slot ending in _data runs first and fills the rows that the
// slot of the same name reads with QFETCH.
class TestFoodEditor : public QObject
{
    Q_OBJECT
private slots:
    void openFromLibraryTypeAndSave();
    void closing_data();
    void closing();
    void failedSaveKeepsTheEdits();
    void servingsChecks_data();
    void servingsChecks();
    void lineCommands();
    void newFoodFromTheLibrary();
    void newUnitAndFinder();
    void foodInsideASetMenu();
    void lineWithoutUnit_data();
    void lineWithoutUnit();
    void documentRules_data();
    void documentRules();
    void calculationAndReports();
    void keptEditorShowsOnlyTheNextFood();
    void gridHeadingsMeasureAsAPlainHeader_data();
    void gridHeadingsMeasureAsAPlainHeader();
    void libraryGoneUnderTheEditor_data();
    void libraryGoneUnderTheEditor();
    void lookUpListActsAsAListView_data();
    void lookUpListActsAsAListView();
    void openingLeavesTheFilesFree_data();
    void openingLeavesTheFilesFree();
};

void TestFoodEditor::openFromLibraryTypeAndSave()
{
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    // The library form over the session's library; after SelectNode(0) it lists the one seeded
    // food.
    TKyoListRy lib(s.lib());
    lib.resize(900, 500);
    lib.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lib));
    lib.SelectNode(0);
    QTreeWidget *list = lib.listView();
    QCOMPARE(list->topLevelItemCount(), 1);
    QTreeWidgetItem *item = list->topLevelItem(0);
    // The point is 20 pixels in from the item's left edge: the centre minus (half the width − 20).
    // A click and then a double click there open the food.
    const QPoint at = list->visualItemRect(item).center() - QPoint(list->visualItemRect(item).width() / 2 - 20, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The double click leaves the food's edit form in EditForm, and it must be a food editor for
    // the checks that follow.
    auto *e = qobject_cast<TKyoEditRyouri *>(f->EditForm.data());
    QVERIFY(e);
    QVERIFY(f->Editing());
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QCOMPARE(e->nameEdit()->text(), QStringLiteral("ごはん"));
    QCOMPARE(e->servingsEdit()->text(), QStringLiteral("2"));
    // The base weight shows with two decimals, so the seeded 150 reads as "150.00".
    QCOMPARE(e->baseWeightEdit()->text(), QStringLiteral("150.00"));
    QCOMPARE(e->lineTable()->lineCount(), 1);
    QCOMPARE(e->netTotalLabel()->text(), QStringLiteral("150.00"));
    QVERIFY(!e->Edited());
    // A second open brings the same editor forward.
    QCOMPARE(TKyoEditRyouri::OpenFile(f, nullptr), e);

    // The new row: the pop-up opens under the food-number cell and follows the typed number.
    TRyLineGrid *g = e->grid();
    // Row 1 is the empty new row below the one seeded line. The pop-up must sit below the code
    // cell, checked against the cell's bottom in editor coordinates.
    clickCell(g, 1, C::ColCode);
    QVERIFY(e->lookUp()->isVisible());
    QVERIFY(e->lookUp()->geometry().top() >= g->cellRect(g->model()->index(1, C::ColCode), e).bottom());
    // The expected code is the first master code in code order that starts with 1001, so typing a
    // prefix takes the first match.
    const QString expected = s.scalar(QStringLiteral("SELECT Code FROM ComboZmst WHERE Code LIKE '1001%' ORDER BY Code LIMIT 1")).toString();
    typeCell(g, QStringLiteral("1001"));
    QCOMPARE(e->lineTable()->lineCount(), 2);
    QCOMPARE(e->lineTable()->line(1)->ZaiCode, expected);
    QCOMPARE(e->lineTable()->line(1)->TanniName, QStringLiteral("g"));
    QCOMPARE(g->currentIndex().column(), int(C::ColNet));
    QCOMPARE(g->currentIndex().row(), 1);
    // Typing 50 makes the net total 150 + 50 = 200.00 and row 1's ratio 50 / 200 = 25.00; the
    // cursor moves on to the prepare column.
    typeCell(g, QStringLiteral("50"));
    QCOMPARE(g->currentIndex().column(), int(C::ColPrepare));
    QCOMPARE(e->netTotalLabel()->text(), QStringLiteral("200.00"));
    QCOMPARE(g->model()->index(1, C::ColRatio).data().toString(), QStringLiteral("25.00"));
    QVERIFY(e->Edited());

    // The unit drop-down over the unit cell: kg keeps the number.
    clickCell(g, 1, C::ColUnit);
    // The drop-down appears later, hence QTRY. Its last entry is the item that adds a new unit.
    QTRY_VERIFY(e->unitBox()->isVisible());
    QCOMPARE(e->unitBox()->itemText(e->unitBox()->count() - 1), QStringLiteral("新規追加"));
    e->unitBox()->setCurrentIndex(e->unitBox()->findText(QStringLiteral("kg")));
    // kg keeps the amount 50 but reads it as 50 kg = 50000 g, so the total becomes 50000 + 150 =
    // 50150.00; the unit code becomes 2 and the cursor moves down to row 2.
    QTest::keyClick(e->unitBox(), Qt::Key_Return);
    QCOMPARE(e->lineTable()->line(1)->Tanni, 2);
    QCOMPARE(e->netTotalLabel()->text(), QStringLiteral("50150.00"));
    QCOMPARE(g->currentIndex().row(), 2);

    // The answerer is given Yes for the one box expected, and its texts prove that only the save
    // question was shown.
    MessageBoxAnswerer yes({QMessageBox::Yes});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(yes.done());
    QCOMPARE(yes.texts, QStringList{QStringLiteral("保存します。よろしいですか？")});
    QVERIFY(!e->Edited());

    // The saved food is read back through the command-line program as JSON, a separate process, so
    // the check sees what was stored rather than what the editor holds.
    const CliResult r = runCli({QStringLiteral("--data"), s.folder().path(), QStringLiteral("--json"), QStringLiteral("foodlib"),
                                QStringLiteral("show"), QString::number(f->FileCode())});
    QCOMPARE(r.exitCode, 0);
    const QJsonArray lines = r.json().object().value(QStringLiteral("lines")).toArray();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].toObject().value(QStringLiteral("Z_Code")).toString(), expected);
    QCOMPARE(lines[1].toObject().value(QStringLiteral("Syoumi")).toDouble(), 50.0);
    QCOMPARE(lines[1].toObject().value(QStringLiteral("Tanni")).toInt(), 2);
    QCOMPARE(lines[1].toObject().value(QStringLiteral("tan")).toString(), QStringLiteral("kg"));
    // kijun stays 150: adding lines does not change the base weight set at seeding.
    QCOMPARE(r.json().object().value(QStringLiteral("kijun")).toDouble(), 150.0);

    e->close();
    QCoreApplication::processEvents();
    QVERIFY(!f->Editing());
}

void TestFoodEditor::closing_data()
{
    // Rows: whether a line is changed, the answer to the close question (NoButton when no question
    // is expected), whether the editor stays open, and whether the stored lines change.
    QTest::addColumn<bool>("change");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<bool>("stored");
    QTest::newRow("unchanged asks nothing") << false << QMessageBox::NoButton << false << false;
    QTest::newRow("changed, cancel") << true << QMessageBox::Cancel << true << false;
    QTest::newRow("changed, no") << true << QMessageBox::No << false << false;
    QTest::newRow("changed, yes") << true << QMessageBox::Yes << false << true;
}

void TestFoodEditor::closing()
{
    QFETCH(bool, change);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, staysOpen);
    QFETCH(bool, stored);
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    // A snapshot of the stored lines; the stored column is judged by whether they differ
    // afterwards.
    const QString before = storedLines(s, f->FileCode());
    // A QPointer, so an editor deleted on close reads as null instead of dangling.
    QPointer<TKyoEditRyouri> e = openEditor(f);
    QVERIFY(e);
    if (change) {
        clickCell(e->grid(), 0, C::ColNet);
        typeCell(e->grid(), QStringLiteral("90"));
    }
    // No button is given when no question is expected. In every row, the size check below allows
    // at most one question.
    MessageBoxAnswerer answers(answer == QMessageBox::NoButton ? QList<QMessageBox::StandardButton>{} : QList<QMessageBox::StandardButton>{answer});
    e->close();
    QCoreApplication::processEvents();
    if (answer != QMessageBox::NoButton) {
        QTRY_VERIFY(answers.done());
        QCOMPARE(answers.texts, QStringList{QStringLiteral("編集中の内容は保存されていません。\r保存して終了しますか?")});
    }
    // The short wait gives a second question, if there is one, time to appear before the count is
    // checked.
    QTest::qWait(50);
    QVERIFY(answers.texts.size() <= 1);
    // bool(e) is tested first because the editor may be gone; the food's Editing() must match
    // whether the editor stays.
    QCOMPARE(bool(e) && e->isVisible(), staysOpen);
    QCOMPARE(f->Editing(), staysOpen);
    QCOMPARE(storedLines(s, f->FileCode()) != before, stored);
    // delete on a null QPointer does nothing, so this line works whether or not closing deleted
    // the editor.
    delete e;
}

void TestFoodEditor::failedSaveKeepsTheEdits()
{
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    const QString before = storedLines(s, f->FileCode());
    QPointer<TKyoEditRyouri> e = openEditor(f);
    clickCell(e->grid(), 0, C::ColNet);
    typeCell(e->grid(), QStringLiteral("90"));
    // A temporary trigger on the session's connection aborts every insert into Ry_Lib_s, so the
    // save fails while it writes the lines after Yes is answered.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_lines BEFORE INSERT ON Ry_Lib_s BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Yes to saving on close: the save fails, the failure is shown, the editor stays with its edits.
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});
    e->close();
    QTRY_VERIFY(answers.done());
    QVERIFY(answers.texts.value(1).startsWith(QStringLiteral("保存できませんでした。")));
    QVERIFY(e && e->isVisible());
    QVERIFY(e->Edited());
    // The stored lines still equal the snapshot, so the failed save left no rows behind, while the
    // editor still holds 90.
    QCOMPARE(storedLines(s, f->FileCode()), before);
    QCOMPARE(e->lineTable()->line(0)->Syoumi, 90.0);
    // With the trigger dropped, the second close with Yes stores 90.
    s.exec(QStringLiteral("DROP TRIGGER no_lines"));
    MessageBoxAnswerer again({QMessageBox::Yes});
    e->close();
    QTRY_VERIFY(again.done());
    // Closing may hide or delete the editor; either one counts.
    QTRY_VERIFY(!e || !e->isVisible());
    QVERIFY(storedLines(s, f->FileCode()).contains(QStringLiteral("|90|")));
}

void TestFoodEditor::servingsChecks_data()
{
    // Each row sets servings and base-weight texts that the validator would block, and names the
    // refusal message shown second, after the save question.
    QTest::addColumn<QString>("servings");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QStringLiteral("100") << QStringLiteral("人数を入力してください。");
    QTest::newRow("00") << QStringLiteral("00") << QStringLiteral("100") << QStringLiteral("人数に1人以上の数値を入力してください。");
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("100") << QStringLiteral("人数に1人以上の数値を入力してください。");
    QTest::newRow("1a") << QStringLiteral("1a") << QStringLiteral("100") << QStringLiteral("人数に数値を入力してください。");
    QTest::newRow("empty base weight") << QStringLiteral("2") << QString() << QStringLiteral("基準量を入力してください。");
}

void TestFoodEditor::servingsChecks()
{
    QFETCH(QString, servings);
    QFETCH(QString, base);
    QFETCH(QString, message);
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    // A snapshot of the food's header rows and its lines; a refused save must leave both
    // unchanged.
    const QString before = s.rows(QStringLiteral("SELECT * FROM Ry_Lib")).join(u';') + storedLines(s, f->FileCode());
    TKyoEditRyouri *e = openEditor(f);
    // Typed text passes the key filter; set directly what a paste could bring.
    e->servingsEdit()->setValidator(nullptr);
    e->servingsEdit()->setText(servings);
    e->baseWeightEdit()->setText(base);
    MessageBoxAnswerer answers({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(answers.done());
    // texts.value(0) is the save question answered Yes, and texts.value(1) is the refusal.
    QCOMPARE(answers.texts.value(1), message);
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Ry_Lib")).join(u';') + storedLines(s, f->FileCode()), before);
    // A base weight of 0 typed and left becomes 100.00.
    e->baseWeightEdit()->setFocus();
    e->baseWeightEdit()->selectAll();
    QTest::keyClicks(e->baseWeightEdit(), QStringLiteral("0"));
    QTest::keyClick(e->baseWeightEdit(), Qt::Key_Return);
    QCOMPARE(e->baseWeightEdit()->text(), QStringLiteral("100.00"));
    // No to the close question drops the edits.
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    QTRY_VERIFY(no.done());
}

void TestFoodEditor::lineCommands()
{
    FoodLibSession s;
    // Three lines of foods 1, 2 and 3 at 10, 30 and 60, a total of 100, so each ratio starts equal
    // to its amount.
    TKyoRyouriFile *f = s.newFood(QStringLiteral("三品"), {s.line(1, 10), s.line(2, 30), s.line(3, 60)});
    TKyoEditRyouri *e = openEditor(f);
    TRyLineGrid *g = e->grid();
    // The PecNo of each line in order, used to follow the moves and the delete.
    auto order = [e]() {
        QList<int> p;
        for (const RyDataRecord *l : e->lineTable()->lines())
            p.append(l->PecNo);
        return p;
    };
    auto ratio = [g](int row) { return g->model()->index(row, C::ColRatio).data().toString(); };
    clickCell(g, 2, C::ColName);
    // Alt+Up on row 2 moves food 3 above food 2, giving the order 1, 3, 2; the cursor follows it
    // to row 1, whose ratio is 60 / 100 = 60.00.
    QTest::keyClick(g, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(order(), (QList<int>{1, 3, 2}));
    QCOMPARE(g->currentIndex().row(), 1);
    QCOMPARE(ratio(1), QStringLiteral("60.00"));
    // Delete removes the current line (food 3): the total becomes 10 + 30 = 40, with ratios 10 /
    // 40 = 25.00 and 30 / 40 = 75.00.
    QTest::keyClick(g, Qt::Key_Delete);
    QCOMPARE(order(), (QList<int>{1, 2}));
    QCOMPARE(ratio(0), QStringLiteral("25.00"));
    QCOMPARE(ratio(1), QStringLiteral("75.00"));
    QCOMPARE(e->netTotalLabel()->text(), QStringLiteral("40.00"));
    // Dragging the first line below the last.
    const QPoint from = cellCenter(g, 0, C::ColName);
    const QPoint to = cellCenter(g, 2, C::ColName);
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
    // A move event with the left button held is sent between press and release, so the grid sees a
    // drag rather than a click.
    QMouseEvent move(QEvent::MouseMove, QPointF(to), g->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g->viewport(), &move);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
    // After the drag the order is 2, 1, and food 2's ratio, 30 / 40 = 75.00, is now on row 0.
    QCOMPARE(order(), (QList<int>{2, 1}));
    QCOMPARE(ratio(0), QStringLiteral("75.00"));
    // The new row cannot be deleted.
    clickCell(g, 2, C::ColCode);
    // Escape is pressed before the delete button; the line count stays 2 because the new row is
    // not a line.
    QTest::keyClick(g, Qt::Key_Escape);
    QTest::mouseClick(e->deleteButton(), Qt::LeftButton);
    QCOMPARE(e->lineTable()->lineCount(), 2);
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    QTRY_VERIFY(no.done());
}

void TestFoodEditor::newFoodFromTheLibrary()
{
    FoodLibSession s;
    TKyoListRy lib(s.lib());
    lib.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lib));
    lib.SelectNode(0);
    // After SelectNode(0) the create action must be enabled before it is triggered.
    QVERIFY(lib.action(TBaseFileForm::acFileCreate)->isEnabled());
    lib.action(TBaseFileForm::acFileCreate)->trigger();
    TKyoEditRyouri *e = nullptr;
    // The action does not return the editor, so it is looked for among the visible top-level
    // widgets, and the last match is taken.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *ed = qobject_cast<TKyoEditRyouri *>(w); ed && ed->isVisible())
            e = ed;
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QCOMPARE(e->windowTitle(), QStringLiteral("食品ライブラリ > 食品作成:新規食品"));
    // A new food starts with 1 serving and a base weight of 100.00.
    QCOMPARE(e->servingsEdit()->text(), QStringLiteral("1"));
    QCOMPARE(e->baseWeightEdit()->text(), QStringLiteral("100.00"));
    // Without a name and a line the save is refused with the first message.
    MessageBoxAnswerer refused({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(refused.done());
    QCOMPARE(refused.texts.value(1), QStringLiteral("食品名を入力してください。"));
    typeText(e->nameEdit(), QStringLiteral("みそ汁"));
    MessageBoxAnswerer noLine({QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(noLine.done());
    QCOMPARE(noLine.texts.value(1), QStringLiteral("材料が一件も入力されていません。"));
    // The pop-up's own name search, then Enter hands the food to the row.
    TRyLineGrid *g = e->grid();
    clickCell(g, 0, C::ColCode);
    QVERIFY(e->lookUp()->isVisible());
    // Typing into the pop-up's search box narrows its list; Return there puts the current match
    // into row 0 and moves the cursor to the net column.
    QTest::keyClicks(e->lookUp()->searchBox(), QStringLiteral("0100"));
    QVERIFY(e->lookUp()->list()->model()->rowCount() > 0);
    QTest::keyClick(e->lookUp()->searchBox(), Qt::Key_Return);
    QCOMPARE(e->lineTable()->lineCount(), 1);
    QVERIFY(e->lineTable()->line(0)->ZaiCode.startsWith(QStringLiteral("0100")));
    QCOMPARE(g->currentIndex().column(), int(C::ColNet));
    // 12.5 checks that a decimal amount is stored as typed.
    typeCell(g, QStringLiteral("12.5"));
    MessageBoxAnswerer yes({QMessageBox::Yes});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(yes.done());
    QVERIFY(!e->Edited());
    // The new food's file code is read from the editor's document after the save, then used to
    // find its rows in Ry_Lib and Ry_Lib_s.
    const int code = e->document()->FileCode();
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ry_Lib WHERE Code = ?"), {code}).toString(), QStringLiteral("みそ汁"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Syoumi FROM Ry_Lib_s WHERE Ry = ?"), {code}).toDouble(), 12.5);
    // The library lists the new food.
    QTRY_COMPARE(lib.listView()->topLevelItemCount(), 1);
    QCOMPARE(e->windowTitle(), QStringLiteral("食品ライブラリ > 食品作成:みそ汁"));
    e->close();
}

void TestFoodEditor::newUnitAndFinder()
{
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    TKyoEditRyouri *e = openEditor(f);
    TRyLineGrid *g = e->grid();
    // Row 0's unit cell, so the drop-down shows for the seeded line.
    clickCell(g, 0, C::ColUnit);
    QTRY_VERIFY(e->unitBox()->isVisible());
    // "新規追加": the unit dialog stores the unit for the food at once and the line takes it.
    bool driven = false;
    // The unit dialog is modal, so the key click below returns only once it closes. A zero-delay
    // timer runs this lambda inside the dialog's event loop to fill it and press OK, and driven
    // proves it ran.
    QTimer::singleShot(0, [&]() {
        auto *dlg = qobject_cast<TTanEdit *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("単位登録"));
        typeText(dlg->nameEdit(), QStringLiteral("茶碗"));
        dlg->weightEdit()->selectAll();
        QTest::keyClicks(dlg->weightEdit(), QStringLiteral("150"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        driven = true;
    });
    // The last entry is the one that opens the unit dialog.
    e->unitBox()->setCurrentIndex(e->unitBox()->count() - 1);
    QTest::keyClick(e->unitBox(), Qt::Key_Return);
    QVERIFY(driven);
    // The line takes the new unit and keeps its amount of 150, so the total is 150 × 150 g =
    // 22500.00; tan_m holds the unit for food 1 under the line's new unit code.
    const RyDataRecord *l = e->lineTable()->line(0);
    QCOMPARE(l->TanniName, QStringLiteral("茶碗"));
    QCOMPARE(l->Syoumi, 150.0);
    QCOMPARE(e->netTotalLabel()->text(), QStringLiteral("22500.00"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT tan FROM tan_m WHERE PecNo = 1 AND tan_cd = ?"), {l->Tanni}).toString(), QStringLiteral("茶碗"));

    // F3: the finder; two foods chosen while the new row is current become the last two lines, in order.
    clickCell(g, 1, C::ColCode);
    // The window is made active and waited for before F3 is pressed on the grid.
    e->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(e));
    QTest::keyClick(g, Qt::Key_F3);
    // F3 creates the finder; it is then shown and waited for.
    QTRY_VERIFY(e->zaiFinder());
    TZaiFinder *finder = e->zaiFinder();
    finder->show();
    QVERIFY(QTest::qWaitForWindowExposed(finder));
    QCOMPARE(finder->windowTitle(), e->windowTitle() + QStringLiteral(" > 材料検索"));
    QTableView *list = finder->listView();
    // Each row is scrolled into view first so that its rectangle lies inside the viewport when it
    // is clicked.
    auto rowPoint = [list](int row) {
        const QModelIndex i = list->model()->index(row, 0);
        list->scrollTo(i);
        return list->visualRect(i).center();
    };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
    QTest::mouseClick(finder->addButton(), Qt::LeftButton);
    QCOMPARE(e->lineTable()->lineCount(), 3);
    QCOMPARE(e->lineTable()->line(1)->PecNo, finder->listModel()->pecNo(1));
    QCOMPARE(e->lineTable()->line(2)->PecNo, finder->listModel()->pecNo(3));
    QCOMPARE(g->currentIndex().row(), 3);

    MessageBoxAnswerer yes({QMessageBox::Yes});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(yes.done());
    const CliResult r = runCli({QStringLiteral("--data"), s.folder().path(), QStringLiteral("--json"), QStringLiteral("foodlib"),
                                QStringLiteral("show"), QString::number(f->FileCode())});
    const QJsonArray lines = r.json().object().value(QStringLiteral("lines")).toArray();
    QCOMPARE(lines.size(), 3);
    // The first line's unit name and its jyuuryou of 150, the weight typed in the dialog, are read
    // back through the command line.
    QCOMPARE(lines[0].toObject().value(QStringLiteral("tan")).toString(), QStringLiteral("茶碗"));
    QCOMPARE(lines[0].toObject().value(QStringLiteral("jyuuryou")).toDouble(), 150.0);
    // The finder closes with its editor.
    QPointer<TZaiFinder> closing = finder;
    e->close();
    QTRY_VERIFY(!closing);
}

void TestFoodEditor::foodInsideASetMenu()
{
    SetMenuSession s;
    // A library food is pasted into a new set menu, and the pasted food is the one that is edited.
    TKyoRyouriFile *lib = s.newFood(QStringLiteral("焼き魚"), {s.line(1, 100)});
    TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
    auto foods = set->GetRyourifiles();
    TKyoKoRyouriFile *food = SetMenuSession::paste(*foods, *lib);
    // The set menu's stored rows, to prove that saving the food leaves them untouched.
    const QStringList stored = s.stored(set->FileCode());
    TKyoEditRyouri *e = openEditor(food);
    QVERIFY(e);
    // Inside a set menu the save button has another label, and the question names the set menu.
    QCOMPARE(e->saveButton()->text(), QStringLiteral("食品登録"));
    QCOMPARE(e->lineTable()->lineCount(), 1);
    clickCell(e->grid(), 0, C::ColNet);
    typeCell(e->grid(), QStringLiteral("80"));
    MessageBoxAnswerer yes({QMessageBox::Yes});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(yes.done());
    QCOMPARE(yes.texts, QStringList{QStringLiteral("セットメニューへ登録します。よろしいですか？")});
    // The food's work rows change; the stored set menu only when the set menu is saved.
    QVERIFY(s.work(set->FileCode()).join(u';').contains(QStringLiteral("|80|")));
    QCOMPARE(s.stored(set->FileCode()), stored);
    // The focus is still in the grid after the save, so typing 70 into the current cell makes a
    // fresh change; the close question asks about it, and No drops it.
    typeCell(e->grid(), QStringLiteral("70"));
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    QTRY_VERIFY(no.done());
    QCOMPARE(no.texts, QStringList{QStringLiteral("編集中の内容はセットメニューに登録されていません。\r登録して終了しますか?")});
    QVERIFY(!food->Editing());
}

void TestFoodEditor::lineWithoutUnit_data()
{
    // The same line without a unit is checked for a library food and for a food pasted into a set
    // menu, whose lines are in w_Ko_Lib_Ry_s.
    QTest::addColumn<bool>("inSetMenu");
    QTest::newRow("food of the library") << false;
    QTest::newRow("food inside a set menu") << true;
}

// A line whose unit was deleted from the food's units is shown, counts no grams, keeps its unit code
// and amounts through a save, and takes a unit chosen for it.
void TestFoodEditor::lineWithoutUnit()
{
    QFETCH(bool, inSetMenu);
    SetMenuSession s;
    TKyoRyouriFile *lib = s.newFood(QStringLiteral("煮物"), {s.line(1, 100), s.line(2, 30)});
    TKyoRyouriFile *food = lib;
    // Declared at function scope so the set menu's food list outlives every use of the pasted
    // food.
    std::unique_ptr<TKyoKo_RyouriFiles> foods;
    int setCode = 0;
    if (inSetMenu) {
        TKyoKoFile *set = s.newSetMenu(QStringLiteral("定食"));
        setCode = set->FileCode();
        foods = set->GetRyourifiles();
        food = SetMenuSession::paste(*foods, *lib);
        // Unit code 77 is written straight into the second line (sort_no 1), giving it a unit that
        // the food's units lack.
        s.exec(QStringLiteral("UPDATE w_Ko_Lib_Ry_s SET Tanni = 77 WHERE Ko = %1 AND Ry = %2 AND sort_no = 1").arg(setCode).arg(food->FileCode()));
    } else {
        s.exec(QStringLiteral("UPDATE Ry_Lib_s SET Tanni = 77 WHERE Ry = %1 AND sort_no = 1").arg(food->FileCode()));
    }
    // Reads the rows of whichever table holds the edited food's lines: the work table inside a set
    // menu, Ry_Lib_s otherwise.
    auto lines = [&]() {
        return inSetMenu ? s.rows(QStringLiteral("SELECT sort_no, PecNo, Syoumi, Junbi, Tanni FROM w_Ko_Lib_Ry_s WHERE Ko = %1 AND Ry = %2 "
                                                 "ORDER BY sort_no").arg(setCode).arg(food->FileCode()))
                         : s.rows(QStringLiteral("SELECT sort_no, PecNo, Syoumi, Junbi, Tanni FROM Ry_Lib_s WHERE Ry = %1 ORDER BY sort_no")
                                      .arg(food->FileCode()));
    };
    QVERIFY(lines().value(1).endsWith(QStringLiteral("|77")));

    // The warning about lines without a unit comes while the editor opens, and Ok dismisses it.
    MessageBoxAnswerer warned({QMessageBox::Ok});
    TKyoEditRyouri *e = openEditor(food);
    QVERIFY(e);
    QTRY_VERIFY(warned.done());
    QVERIFY(warned.texts.value(0).startsWith(QStringLiteral("単位が登録されていない材料があります。")));
    QCOMPARE(e->lineTable()->lineCount(), 2);
    QCOMPARE(e->grid()->model()->index(1, C::ColUnit).data().toString(), QStringLiteral("(単位なし)"));
    // The total counts only the first line's 100; the second line's 30 adds no grams.
    QCOMPARE(e->netTotalLabel()->text(), C::amountText(100));

    // An amount changed and saved: the line keeps its unit code.
    clickCell(e->grid(), 1, C::ColNet);
    typeCell(e->grid(), QStringLiteral("40"));
    MessageBoxAnswerer yes({QMessageBox::Yes});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(yes.done());
    QVERIFY(!e->Edited());
    QStringList stored = lines();
    QCOMPARE(stored.size(), 2);
    // After the save the second line still has sort_no 1, Tanni 77 and the new amount 40.
    QVERIFY2(stored.value(1).startsWith(QStringLiteral("1|")) && stored.value(1).endsWith(QStringLiteral("|77")), qPrintable(stored.join(u';')));
    QVERIFY2(stored.value(1).contains(QStringLiteral("|40|")), qPrintable(stored.join(u';')));

    // A unit chosen from the drop-down replaces the missing one and counts again.
    clickCell(e->grid(), 1, C::ColUnit);
    QTRY_VERIFY(e->unitBox()->isVisible());
    // -1: no entry matches the missing unit, so the box opens with no entry current.
    QCOMPARE(e->unitBox()->currentIndex(), -1);
    e->unitBox()->setCurrentIndex(0);
    QTest::keyClick(e->unitBox(), Qt::Key_Return);
    QVERIFY(!e->lineTable()->line(1)->UnitMissing);
    // Choosing entry 0 clears UnitMissing; the line's grams count again, so the total is no longer
    // 100.
    QVERIFY(e->netTotalLabel()->text() != C::amountText(100));
    MessageBoxAnswerer again({QMessageBox::Yes});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(again.done());
    // The line stored by the second save no longer ends in 77.
    QVERIFY(!lines().value(1).endsWith(QStringLiteral("|77")));
    e->close();
    QTRY_VERIFY(!food->Editing());
}

void TestFoodEditor::documentRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: saved
    // The expected text names the character and its code point; a name that code page 932 can
    // hold, ① included, is saved.
    QTest::newRow("a character code page 932 lacks") << QStringLiteral("ごはん한")
                                                   << QStringLiteral("the character \"한\" (U+D55C)");
    QTest::newRow("outside the basic plane") << QStringLiteral("🍙ごはん") << QStringLiteral("the character \"🍙\" (U+1F359)");
    QTest::newRow("the first offending character is named") << QStringLiteral("ご한はん🍙") << QStringLiteral("(U+D55C)");
    QTest::newRow("code page 932 only") << QStringLiteral("ごはん①") << QString();
}

// The save applies the rules of every stored food: a name that an export file cannot hold is refused
// with the first offending character, and nothing is written.
void TestFoodEditor::documentRules()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    const QString before = s.rows(QStringLiteral("SELECT * FROM Ry_Lib")).join(u';') + storedLines(s, f->FileCode());
    TKyoEditRyouri *e = openEditor(f);
    // clear and then typeText replace the name, and the field must show it unchanged before the
    // save.
    e->nameEdit()->setFocus();
    e->nameEdit()->clear();
    typeText(e->nameEdit(), name);
    QCOMPARE(e->nameEdit()->text(), name);
    clickCell(e->grid(), 0, C::ColNet);
    // Changing an amount gives every row something to save.
    typeCell(e->grid(), QStringLiteral("90"));
    // One button when the save goes through; two when a refusal follows the question.
    MessageBoxAnswerer answers(message.isEmpty() ? QList<QMessageBox::StandardButton>{QMessageBox::Yes}
                                                 : QList<QMessageBox::StandardButton>{QMessageBox::Yes, QMessageBox::Ok});
    QTest::mouseClick(e->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(answers.done());
    if (message.isEmpty()) {
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ry_Lib WHERE Code = %1").arg(f->FileCode())).toString(), name);
        QVERIFY(!e->Edited());
        e->close();
        // A row that saves ends here; the refusal checks follow.
        return;
    }
    QVERIFY2(answers.texts.value(1).startsWith(QStringLiteral("保存できませんでした。")), qPrintable(answers.texts.value(1)));
    QVERIFY2(answers.texts.value(1).contains(message), qPrintable(answers.texts.value(1)));
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Ry_Lib")).join(u';') + storedLines(s, f->FileCode()), before);
    QVERIFY(e->Edited());
    // On refusal the focus goes back to the name field.
    QCOMPARE(e->focusWidget(), e->nameEdit());
    MessageBoxAnswerer no({QMessageBox::No});
    e->close();
    QTRY_VERIFY(no.done());
}

void TestFoodEditor::calculationAndReports()
{
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    QPointer<TKyoEditRyouri> e = openEditor(f);
    QVERIFY(e);
    // 栄養価集計: the food's calculation window, with the food-group tab only.
    QVERIFY(e->calcButton()->isEnabled());
    QTest::mouseClick(e->calcButton(), Qt::LeftButton);
    // The calculation window is looked for among the editor's children first, then among all
    // widgets; the lambda sets calc when it finds one.
    TKyoVTCalc *calc = nullptr;
    QTRY_VERIFY((calc = e->findChild<TKyoVTCalc *>()) || [&]() {
        for (QWidget *w : QApplication::allWidgets())
            if ((calc = qobject_cast<TKyoVTCalc *>(w)))
                return true;
        return false;
    }());
    QCOMPARE(calc->tabs()->count(), 1);
    QCOMPARE(calc->tabs()->tabText(0), QStringLiteral("群別集計表"));
    // 食品材料表: a PDF handed to the viewer.
    QStringList opened;
    // The opener takes the place of the viewer: it records each path and reports success, so no
    // outside program starts.
    VTShowReport::setOpener([&opened](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    QTest::mouseClick(e->zaiButton(), Qt::LeftButton);
    QTRY_COMPARE(opened.size(), 1);
    QVERIFY(opened.first().endsWith(QStringLiteral(".pdf")));
    // The report must be a non-empty PDF. It is removed afterwards and the default opener is
    // restored.
    QVERIFY(QFileInfo(opened.first()).size() > 0);
    QFile::remove(opened.first());
    VTShowReport::setOpener({});
    e->close();
    // delete after close does nothing if closing already deleted the editor, since e is a
    // QPointer.
    delete e;
}

// The editor closed last is kept and made over for the next food: everything food A left behind (lines,
// typed name and memo, a removed check, the page, the unit drop-down, the pop-up's name search, the
// scroll position and a column width) is gone when food B opens in it, and B's edits are asked about
// and saved into B only.
void TestFoodEditor::keptEditorShowsOnlyTheNextFood()
{
    // Declared outside the block so the QPointer shows whether the editor lives past the session's
    // end.
    QPointer<TKyoEditRyouri> e;
    {
        FoodLibSession s;
        QList<RyDataRecord *> many;
        // 25 lines of foods that have unit code 1, enough rows for the grid to scroll.
        for (const QString &pecNo : s.rows(QStringLiteral("SELECT PecNo FROM tan_m WHERE tan_cd = 1 ORDER BY PecNo LIMIT 25")))
            many.append(s.line(pecNo.toInt(), 10));
        TKyoRyouriFile *a = s.newFood(QStringLiteral("ごはん"), many, QStringLiteral("2"), QStringLiteral("150"));
        a->setMemo(QStringLiteral("朝食用"));
        TKyoRyouriFile *b = s.newFood(QStringLiteral("みそ汁"), {s.line(2, 30)}, QStringLiteral("1"), QStringLiteral("100"));
        const QString storedA = storedLines(s, a->FileCode());
        const int foods = s.scalar(QStringLiteral("SELECT COUNT(*) FROM ComboZmst")).toInt();

        e = openEditor(a);
        QVERIFY(e);
        TRyLineGrid *g = e->grid();
        // A column width, the unit drop-down, a pop-up search, the scroll position, a typed name,
        // a removed validator, the memo page and a typed memo are all left behind in A and checked
        // gone in B.
        g->setColumnWidth(C::ColName, 120);
        clickCell(g, 0, C::ColUnit);
        QTRY_VERIFY(e->unitBox()->isVisible());
        clickCell(g, 3, C::ColCode);
        // Row 3's code cell opens the pop-up, and "0100" narrows its list below the full count of
        // foods.
        QTest::keyClicks(e->lookUp()->searchBox(), QStringLiteral("0100"));
        QVERIFY(e->lookUp()->list()->model()->rowCount() < foods);
        g->scrollToBottom();
        QVERIFY(g->verticalScrollBar()->value() > 0);
        e->nameEdit()->setFocus();
        typeText(e->nameEdit(), QStringLiteral("大盛"));
        e->servingsEdit()->setValidator(nullptr);
        e->pages()->setCurrentIndex(1);
        QTest::keyClicks(e->memoEdit(), QStringLiteral("x"));
        QVERIFY(e->Edited());
        // No to the close question drops A's edits; the editor is hidden and kept.
        MessageBoxAnswerer no({QMessageBox::No});
        e->close();
        QTRY_VERIFY(no.done());
        QVERIFY(e && !e->isVisible());
        QCOMPARE(TKyoEditRyouri::keptEditor(), e.data());
        QVERIFY(!a->Editing());

        // Opening B returns the same editor and empties the kept slot.
        TKyoEditRyouri *kept = openEditor(b);
        QCOMPARE(kept, e.data());
        QVERIFY(!TKyoEditRyouri::keptEditor());
        QVERIFY(b->Editing());
        QCOMPARE(e->windowTitle(), QStringLiteral("食品ライブラリ > 食品作成:みそ汁"));
        QCOMPARE(e->nameEdit()->text(), QStringLiteral("みそ汁"));
        // No undo history carries over from the name typed in A.
        QVERIFY(!e->nameEdit()->isUndoAvailable());
        QCOMPARE(e->servingsEdit()->text(), QStringLiteral("1"));
        // The validator removed in A is back.
        QVERIFY(e->servingsEdit()->validator());
        QCOMPARE(e->baseWeightEdit()->text(), QStringLiteral("100.00"));
        QVERIFY(!e->Edited());
        QCOMPARE(e->lineTable()->lineCount(), 1);
        QCOMPARE(e->lineTable()->line(0)->PecNo, 2);
        QCOMPARE(e->netTotalLabel()->text(), QStringLiteral("30.00"));
        QCOMPARE(g->model()->index(0, C::ColRatio).data().toString(), QStringLiteral("100.00"));
        QCOMPARE(e->pages()->currentIndex(), 0);
        QCOMPARE(e->pages()->tabText(1), QStringLiteral("メモ"));
        // Neither A's memo nor the typed x carries over: there is no plain text edit child and the
        // memo text is empty.
        QVERIFY(!e->findChild<QPlainTextEdit *>());
        QCOMPARE(e->memoText(), QString());
        QCOMPARE(g->verticalScrollBar()->value(), 0);
        // The 120 set in A is back to 260 in B.
        QCOMPARE(g->columnWidth(C::ColName), 260);
        // The cursor is on row 0's code cell. The pop-up stands there with an empty search, the
        // full list, and B's food 2 current.
        QCOMPARE(g->currentIndex(), g->model()->index(0, C::ColCode));
        QVERIFY(!e->unitBox()->isVisible());
        QVERIFY(e->lookUp()->isVisible());
        QVERIFY(e->lookUp()->searchBox()->text().isEmpty());
        QCOMPARE(e->lookUp()->list()->model()->rowCount(), foods);
        QCOMPARE(e->lookUp()->currentPecNo(), 2);

        // A line added in B: closing asks again, and "yes" saves B's two lines; A and B's memo are as stored.
        clickCell(g, 1, C::ColCode);
        typeCell(g, QStringLiteral("1001"));
        typeCell(g, QStringLiteral("5"));
        MessageBoxAnswerer yes({QMessageBox::Yes});
        e->close();
        QTRY_VERIFY(yes.done());
        QCOMPARE(yes.texts, QStringList{QStringLiteral("編集中の内容は保存されていません。\r保存して終了しますか?")});
        QVERIFY(!b->Editing());
        QCOMPARE(storedLines(s, a->FileCode()), storedA);
        QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Ry_Lib_s WHERE Ry = ?"), {b->FileCode()}).toInt(), 2);
        // B's memo stays empty and its servings stay 1, so nothing of A's memo or typed text
        // reached B.
        QCOMPARE(s.scalar(QStringLiteral("SELECT Name || '|' || Ninzu || '|' || Rymemo FROM Ry_Lib WHERE Code = ?"), {b->FileCode()})
                     .toString(),
                 QStringLiteral("みそ汁|1|"));
        // After B closes, the same editor is kept again.
        QCOMPARE(TKyoEditRyouri::keptEditor(), e.data());
    }
    // The library gone, the kept editor goes with it.
    QVERIFY(!e);
}

void TestFoodEditor::gridHeadingsMeasureAsAPlainHeader_data()
{
    // Rows: a point-size change and bold for the grid's font; the last row repeats the first after
    // the other fonts.
    QTest::addColumn<int>("pointDelta");
    QTest::addColumn<bool>("bold");
    QTest::newRow("the window's font") << 0 << false;
    QTest::newRow("larger") << 6 << false;
    QTest::newRow("bold") << 0 << true;
    QTest::newRow("the window's font again") << 0 << false;
}

// The grid draws its headings at the sizes it measured once for the program; each heading must still
// measure as a table's standard header measures it, in whatever font the grid has now, and the heading
// row stand as tall as that header.
void TestFoodEditor::gridHeadingsMeasureAsAPlainHeader()
{
    QFETCH(int, pointDelta);
    QFETCH(bool, bold);
    FoodLibSession s;
    QPointer<TKyoEditRyouri> e = openEditor(seedFood(s));
    QVERIFY(e);
    TRyLineGrid *g = e->grid();
    QFont font = e->font();
    font.setPointSize(font.pointSize() + pointDelta);
    font.setBold(bold);
    g->setFont(font);
    // The same headings in a model of their own, in a plain table of the same font and size.
    QStandardItemModel headings(2, C::ColCount);
    for (int c = 0; c < C::ColCount; ++c)
        headings.setHeaderData(c, Qt::Horizontal, g->model()->headerData(c, Qt::Horizontal));
    QTableView plain;
    plain.setModel(&headings);
    // With the vertical header hidden, the horizontal header is the only header left to compare.
    plain.verticalHeader()->hide();
    plain.setFont(font);
    plain.horizontalHeader()->setFont(font);
    plain.resize(g->size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    const QHeaderView *h = plain.horizontalHeader();
    for (int c = 0; c < C::ColCount; ++c) {
        // The header answers a measured width no narrower than its narrowest section.
        QCOMPARE(qBound(h->minimumSectionSize(), g->headingSizeHint(c).width(), h->maximumSectionSize()), h->sectionSizeHint(c));
        QCOMPARE(g->headingText(c), headings.headerData(c, Qt::Horizontal).toString());
    }
    // The heading height must match both the header's hint and its laid-out height, and the
    // viewport must start at the same y.
    QCOMPARE(g->headingHeight(), h->sizeHint().height());
    QCOMPARE(g->headingHeight(), h->height());
    QCOMPARE(g->viewport()->geometry().top(), plain.viewport()->geometry().top());
    QCOMPARE(g->headingArea(), h->geometry());
    e->close();
    // discardKept keeps this editor from being reused by the next row.
    TKyoEditRyouri::discardKept();
    delete e;
}

void TestFoodEditor::libraryGoneUnderTheEditor_data()
{
    // Rows: whether a line was changed, and whether a cell editor is still open uncommitted when
    // the library goes.
    QTest::addColumn<bool>("change");
    QTest::addColumn<bool>("cellOpen");
    QTest::newRow("unchanged") << false << false;
    QTest::newRow("changed") << true << false;
    QTest::newRow("changed, a cell being typed into") << true << true;
}

// The library goes (a test session ending, the program closing) while a food of it is open: the food
// is destroyed under its editor. The editor closes without a question, reads nothing of the
// half-destroyed food (the sanitizers of the debug build see any read), stores nothing and is not
// kept for the next food; the food opens again from a library read anew, as stored.
void TestFoodEditor::libraryGoneUnderTheEditor()
{
    QFETCH(bool, change);
    QFETCH(bool, cellOpen);
    // Without this, an editor kept from an earlier test would serve this opening.
    TKyoEditRyouri::discardKept();
    FoodLibSession s;
    const int code = seedFood(s)->FileCode();
    const QString before = storedLines(s, code);
    // s.food(code) takes the food from the session's current library.
    QPointer<TKyoEditRyouri> e = openEditor(s.food(code));
    QVERIFY(e);
    if (change) {
        clickCell(e->grid(), 0, C::ColNet);
        typeCell(e->grid(), QStringLiteral("90"));
    }
    if (cellOpen) {
        clickCell(e->grid(), 0, C::ColPrepare);
        e->grid()->setFocus();
        // The key 7 opens the prepare cell's editor and leaves it uncommitted.
        QTest::keyClicks(e->grid(), QStringLiteral("7"));
        QVERIFY(e->grid()->isEditing());
    }
    // No is ready in case a question is asked; texts must stay empty.
    MessageBoxAnswerer asked({QMessageBox::No});
    // reload reads the library anew, destroying the food under the open editor.
    s.reload();
    // The editor is hidden at once and not kept, and the QTRY then waits for it to be deleted.
    QVERIFY(!e || !e->isVisible());
    QVERIFY(!TKyoEditRyouri::keptEditor());
    QTRY_VERIFY(!e);
    QTest::qWait(50);
    QCOMPARE(asked.texts, QStringList{});
    QCOMPARE(storedLines(s, code), before);

    // The food taken from the newly read library opens with the stored 150 and no edits.
    QPointer<TKyoEditRyouri> again = openEditor(s.food(code));
    QVERIFY(again);
    QCOMPARE(again->lineTable()->lineCount(), 1);
    QCOMPARE(again->lineTable()->line(0)->Syoumi, 150.0);
    QVERIFY(!again->Edited());
    again->close();
    TKyoEditRyouri::discardKept();
    delete again;
}

void TestFoodEditor::lookUpListActsAsAListView_data()
{
    // start picks the first row (negative counts from the end), keys are pressed on both lists,
    // and pointDelta changes both fonts.
    QTest::addColumn<int>("start"); // a row, or counted from the end when negative
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("pointDelta"); // the list's font against the window's
    QTest::newRow("positioned") << 1000 << QList<int>{} << 0;
    QTest::newRow("down") << 1000 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << 0;
    QTest::newRow("page down") << 1000 << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 0;
    QTest::newRow("page up") << 1500 << QList<int>{Qt::Key_PageUp} << 0;
    QTest::newRow("page up near the top") << 3 << QList<int>{Qt::Key_PageUp} << 0;
    QTest::newRow("up from the top") << 0 << QList<int>{Qt::Key_Up} << 0;
    QTest::newRow("end") << 10 << QList<int>{Qt::Key_End} << 0;
    QTest::newRow("home") << 1500 << QList<int>{Qt::Key_Home} << 0;
    QTest::newRow("last rows") << -2 << QList<int>{} << 0;
    QTest::newRow("down past the end") << -1 << QList<int>{Qt::Key_Down} << 0;
    QTest::newRow("a larger font") << 1000 << QList<int>{Qt::Key_Down} << 5;
    QTest::newRow("page down in a larger font") << 1000 << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 5;
    QTest::newRow("page up in a larger font") << 1500 << QList<int>{Qt::Key_PageUp} << 5;
    QTest::newRow("a smaller font") << -2 << QList<int>{Qt::Key_Up} << -2;
}

// The pop-up's list places its rows itself: positioned and moved by keys it must show, scroll and
// answer exactly as a QListView of the same foods, size and style.
void TestFoodEditor::lookUpListActsAsAListView()
{
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(int, pointDelta);
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    QPointer<TKyoEditRyouri> e = openEditor(f);
    QVERIFY(e);
    QListView *list = e->lookUp()->list();
    QVERIFY(list->isVisible());
    QAbstractItemModel *foods = list->model();
    // More than 1500 foods, so rows 1000 and 1500 exist and pages can move both up and down.
    QVERIFY(foods->rowCount() > 1500);
    // The reference is a child of the pop-up with the same model, uniform item sizes and the same
    // geometry.
    QListView reference(e->lookUp());
    reference.setUniformItemSizes(true);
    reference.setModel(foods);
    reference.setGeometry(list->geometry());
    if (pointDelta != 0) {
        QFont font = list->font();
        font.setPointSize(font.pointSize() + pointDelta);
        list->setFont(font);
        reference.setFont(font);
    }
    reference.show();
    QCoreApplication::processEvents();

    // A negative start counts from the end: -2 gives rowCount − 2.
    const QModelIndex first = foods->index(start < 0 ? foods->rowCount() + start : start, 0);
    // Both lists get the same current row, the same scroll to put it at the top, and the same
    // keys.
    for (QListView *v : {list, &reference}) {
        v->setCurrentIndex(first);
        v->scrollTo(first, QAbstractItemView::PositionAtTop);
        for (int key : keys)
            QTest::keyClick(v, Qt::Key(key));
    }
    QCoreApplication::processEvents();
    const QModelIndex current = list->currentIndex();
    QCOMPARE(current, reference.currentIndex());
    // The scroll range and position, row rectangles, hit tests and the painted image must all
    // match.
    QCOMPARE(list->verticalScrollBar()->maximum(), reference.verticalScrollBar()->maximum());
    QCOMPARE(list->verticalScrollBar()->value(), reference.verticalScrollBar()->value());
    QCOMPARE(list->visualRect(current), reference.visualRect(current));
    QCOMPARE(list->indexAt(list->visualRect(current).center()), current);
    // A point 2 px above the viewport's bottom hits the last, partly shown row.
    QCOMPARE(list->indexAt(QPoint(5, list->viewport()->height() - 2)), reference.indexAt(QPoint(5, list->viewport()->height() - 2)));
    QCOMPARE(list->grab().toImage(), reference.grab().toImage());

    // A click picks the row under the mouse, as in the list view.
    const QPoint at(20, list->visualRect(current).bottom() + 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(reference.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(list->currentIndex(), reference.currentIndex());
    QCOMPARE(list->selectionModel()->selectedIndexes(), reference.selectionModel()->selectedIndexes());
    e->close();
}

// Undefined behaviour found by the debug build's sanitizer (a read of a half-destroyed document)
// stops the run instead of being printed and passed over.
extern "C" const char *__ubsan_default_options()
{
    // halt_on_error ends the process at the first report, and print_stacktrace adds the call stack
    // to it.
    return "halt_on_error=1:print_stacktrace=1";
}

void TestFoodEditor::openingLeavesTheFilesFree_data()
{
    // Rows: open in a new window, reuse the kept window, or fail because the lines table is
    // missing.
    QTest::addColumn<QString>("how");
    QTest::newRow("a new window") << QStringLiteral("new");
    QTest::newRow("the kept window") << QStringLiteral("kept");
    QTest::newRow("lines that cannot be read") << QStringLiteral("unreadable");
}

// An opening reads the lookup list's version, the food's stamp and its lines together; afterwards
// (opened or refused) no read of it holds a file, so another program can store at once.
void TestFoodEditor::openingLeavesTheFilesFree()
{
    QFETCH(QString, how);
    FoodLibSession s;
    TKyoRyouriFile *f = seedFood(s);
    // Discarding any kept editor first makes the "new" row open a new window.
    TKyoEditRyouri::discardKept();
    // The session's library file, which the other connection writes to.
    const QString libraryFile = s.folder().file(QStringLiteral("VTR.mdb"));
    QString err;
    if (how == QStringLiteral("kept")) {
        // Opening and closing once leaves a kept editor for the next opening.
        TKyoEditRyouri *first = openEditor(f);
        QVERIFY(first);
        first->close();
        QCoreApplication::processEvents();
        QCOMPARE(TKyoEditRyouri::keptEditor(), first);
    } else if (how == QStringLiteral("unreadable")) {
        // Renaming the lines table from the other connection makes the editor's read of the lines
        // fail.
        QVERIFY2(otherProgramWrites(libraryFile, QStringLiteral("ALTER TABLE Ry_Lib_s RENAME TO Ry_Lib_s_away"), &err), qPrintable(err));
    }
    // Ok dismisses the failure message in the unreadable row; the other rows show no box.
    MessageBoxAnswerer ok({QMessageBox::Ok});
    QPointer<TKyoEditRyouri> e = TKyoEditRyouri::OpenFile(f, nullptr);
    // No transaction is left open on the session's connection after the opening.
    QVERIFY(!s.con()->inTransaction());
    // With a zero busy timeout this write succeeds only if no lock is held on the file.
    QVERIFY2(otherProgramWrites(libraryFile, QStringLiteral("UPDATE Ry_Lib SET Rymemo = 'other' WHERE Code = %1").arg(f->FileCode()), &err),
             qPrintable(err));
    if (how == QStringLiteral("unreadable")) {
        QTRY_VERIFY(ok.done());
        QVERIFY(ok.texts.value(0).startsWith(QStringLiteral("食品を開けませんでした。")));
        QVERIFY(!e);
        QVERIFY(!f->Editing());
        // With the table renamed back, the second opening succeeds and the common checks follow.
        QVERIFY2(otherProgramWrites(libraryFile, QStringLiteral("ALTER TABLE Ry_Lib_s_away RENAME TO Ry_Lib_s"), &err), qPrintable(err));
        e = TKyoEditRyouri::OpenFile(f, nullptr);
    }
    QVERIFY(e);
    QCOMPARE(e->lineTable()->lineCount(), 1);
    QCOMPARE(e->nameEdit()->text(), QStringLiteral("ごはん"));
    QVERIFY(!s.con()->inTransaction());
    e->close();
    QCoreApplication::processEvents();
    // discardKept keeps the closed editor from being reused by later tests.
    TKyoEditRyouri::discardKept();
}

// QTEST_MAIN creates the application and runs the slots; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFoodEditor)
#include "tst_foodeditor.moc"
