/*
 * Pins the PDF writer byte for byte and by reading its files back. Small tests run drawing calls
 * on a fresh TPDFMaker canvas and compare the content-stream operators it buffers. Whole-document
 * tests write to a QBuffer or to a file in a shared temporary directory, always calling BeginDoc
 * before Canvas and EndDoc last. The read-back tests go through PdfReadBack and external tools
 * such as qpdf, pdfinfo, pdftotext, pdffonts and pdftoppm, each guarded by VT_REQUIRE_TOOL. A
 * fixed clock keeps the creation date, and with it every byte offset, the same on each run.
 */
#include "PdfReadBack.h"
#include "reports/pdf/TPDFContents.h"
#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFMaker.h"
#include "reports/pdf/TPDFNumber.h"
#include "reports/pdf/TPDFObjectList.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <functional>

using CanvasOp = std::function<void(TPDFContents &)>;
// Registering the callable type lets a QTest data column hold one drawing step per row.
Q_DECLARE_METATYPE(CanvasOp)

namespace {

QDateTime fixedTime()
{
    // Comes out as "/CreationDate (D:20240305070809)" in the info dictionary, so expected bytes
    // never depend on when the test ran.
    return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
}

// Operators a fresh canvas writes for op, without the document around them.
QByteArray operatorsOf(const CanvasOp &op)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // The maker is dropped without EndDoc because only the page's operator buffer is compared; the
    // sink just gives BeginDoc a device.
    TPDFMaker maker;
    maker.BeginDoc(&sink);
    op(*maker.Canvas());
    // Buffer holds the current page's operators before they are wrapped in a stream object, so
    // each row sees exactly what its calls emitted.
    return maker.Canvas()->Buffer();
}

} // namespace

class TestPdfMaker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void emptyPageIsWrittenExactly();
    void numbers_data();
    void numbers();
    void numbersDoNotFollowTheLocale();
    void operators_data();
    void operators();
    void fontsAreNumberedOnFirstUse();
    void measuringAloneRegistersTheFont();
    void failures();
    void infoTextsReadBack();
    void textReadsBack();
    void fillAndLinesAreDrawn();

private:
    QString writeDocument(const QString &name, const std::function<void(TPDFMaker &)> &draw);
    // Shared by every test in the class; each document gets its own file name inside it.
    QTemporaryDir m_dir;
};

void TestPdfMaker::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestPdfMaker::writeDocument(const QString &name, const std::function<void(TPDFMaker &)> &draw)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // An empty path tells the caller the file could not be created.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    TPDFMaker maker;
    // The fixed clock keeps the creation date identical on every run.
    maker.SetClock(fixedTime);
    maker.BeginDoc(&file);
    draw(maker);
    // Passes true, while the byte-exact test passes false and checks that the device is left open.
    maker.EndDoc(true);
    return path;
}

