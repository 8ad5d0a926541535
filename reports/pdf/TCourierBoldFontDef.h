/*
 * Declares Courier Bold; creation is left to its friend TPDFFontDef.
 */
#pragma once

#include "reports/pdf/TPDFTrueTypeFontDef.h"

// Courier Bold, fixed pitch.
class TCourierBoldFontDef : public TPDFTrueTypeFontDef
{
    friend class TPDFFontDef;

protected:
    TCourierBoldFontDef() = default;
    void LoadFontData() override;
};
