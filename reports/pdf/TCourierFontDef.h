/*
 * Declares Courier; creation is left to its friend TPDFFontDef.
 */
#pragma once

#include "reports/pdf/TPDFTrueTypeFontDef.h"

// Courier, fixed pitch.
class TCourierFontDef : public TPDFTrueTypeFontDef
{
    friend class TPDFFontDef;

protected:
    TCourierFontDef() = default;
    void LoadFontData() override;
};