void TestPdfMaker::emptyPageIsWrittenExactly()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TPDFMaker maker;
    maker.SetClock(fixedTime);
    maker.BeginDoc(&out);
    maker.EndDoc(false);
    // Five objects in order: catalog, page tree, info, page and its empty content stream. Each
    // xref entry is a byte offset: the header "%PDF-1.2 \r\n" is 11 bytes, so object 1 starts at
    // 11. Object 5 starts at 419 and takes 56 bytes, so "xref" begins at 475. The xref count of 6
    // and the trailer's Size 6 include the free entry 0. Empty texts are written as <>, and the
    // media box is the 596 by 842 default.
    const QByteArray expected =
        "%PDF-1.2 \r\n"
        "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 2 0 R\r\n>>\r\nendobj\r\n"
        "2 0 obj\r\n<<\r\n/Kids [4 0 R ]\r\n/Count 1\r\n/Type /Pages\r\n/MediaBox [ 0 0 596 842 ]\r\n>>\r\nendobj\r\n"
        "3 0 obj\r\n<<\r\n/CreationDate (D:20240305070809)\r\n/Creator <>\r\n/Producer (VesukoPDF10)\r\n"
        "/Author <>\r\n/Title <>\r\n/Subject <>\r\n>>\r\nendobj\r\n"
        "4 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 2 0 R\r\n/Resources <<\r\n/Font <<\r\n>>\r\n"
        "/ProcSet [ /PDF /Text ]\r\n>>\r\n/Contents 5 0 R\r\n>>\r\nendobj\r\n"
        "5 0 obj\r\n<<\r\n/Length 0\r\n>>\r\nstream\r\n\nendstream\r\nendobj\r\n"
        "xref\r\n0 6\r\n"
        "0000000000 65535 f\r\n"
        "0000000011 00000 n\r\n"
        "0000000066 00000 n\r\n"
        "0000000158 00000 n\r\n"
        "0000000291 00000 n\r\n"
        "0000000419 00000 n\r\n"
        "trailer\r\n<<\r\n/Size 6\r\n/Root 1 0 R\r\n/Info 3 0 R\r\n>>\r\nstartxref\r\n475\r\n%%EOF\r\n";
    QCOMPARE(out.data(), expected);
    QVERIFY(out.isOpen()); // EndDoc(false) leaves the device to its owner

    // The exact-bytes comparison above does not need qpdf; only the structural check that follows
    // does.
    VT_REQUIRE_TOOL("qpdf");
    const QString path = m_dir.filePath(QStringLiteral("empty.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(out.data());
    file.close();
    // qpdf's output becomes the failure message, so its diagnostics show when it rejects the file.
    const auto check = PdfReadBack::check(path);
    QVERIFY2(check.exitCode == 0, check.out + check.err);
}

void TestPdfMaker::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("integer") << 10.0 << QByteArray("10");
    QTest::newRow("one decimal") << 12.5 << QByteArray("12.5");
    QTest::newRow("rounded up") << 1.006 << QByteArray("1.01");
    QTest::newRow("two decimals") << 0.75 << QByteArray("0.75");
    QTest::newRow("negative truncates towards zero") << -1.234 << QByteArray("-1.22");
    QTest::newRow("tiny negative is zero") << -0.004 << QByteArray("0");
    QTest::newRow("large") << 123456789.0 << QByteArray("123456789");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
}

void TestPdfMaker::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(TPDFNumber::real(value), text);
}

void TestPdfMaker::numbersDoNotFollowTheLocale()
{
    // Both the Qt default locale and the C library locale are switched to one that uses a comma as
    // its decimal separator, so formatting through either path would show up as "1,5".
    const QLocale saved;
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const QByteArray ops = operatorsOf([](TPDFContents &c) {
        c.SetLineWidth(1.5);
        c.LineTo(10.25, 20.5, 1234.5, 0.5);
    });
    // Restored before the comparison: a failing QCOMPARE returns at once and would otherwise leave
    // the German locale in place for later tests.
    QLocale::setDefault(saved);
    std::setlocale(LC_ALL, savedC.c_str());
    // The whole sequence a single LineTo emits after the two setters: cap style, stroke colour,
    // width, move, line and stroke, each operator ending in CR.
    QCOMPARE(ops, QByteArray("0 J\r0 0 0 RG \r1.5 w\r10.25 20.5 m\r1234.5 0.5 l\rS\r"));
}

