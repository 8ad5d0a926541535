#pragma once

#include "calculation/TTouPrint.h"

// The diabetes exchange table as the food-service edition shows it: only the ordinary diary is
// calculated day by day; the figures are those of TTouPrint.
class TKyoTouPrint : public TTouPrint
{
public:
    explicit TKyoTouPrint(const TCalcFlags &flags, VTConnection *con = nullptr,
                          const TNutritionPropertys *catalogue = nullptr, const TTouList *groups = nullptr);
};
