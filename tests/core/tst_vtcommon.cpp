/*
 * Checks the shared helpers row by row. They include decimal rounding, half away from zero, and
 * the loose numeric check. They include the key filters, which turn a refused key into 0 and pass
 * an accepted one unchanged, and the greatest common divisor. The last case covers the numbered
 * message texts. Each _data slot feeds rows to its slot, which calls one helper per row and
 * compares with the expected value.
 */
#include "core/VTCommon.h"
#include "core/VTMessages.h"

#include <QTest>

class TestVTCommon : public QObject
{
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void numericCheck_data();
    void numericCheck();
    void keyFilters_data();
    void keyFilters();
    void gcd();
    void messages();
};

void TestVTCommon::rounding_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("half up") << 1 << 0.25 << 0.3;
    QTest::newRow("below half") << 1 << 0.24 << 0.2;
    QTest::newRow("whole") << 0 << 342.5 << 343.0;
    // 2.675 and 1.005 are held in binary slightly below their written values, so a plain
    // multiply-and-round would drop to 2.67 and 1.00. These rows require the written value to
    // round up.
    QTest::newRow("binary 2.675") << 2 << 2.675 << 2.68;
    QTest::newRow("binary 1.005") << 2 << 1.005 << 1.01;
    QTest::newRow("zero digits small") << 0 << 0.49 << 0.0;
    // Negative halves round away from zero, so -2.5 goes to -3 and not to -2.
    QTest::newRow("negative half away from zero") << 0 << -2.5 << -3.0;
    QTest::newRow("negative below half") << 0 << -2.4 << -2.0;
    QTest::newRow("negative above half") << 1 << -0.26 << -0.3;
    QTest::newRow("negative binary 2.675") << 2 << -2.675 << -2.68;
}

void TestVTCommon::rounding()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(VTCommon::Rounding(digits, value), expected);
}

void TestVTCommon::numericCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("integer") << QStringLiteral("120") << true;
    QTest::newRow("one point") << QStringLiteral("12.5") << true;
    // One stray non-digit still passes, while a second decimal point or letters only fail; empty
    // text fails too.
    QTest::newRow("one stray character") << QStringLiteral("1a2") << true;
    QTest::newRow("two points") << QStringLiteral("1.2.5") << false;
    QTest::newRow("text") << QStringLiteral("abc") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestVTCommon::numericCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(VTCommon::NumericCheck(text), ok);
}

void TestVTCommon::keyFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // Each row names the filter to call, the text already typed (used by the decimal filter only),
    // the key, and the key expected after the call.
    QTest::newRow("name: slash swallowed") << "name" << QString() << int(u'/') << 0;
    QTest::newRow("name: at swallowed") << "name" << QString() << int(u'@') << 0;
    QTest::newRow("name: kana passes") << "name" << QString() << int(u'ア') << int(u'ア');
    QTest::newRow("name: low surrogate passes") << "name" << QString() << 0xDC00 << 0xDC00;
    QTest::newRow("digit: letter swallowed") << "digit" << QString() << int(u'a') << 0;
    QTest::newRow("digit: backspace passes") << "digit" << QString() << 8 << 8;
    // The decimal filter looks at the text already entered, so a point is accepted only while
    // there is none yet.
    QTest::newRow("decimal: first point") << "decimal" << QStringLiteral("12") << int(u'.') << int(u'.');
    QTest::newRow("decimal: second point") << "decimal" << QStringLiteral("1.2") << int(u'.') << 0;
}

void TestVTCommon::keyFilters()
{
    QFETCH(QString, filter);
    QFETCH(QString, current);
    QFETCH(int, key);
    QFETCH(int, expected);
    // The filters change the key in place, which is why k is read back after the call.
    char16_t k = char16_t(key);
    if (filter == QStringLiteral("name"))
        VTCommon::NameKeyFilter(k);
    else if (filter == QStringLiteral("digit"))
        VTCommon::DigitKeyFilter(k);
    else
        VTCommon::DecimalKeyFilter(current, k);
    QCOMPARE(int(k), expected);
}

void TestVTCommon::gcd()
{
    QCOMPARE(VTCommon::Gcd(12, 18), 6);
    QCOMPARE(VTCommon::Gcd(7, 3), 1);
}

void TestVTCommon::messages()
{
    QCOMPARE(VTMessages::text(41), QStringLiteral("ドロップされたファイルを読み込むことができません。\r正しいファイルか確認してください。"));
    // The text for 22 must contain an ideographic space (U+3000) between its two characters.
    QVERIFY(VTMessages::text(22).contains(QStringLiteral("追\u3000加")));
    // Both 0 and 60 give an empty string, while every number from 1 to Count must have text.
    QCOMPARE(VTMessages::text(0), QString());
    QCOMPARE(VTMessages::text(60), QString());
    for (int i = 1; i <= VTMessages::Count; ++i)
        QVERIFY2(!VTMessages::text(i).isEmpty(), qPrintable(QString::number(i)));
}

QTEST_GUILESS_MAIN(TestVTCommon)
#include "tst_vtcommon.moc"
