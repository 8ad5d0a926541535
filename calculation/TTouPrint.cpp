/*
 * Sets up the diabetes table. The group headings are loaded from tounyou_m before Read, and Read
 * then fills every day from P_Tounyou with nine unit columns plus the energy and salt columns. The
 * public constructor forwards to the protected one without the food-service flag.
 */
#include "calculation/TTouPrint.h"

#include "core/VTConnection.h"
#include "ingredients/TTouList.h"

TTouPrint::TTouPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TTouList *groups)
    : TTouPrint(flags, false, con, catalogue, groups)
{
}

TTouPrint::TTouPrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TTouList *groups)
    : TExchangePrint(flags, kyo, con, catalogue)
{
    // Headings come first: a tounyou_m with more groups than the nine columns marks the table
    // refused before it is read.
    loadGroups(groups);
    Read({QStringLiteral("TTouPrint"), QStringLiteral("P_Tounyou"),
          {QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3"), QStringLiteral("H4"), QStringLiteral("H5"),
           QStringLiteral("H6"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F4")},
          {{QStringLiteral("ene"), QStringLiteral("Ene"), QString(), QString()},
           {QStringLiteral("Esa"), QStringLiteral("Esa"), QString(), QString()}}});
}

void TTouPrint::loadGroups(const TTouList *groups)
{
    if (!groups)
        groups = TTouList::instance();
    QHash<int, ExchangeHeading> listed;
    // An empty or missing list leaves every heading to the tounyou_m row of its code.
    if (groups)
        for (const TouRecord *r : *groups)
            listed.insert(r->tou_cd, {r->name, r->name2});
    // P_Tounyou fills its columns in this order.
    loadHeadings(QStringLiteral("SELECT tou_cd, name, name2 FROM tounyou_m ORDER BY jun, tou_cd"), listed, GroupColumns,
                 QStringLiteral("The diabetes exchange table (tounyou_m)"));
}

double TTouPrint::PrintFontSize(TNPPageSize size) const
{
    switch (size) {
    case psA4tate:
        return 8;
    case psA4yoko:
    case psA3tate:
    case psB4tate:
        return 10;
    case psA3yoko:
    case psB4yoko:
        return 12;
    }
    return 10;
}

QList<TNPTitle> TTouPrint::SubTitles(const ExchangeDay &day) const
{
    // Two rows; the day is printed only when DCode is non-zero.
    return {TNPTitle{CFlag().Title1}, TNPTitle{CFlag().DCode != 0 ? DayText(day) : QString()}};
}
