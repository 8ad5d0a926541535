#pragma once

#include "reports/pdf/TPDFType0FontDef.h"

// ＭＳ ゴシック (MS Gothic) as a composite font over the 90msp-RKSJ-H CMap.
class TMSGothicFontDef : public TPDFType0FontDef
{
    friend class TPDFFontDef;

protected:
    TMSGothicFontDef() = default;
    void LoadFontData() override;
};
