#pragma once

#include "reports/pdf/TPDFCID2FontDef.h"

// The CIDFontType2 descendant of ＭＳ 明朝 (MS Mincho).
class TMSMincyoDFontDef : public TPDFCID2FontDef
{
    friend class TPDFFontDef;

protected:
    TMSMincyoDFontDef() = default;
    void LoadFontData() override;
};
