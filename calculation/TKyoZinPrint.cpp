#include "calculation/TKyoZinPrint.h"

TKyoZinPrint::TKyoZinPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                           const TZinList *groups)
    : TZinPrint(flags, true, con, catalogue, groups)
{
}
