// "ファイル名": the name dialog answers OK (1) or cancel (2), refuses an empty name, holds at most 20
// characters and takes the name key filter.

#include "WidgetDriver.h"
#include "dishes/FoodLibSession.h"

#include "core/VTMessages.h"
#include "ui/documents/TInputName.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestInputName : public QObject
{
    Q_OBJECT
private slots:
    void startsWithTheDocumentsName();
    void emptyNameIsRefused();
    void okAndCancel_data();
    void okAndCancel();
    void okRenamesWhenAsked();
    void returnMovesOnAndFilterApplies();
};

void TestInputName::startsWithTheDocumentsName()
{
    FoodLibSession s;
    TKyoRyouriFile *food = s.newFood(QStringLiteral("ごはん"), {});
    // The dialog starts with the document's name.
    TInputName dlg(nullptr, food);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("ファイル名"));
    QCOMPARE(dlg.nameEdit()->text(), QStringLiteral("ごはん"));
    // At most 20 characters can be typed.
    QCOMPARE(dlg.nameEdit()->maxLength(), 20);
    QCOMPARE(dlg.okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.cancelButton()->text(), QStringLiteral("キャンセル"));
}

void TestInputName::emptyNameIsRefused()
{
    TInputName dlg(nullptr, nullptr);
    dlg.show();
    MessageBoxAnswerer answers({QMessageBox::Ok});
    QTest::mouseClick(dlg.okButton(), Qt::LeftButton);
    // An empty name shows Msg16, and the dialog stays open.
    QCOMPARE(answers.texts, QStringList{VTMessages::Msg16});
    QVERIFY(dlg.isVisible());
}

void TestInputName::okAndCancel_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("result");
    // exec returns 1 for OK and 2 for cancel, not QDialog's Accepted and Rejected.
    QTest::newRow("OK") << true << 1;
    QTest::newRow("cancel") << false << 2;
}

void TestInputName::okAndCancel()
{
    QFETCH(bool, ok);
    QFETCH(int, result);
    TInputName dlg(nullptr, nullptr);
    dlg.nameEdit()->setText(QStringLiteral("朝食"));
    // exec blocks, so the click is queued to run inside its loop. Because dlg is the timer's
    // context, the click is dropped if the dialog is gone.
    QTimer::singleShot(0, &dlg, [&dlg, ok]() { QTest::mouseClick(ok ? dlg.okButton() : dlg.cancelButton(), Qt::LeftButton); });
    QCOMPARE(dlg.exec(), result);
    // The typed name is still readable after cancel.
    QCOMPARE(dlg.fileName(), QStringLiteral("朝食"));
}

void TestInputName::okRenamesWhenAsked()
{
    FoodLibSession s;
    TKyoRyouriFile *food = s.newFood(QStringLiteral("ごはん"), {});
    // With true, OK also renames the document and its Ry_Lib row.
    TInputName dlg(nullptr, food, true);
    dlg.nameEdit()->setText(QStringLiteral("白ごはん"));
    QTimer::singleShot(0, &dlg, [&dlg]() { QTest::mouseClick(dlg.okButton(), Qt::LeftButton); });
    QCOMPARE(dlg.exec(), 1);
    QCOMPARE(food->FileName(), QStringLiteral("白ごはん"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Ry_Lib WHERE Code = ?"), {food->FileCode()}).toString(), QStringLiteral("白ごはん"));
}

void TestInputName::returnMovesOnAndFilterApplies()
{
    TInputName dlg(nullptr, nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.nameEdit()->setFocus();
    QTest::keyClicks(dlg.nameEdit(), QStringLiteral("a*b%c"));
    // '*' and '%' are refused by the name filter, leaving abc.
    QCOMPARE(dlg.nameEdit()->text(), QStringLiteral("abc"));
    QTest::keyClick(dlg.nameEdit(), Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    // Return moves focus on instead of accepting, so the dialog stays open.
    QTRY_VERIFY(!dlg.nameEdit()->hasFocus());
}

QTEST_MAIN(TestInputName)
#include "tst_inputname.moc"
