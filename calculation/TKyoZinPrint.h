#pragma once

#include "calculation/TZinPrint.h"

// The kidney exchange table as the food-service edition shows it: only the ordinary diary is
// calculated day by day; the figures are those of TZinPrint.
class TKyoZinPrint : public TZinPrint
{
public:
    explicit TKyoZinPrint(const TCalcFlags &flags, VTConnection *con = nullptr,
                          const TNutritionPropertys *catalogue = nullptr, const TZinList *groups = nullptr);
};