void TestPdfMaker::operators_data()
{
    QTest::addColumn<CanvasOp>("op");
    // Rows cover the p-prefixed calls, each of which writes one operator, and the composite calls,
    // which also write the state they need. RGB components become fractions of 255, so 255 is
    // written as "1".
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("move") << CanvasOp([](TPDFContents &c) { c.pMoveTo(1, 2.5); }) << QByteArray("1 2.5 m\r");
    QTest::newRow("curve") << CanvasOp([](TPDFContents &c) { c.pCurveTo(1, 2, 3, 4, 5, 6); })
                           << QByteArray("1 2 3 4 5 6 c\r");
    // Lengths go into the bracketed array followed by the phase; zero lengths leave the array
    // empty.
    QTest::newRow("dash") << CanvasOp([](TPDFContents &c) { c.pSetDash(3, 2, 0); }) << QByteArray("[3 2]0 d\r");
    QTest::newRow("solid dash") << CanvasOp([](TPDFContents &c) { c.pSetDash(0, 0, 0); }) << QByteArray("[]0 d\r");
    QTest::newRow("fill colour") << CanvasOp([](TPDFContents &c) { c.pSetRGBFillColor(RGBColor(255, 0, 0)); })
                                 << QByteArray("1 0 0 rg \r");
    QTest::newRow("grey stroke") << CanvasOp([](TPDFContents &c) { c.pSetRGBStrokeColor(12500670); })
                                 << QByteArray("0.75 0.75 0.75 RG \r");
    QTest::newRow("join and cap") << CanvasOp([](TPDFContents &c) {
        c.pSetLineJoin(ljBevelJoin);
        c.pSetLineCap(lcProjectingSquareEnd);
    }) << QByteArray("2 j\r2 J\r");
    QTest::newRow("scaling") << CanvasOp([](TPDFContents &c) { c.pSetHolizontalScaling(200); })
                             << QByteArray("200 Tz\r");
    // In literal strings only "(", ")" and backslash are escaped; "$" passes through unchanged.
    QTest::newRow("escaped literal") << CanvasOp([](TPDFContents &c) { c.pShowText("a(b)c\\d$"); })
                                     << QByteArray("(a\\(b\\)c\\\\d$) Tj\r");
    QTest::newRow("next line is escaped too") << CanvasOp([](TPDFContents &c) { c.pTextShowNextLine("f(x)\\"); })
                                              << QByteArray("(f\\(x\\)\\\\) '\r");
    // Every byte becomes two upper-case hex digits, so 'z' is written as 7A.
    QTest::newRow("hex") << CanvasOp([](TPDFContents &c) { c.pShowJText("\x82\xa0z"); })
                         << QByteArray("<82A07A> Tj\r");
    QTest::newRow("hex next line") << CanvasOp([](TPDFContents &c) { c.pJTextShowNextLine("\x0f"); })
                                   << QByteArray("<0F> '\r");
    QTest::newRow("text state") << CanvasOp([](TPDFContents &c) {
        c.pSetCharSpace(0.5);
        c.pSetWordSpace(1);
        c.pSetLeading(12);
        c.pSetTextRendering(trStroke);
        c.pMoveToNextLine();
    }) << QByteArray("0.5 Tc\r1 Tw\r12 TL\r1 Tr\rT*\r");

    // TextOut wraps the text in BT/ET. Before positioning with Td it writes the current font at
    // the default size 10, black fill, leading, character spacing and word spacing. The resource
    // name is /F0 because this is the first font the document uses.
    QTest::newRow("TextOut ascii") << CanvasOp([](TPDFContents &c) { c.TextOut(10, 20, "Pay $5 (net)"); })
                                   << QByteArray("BT\r/F0 10 Tf\r0 0 0 rg \r0 TL\r0 Tc\r0 Tw\r10 20 Td\r"
                                                 "(Pay $5 \\(net\\)) Tj\rET\r");
    // With the double-byte pair present the whole string goes out in hex, the ASCII 'A' as 41 and
    // '(' as 28, instead of being split into a literal part and a hex part.
    QTest::newRow("TextOut mixed is all hex") << CanvasOp([](TPDFContents &c) {
        c.SetFont(fiGothic);
        c.SetFontSize(11);
        c.TextOut(1, 2, "A\x82\xa0(");
    }) << QByteArray("BT\r/F0 11 Tf\r0 0 0 rg \r0 TL\r0 Tc\r0 Tw\r1 2 Td\r<4182A028> Tj\rET\r");
    // Only the bytes before the first CR are shown; a leading CR leaves BT and ET with no Tj
    // between them.
    QTest::newRow("TextOut stops at CR") << CanvasOp([](TPDFContents &c) { c.TextOut(0, 0, "ab\rcd"); })
                                         << QByteArray("BT\r/F0 10 Tf\r0 0 0 rg \r0 TL\r0 Tc\r0 Tw\r0 0 Td\r(ab) Tj\rET\r");
    QTest::newRow("TextOut starting with CR shows nothing")
        << CanvasOp([](TPDFContents &c) { c.TextOut(0, 0, "\rab"); })
        << QByteArray("BT\r/F0 10 Tf\r0 0 0 rg \r0 TL\r0 Tc\r0 Tw\r0 0 Td\rET\r");

    QTest::newRow("LineTo") << CanvasOp([](TPDFContents &c) {
        c.SetStrokeColor(RGBColor(0, 0, 255));
        c.SetLineWidth(2);
        c.LineTo(1, 2, 3, 4);
    }) << QByteArray("0 J\r0 0 1 RG \r2 w\r1 2 m\r3 4 l\rS\r");
    // DrawRect(1, 2, 3, 4) takes two opposite corners and traces (1,2), (1,4), (3,4), (3,2), then
    // closes and strokes with s. Its width, join and stroke colour are written first.
    QTest::newRow("DrawRect") << CanvasOp([](TPDFContents &c) { c.DrawRect(1, 2, 3, 4, false); })
                              << QByteArray("1 w\r0 j\r0 0 0 RG \r1 2 m\r1 4 l\r3 4 l\r3 2 l\rs\r");
    // A clipping rectangle adds W before painting, and only the first one opens a saved graphics
    // state with q. The first CancelClip writes the single Q; the second has nothing to restore
    // and writes nothing.
    QTest::newRow("clipping rectangles save once")
        << CanvasOp([](TPDFContents &c) {
               c.DrawRect(1, 2, 3, 4, true);
               c.FillRect(1, 2, 3, 4, true);
               c.CancelClip();
               c.CancelClip();
           })
        << QByteArray("q\r1 w\r0 j\r0 0 0 RG \r1 2 m\r1 4 l\r3 4 l\r3 2 l\rW\rs\r"
                      "1 w\r0 j\r0 0 0 rg \r1 2 m\r1 4 l\r3 4 l\r3 2 l\rW\rf\rQ\r");
    // FillRect starts at the first corner given, (0,10), and closes the path explicitly with h
    // before f.
    QTest::newRow("FillRect") << CanvasOp([](TPDFContents &c) { c.FillRect(0, 10, 5, 0, false); })
                              << QByteArray("1 w\r0 j\r0 0 0 rg \r0 10 m\r0 0 l\r5 0 l\r5 10 l\rh\rf\r");
    // Both colours are set, fill before stroke, and B fills and strokes with one operator.
    QTest::newRow("DrawAndFillRect") << CanvasOp([](TPDFContents &c) { c.DrawAndFillRect(0, 1, 2, 3, false); })
                                     << QByteArray("1 w\r0 j\r0 0 0 rg \r0 0 0 RG \r0 1 m\r0 3 l\r2 3 l\r2 1 l\rh\rB\r");
    QTest::newRow("polygon") << CanvasOp([](TPDFContents &c) { c.FillPoliygon({{0, 0}, {4, 0}, {2, 3}}); })
                             << QByteArray("1 w\r0 j\r0 0 0 rg \r0 0 m\r4 0 l\r2 3 l\rh\rf\r");
    // Each corner is rounded with radius 5. The left side runs from y 95 down to 5, and each curve
    // uses the current point and the square corner as its two control points, e.g. from (0,5) via
    // (0,0) to (5,0).
    QTest::newRow("soft rect") << CanvasOp([](TPDFContents &c) { c.DrawSoftRect(0, 100, 50, 0, false); })
                               << QByteArray("1 w\r0 j\r0 0 0 RG \r0 95 m\r0 5 l\r0 5 0 0 5 0 c\r45 0 l\r"
                                             "45 0 50 0 50 5 c\r50 95 l\r50 95 50 100 45 100 c\r5 100 l\r"
                                             "5 100 0 100 0 95 c\rs\r");
}

