// The ingredient finder and the unit dialog driven through their widgets: the finder lists foods by
// tree node and name, sorts by a clicked column and hands the chosen foods to its editor in list
// order; the unit dialog refuses a weight of 0 and stores a good unit for the food at once.

#include "TestSession.h"
#include "WidgetDriver.h"

#include "core/VTMessages.h"
#include "ingredients/GroupLists.h"
#include "ingredients/TZaiListModel.h"
#include "ui/ingredients/TTanEdit.h"
#include "ui/ingredients/TZaiFinder.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A data folder opened as the window program opens it, with the classification lists loaded.
struct IngredientSession : TestSession
{
    IngredientSession()
        : gun(db())
        , tou(db())
        , zin(db())
    {
        TGunList::setInstance(&gun);
        TTouList::setInstance(&tou);
        TZinList::setInstance(&zin);
    }
    ~IngredientSession()
    {
        TGunList::setInstance(nullptr);
        TTouList::setInstance(nullptr);
        TZinList::setInstance(nullptr);
    }
    TGunList gun;
    TTouList tou;
    TZinList zin;
};

void typeText(QWidget *w, const QString &text)
{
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

QPoint cellPoint(QTableView *view, int row, int column = 0)
{
    const QModelIndex i = view->model()->index(row, column);
    view->scrollTo(i);
    return view->visualRect(i).center();
}

void clickRow(QTableView *view, int row, Qt::KeyboardModifiers mods = {})
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, cellPoint(view, row));
}

