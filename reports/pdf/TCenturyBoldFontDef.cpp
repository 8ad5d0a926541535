/*
 * Passes Century Bold's PDF name, bold width table and metrics to SetUp.
 */
#include "reports/pdf/TCenturyBoldFontDef.h"

#include "reports/pdf/LatinWidthTables.h"

void TCenturyBoldFontDef::LoadFontData()
{
    SetUp(fiCenturyBold, "Century,Bold", LatinWidthTables::CenturyBold.data(), 16416, {-219, -219, 1189, 1001}, 156, 1001, -219);
}