void TestPdfMaker::operators()
{
    QFETCH(CanvasOp, op);
    QFETCH(QByteArray, bytes);
    QCOMPARE(operatorsOf(op), bytes);
}

void TestPdfMaker::fontsAreNumberedOnFirstUse()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TPDFMaker maker;
    maker.BeginDoc(&out);
    TPDFContents *canvas = maker.Canvas();
    // Font resource names follow the order of first use: Arial becomes /F0 and Gothic /F1, and
    // selecting Arial again reuses /F0 without adding objects.
    canvas->SetFont(fiArial);
    canvas->TextOut(0, 0, "a");
    canvas->SetFont(fiGothic);
    canvas->TextOut(0, 0, "b");
    canvas->SetFont(fiArial);
    canvas->TextOut(0, 0, "c");
    // Arial: font 6 and descriptor 7; Gothic: font 8, descendant 9, its descriptor 10.
    QCOMPARE(maker.ObjectCount(), 10);
    // /F1 appears only for the "b" call; the last TextOut has switched back to /F0.
    QVERIFY(canvas->Buffer().contains("/F1 10 Tf\r"));
    QVERIFY(canvas->Buffer().endsWith("/F0 10 Tf\r0 0 0 rg \r0 TL\r0 Tc\r0 Tw\r0 0 Td\r(c) Tj\rET\r"));
    maker.EndDoc(false);
    const QByteArray file = out.data();
    QVERIFY(file.contains("/Font <<\r\n/F0 6 0 R\r\n/F1 8 0 R\r\n>>"));
    QVERIFY(file.contains("6 0 obj\r\n<<\r\n/Type /Font\r\n/Name /F0\r\n/Subtype /TrueType\r\n/BaseFont /Arial\r\n"));
    QVERIFY(file.contains("/FontDescriptor 7 0 R\r\n>>"));
    QVERIFY(file.contains("8 0 obj\r\n<<\r\n/Type /Font\r\n/Name /F1\r\n/Subtype /Type0\r\n"
                          "/BaseFont /#82#6C#82#72#20#83#53#83#56#83#62#83#4E\r\n/Encoding /90msp-RKSJ-H\r\n"
                          "/DescendantFonts [9 0 R]\r\n>>"));
    QVERIFY(file.contains("9 0 obj\r\n<<\r\n/Type /Font\r\n/Name /F0\r\n/Subtype /CIDFontType2\r\n"));
    QVERIFY(file.contains("/FontDescriptor 10 0 R"));
    // The trailer's Size is ObjectCount plus one for the free entry 0: 10 + 1 = 11.
    QVERIFY(file.contains("\r\n/Size 11\r\n"));
}

