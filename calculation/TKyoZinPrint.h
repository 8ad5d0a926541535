#pragma once

#include "calculation/TZinPrint.h"

// The kidney exchange table as the food-service edition shows and prints it: only the ordinary
// diary is calculated day by day; no meal level; "食品計" per food and "メニュー計" per day; four
// subtitle rows. The figures are those of TZinPrint.
class TKyoZinPrint : public TZinPrint
{
public:
    explicit TKyoZinPrint(const TCalcFlags &flags, VTConnection *con = nullptr,
                          const TNutritionPropertys *catalogue = nullptr, const TZinList *groups = nullptr);

    // "ファイル名:" and Title1, Title2, the unit basis at the right, an empty row.
    QList<TNPTitle> SubTitles(const ExchangeDay &day) const override;
};
