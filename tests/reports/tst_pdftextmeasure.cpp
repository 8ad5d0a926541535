/*
 * Checks how the canvas measures and breaks text in single-byte and double-byte encodings through
 * TextWidth, MeasureText, ArrangeText and TextOutRect. It also checks how Encode substitutes
 * characters a font cannot show. init gives each test and row a fresh maker on an in-memory
 * buffer, so font and spacing settings never carry over.
 */
#include "reports/pdf/TPDFContents.h"
#include "reports/pdf/TPDFMaker.h"

#include <QBuffer>
#include <QTest>

namespace {

// "あ" and "■" in code page 932.
const QByteArray A("\x82\xa0");
// Written as explicit bytes, so the values do not depend on the source file's encoding.
const QByteArray Square("\x81\xa1");

} // namespace

class TestPdfTextMeasure : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textWidth_data();
    void textWidth();
    void measureText_data();
    void measureText();
    void arrangeText_data();
    void arrangeText();
    void textOutRectStopsAtTheLineLimit();
    void encodeSubstitutesVisibly_data();
    void encodeSubstitutesVisibly();

private:
    QBuffer m_sink;
    // Held by pointer so that init can build a new maker for every test function and row.
    std::unique_ptr<TPDFMaker> m_maker;
    TPDFContents *canvas() { return m_maker->Canvas(); }
};

void TestPdfTextMeasure::init()
{
    m_sink.setData(QByteArray());
    m_sink.open(QIODevice::WriteOnly);
    m_maker = std::make_unique<TPDFMaker>();
    m_maker->BeginDoc(&m_sink);
}

void TestPdfTextMeasure::cleanup()
{
    // The maker is released first, so it never outlives its open device.
    m_maker.reset();
    m_sink.close();
}

void TestPdfTextMeasure::textWidth_data()
{
    QTest::addColumn<int>("font");
    QTest::addColumn<double>("charSpace");
    QTest::addColumn<double>("wordSpace");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("width");
    // Size 10 throughout.
    QTest::newRow("Courier") << int(fiCourier) << 0.0 << 0.0 << QByteArray("abc") << 17.25;
    // Character spacing goes between characters, not after the last one. Courier at 5.75 per byte
    // gives 17.25 for "abc", and two gaps of 1 make 19.25. Word spacing likewise adds 2 for the
    // single blank in "a b".
    QTest::newRow("char space between single bytes") << int(fiCourier) << 1.0 << 0.0 << QByteArray("abc") << 19.25;
    QTest::newRow("word space after blanks") << int(fiCourier) << 0.0 << 2.0 << QByteArray("a b") << 19.25;
    QTest::newRow("double-byte is one em") << int(fiGothic) << 0.0 << 0.0 << (A + A) << 20.0;
    // There is one gap between the two double-byte characters: 10 + 1 + 10 = 21.
    QTest::newRow("char space after the first character")
        << int(fiGothic) << 1.0 << 0.0 << (A + A) << 21.0;
    // The half-width "1" is 4.79, plus 10 for the pair: 14.79.
    QTest::newRow("mixed") << int(fiGothic) << 0.0 << 0.0 << (QByteArray("1") + A) << 14.79;
    // A Latin font draws each byte of a pair as a character of its own.
    QTest::newRow("double-byte in a Latin font") << int(fiCourier) << 0.0 << 0.0 << A << 11.5;
    // In Arial the pair's bytes measure 4.79 in all, so the text still takes up space.
    QTest::newRow("double-byte in Arial is not empty") << int(fiArial) << 0.0 << 0.0 << A << 4.79;
    QTest::newRow("tilde in a Japanese font") << int(fiGothic) << 0.0 << 0.0 << QByteArray("~") << 4.79;
    // "~" and the byte 0xFD each count as half-width, 4.79.
    QTest::newRow("unassigned single byte in a Japanese font") << int(fiGothic) << 0.0 << 0.0 << QByteArray("\xfd") << 4.79;
}

void TestPdfTextMeasure::textWidth()
{
    QFETCH(int, font);
    QFETCH(double, charSpace);
    QFETCH(double, wordSpace);
    QFETCH(QByteArray, text);
    QFETCH(double, width);
    canvas()->SetFont(TPDFFontID(font));
    canvas()->SetCharSpace(charSpace);
    canvas()->SetWordSpace(wordSpace);
    QCOMPARE(canvas()->TextWidth(text), width);
}

