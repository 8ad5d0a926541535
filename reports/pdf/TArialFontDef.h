/*
 * Declares Arial; creation is left to its friend TPDFFontDef.
 */
#pragma once

#include "reports/pdf/TPDFTrueTypeFontDef.h"

// Arial.
class TArialFontDef : public TPDFTrueTypeFontDef
{
    friend class TPDFFontDef;

protected:
    TArialFontDef() = default;
    void LoadFontData() override;
};
