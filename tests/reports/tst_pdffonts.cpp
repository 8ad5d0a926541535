/*
 * Checks the PDF font definitions that TPDFFontDef::Create builds from a TPDFFontID. One group
 * compares single-byte widths per font and code against fixed figures, another the text layout of
 * a TrueType font's Widths array and its descriptor. The two Japanese fonts must come out as Type0
 * fonts over a CID descendant with set names, flags and width array, and an unknown id must throw
 * a TPDFException.
 */
#include "reports/pdf/TPDFCID2FontDef.h"
#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFFontDef.h"
#include "reports/pdf/TPDFTrueTypeFontDef.h"
#include "reports/pdf/TPDFType0FontDef.h"

#include <QTest>

class TestPdfFonts : public QObject
{
    Q_OBJECT
private slots:
    void charWidths_data();
    void charWidths();
    void publishedLatinRows_data();
    void publishedLatinRows();
    void widthsTextLayout();
    void japaneseFontsAreComposite_data();
    void japaneseFontsAreComposite();
    void unknownFontIsRefused();
};

// Font ids go in as int and are cast back to TPDFFontID in charWidths; code 0 probes the
// double-byte width, which is 1000 for Mincho and 0 for Arial.
void TestPdfFonts::charWidths_data()
{
    QTest::addColumn<int>("font");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::newRow("Century blank") << int(fiCentury) << 32 << 266;
    QTest::newRow("Courier blank") << int(fiCourier) << 32 << 575;
    QTest::newRow("Courier Bold y-diaeresis") << int(fiCourierBold) << 255 << 575;
    QTest::newRow("Gothic blank") << int(fiGothic) << 32 << 479;
    QTest::newRow("Gothic last Latin code") << int(fiGothic) << 125 << 479;
    // "~" is drawn as a half-width glyph; a byte the code page leaves unassigned shows as a
    // half-width missing glyph: neither may measure 0.
    QTest::newRow("Mincho tilde is half width") << int(fiMincyo) << 126 << 479;
    QTest::newRow("Gothic unassigned byte is half width") << int(fiGothic) << 0xFD << 479;
    // A lead byte measures 0 on its own, since its width comes with the pair.
    QTest::newRow("Gothic lead byte measures with its pair") << int(fiGothic) << 0x82 << 0;
    QTest::newRow("Gothic code 160") << int(fiGothic) << 160 << 958;
    QTest::newRow("Gothic half-width katakana") << int(fiGothic) << 0xB1 << 479;
    QTest::newRow("Gothic last katakana") << int(fiGothic) << 223 << 479;
    QTest::newRow("Gothic above the katakana") << int(fiGothic) << 224 << 0;
    QTest::newRow("Mincho double-byte width") << int(fiMincyo) << 0 << 1000;
    QTest::newRow("Arial has no double-byte width") << int(fiArial) << 0 << 0;
    QTest::newRow("Arial code 30 is not set") << int(fiArial) << 30 << 0;
    QTest::newRow("Arial A") << int(fiArial) << int('A') << 639;
    QTest::newRow("Arial Bold A") << int(fiArialBold) << int('A') << 692;
    QTest::newRow("Century Bold A") << int(fiCenturyBold) << int('A') << 693;
    QTest::newRow("Century a") << int(fiCentury) << int('a') << 533;
    QTest::newRow("Arial W") << int(fiArial) << int('W') << 904; // 944 * 0.958
    QTest::newRow("Arial unassigned 0x81 is the missing glyph") << int(fiArial) << 0x81 << 719;
}

void TestPdfFonts::charWidths()
{
    QFETCH(int, font);
    QFETCH(int, code);
    QFETCH(int, width);
    // The code is passed as uchar, so 0xFD and 255 reach GetCharWidth as unsigned bytes.
    QCOMPARE(TPDFFontDef::Create(TPDFFontID(font))->GetCharWidth(uchar(code)), width);
}

// Each row lists the widths of the sixteen codes 31 through 46; the digits measure 533 in all four
// fonts.
void TestPdfFonts::publishedLatinRows_data()
{
    QTest::addColumn<int>("font");
    QTest::addColumn<QList<int>>("codes31to46");
    QTest::newRow("Century") << int(fiCentury)
                             << QList<int>{719, 266, 283, 373, 533, 533, 798, 781, 196, 319, 319, 479, 581, 266, 319, 266};
    QTest::newRow("Century,Bold") << int(fiCenturyBold)
                                  << QList<int>{719, 267, 284, 374, 533, 533, 799, 781, 196, 320, 320, 480, 581, 267, 320, 267};
    QTest::newRow("Arial") << int(fiArial)
                           << QList<int>{719, 266, 266, 340, 533, 533, 852, 639, 183, 319, 319, 373, 559, 266, 319, 266};
    QTest::newRow("Arial,Bold") << int(fiArialBold)
                                << QList<int>{719, 266, 319, 454, 533, 533, 852, 692, 228, 319, 319, 373, 559, 266, 319, 266};
}

