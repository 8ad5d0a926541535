// The rules of foods, set menus and their lines, as every path of entry and import applies them.

#include "documents/VTDocumentRules.h"

#include <QTest>

#include <limits>

// Each row builds one document of a kind (a food, a set menu, or a food on a set menu) and gives a
// fragment the refusal must contain; an empty refusal means check must accept the document.
class TestDocumentRules : public QObject
{
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
};

void TestDocumentRules::rules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("servings");
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("refusal"); // empty: accepted

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Adding the single-byte 'a' gives 41 bytes, which is accepted; adding the two-byte 'な' gives
    // 42, which is refused, so the byte limit on a food name is 41.
    const QString jp20 = QStringLiteral("あいうえおかきくけこさしすせそたちつてと"); // 40 bytes
    QTest::newRow("ordinary food") << "food" << QStringLiteral("鶏の\"から揚げ\"") << qint64(4) << 250.0 << 36.0 << QString();
    QTest::newRow("41 bytes") << "food" << jp20 + u'a' << qint64(1) << 0.5 << 0.0 << QString();
    QTest::newRow("42 bytes") << "food" << jp20 + u'な' << qint64(1) << 100.0 << 1.0 << QStringLiteral("42 bytes");
    // A character the name encoding cannot hold is refused, and the message quotes it and gives
    // its code point.
    QTest::newRow("emoji") << "food" << QStringLiteral("唐揚げ😀定食") << qint64(1) << 100.0 << 1.0
                           << QStringLiteral("\"😀\" (U+1F600)");
    QTest::newRow("outside the JIS levels") << "food" << QStringLiteral("𠮷野家") << qint64(1) << 100.0 << 1.0
                                            << QStringLiteral("\"𠮷\" (U+20BB7)");
    // An embedded NUL is refused like any other unstorable character; the message gives only its
    // code point.
    QTest::newRow("NUL in a name") << "food" << QStringLiteral("a") + QChar(0) + u'b' << qint64(1) << 100.0 << 1.0
                                   << QStringLiteral("(U+0000)");
    QTest::newRow("no servings") << "food" << QStringLiteral("x") << qint64(0) << 100.0 << 1.0 << QStringLiteral("0 servings");
    // The servings column is 64-bit so it can carry the lowest 32-bit value, and the message must
    // print that value in full.
    QTest::newRow("lowest servings") << "food" << QStringLiteral("x") << qint64(-2147483648LL) << 100.0 << 1.0
                                     << QStringLiteral("-2147483648 servings");
    QTest::newRow("base weight 0") << "food" << QStringLiteral("x") << qint64(1) << 0.0 << 1.0 << QStringLiteral("base weight 0");
    QTest::newRow("base weight -1") << "food" << QStringLiteral("x") << qint64(1) << -1.0 << 1.0 << QStringLiteral("base weight -1");
    // Only "base weight" is required here, so the way infinity is printed is left open.
    QTest::newRow("base weight infinite") << "food" << QStringLiteral("x") << qint64(1) << inf << 1.0 << QStringLiteral("base weight");
    QTest::newRow("amount -1") << "food" << QStringLiteral("x") << qint64(1) << 100.0 << -1.0 << QStringLiteral("amount -1");
    // The message must render the amount in exponent form, so 1e308 appears as "1e+308".
    QTest::newRow("amount 1e308") << "food" << QStringLiteral("x") << qint64(1) << 100.0 << 1e308 << QStringLiteral("amount 1e+308");
    QTest::newRow("amount NaN") << "food" << QStringLiteral("x") << qint64(1) << 100.0 << nan << QStringLiteral("amount nan");
    // A set-menu name is limited by characters, not bytes: 41 copies of the same character pass
    // and 42 fail. The servings, base and amount columns are not passed to setMenu.
    QTest::newRow("set menu of 41 characters") << "setmenu" << QString(41, u'献') << qint64(0) << 0.0 << 0.0 << QString();
    QTest::newRow("set menu of 42 characters") << "setmenu" << QString(42, u'献') << qint64(0) << 0.0 << 0.0
                                               << QStringLiteral("longer than 41 characters");
    // A food on a set menu also takes a 41-character name, but is refused with no servings, as a
    // plain food is.
    QTest::newRow("set-menu food of 41 characters") << "setmenufood" << QString(41, u'献') << qint64(2) << 100.0 << 3.0 << QString();
    QTest::newRow("set-menu food without servings") << "setmenufood" << QStringLiteral("x") << qint64(0) << 100.0 << 3.0
                                                    << QStringLiteral("0 servings");
}

void TestDocumentRules::rules()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(qint64, servings);
    QFETCH(double, base);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    // A "food" gets its amount twice in its list, a "setmenufood" once. Any kind other than "food"
    // and "setmenu" takes the setMenuFood branch.
    const VTDocumentRules::Document d = kind == QStringLiteral("food")
                                            ? VTDocumentRules::food(name, servings, base, {amount, amount})
                                        : kind == QStringLiteral("setmenu")
                                            ? VTDocumentRules::setMenu(name)
                                            : VTDocumentRules::setMenuFood(name, servings, base, {amount});
    // This sentinel shows that a successful check leaves the error string unwritten.
    QString error = QStringLiteral("untouched");
    const bool ok = VTDocumentRules::check(d, &error);
    QCOMPARE(ok, refusal.isEmpty());
    if (ok) {
        QCOMPARE(error, QStringLiteral("untouched"));
    } else {
        // The refusal is matched as a fragment, so the message may carry more text than the row
        // gives.
        QVERIFY2(error.contains(refusal), qPrintable(error));
        // The message names the document, so that a refused import of several says which one.
        QVERIFY2(error.contains(name.left(3)), qPrintable(error));
    }
}

// The test runs without a GUI application, because the rules need none.
QTEST_GUILESS_MAIN(TestDocumentRules)
#include "tst_documentrules.moc"
