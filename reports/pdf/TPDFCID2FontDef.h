#pragma once

#include "reports/pdf/TPDFFontDef.h"

// The CIDFontType2 descendant of a Japanese composite font (Adobe-Japan1).
class TPDFCID2FontDef : public TPDFFontDef
{
public:
    QByteArray DetailString() const override;

    int WinCharSet() const { return FWinCharSet; }
    const QByteArray &CIDSystemInfo() const { return FCIDSystemInfo; }
    int DW() const { return FDW; }
    const QByteArray &W() const { return FW; }

protected:
    TPDFCID2FontDef() = default;

    void BuildWidthTable() override;

    // Fills the fields the two Japanese descendants share.
    void SetUp(const QByteArray &baseFont, int flags);

    int FWinCharSet = 128;
    QByteArray FCIDSystemInfo;
    int FDW = 1000;
    QByteArray FW;
};