void TestPdfMaker::measuringAloneRegistersTheFont()
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TPDFMaker maker;
    maker.BeginDoc(&out);
    maker.NewPage();
    maker.Canvas()->SetFont(fiMincyo);
    // One double-byte character at the default size 10 measures 10 points. The empty buffer shows
    // that measuring writes no operators, yet the font object is still created.
    QCOMPARE(maker.Canvas()->TextWidth("\x88\x9f"), 10.0);
    QVERIFY(maker.Canvas()->Buffer().isEmpty());
    maker.EndDoc(false);
    // Both pages list the font that was only measured.
    QCOMPARE(out.data().count("/Font <<\r\n/F0 8 0 R\r\n>>"), 2);
}

void TestPdfMaker::failures()
{
    TPDFMaker maker;
    try {
        // Canvas before BeginDoc throws TPDFException, and the message text is compared exactly.
        maker.Canvas();
        QFAIL("no exception");
    } catch (const TPDFException &e) {
        QCOMPARE(e.message(), QStringLiteral("BeginDocが呼び出されていません"));
    }
    try {
        maker.BeginDoc(nullptr);
        QFAIL("no exception");
    } catch (const TPDFException &e) {
        QCOMPARE(e.message(), QStringLiteral("Invarid Stream"));
    }
    // While idle, non-positive sizes are ignored and the 596 by 842 default stays. After BeginDoc,
    // any size change throws and the width stays at 596.
    maker.SetPageWidth(0);
    maker.SetPageHeight(-5);
    QCOMPARE(maker.PageWidth(), 596);
    QCOMPARE(maker.PageHeight(), 842);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    maker.BeginDoc(&out);
    try {
        maker.SetPageWidth(842);
        QFAIL("no exception");
    } catch (const TPDFException &e) {
        QCOMPARE(e.message(), QStringLiteral("出力中はサイズ変更はできません。"));
    }
    QCOMPARE(maker.PageWidth(), 596);
    TPDFObjectList list;
    // AddItem rejects null with -1, and GetItem puts an out-of-range index in its message, here 3
    // on an empty list.
    QCOMPARE(list.AddItem(nullptr), -1);
    try {
        list.GetItem(3);
        QFAIL("no exception");
    } catch (const TPDFException &e) {
        QCOMPARE(e.message(), QStringLiteral("Internel Error Invalid Index 3"));
    }
    maker.EndDoc(false);
    // Once EndDoc has run, the maker accepts no more pages.
    QVERIFY_THROWS_EXCEPTION(TPDFException, maker.NewPage());
}

