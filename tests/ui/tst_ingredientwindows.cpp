// The selection window and the ingredient editor driven through their widgets: numbers, validation,
// the change list and the recalculation when the selection window closes, units, reset, deleting
// foods that lines use, moving foods to another group.

#include "IngredientSession.h"
#include "WidgetDriver.h"

#include "core/VTMessages.h"
#include "ingredients/TZaiListModel.h"
#include "TestDataFolder.h"
#include "ui/core/TKyoMainFrm.h"
#include "controls/TplButton.h"
#include "ui/core/TKyofrmMainMenu.h"
#include "ui/ingredients/TFrmZaiEdit.h"
#include "ui/ingredients/TTanEdit.h"
#include "ui/ingredients/TZaiSctFrm.h"
#include "ui/ingredients/TZaiUnitPage.h"

#include <QComboBox>
#include <QMdiSubWindow>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// ASCII goes through QTest::keyClick, which maps it to a key code. Other characters, such as the
// Japanese names below, have no key code. They are sent as a press and release carrying only the
// text, which the widget inserts as typed input.
void typeText(QWidget *w, const QString &text)
{
    // Going through UCS-4 keeps a character outside the BMP as one code point instead of two
    // surrogate halves.
    for (uint u : text.toUcs4()) {
        const char32_t c = char32_t(u);
        if (c < 128) {
            QTest::keyClick(w, char(c));
            continue;
        }
        const QString t = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, t);
        QCoreApplication::sendEvent(w, &release);
    }
}

// Replaces an input's text as a person would: select all, type, leave with Enter.
void retype(QLineEdit *e, const QString &text)
{
    // A message box that went away leaves no window active offscreen; a person's window would be.
    QApplication::setActiveWindow(e->window());
    e->setFocus();
    e->selectAll();
    typeText(e, text);
    // Leaving with Return is when the editors pad, round and check what was typed.
    QTest::keyClick(e, Qt::Key_Return);
}

// Clicks "保 存" and answers the question with Yes; then whatever follows with OK. Returns the texts.
QStringList saveClicked(TFrmZaiEdit &w, int followUps = 0)
{
    // Yes answers the save question, and each follow-up Ok dismisses one later box in turn. For
    // example, followUps = 1 gives {Yes, Ok}: the question, then one validation message.
    QList<QMessageBox::StandardButton> answers{QMessageBox::Yes};
    for (int i = 0; i < followUps; ++i)
        answers.append(QMessageBox::Ok);
    MessageBoxAnswerer a(answers);
    // The questions are answered while the click runs.
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    // The texts of every box shown during the click, in order, so callers compare the whole
    // sequence.
    return a.texts;
}

void clickRow(QTableView *view, int row, Qt::KeyboardModifiers mods = {})
{
    const QModelIndex i = view->model()->index(row, 0);
    // Scrolling first gives the row a visible rectangle. An off-screen row would make the click
    // land somewhere else.
    view->scrollTo(i);
    // Clicking the viewport goes through the view's own selection handling, so Ctrl adds to the
    // selection as it would for a person.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(i).center());
}

int rowOf(const TZaiListModel *m, int pecNo)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->pecNo(r) == pecNo)
            return r;
    // -1 when the food is not listed, which the deletion test uses to show a row is gone.
    return -1;
}

void selectGroups(TFrmZaiEdit &w)
{
    // Index 0 in all four combos satisfies the group check, so the next save reaches the number
    // check.
    for (QComboBox *c : {w.groupCombo(), w.diabetesCombo(), w.kidneyCombo(), w.classCombo()})
        c->setCurrentIndex(0);
}

QString junbi(const IngredientSession &s)
{
    // Reads the stored amount of the line in dish 15 that the recalculation test expects to
    // change.
    return s.scalar(QStringLiteral("SELECT Junbi FROM Ry_Lib_s WHERE Ry = 15")).toString();
}

} // namespace

