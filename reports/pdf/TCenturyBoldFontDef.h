#pragma once

#include "reports/pdf/TPDFTrueTypeFontDef.h"

// Century emboldened by the viewer.
class TCenturyBoldFontDef : public TPDFTrueTypeFontDef
{
    friend class TPDFFontDef;

protected:
    TCenturyBoldFontDef() = default;
    void LoadFontData() override;
};
