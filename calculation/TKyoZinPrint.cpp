/*
 * Passes the food-service flag to TZinPrint, which reads the table; its four subtitle rows show
 * the unit basis in place of the day.
 */
#include "calculation/TKyoZinPrint.h"

TKyoZinPrint::TKyoZinPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                           const TZinList *groups)
    : TZinPrint(flags, true, con, catalogue, groups)
{
}

QList<TNPTitle> TKyoZinPrint::SubTitles(const ExchangeDay &) const
{
    return {TNPTitle{QStringLiteral("ファイル名:") + CFlag().Title1}, TNPTitle{CFlag().Title2},
            TNPTitle{CFlag().HeaderRight, 12, fiGothic, alRight}, TNPTitle()};
}
