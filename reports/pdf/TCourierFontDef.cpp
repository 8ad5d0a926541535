/*
 * Passes Courier's PDF name, width table and metrics to SetUp.
 */
#include "reports/pdf/TCourierFontDef.h"

#include "reports/pdf/LatinWidthTables.h"

void TCourierFontDef::LoadFontData()
{
    SetUp(fiCourier, "Courier", LatinWidthTables::Courier.data(), 32, {-305, -305, 669, 845}, 78, 845, -305);
}