void TestPdfTextMeasure::measureText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("bytes");
    // MS Gothic at size 10: a double-byte character is 10 points, a single byte 4.79.
    QTest::newRow("fits") << A.repeated(3) << 30.0 << 6;
    // The character that crosses the width stays on the line. Four pairs make 40 points against
    // 30, and all 8 bytes are kept; with six pairs the break falls right after that fourth pair.
    QTest::newRow("one character too long keeps it") << A.repeated(4) << 30.0 << 8;
    QTest::newRow("breaks after the crossing character") << A.repeated(6) << 30.0 << 8;
    // At 4.79 per byte, "ab " reaches 14.37 and "c" 19.16; "d" crosses 20 at 23.95, so the line
    // ends at the blank before "cd" with 3 bytes.
    QTest::newRow("breaks at the blank before the crossing word") << QByteArray("ab cd efgh") << 20.0 << 3;
    // A single word wider than the limit is returned whole: 10 bytes at 4.79 make 47.9 against 10.
    QTest::newRow("a word is never split") << QByteArray("abcdefghij") << 10.0 << 10;
    // The count includes the line break, so "ab\r\n" gives 4 bytes.
    QTest::newRow("CR ends the line after the LF") << QByteArray("ab\r\ncd") << 100.0 << 4;
    QTest::newRow("empty") << QByteArray() << 10.0 << 0;
}

void TestPdfTextMeasure::measureText()
{
    QFETCH(QByteArray, text);
    QFETCH(double, width);
    QFETCH(int, bytes);
    canvas()->SetFont(fiGothic);
    QCOMPARE(canvas()->MeasureText(text, width), bytes);
}

void TestPdfTextMeasure::arrangeText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("count");
    // Each output line ends in CR LF, and the return value is the number of lines. Five pairs at
    // 20 points split into 3 and 2 because the crossing pair is kept. In "words" each blank stays
    // at the end of its line.
    QTest::newRow("japanese") << A.repeated(5) << 20.0 << (A.repeated(3) + "\r\n" + A.repeated(2) + "\r\n") << 2;
    QTest::newRow("words") << QByteArray("ab cd ef") << 12.0 << QByteArray("ab \r\ncd \r\nef\r\n") << 3;
    QTest::newRow("kept line breaks") << QByteArray("ab\r\ncd") << 100.0 << QByteArray("ab\r\ncd\r\n") << 2;
}

void TestPdfTextMeasure::arrangeText()
{
    QFETCH(QByteArray, text);
    QFETCH(double, width);
    QFETCH(QByteArray, lines);
    QFETCH(int, count);
    canvas()->SetFont(fiGothic);
    QByteArray out;
    QCOMPARE(canvas()->ArrangeText(text, out, width), count);
    QCOMPARE(out, lines);
}

void TestPdfTextMeasure::textOutRectStopsAtTheLineLimit()
{
    canvas()->SetFont(fiGothic);
    // 35 points hold three lines of 10 points and the one that crosses: four of the six.
    const QByteArray text = QByteArray("l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6");
    // Lines step down 10 points from the top at 100, so l4 is drawn at 70, and l5, which would be
    // at 60, is dropped.
    canvas()->TextOutRect(100, 0, 200, 65, text);
    const QByteArray ops = canvas()->Buffer();
    QCOMPARE(ops.count("Tj"), 4);
    QVERIFY(ops.contains("0 100 Td\r(l1) Tj"));
    QVERIFY(ops.contains("0 70 Td\r(l4) Tj"));
    QVERIFY(!ops.contains("(l5)"));
}

void TestPdfTextMeasure::encodeSubstitutesVisibly_data()
{
    QTest::addColumn<int>("font");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // "$" is kept unchanged. Characters that cannot be mapped become a visible substitute instead
    // of being dropped: a double-byte mark for the Japanese fonts and "?" for Latin ones. A
    // surrogate pair such as U+1F600 yields one mark, not one per half.
    QTest::newRow("dollar stays a dollar") << int(fiGothic) << QStringLiteral("$5") << QByteArray("$5");
    QTest::newRow("accent in a Japanese font") << int(fiGothic) << QStringLiteral("é1") << QByteArray("\x81\x48" "1");
    QTest::newRow("accent in a Latin font") << int(fiArial) << QStringLiteral("café") << QByteArray("caf?");
    QTest::newRow("one mark for a supplementary character")
        << int(fiMincyo) << QStringLiteral("a\U0001F600b") << QByteArray("a\x81\x48" "b");
    QTest::newRow("kanji") << int(fiMincyo) << QStringLiteral("米") << QByteArray("\x95\xc4");
}

void TestPdfTextMeasure::encodeSubstitutesVisibly()
{
    QFETCH(int, font);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(TPDFContents::Encode(text, TPDFFontID(font)), bytes);
}

QTEST_GUILESS_MAIN(TestPdfTextMeasure)
#include "tst_pdftextmeasure.moc"
