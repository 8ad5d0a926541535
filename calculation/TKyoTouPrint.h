#pragma once

#include "calculation/TTouPrint.h"

// The diabetes exchange table as the food-service edition shows and prints it: only the ordinary
// diary is calculated day by day; no meal level; "食品計" per food and "メニュー計" per day; four
// subtitle rows. The figures are those of TTouPrint.
class TKyoTouPrint : public TTouPrint
{
public:
    explicit TKyoTouPrint(const TCalcFlags &flags, VTConnection *con = nullptr,
                          const TNutritionPropertys *catalogue = nullptr, const TTouList *groups = nullptr);

    // "ファイル名:" and Title1, Title2, the day when a diary is printed, an empty row.
    QList<TNPTitle> SubTitles(const ExchangeDay &day) const override;
};
