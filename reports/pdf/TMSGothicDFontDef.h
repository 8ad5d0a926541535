#pragma once

#include "reports/pdf/TPDFCID2FontDef.h"

// The CIDFontType2 descendant of ＭＳ ゴシック (MS Gothic).
class TMSGothicDFontDef : public TPDFCID2FontDef
{
    friend class TPDFFontDef;

protected:
    TMSGothicDFontDef() = default;
    void LoadFontData() override;
};
