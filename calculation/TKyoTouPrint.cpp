#include "calculation/TKyoTouPrint.h"

TKyoTouPrint::TKyoTouPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                           const TTouList *groups)
    : TTouPrint(flags, true, con, catalogue, groups)
{
}
