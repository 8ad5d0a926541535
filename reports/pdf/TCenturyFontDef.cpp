/*
 * Passes Century's PDF name, width table and metrics to SetUp.
 */
#include "reports/pdf/TCenturyFontDef.h"

#include "reports/pdf/LatinWidthTables.h"

void TCenturyFontDef::LoadFontData()
{
    SetUp(fiCentury, "Century", LatinWidthTables::Century.data(), 34, {-219, -219, 1188, 1001}, 78, 1001, -219);
}
