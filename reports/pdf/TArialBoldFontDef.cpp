/*
 * Passes Arial Bold's PDF name, width table and metrics to SetUp.
 */
#include "reports/pdf/TArialBoldFontDef.h"

#include "reports/pdf/LatinWidthTables.h"

void TArialBoldFontDef::LoadFontData()
{
    SetUp(fiArialBold, "Arial,Bold", LatinWidthTables::ArialBold.data(), 16416, {-215, -215, 1261, 919}, 78, 919, -215);
}
