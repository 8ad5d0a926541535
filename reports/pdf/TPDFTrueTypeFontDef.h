#pragma once

#include "reports/pdf/TPDFFontDef.h"

#include <array>

// A Latin TrueType font named, not embedded, with WinAnsiEncoding and a widths array for the
// codes FirstChar to LastChar.
class TPDFTrueTypeFontDef : public TPDFFontDef
{
public:
    QByteArray DetailString() const override;

    int FirstChar() const { return FFirstChar; }
    int LastChar() const { return FLastChar; }
    const QByteArray &Widths() const { return FWidths; }
    const QByteArray &Encoding() const { return FEncoding; }

    // "[ " and each width followed by a blank, CR LF after every sixteenth width, then "]".
    static QByteArray WidthsText(const int *widths, int count);

protected:
    TPDFTrueTypeFontDef() = default;

    void BuildWidthTable() override;

    // Fills the fields shared by the six Latin definitions.
    void SetUp(TPDFFontID id, const QByteArray &baseFont, const int *widths, int flags,
               const std::array<int, 4> &bbox, int stemV, int ascent, int descent);

    int FFirstChar = 31;
    int FLastChar = 255;
    QByteArray FWidths;
    QByteArray FEncoding;
};
