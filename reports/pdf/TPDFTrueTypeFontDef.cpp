/*
 * Writes the font dictionary entries of a named Latin TrueType font. SetUp fills every field and
 * the descriptor in one call, and DetailString writes those fields, so SetUp has to come first or
 * the widths entry is empty.
 */
#include "reports/pdf/TPDFTrueTypeFontDef.h"

#include "reports/pdf/TPDFNumber.h"

QByteArray TPDFTrueTypeFontDef::DetailString() const
{
    QByteArray s;
    s += "/Subtype /" + FSubtype + "\r\n";
    s += "/BaseFont /" + FBaseFont + "\r\n";
    s += "/FirstChar ";
    TPDFNumber::appendInt(s, FFirstChar);
    s += "\r\n/LastChar ";
    TPDFNumber::appendInt(s, FLastChar);
    s += "\r\n/Widths " + FWidths + "\r\n";
    s += "/Encoding /" + FEncoding + "\r\n";
    return s;
}

QByteArray TPDFTrueTypeFontDef::WidthsText(const int *widths, int count)
{
    QByteArray s("[ ");
    for (int i = 0; i < count; ++i) {
        TPDFNumber::appendInt(s, widths[i]);
        s += ' ';
        // A line break follows every sixteenth width: the 225 widths SetUp passes give fourteen
        // full lines and one width on the last.
        if ((i + 1) % 16 == 0)
            s += "\r\n";
    }
    s += ']';
    return s;
}

void TPDFTrueTypeFontDef::BuildWidthTable()
{
    ReadWidths(FWidths, 0, FFirstChar, 0);
}

void TPDFTrueTypeFontDef::SetUp(TPDFFontID id, const QByteArray &baseFont, const int *widths, int flags,
                                const std::array<int, 4> &bbox, int stemV, int ascent, int descent)
{
    FFontID = id;
    FSubtype = "TrueType";
    FBaseFont = baseFont;
    FEncoding = "WinAnsiEncoding";
    FFirstChar = 31;
    FLastChar = 255;
    // Codes 31 to 255 inclusive, so widths must point at no fewer than 225 values.
    FWidths = WidthsText(widths, FLastChar - FFirstChar + 1);
    auto d = std::make_unique<TPDFFontDescriptorDef>();
    d->FontName = baseFont;
    d->Flags = flags;
    d->FontBBox = bbox;
    d->StemV = stemV;
    // The descriptor always gets an italic angle of 0 and a cap height equal to the ascent.
    d->ItalicAngle = 0;
    d->CapHeight = ascent;
    d->Ascent = ascent;
    d->Descent = descent;
    FFontDescriptor = std::move(d);
}
