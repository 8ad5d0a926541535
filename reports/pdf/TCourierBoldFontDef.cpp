/*
 * Passes Courier Bold's PDF name and metrics to SetUp, reusing Courier's width table.
 */
#include "reports/pdf/TCourierBoldFontDef.h"

#include "reports/pdf/LatinWidthTables.h"

void TCourierBoldFontDef::LoadFontData()
{
    SetUp(fiCourierBold, "Courier,Bold", LatinWidthTables::Courier.data(), 16416, {-305, -305, 759, 845}, 78, 845, -305);
}