void TestPdfMaker::infoTextsReadBack()
{
    VT_REQUIRE_TOOL("pdfinfo");
    // The title mixes Japanese with "(", ")" and "$", which must all survive the info dictionary's
    // string form. pdfinfo is asked for UTF-8 so the comparison can be made in Unicode, and the
    // spacing in the expected lines matches pdfinfo's aligned columns.
    const QString path = writeDocument(QStringLiteral("info.pdf"), [](TPDFMaker &m) {
        m.SetTitle(QStringLiteral("献立明細表 (1) $"));
        m.SetAuthor(QStringLiteral("Ärztin"));
    });
    const auto info = PdfReadBack::run(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path});
    QCOMPARE(info.exitCode, 0);
    const QString text = QString::fromUtf8(info.out);
    QVERIFY2(text.contains(QStringLiteral("Title:           献立明細表 (1) $")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Author:          Ärztin")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Producer:        VesukoPDF10")));
    QVERIFY(text.contains(QStringLiteral("PDF version:     1.2")));
}

void TestPdfMaker::textReadsBack()
{
    VT_REQUIRE_TOOL("qpdf");
    VT_REQUIRE_TOOL("pdftotext");
    VT_REQUIRE_TOOL("pdffonts");
    // Page one uses three fonts, two Japanese and one Latin, with each string passed through
    // Encode. Page two adds a fourth font, so pdffonts must list four.
    const QString path = writeDocument(QStringLiteral("text.pdf"), [](TPDFMaker &m) {
        TPDFContents *c = m.Canvas();
        c->SetFont(fiGothic);
        c->SetFontSize(12);
        c->TextOut(50, 800, c->Encode(QStringLiteral("こめ［水稲穀粒］玄米 $100 (税込)")));
        c->SetFont(fiMincyo);
        c->TextOut(50, 780, c->Encode(QStringLiteral("ｶﾀｶﾅ①Ⅱ")));
        c->SetFont(fiArial);
        c->TextOut(50, 760, c->Encode(QStringLiteral("Total (g) $12.50 back\\slash")));
        m.NewPage();
        m.Canvas()->SetFont(fiCenturyBold);
        // Plain ASCII bytes are passed as they are, without Encode.
        m.Canvas()->TextOut(50, 800, "Page two");
    });
    const auto check = PdfReadBack::check(path);
    QVERIFY2(check.exitCode == 0, check.out + check.err);
    const QString page1 = PdfReadBack::text(path, 1);
    QVERIFY2(page1.contains(QStringLiteral("こめ［水稲穀粒］玄米 $100 (税込)")), qPrintable(page1));
    QVERIFY2(page1.contains(QStringLiteral("ｶﾀｶﾅ①Ⅱ")), qPrintable(page1));
    QVERIFY2(page1.contains(QStringLiteral("Total (g) $12.50 back\\slash")), qPrintable(page1));
    QVERIFY(!page1.contains(QStringLiteral("0024")));
    QVERIFY(PdfReadBack::text(path, 2).contains(QStringLiteral("Page two")));

    const QList<QByteArray> fonts = PdfReadBack::fonts(path);
    QCOMPARE(fonts.size(), 4);
    // Returns the first pdffonts line that starts with the name plus a space, with runs of
    // whitespace collapsed so column values compare with single spaces. An empty array means no
    // line matched. The trailing space keeps a name from matching a longer one that merely starts
    // with it.
    auto row = [&](const QByteArray &name) {
        for (const QByteArray &line : fonts) {
            if (line.startsWith(name + ' '))
                return line.simplified();
        }
        return QByteArray();
    };
    // name, type, encoding, embedded, subset, unicode map
    QVERIFY2(row("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e").contains("CID TrueType 90msp-RKSJ-H no no"),
             fonts.join('\n'));
    // Every font must be neither embedded nor subset. The Japanese ones are CID TrueType with the
    // 90msp-RKSJ-H encoding; the Latin ones use WinAnsi.
    QVERIFY2(row("\x82\x6c\x82\x72 \x96\xbe\x92\xa9").contains("CID TrueType 90msp-RKSJ-H no no"), fonts.join('\n'));
    QVERIFY2(row("Arial").contains("TrueType WinAnsi no no"), fonts.join('\n'));
    QVERIFY2(row("Century,Bold").contains("TrueType WinAnsi no no"), fonts.join('\n'));
}