class TestIngredientWindows : public QObject
{
    Q_OBJECT

private slots:
    void newFood();
    void ratiosAndRecalculation();
    void units();
    void reset();
    void deleteFoods();
    void moveToGroup();
    void frameMenuAndClosing_data();
    void frameMenuAndClosing();
};

void TestIngredientWindows::newFood()
{
    IngredientSession s;
    // Heap-allocated because the window frees itself when it closes; a stack object would then be
    // deleted twice.
    TFrmZaiEdit &w = *new TFrmZaiEdit(0); // freed when it closes
    QSignalSpy saved(&w, &TFrmZaiEdit::saved);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("材料編集"));
    // 61 nutrient inputs and the two ratios, each with its format as the first text.
    QVERIFY(w.valueEdit(QStringLiteral("Ene")));
    QCOMPARE(w.valueEdit(QStringLiteral("Pro"))->text(), QStringLiteral("0.0"));
    // A new food starts with two units, the g and kg that the units test shows cannot be deleted.
    QCOMPARE(w.unitPage()->units().size(), 2);

    // Digits only, five with leading zeros when leaving.
    retype(w.numberEdit(), QStringLiteral("1a2"));
    // The letter is refused, leaving 12, and leaving the input pads it to five digits: 00012.
    QCOMPARE(w.numberEdit()->text(), QStringLiteral("00012"));
    QVERIFY(w.Edited());

    // The checks in their order: name, groups, then the number already in use.
    QCOMPARE(saveClicked(w, 1), (QStringList{VTMessages::Msg3, VTMessages::Msg20}));
    retype(w.nameEdit(), QStringLiteral("とろみ剤"));
    QCOMPARE(saveClicked(w, 1), (QStringList{VTMessages::Msg3, VTMessages::Msg19}));
    selectGroups(w);
    retype(w.numberEdit(), QStringLiteral("01001"));
    QCOMPARE(w.numberEdit()->text(), QStringLiteral("01001"));
    QCOMPARE(saveClicked(w, 1), (QStringList{VTMessages::Msg3, VTMessages::Msg23}));
    // None of the three refused saves emitted saved.
    QCOMPARE(saved.size(), 0);

    w.numberEdit()->setReadOnly(false);
    retype(w.numberEdit(), QStringLiteral("90001"));
    // Whole numbers where the catalogue has no decimals; others rounded to its format on leaving.
    retype(w.valueEdit(QStringLiteral("Ene")), QStringLiteral("9.6"));
    // Energy has no decimals, so the point is dropped and 9.6 becomes 96, not 10. Protein keeps
    // one decimal, so 12.34 becomes 12.3.
    QCOMPARE(w.valueEdit(QStringLiteral("Ene"))->text(), QStringLiteral("96"));
    retype(w.valueEdit(QStringLiteral("Pro")), QStringLiteral("12.34"));
    QCOMPARE(w.valueEdit(QStringLiteral("Pro"))->text(), QStringLiteral("12.3"));
    // With every check passing, only the question appears.
    QCOMPARE(saveClicked(w), QStringList{VTMessages::Msg3});
    QCOMPARE(saved.size(), 1);
    QVERIFY(w.PecNo() > 0);
    // Once saved, the number can no longer be changed and the window counts as unedited.
    QVERIFY(w.numberEdit()->isReadOnly());
    QVERIFY(!w.Edited());
    // Each row comes back as its columns joined with '|'.
    QCOMPARE(s.rows(QStringLiteral("SELECT Code, Name, Ene, Pro FROM Zmst WHERE PecNo = %1").arg(w.PecNo())),
             QStringList{QStringLiteral("90001|とろみ剤|96|12.3")});
    // The two starting units were stored for the new food.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM tan_m WHERE PecNo = ?"), {w.PecNo()}).toInt(), 2);
    // An unchanged window closes without a question.
    QVERIFY(w.close());
    // Flushing deferred deletes frees the self-deleting window while the session still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestIngredientWindows::ratiosAndRecalculation()
{
    IngredientSession s;
    const int food = s.pecNo(QStringLiteral("01001"));
    // A line in dish 15 uses food 01001 with 90 for both Syoumi and Junbi; only Junbi is expected
    // to change on closing.
    s.exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (15, '01001', %1, 0, 90, 90, 1)").arg(food));
    // Deleted on close, which the QPointer below watches for.
    auto *sct = new TZaiSctFrm;
    sct->setAttribute(Qt::WA_DeleteOnClose);
    sct->resize(900, 500);
    sct->show();
    // Showing the root lists the foods, so rowOf can find this one.
    sct->ChooseRoot();
    QTableView *list = sct->listView();
    clickRow(list, rowOf(sct->listModel(), food));
    // Edit is enabled for one selected food. With two selected, deleteFoods shows it disabled.
    QVERIFY(sct->editButton()->isEnabled());
    QTest::mouseClick(sct->editButton(), Qt::LeftButton);
    // The selection window keeps the editors it opens, which is how closing it closes them too.
    QCOMPARE(sct->editors().size(), 1);
    TFrmZaiEdit *w = sct->editors().first();
    QCOMPARE(w->numberEdit()->text(), QStringLiteral("01001"));
    QVERIFY(w->numberEdit()->isReadOnly());

    // A nutrient alone does not enter the change list; the ratio does, once per food.
    retype(w->valueEdit(QStringLiteral("Pro")), QStringLiteral("13"));
    saveClicked(*w);
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM w_chg_zai")).toInt(), 0);
    retype(w->refEdit(), QStringLiteral("20"));
    saveClicked(*w);
    QCOMPARE(s.rows(QStringLiteral("SELECT Z_Code, Ref, Wca FROM w_chg_zai")), QStringList{QStringLiteral("01001|20|0")});
    retype(w->refEdit(), QStringLiteral("10"));
    saveClicked(*w);
    QCOMPARE(s.rows(QStringLiteral("SELECT Z_Code, Ref, Wca FROM w_chg_zai")), QStringList{QStringLiteral("01001|10|0")});

    // Closing the selection window closes its editors and recalculates the stored amounts.
    QPointer<TZaiSctFrm> gone = sct;
    QVERIFY(sct->close());
    // The expected 100 fits 90 / (1 − 10/100) from the line's 90 and the saved ratio 10. The
    // change list is emptied after use.
    QCOMPARE(junbi(s), QStringLiteral("100"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM w_chg_zai")).toInt(), 0);
    // QTRY because the deletion is deferred until the event loop runs.
    QTRY_VERIFY(gone.isNull());

    // An edited editor asked on closing: Cancel keeps both open.
    sct = new TZaiSctFrm;
    sct->show();
    sct->ChooseRoot();
    clickRow(sct->listView(), rowOf(sct->listModel(), food));
    QTest::mouseClick(sct->editButton(), Qt::LeftButton);
    w = sct->editors().first();
    // Typing Wca marks the editor as edited, which makes closing the selection window ask Msg8.
    retype(w->wcaEdit(), QStringLiteral("200"));
    {
        MessageBoxAnswerer a({QMessageBox::Cancel});
        // Cancel makes close return false, and both windows stay open.
        QVERIFY(!sct->close());
        QCOMPARE(a.texts, QStringList{VTMessages::Msg8});
    }
    {
        MessageBoxAnswerer a({QMessageBox::Yes});
        // Yes lets the close go on. The expected 50 fits 100 × 100 / 200 with the new Wca, so the
        // value typed was used.
        QVERIFY(sct->close());
    }
    QCOMPARE(junbi(s), QStringLiteral("50"));
    // Without WA_DeleteOnClose the close only hid it.
    delete sct;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestIngredientWindows::units()
{
    IngredientSession s;
    const int rice = s.pecNo(QStringLiteral("01088"));
    TFrmZaiEdit &w = *new TFrmZaiEdit(rice);
    w.show();
    TZaiUnitPage *page = w.unitPage();
    QTableWidget *grid = page->grid();
    QCOMPARE(grid->rowCount(), 2);
    // "g" and "kg" stay.
    for (int row : {0, 1}) {
        grid->selectRow(row);
        QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
        QCOMPARE(grid->rowCount(), 2);
    }
    QVERIFY(!w.Edited());

    // Adding through the unit dialog: Cancel adds nothing, OK a unit with the next code.
    grid->clearSelection();
    QCOMPARE(page->addButton()->text(), QStringLiteral("追 加"));
    // The add button runs a modal dialog that blocks inside mouseClick. A zero timer fires inside
    // that dialog's loop, where activeModalWidget finds the dialog to drive.
    QTimer::singleShot(0, [&]() {
        auto *dlg = qobject_cast<TTanEdit *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    // Cancel added no row.
    QCOMPARE(grid->rowCount(), 2);
    QTimer::singleShot(0, [&]() {
        auto *dlg = qobject_cast<TTanEdit *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        typeText(dlg->nameEdit(), QStringLiteral("茶碗"));
        dlg->weightEdit()->selectAll();
        typeText(dlg->weightEdit(), QStringLiteral("150"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("茶碗"));
    QCOMPARE(grid->item(2, 1)->text(), QStringLiteral("150.00"));
    // The new unit takes code 3, after the existing 1 and 2, and its weight is shown with two
    // decimals.
    QCOMPARE(grid->item(2, 2)->text(), QStringLiteral("3"));
    QVERIFY(w.Edited());
    // Up with Alt+Up: the unit is now second.
    grid->selectRow(2);
    // Alt+Up moves the selected unit up one row.
    QTest::keyClick(grid, Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("茶碗"));
    saveClicked(w);
    // Stored by order value as 1, 3, 2, with the moved unit second.
    QCOMPARE(s.rows(QStringLiteral("SELECT tan_cd FROM tan_m WHERE PecNo = %1 ORDER BY jun").arg(rice)),
             (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));

    // A unit a stored food uses stays, and the food is named.
    s.exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name) VALUES (15, 0, 8, 'ご飯定食')"));
    s.exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (15, '01088', %1, 0, 1, 1, 3)").arg(rice));
    grid->selectRow(1);
    {
        MessageBoxAnswerer a({QMessageBox::Ok});
        QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
        // QTRY because the refusal box is answered from the event loop.
        QTRY_VERIFY(a.done());
        // The refusal names the dish using the unit; on failure the actual text is printed.
        QVERIFY2(a.texts.first().contains(QStringLiteral("食品「ご飯定食」")), qPrintable(a.texts.first()));
    }
    QCOMPARE(grid->rowCount(), 3);
    // Unused: it goes and the order values count from 0.
    s.exec(QStringLiteral("DELETE FROM Ry_Lib_s"));
    grid->selectRow(1);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    QCOMPARE(grid->rowCount(), 2);
    // Column 3 holds the order value, renumbered from 0 after the deletion, so the second row
    // shows 1.
    QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("1"));
    {
        MessageBoxAnswerer a({QMessageBox::No});
        // No on the closing question lets the window close without saving.
        QVERIFY(w.close());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestIngredientWindows::reset()
{
    IngredientSession s;
    const int food = s.pecNo(QStringLiteral("01001"));
    TFrmZaiEdit &w = *new TFrmZaiEdit(food);
    w.show();
    // The loaded values are kept to compare with after the reset.
    const QString name = w.nameEdit()->text();
    const QString pro = w.valueEdit(QStringLiteral("Pro"))->text();
    const QString vic = w.valueEdit(QStringLiteral("ViC"))->text();
    // Reads a column's stored marker for this food, empty when the row is absent.
    auto mark = [&](const QString &col) {
        return s.scalar(QStringLiteral("SELECT Mark FROM ZmstMark WHERE PecNo = ? AND Col = ?"), {food, col}).toString();
    };
    QCOMPARE(mark(QStringLiteral("ViC")), QStringLiteral("(0)"));
    QCOMPARE(mark(QStringLiteral("Ret")), QStringLiteral("(0)"));
    QCOMPARE(w.markLabel(QStringLiteral("ViC"))->text(), QStringLiteral("(0)"));
    retype(w.nameEdit(), QStringLiteral("別の名前"));
    retype(w.valueEdit(QStringLiteral("Pro")), QStringLiteral("50"));
    // A changed value loses its published marker.
    retype(w.valueEdit(QStringLiteral("ViC")), QStringLiteral("5"));
    // Typing a new value clears the marker shown beside it.
    QCOMPARE(w.markLabel(QStringLiteral("ViC"))->text(), QString());
    w.groupCombo()->setCurrentIndex(5);
    QTimer::singleShot(0, [&]() {
        auto *dlg = qobject_cast<TTanEdit *>(QApplication::activeModalWidget());
        typeText(dlg->nameEdit(), QStringLiteral("袋"));
        dlg->weightEdit()->selectAll();
        typeText(dlg->weightEdit(), QStringLiteral("300"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    // Adds a third unit, so the reset can show that units are kept.
    QTest::mouseClick(w.unitPage()->addButton(), Qt::LeftButton);
    saveClicked(w);
    {
        MessageBoxAnswerer a({QMessageBox::Yes});
        // After Yes to Msg24, the name, values and group come back from the standard data. The
        // units stay at three, and the window is left edited so the reset must still be saved.
        QTest::mouseClick(w.resetButton(), Qt::LeftButton);
        QCOMPARE(a.texts, QStringList{VTMessages::Msg24});
    }
    QCOMPARE(w.nameEdit()->text(), name);
    QCOMPARE(w.valueEdit(QStringLiteral("Pro"))->text(), pro);
    QCOMPARE(w.groupCombo()->currentData().toInt(), s.scalar(QStringLiteral("SELECT syou_cd FROM Zmst2 WHERE PecNo = ?"), {food}).toInt());
    QCOMPARE(w.unitPage()->units().size(), 3);
    QVERIFY(w.Edited());
    // The standard's marker comes back with its value; a value typed after the reset goes without its own.
    QCOMPARE(w.valueEdit(QStringLiteral("ViC"))->text(), vic);
    QCOMPARE(w.markLabel(QStringLiteral("ViC"))->text(), QStringLiteral("(0)"));
    retype(w.valueEdit(QStringLiteral("Ret")), QStringLiteral("7"));
    saveClicked(w);
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Zmst WHERE PecNo = ?"), {food}).toString(), name);
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM tan_m WHERE PecNo = ?"), {food}).toInt(), 3);
    QCOMPARE(mark(QStringLiteral("ViC")), QStringLiteral("(0)"));
    // Ret was typed after the reset, so it is saved without a marker.
    QCOMPARE(mark(QStringLiteral("Ret")), QString());
    // That makes one marker fewer for the food than the standard rows for 01001 hold.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM ZmstMark WHERE PecNo = ?"), {food}).toInt(),
             s.scalar(QStringLiteral("SELECT COUNT(*) FROM ZmstMark2 WHERE Code = '01001'")).toInt() - 1);

    // A food people made has no standard values: nothing changes.
    s.exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd, tou_cd, zin_cd, Ref, Wca) VALUES (90001, '90001', '自家製', 2, 101, 1, 1, 0, 0)"));
    TFrmZaiEdit &own = *new TFrmZaiEdit(90001);
    own.show();
    {
        MessageBoxAnswerer a({QMessageBox::Yes});
        QTest::mouseClick(own.resetButton(), Qt::LeftButton);
        // The reset is still asked about. After Yes, nothing changes and the window stays
        // unedited.
        QTRY_VERIFY(a.done());
    }
    QCOMPARE(own.nameEdit()->text(), QStringLiteral("自家製"));
    QVERIFY(!own.Edited());
    QVERIFY(own.close());
    // Saved after the reset, so it closes without a question.
    QVERIFY(w.close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestIngredientWindows::deleteFoods()
{
    IngredientSession s;
    const int used = s.pecNo(QStringLiteral("01001"));
    const int unused = s.pecNo(QStringLiteral("01002"));
    s.exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (15, '01001', %1, 0, 1, 1, 1)").arg(used));
    TZaiSctFrm w;
    w.resize(900, 500);
    w.show();
    w.ChooseRoot();
    TZaiListModel *m = w.listModel();
    clickRow(w.listView(), rowOf(m, used));
    clickRow(w.listView(), rowOf(m, unused), Qt::ControlModifier);
    // The Ctrl-click adds the second food: the label counts two, edit is off, delete is on.
    QCOMPARE(w.selectionLabel()->text(), QStringLiteral("2個の材料"));
    QVERIFY(!w.editButton()->isEnabled());
    QVERIFY(w.deleteButton()->isEnabled());
    // Read before deleting, since the refusal message quotes this caption.
    const QString usedCaption = m->caption(rowOf(m, used));
    // Yes confirms deleting both foods. Ok dismisses the report that the used food was kept.
    MessageBoxAnswerer a({QMessageBox::Yes, QMessageBox::Ok});
    QTest::keyClick(w.listView(), Qt::Key_Delete);
    QTRY_VERIFY(a.done());
    // The Delete key asks the same question as the delete button.
    QCOMPARE(a.texts, (QStringList{QStringLiteral("2個の材料 ") + VTMessages::Msg14,
                                   u'"' + usedCaption + u'"' + VTMessages::Msg18}));
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE PecNo = ?"), {unused}).toInt(), 0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM tan_m WHERE PecNo = ?"), {unused}).toInt(), 0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE PecNo = ?"), {used}).toInt(), 1);
    // Only the unused food went, with its units and its row. The food a dish line uses is still
    // there.
    QCOMPARE(rowOf(m, unused), -1);
    QVERIFY(rowOf(m, used) >= 0);

    // Printing an empty list is refused.
    w.searchEdit()->setText(QStringLiteral("存在しない名前"));
    // The filter matches nothing, which empties the list.
    w.Search();
    QCOMPARE(m->rowCount(), 0);
    MessageBoxAnswerer empty({QMessageBox::Ok});
    QTest::mouseClick(w.printButton(), Qt::LeftButton);
    QTRY_VERIFY(empty.done());
    QCOMPARE(empty.texts, QStringList{QStringLiteral("印刷対象の材料がありません。")});
}

void TestIngredientWindows::moveToGroup()
{
    IngredientSession s;
    const int a = s.pecNo(QStringLiteral("01001"));
    const int b = s.pecNo(QStringLiteral("01002"));
    TZaiSctFrm w;
    w.show();
    // The group tree: root, then major groups, then minor groups.
    QTreeWidget *gun = w.tree(TZaiSctQuery::tbGun);
    QTreeWidgetItem *root = gun->topLevelItem(0);
    QTreeWidgetItem *major = root->child(0);
    QTreeWidgetItem *minor = major->child(1);
    // Roots and major groups stand for no single group: nothing changes.
    QVERIFY(!w.MoveToNode({a, b}, root));
    QVERIFY(!w.MoveToNode({a, b}, major));
    QVERIFY(w.MoveToNode({a, b}, minor));
    // Both foods now carry the minor group's code, 102.
    QCOMPARE(s.rows(QStringLiteral("SELECT syou_cd FROM Zmst WHERE PecNo IN (%1, %2)").arg(a).arg(b)),
             (QStringList{QStringLiteral("102"), QStringLiteral("102")}));
    QTreeWidgetItem *kidney = w.tree(TZaiSctQuery::tbZin)->topLevelItem(0)->child(2);
    QVERIFY(w.MoveToNode({a}, kidney));
    // The food's kidney code must equal the third kidney entry's code.
    QCOMPARE(s.scalar(QStringLiteral("SELECT zin_cd FROM Zmst WHERE PecNo = ?"), {a}).toInt(), s.zin.Get(2)->Zin_cd);

    // Only the list's own foods are taken: a drop from elsewhere is refused.
    QMimeData data;
    // The payload has the list's mime type and a food number, but no drag from the list started,
    // so the tree does not accept the enter event.
    data.setData(TZaiListModel::mimeType(), QByteArray::number(b));
    const QPoint at = gun->visualItemRect(minor).center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(gun->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
}

void TestIngredientWindows::frameMenuAndClosing_data()
{
    QTest::addColumn<QString>("how");
    // Each row closes the selection window a different way, then checks the same restored state.
    QTest::newRow("閉じる") << QStringLiteral("button");
    QTest::newRow("close box") << QStringLiteral("subwindow");
    QTest::newRow("Esc") << QStringLiteral("escape");
}

void TestIngredientWindows::frameMenuAndClosing()
{
    QFETCH(QString, how);
    TestDataFolder data;
    // Points the frame at a temporary copy of the data before it starts.
    qputenv("VORTANA_DATA_DIR", data.path().toUtf8());
    TKyoMainFrm frame;
    QSignalSpy started(&frame, &TKyoMainFrm::started);
    frame.show();
    QVERIFY(started.wait(10000));
    QTRY_VERIFY(frame.mainMenu());
    // Button 5 is the "材料データ" entry.
    QVERIFY(frame.mainMenu()->button(5)->isEnabled());
    {
        // "材料データ" asks to close every window first; No leaves everything as it was.
        MessageBoxAnswerer no({QMessageBox::No});
        frame.mainMenu()->button(5)->click();
        QCOMPARE(no.texts, QStringList{VTMessages::Msg39});
        QVERIFY(!frame.ingredientWindow());
    }
    // Opens the food library, so there is another window for the question to close.
    frame.ShowFoodLibrary();
    MessageBoxAnswerer yes({QMessageBox::Yes});
    // Yes closes the other windows and opens the ingredient window. The main menu and the library
    // go, and the system menu is disabled while the ingredient window is open.
    frame.mainMenu()->button(5)->click();
    QCOMPARE(yes.texts, QStringList{VTMessages::Msg39});
    TZaiSctFrm *w = frame.ingredientWindow();
    QVERIFY(w);
    QTRY_VERIFY(!frame.mainMenu());
    QTRY_VERIFY(!frame.foodLibraryWindow());
    QVERIFY(!frame.systemMenu()->isEnabled());
    QCOMPARE(w->windowTitle(), QStringLiteral("材料選択"));
    // The whole catalogue is listed: more than 2000 foods.
    QVERIFY(w->listModel()->rowCount() > 2000);

    // However it closes, the frame gets its menus and the main menu back.
    if (how == QStringLiteral("button"))
        QTest::mouseClick(w->closeButton(), Qt::LeftButton);
    else if (how == QStringLiteral("subwindow"))
        qobject_cast<QMdiSubWindow *>(w->parentWidget())->close();
    else
        QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!frame.ingredientWindow());
    QVERIFY(frame.systemMenu()->isEnabled());
    QTRY_VERIFY(frame.mainMenu());
    // Skips the exit question; the one box left when the frame closes is answered No.
    frame.setExitConfirmed(true);
    MessageBoxAnswerer noBackup({QMessageBox::No});
    frame.close();
}

QTEST_MAIN(TestIngredientWindows)
#include "tst_ingredientwindows.moc"