void TestPdfFonts::publishedLatinRows()
{
    QFETCH(int, font);
    QFETCH(QList<int>, codes31to46);
    const auto def = TPDFFontDef::Create(TPDFFontID(font));
    for (int i = 0; i < codes31to46.size(); ++i)
        QCOMPARE(def->GetCharWidth(uchar(31 + i)), codes31to46[i]);
    for (char digit = '0'; digit <= '9'; ++digit)
        QCOMPARE(def->GetCharWidth(uchar(digit)), 533);
}

void TestPdfFonts::widthsTextLayout()
{
    const auto def = TPDFFontDef::Create(fiArial);
    const auto *tt = dynamic_cast<const TPDFTrueTypeFontDef *>(def.get());
    QVERIFY(tt);
    // Fifteen lines: the first fourteen hold sixteen widths each, with the opening "[" as one
    // extra token on the first, giving 224 widths for codes 31 to 254; code 255 stands alone on
    // the last, 225 widths in all.
    const QList<QByteArray> lines = tt->Widths().split('\n');
    QCOMPARE(lines.size(), 15);
    QVERIFY(lines.first().startsWith("[ 719 266 266 340 "));
    for (int i = 0; i < 14; ++i)
        QCOMPARE(lines[i].trimmed().split(' ').size() - (i == 0 ? 1 : 0), 16);
    QCOMPARE(lines.last(), QByteArray("479 ]")); // the 225th width, y-diaeresis (500 x 0.958), alone
    const QByteArray detail = def->DetailString();
    // FirstChar 31 and LastChar 255 match the 225 widths, and the lines end in CRLF.
    QVERIFY(detail.startsWith("/Subtype /TrueType\r\n/BaseFont /Arial\r\n/FirstChar 31\r\n/LastChar 255\r\n/Widths [ "));
    QVERIFY(detail.endsWith("]\r\n/Encoding /WinAnsiEncoding\r\n"));
    QCOMPARE(def->FontDescriptor()->FontBBox, (std::array<int, 4>{-215, -215, 1313, 919}));
}

void TestPdfFonts::japaneseFontsAreComposite_data()
{
    QTest::addColumn<int>("font");
    QTest::addColumn<QByteArray>("baseFont");
    QTest::addColumn<int>("flags");
    // The expected names are hex-escaped byte strings that BaseFont and the descriptor's FontName
    // must equal byte for byte.
    QTest::newRow("MS Mincho") << int(fiMincyo) << QByteArray("#82#6C#82#72#20#96#BE#92#A9") << 6;
    QTest::newRow("MS Gothic") << int(fiGothic) << QByteArray("#82#6C#82#72#20#83#53#83#56#83#62#83#4E") << 4;
}

void TestPdfFonts::japaneseFontsAreComposite()
{
    QFETCH(int, font);
    QFETCH(QByteArray, baseFont);
    QFETCH(int, flags);
    const auto def = TPDFFontDef::Create(TPDFFontID(font));
    QCOMPARE(def->Subtype(), QByteArray("Type0"));
    // The Type0 parent has no descriptor; its CID descendant carries one and has no descendant of
    // its own.
    QVERIFY(!def->FontDescriptor());
    QCOMPARE(static_cast<const TPDFType0FontDef *>(def.get())->Encoding(), QByteArray("90msp-RKSJ-H"));
    const auto *cid = dynamic_cast<const TPDFCID2FontDef *>(def->DescendantFont());
    QVERIFY(cid);
    QVERIFY(!cid->DescendantFont());
    QCOMPARE(cid->BaseFont(), baseFont);
    QCOMPARE(cid->FontDescriptor()->FontName, baseFont);
    QCOMPARE(cid->FontDescriptor()->Flags, flags);
    const QByteArray detail = cid->DetailString();
    QVERIFY(detail.contains("/WinCharSet 128\r\n/CIDSystemInfo <<\r\n/Registry(Adobe)\r\n/Ordering(Japan1)\r\n"
                            "/Supplement 2\r\n>>\r\n/DW 1000\r\n/W [\r\n1 [479 "));
    QVERIFY(detail.contains("]\r\n326 [958 479 "));
    QVERIFY(detail.contains("\r\n631 631 479\r\n]\r\n"));
    // Counts the text "479" in the W array, 158 times in all.
    QCOMPARE(cid->W().count("479"), 94 + 63 + 1);
}

void TestPdfFonts::unknownFontIsRefused()
{
    try {
        // Id 8 must throw; if Create returns, the test fails with "no exception", and the message
        // must name the id.
        TPDFFontDef::Create(TPDFFontID(8));
        QFAIL("no exception");
    } catch (const TPDFException &e) {
        QCOMPARE(e.message(), QStringLiteral("このフォントは現在サポートされていません (8)"));
    }
}

QTEST_GUILESS_MAIN(TestPdfFonts)
#include "tst_pdffonts.moc"
