/*
 * Declares Arial Bold; its protected constructor leaves creation to its friend TPDFFontDef.
 */
#pragma once

#include "reports/pdf/TPDFTrueTypeFontDef.h"

// Arial Bold.
class TArialBoldFontDef : public TPDFTrueTypeFontDef
{
    friend class TPDFFontDef;

protected:
    TArialBoldFontDef() = default;
    void LoadFontData() override;
};
