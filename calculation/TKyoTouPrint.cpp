/*
 * Passes the food-service flag to TTouPrint, which reads the table, and gives the printed pages
 * that form's four subtitle rows.
 */
#include "calculation/TKyoTouPrint.h"

TKyoTouPrint::TKyoTouPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                           const TTouList *groups)
    : TTouPrint(flags, true, con, catalogue, groups)
{
}

QList<TNPTitle> TKyoTouPrint::SubTitles(const ExchangeDay &day) const
{
    return {TNPTitle{QStringLiteral("ファイル名:") + CFlag().Title1}, TNPTitle{CFlag().Title2},
            TNPTitle{CFlag().DCode != 0 ? DayText(day) : QString()}, TNPTitle()};
}
