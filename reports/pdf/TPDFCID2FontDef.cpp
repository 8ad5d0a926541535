#include "reports/pdf/TPDFCID2FontDef.h"

#include "reports/pdf/TPDFNumber.h"

namespace {

// Widths separated by blanks, a CR LF after every sixteenth.
void appendWidthRun(QByteArray &s, int first, int count, int width)
{
    for (int i = 0; i < count; ++i) {
        TPDFNumber::appendInt(s, i == 0 ? first : width);
        s += ' ';
        if ((i + 1) % 16 == 0)
            s += "\r\n";
    }
}

constexpr int HalfWidth = 479;

} // namespace

QByteArray TPDFCID2FontDef::DetailString() const
{
    QByteArray s;
    s += "/Subtype /" + FSubtype + "\r\n";
    s += "/BaseFont /" + FBaseFont + "\r\n";
    s += "/WinCharSet ";
    TPDFNumber::appendInt(s, FWinCharSet);
    s += "\r\n/CIDSystemInfo <<\r\n" + FCIDSystemInfo + "\r\n>>\r\n";
    s += "/DW ";
    TPDFNumber::appendInt(s, FDW);
    s += "\r\n/W " + FW + "\r\n";
    return s;
}

void TPDFCID2FontDef::BuildWidthTable()
{
    // The proportional Latin run (CIDs 1..94) measures the single-byte codes from the blank on,
    // the half-width katakana run (CIDs 326..389) the codes from 160 on.
    const qsizetype latin = FW.indexOf("1 [");
    if (latin >= 0)
        ReadWidths(FW, latin + 3, 32, ']');
    const qsizetype kana = FW.indexOf("326 [");
    if (kana >= 0)
        ReadWidths(FW, kana + 5, 160, ']');
    FWArray[0] = FDW;
    // The runs leave gaps: "~" (drawn as CID 631, half width), and the single-byte codes the code
    // page leaves unassigned, which the viewer draws as a half-width missing glyph. Every byte
    // that can stand alone gets a width, so no text measures narrower than it prints; the lead
    // bytes keep 0 (a pair is measured as one character).
    for (int c = 32; c < int(FWArray.size()); ++c) {
        const bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
        if (FWArray[size_t(c)] == 0 && !lead)
            FWArray[size_t(c)] = HalfWidth;
    }
}

void TPDFCID2FontDef::SetUp(const QByteArray &baseFont, int flags)
{
    FSubtype = "CIDFontType2";
    FBaseFont = baseFont;
    FWinCharSet = 128;
    FCIDSystemInfo = "/Registry(Adobe)\r\n/Ordering(Japan1)\r\n/Supplement 2";
    FDW = 1000;
    QByteArray w("[\r\n1 [");
    appendWidthRun(w, 479, 94, 479);
    w += "]\r\n326 [";
    appendWidthRun(w, 958, 64, 479);
    w += "]\r\n631 631 479\r\n]\r\n";
    FW = w;
    auto d = std::make_unique<TPDFFontDescriptorDef>();
    d->FontName = baseFont;
    d->Flags = flags;
    d->FontBBox = {-143, -143, 1015, 872};
    d->StemV = 78;
    d->ItalicAngle = 0;
    d->CapHeight = 872;
    d->Ascent = 872;
    d->Descent = -143;
    FFontDescriptor = std::move(d);
}
