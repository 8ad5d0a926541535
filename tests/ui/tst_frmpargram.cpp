// The grams dialog of the nutrient list, driven by keys and clicks.

#include "ui/reports/TFrmParGram.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Drives the dialog with real key and mouse events, so its input checks run the same way they do
// when a person types and clicks.
class TestFrmParGram : public QObject
{
    Q_OBJECT
private slots:
    void typedGrams_data();
    void typedGrams();
    void closingKeepsOneHundred();
};

void TestFrmParGram::typedGrams_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("grams");
    // Each row selects the starting text, types over it and leaves with Tab. It then expects the
    // text shown after leaving and the grams read back after OK. Typing 1 or less, or letters,
    // ends as 100.
    QTest::newRow("whole") << QStringLiteral("80") << QStringLiteral("80.00") << 80.0;
    QTest::newRow("two decimals") << QStringLiteral("62.5") << QStringLiteral("62.50") << 62.5;
    QTest::newRow("one gram becomes 100") << QStringLiteral("1") << QStringLiteral("100.00") << 100.0;
    QTest::newRow("below one becomes 100") << QStringLiteral("0.5") << QStringLiteral("100.00") << 100.0;
    QTest::newRow("letters are not taken") << QStringLiteral("abc") << QStringLiteral("100.00") << 100.0;
}

void TestFrmParGram::typedGrams()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, grams);
    TFrmParGram dialog;
    dialog.show();
    // Keys sent before the window is exposed could be lost. Waiting makes sure each typed key
    // reaches the input.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("栄養価一覧表"));
    QCOMPARE(dialog.input()->text(), QStringLiteral("100.00"));
    dialog.input()->setFocus();
    dialog.input()->selectAll();
    QTest::keyClicks(dialog.input(), typed);
    // The text is reformatted to two decimals only when focus leaves the input, which is why the
    // check follows the Tab.
    QTest::keyClick(dialog.input(), Qt::Key_Tab); // leaving the input
    QCOMPARE(dialog.input()->text(), shown);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.parGram(), grams);
}

void TestFrmParGram::closingKeepsOneHundred()
{
    TFrmParGram dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.input()->selectAll();
    QTest::keyClicks(dialog.input(), QStringLiteral("80"));
    // Escape closes the dialog without taking the typed 80, so parGram still reports the starting
    // 100.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.parGram(), 100.0);
}

QTEST_MAIN(TestFrmParGram)
#include "tst_frmpargram.moc"