void TestPdfMaker::fillAndLinesAreDrawn()
{
    VT_REQUIRE_TOOL("pdftoppm");
    const QString path = writeDocument(QStringLiteral("shapes.pdf"), [](TPDFMaker &m) {
        TPDFContents *c = m.Canvas();
        // Coordinates are points from the bottom-left; the red rectangle spans x 72 to 144 and y
        // 698 to 770.
        c->SetFillColor(RGBColor(255, 0, 0));
        c->FillRect(72, 770, 144, 698, false);
        c->SetStrokeColor(RGBColor(0, 0, 255));
        c->SetLineWidth(4);
        c->LineTo(72, 600, 500, 600);
        // Clipped to a square: only the part inside it may show.
        c->DrawRect(300, 400, 350, 350, true);
        // The green rectangle spans x 250 to 400 and y 300 to 450, but only its overlap with the
        // clip square, x 300 to 350 and y 350 to 400, may be painted.
        c->SetFillColor(RGBColor(0, 153, 0));
        c->FillRect(250, 450, 400, 300, false);
        c->CancelClip();
    });
    // At 72 dpi one pixel is one point, so the A4 page renders as 596 by 842 pixels.
    const QImage page = PdfReadBack::render(path, 1, 72);
    QCOMPARE(page.size(), QSize(596, 842));
    // Image rows count from the top, so a PDF y becomes row 842 minus y.
    auto at = [&](int x, int yFromBottom) { return page.pixelColor(x, 842 - yFromBottom); };
    QCOMPARE(at(100, 730), QColor(255, 0, 0));
    QCOMPARE(at(60, 730), QColor(255, 255, 255));
    // The 4-point line at y 600 covers 598 to 602, so y 610 must stay clear.
    QCOMPARE(at(300, 600), QColor(0, 0, 255));
    QCOMPARE(at(300, 610), QColor(255, 255, 255));
    QCOMPARE(at(325, 375), QColor(0, 153, 0));
    QCOMPARE(at(270, 375), QColor(255, 255, 255)); // outside the clip
    // (325, 320) lies inside the green rectangle but below the clip square.
    QCOMPARE(at(325, 320), QColor(255, 255, 255));
    QCOMPARE(at(100, 500), QColor(255, 255, 255)); // the clip's outline path left nothing behind
}

QTEST_GUILESS_MAIN(TestPdfMaker)
#include "tst_pdfmaker.moc"
