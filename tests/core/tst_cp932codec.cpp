/*
 * Checks the CP932 codec against fixed text and byte pairs in both directions. It also covers
 * units that cannot be mapped, a double-byte sequence cut short at the end of the input, and a
 * byte limit that must be rounded down to a whole character. Each test calls the static Cp932Codec
 * functions directly and shares no state with the others.
 */
#include "core/Cp932Codec.h"

#include <QTest>

class TestCp932Codec : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void unmappableUnitsAreSubstituted();
    void decodeInvalidBytes();
    void safePrefixNeverSplitsACharacter();
};

void TestCp932Codec::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Each row must encode to exactly these bytes with nothing substituted, then decode back to
    // the same text.
    QTest::newRow("ascii") << QStringLiteral("Abc 123") << QByteArray("Abc 123");
    QTest::newRow("kana") << QStringLiteral("アマランサス") << QByteArray("\x83\x41\x83\x7d\x83\x89\x83\x93\x83\x54\x83\x58");
    QTest::newRow("ideographic space") << QStringLiteral("\u3000") << QByteArray("\x81\x40");
    QTest::newRow("nec extension circled one") << QStringLiteral("\u2460") << QByteArray("\x87\x40");
    QTest::newRow("fullwidth tilde (cp932 only)") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
    QTest::newRow("halfwidth katakana") << QStringLiteral("\uFF71") << QByteArray("\xB1");
}

void TestCp932Codec::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Starts false, so the check below proves that encode set the flag to true.
    bool lossless = false;
    QCOMPARE(Cp932Codec::encode(text, "?", &lossless), bytes);
    QVERIFY(lossless);
    QCOMPARE(Cp932Codec::decode(bytes), text);
}

void TestCp932Codec::unmappableUnitsAreSubstituted()
{
    // Starts true, so the check below proves that encode cleared it.
    bool lossless = true;
    // é is not in CP932; the emoji is a surrogate pair and reaches the substitute as two units.
    const QString text = QStringLiteral("aé\U0001F600b");
    // Here the substitute is a callable that receives each unmapped UTF-16 unit, so é becomes
    // "<e9>" and each half of the emoji gets its own bracketed hex.
    const QByteArray out = Cp932Codec::encode(
        text, [](char16_t u) { return QByteArray("<") + QByteArray::number(u, 16) + ">"; }, &lossless);
    QVERIFY(!lossless);
    QCOMPARE(out, QByteArray("a<e9><d83d><de00>b"));
    QVERIFY(!Cp932Codec::canEncode(QStringLiteral("é")));
    // The ideographic space and the fullwidth brackets are all in CP932, so the whole string
    // encodes.
    QVERIFY(Cp932Codec::canEncode(QStringLiteral("こめ　［水稲穀粒］")));
}

void TestCp932Codec::decodeInvalidBytes()
{
    // A lone lead byte at the end is incomplete.
    QCOMPARE(Cp932Codec::decode(QByteArray("a\x83")), QStringLiteral("a\uFFFD"));
}

void TestCp932Codec::safePrefixNeverSplitsACharacter()
{
    // "a" takes one byte and each katakana takes two, so characters start at offsets 0, 1 and 3,
    // and the total is 5.
    const QByteArray bytes = Cp932Codec::encode(QStringLiteral("aアイ"));
    QCOMPARE(bytes.size(), 5);
    // A limit of 2 ends inside the first katakana's pair (bytes 1–2), so it drops to 1. A limit of
    // 4 ends inside the second pair, so it drops to 3. A limit of 10 is past the end and yields
    // all 5 bytes.
    QCOMPARE(Cp932Codec::safePrefixLength(bytes, 2), 1);
    QCOMPARE(Cp932Codec::safePrefixLength(bytes, 3), 3);
    QCOMPARE(Cp932Codec::safePrefixLength(bytes, 4), 3);
    QCOMPARE(Cp932Codec::safePrefixLength(bytes, 10), 5);
}

QTEST_GUILESS_MAIN(TestCp932Codec)
#include "tst_cp932codec.moc"
