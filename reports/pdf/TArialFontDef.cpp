/*
 * Passes Arial's PDF name, width table and metrics to SetUp.
 */
#include "reports/pdf/TArialFontDef.h"

#include "reports/pdf/LatinWidthTables.h"

void TArialFontDef::LoadFontData()
{
    SetUp(fiArial, "Arial", LatinWidthTables::Arial.data(), 32, {-215, -215, 1313, 919}, 78, 919, -215);
}
