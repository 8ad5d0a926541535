#pragma once

#include "reports/pdf/TPDFType0FontDef.h"

// ＭＳ 明朝 (MS Mincho) as a composite font over the 90msp-RKSJ-H CMap.
class TMSMincyoFontDef : public TPDFType0FontDef
{
    friend class TPDFFontDef;

protected:
    TMSMincyoFontDef() = default;
    void LoadFontData() override;
};