int columnOf(const TZaiListModel *m, const QString &field)
{
    for (int c = 1; c < m->columnCount(); ++c)
        if (m->entryOf(c) && m->entryOf(c)->FieldName == field)
            return c;
    return -1;
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class TestZaiFinder : public QObject
{
    Q_OBJECT

private slots:
    void finderListsAndChooses();
    void unitDialog();
    void unitDialogStoreFails();
};

void TestZaiFinder::finderListsAndChooses()
{
    // The session's constructor registers the three classification lists as the shared instances,
    // and its destructor clears them. Both finders below therefore read this folder's groups for
    // as long as `s` lives.
    IngredientSession s;
    QWidget editor;
    // The finder builds its own caption from its owner's caption, adding " > 材料検索" at the end.
    // That is why the owner's title is set before the finder is made.
    editor.setWindowTitle(QStringLiteral("食品ライブラリ > 食品作成:親子丼"));
    auto *finder = new TZaiFinder(&editor);
    // Both spies are attached before any interaction, so that every emission of either signal is
    // counted.
    QSignalSpy chosen(finder, &TZaiFinder::foodsChosen);
    QSignalSpy closed(finder, &TZaiFinder::finderClosed);
    QCOMPARE(finder->windowTitle(), QStringLiteral("食品ライブラリ > 食品作成:親子丼 > 材料検索"));
    finder->resize(900, 500);
    finder->show();
    QVERIFY(QTest::qWaitForWindowExposed(finder));

    // Opened on every food, placeholders left out; the maintenance commands are not offered.
    TZaiListModel *m = finder->listModel();
    // The expected count is every Zmst row except those named with the placeholder name. This
    // means the finder opens with no group or text filter.
    QCOMPARE(m->rowCount(), s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE Name <> '（欠番）'")).toInt());
    QVERIFY(!finder->findChild<QPushButton *>(QStringLiteral("BtnEdit")));
    QVERIFY(!finder->findChild<QPushButton *>(QStringLiteral("BtnDelete")));
    QVERIFY(!finder->findChild<QPushButton *>(QStringLiteral("BtnPrint")));
    // With nothing selected, "追 加" starts disabled. It is enabled only once foods are chosen, as
    // checked further down.
    QVERIFY(!finder->addButton()->isEnabled());

    // "米" under the minor group of rice, then the root of the tab.
    QTreeWidget *gun = finder->tree(TZaiSctQuery::tbGun);
    QTreeWidgetItem *riceGroup = findNode(gun, QStringLiteral("米・米加工品"));
    QVERIFY(riceGroup);
    // Typing only fills the box. The text takes effect when the group node is clicked: the list
    // then holds the foods of that group whose names contain the text.
    typeText(finder->searchEdit(), QStringLiteral("米"));
    QCOMPARE(finder->searchEdit()->text(), QStringLiteral("米"));
    gun->scrollToItem(riceGroup);
    QTest::mouseClick(gun->viewport(), Qt::LeftButton, {}, gun->visualItemRect(riceGroup).center());
    // The expected count uses the same two conditions as the list: the group's code in syou_cd and
    // the name containing the typed text.
    const int inGroup = s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE syou_cd = 101 AND Name LIKE '%米%'")).toInt();
    // The subtitle joins the node's path from its top group with the search text. For example, 穀類
    // then 米・米加工品, then two spaces and "検索条件:米".
    QCOMPARE(finder->PrtSubTitle(), QStringLiteral("食品群:穀類 米・米加工品  検索条件:米"));
    QCOMPARE(m->rowCount(), inGroup);
    QCOMPARE(finder->PrtSubTitle(), QStringLiteral("食品群:穀類 米・米加工品  検索条件:米"));
    // Pressing Return in the search box drops the group condition and keeps the text. The list
    // widens to every food whose name contains 米, so it must be longer than the group's list.
    QTest::keyClick(finder->searchEdit(), Qt::Key_Return);
    QCOMPARE(m->rowCount(), s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE Name LIKE '%米%'")).toInt());
    QVERIFY(m->rowCount() > inGroup);

    // Sorted by energy (clicked once: ascending, twice: descending).
    const int ene = columnOf(m, QStringLiteral("Ene"));
    QVERIFY(ene > 0);
    QHeaderView *header = finder->listView()->horizontalHeader();
    // The cell is scrolled into view first. sectionViewportPosition measures from the header's
    // visible area, so a section scrolled off would give a point outside the header.
    finder->listView()->scrollTo(m->index(0, ene));
    const QPoint eneHeader(header->sectionViewportPosition(ene) + header->sectionSize(ene) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, eneHeader);
    // Only the first and last rows are compared, and as numbers. A sort of the text would put
    // "100" before "20".
    QVERIFY(m->cellText(0, ene).toDouble() <= m->cellText(m->rowCount() - 1, ene).toDouble());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, eneHeader);
    // After the second click on the same column the sort stays on that column, and IsUpperSort
    // reports that the order is now descending.
    QCOMPARE(finder->SortedCol, ene);
    QVERIFY(!finder->IsUpperSort);
    QVERIFY(m->cellText(0, ene).toDouble() >= m->cellText(m->rowCount() - 1, ene).toDouble());

    // Two foods chosen bottom first come out in list order: "追 加", Enter and a double-click.
    clickRow(finder->listView(), 3);
    clickRow(finder->listView(), 1, Qt::ControlModifier);
    QCOMPARE(finder->selectionLabel()->text(), QStringLiteral("2個の材料"));
    QVERIFY(finder->addButton()->isEnabled());
    // The numbers are read after sorting, so they follow the order the user sees.
    const QList<int> inOrder = {m->pecNo(1), m->pecNo(3)};
    QTest::mouseClick(finder->addButton(), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    // foodsChosen carries the food numbers as a QList<int> in its first argument.
    QCOMPARE(chosen.at(0).at(0).value<QList<int>>(), inOrder);
    // Return on the list emits the same two-food selection again, so the key path also hands over
    // the whole selection.
    QTest::keyClick(finder->listView(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen.at(1).at(0).value<QList<int>>(), inOrder);
    // A double-click comes after the press of its first click.
    QTest::mousePress(finder->listView()->viewport(), Qt::LeftButton, {}, cellPoint(finder->listView(), 2));
    QTest::mouseDClick(finder->listView()->viewport(), Qt::LeftButton, {}, cellPoint(finder->listView(), 2));
    QCOMPARE(chosen.size(), 3);
    QCOMPARE(chosen.at(2).at(0).value<QList<int>>(), QList<int>{m->pecNo(2)});
    QCOMPARE(finder->selectionLabel()->text(), m->caption(2));

    // The diabetes root: every food with a diabetes group.
    finder->tabControl()->setCurrentIndex(1);
    QCOMPARE(m->rowCount(), s.scalar(QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE tou_cd > 0 AND Name LIKE '%米%'")).toInt());

    // Closing tells the editor; so does the editor going away first.
    QPointer<TZaiFinder> gone = finder;
    finder->close();
    QCOMPARE(closed.size(), 1);
    QTRY_VERIFY(gone.isNull());

    // A second finder on the same editor must still work after the first one has gone.
    auto *second = new TZaiFinder(&editor);
    QSignalSpy closed2(second, &TZaiFinder::finderClosed);
    second->show();
    QPointer<TZaiFinder> second_ = second;
    {
        // `owner` has no parent. Deleting it deletes the finder it owns, and finderClosed must
        // still be emitted exactly once during that deletion.
        QWidget *owner = new QWidget;
        auto *third = new TZaiFinder(owner);
        QSignalSpy closed3(third, &TZaiFinder::finderClosed);
        third->show();
        delete owner;
        QCOMPARE(closed3.size(), 1);
    }
    second->close();
    QCOMPARE(closed2.size(), 1);
}

void TestZaiFinder::unitDialog()
{
    IngredientSession s;
    // The food number is read from the folder by the food's code, not written in as a constant.
    const int rice = s.scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088'")).toInt();
    // The answerer replies Ok to the message box the dialog raises and keeps its text in `texts`,
    // so the refusal does not block the test.
    MessageBoxAnswerer answers({QMessageBox::Ok});
    bool driven = false;
    // AddNewUnit runs the dialog modally and returns only when it closes. The steps are therefore
    // queued with a zero-time timer so they run inside the dialog's own loop. A failed QVERIFY in
    // the lambda leaves only the lambda, so `driven` proves the steps reached their end.
    QTimer::singleShot(0, [&]() {
        auto *dlg = qobject_cast<TTanEdit *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("単位登録"));
        // The name takes at most five characters and no forbidden ones; the weight only a number.
        typeText(dlg->nameEdit(), QStringLiteral("茶/碗一杯分です"));
        QCOMPARE(dlg->nameEdit()->text(), QStringLiteral("茶碗一杯分"));
        dlg->weightEdit()->selectAll();
        // The letter is refused, so "0a" leaves "0".
        typeText(dlg->weightEdit(), QStringLiteral("0a"));
        QCOMPARE(dlg->weightEdit()->text(), QStringLiteral("0"));
        // A weight of 0 is refused: Msg26 is shown, the dialog stays open, and the weight field is
        // rewritten as "0.00".
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        QCOMPARE(answers.texts, QStringList{VTMessages::Msg26});
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->weightEdit()->text(), QStringLiteral("0.00"));
        dlg->weightEdit()->selectAll();
        // The selected "0.00" is replaced. The second dot is refused, so "150.5.1" becomes
        // "150.51".
        typeText(dlg->weightEdit(), QStringLiteral("150.5.1"));
        QCOMPARE(dlg->weightEdit()->text(), QStringLiteral("150.51"));
        QTest::keyClick(dlg->weightEdit(), Qt::Key_Return);
        // Return leaves the two-decimal value as it was typed. The OK click after it stores the
        // unit.
        QCOMPARE(dlg->weightEdit()->text(), QStringLiteral("150.51"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        driven = true;
    });
    int tanCd = 0;
    // The call returns true and writes the new unit's number through the pointer. A null owner is
    // allowed.
    QVERIFY(TTanEdit::AddNewUnit(rice, nullptr, &tanCd));
    QVERIFY(driven);
    // The food already has two units (the cancel check below finds 3 and the failing test finds
    // 2), so the new unit gets number 3.
    QCOMPARE(tanCd, 3);
    // The stored row holds the food's code, the trimmed name, 3 in jun, and the weight exactly as
    // typed.
    QCOMPARE(s.rows(QStringLiteral("SELECT Z_Code, tan, jun, jyuuryou FROM tan_m WHERE PecNo = %1 AND tan_cd = 3").arg(rice)),
             QStringList{QStringLiteral("01088|茶碗一杯分|3|150.51")});

    // Cancel stores nothing.
    QTimer::singleShot(0, [&]() {
        auto *dlg = qobject_cast<TTanEdit *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        typeText(dlg->nameEdit(), QStringLiteral("個"));
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    });
    // tanCd is preset to -1 to show that Cancel leaves the output untouched.
    tanCd = -1;
    QVERIFY(!TTanEdit::AddNewUnit(rice, nullptr, &tanCd));
    QCOMPARE(tanCd, -1);
    // Still three units: the cancelled name "個" was not stored.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM tan_m WHERE PecNo = ?"), {rice}).toInt(), 3);
}

void TestZaiFinder::unitDialogStoreFails()
{
    IngredientSession s;
    const int rice = s.scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088'")).toInt();
    // A temporary trigger aborts every insert into tan_m on this connection with its own message.
    // Storing the unit then fails without touching the folder's files.
    s.exec(QStringLiteral("CREATE TEMP TRIGGER no_units BEFORE INSERT ON tan_m BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QTimer::singleShot(0, [&]() {
        auto *dlg = qobject_cast<TTanEdit *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        // A valid name and weight are entered, so the only failure left is the insert.
        typeText(dlg->nameEdit(), QStringLiteral("個"));
        dlg->weightEdit()->selectAll();
        typeText(dlg->weightEdit(), QStringLiteral("50"));
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    });
    int tanCd = 0;
    // The failed store returns false and leaves tanCd at its preset 0.
    QVERIFY(!TTanEdit::AddNewUnit(rice, nullptr, &tanCd));
    QCOMPARE(tanCd, 0);
    QCOMPARE(answers.texts.size(), 1);
    // Only the start of the message is fixed. The rest may carry the database's error text.
    QVERIFY(answers.texts.first().startsWith(QStringLiteral("単位を登録できませんでした。")));
    // The food keeps the two units it had.
    QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM tan_m WHERE PecNo = ?"), {rice}).toInt(), 2);
}

QTEST_MAIN(TestZaiFinder)
#include "tst_zaifinder.moc"
