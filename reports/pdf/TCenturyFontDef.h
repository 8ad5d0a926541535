#pragma once

#include "reports/pdf/TPDFTrueTypeFontDef.h"

// Century, the serif face of the reports.
class TCenturyFontDef : public TPDFTrueTypeFontDef
{
    friend class TPDFFontDef;

protected:
    TCenturyFontDef() = default;
    void LoadFontData() override;
};
