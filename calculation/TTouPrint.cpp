#include "calculation/TTouPrint.h"

#include "core/VTConnection.h"
#include "ingredients/TTouList.h"

#include <memory>

TTouPrint::TTouPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TTouList *groups)
    : TTouPrint(flags, false, con, catalogue, groups)
{
}

TTouPrint::TTouPrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TTouList *groups)
    : TExchangePrint(flags, kyo, con, catalogue)
{
    loadHeadings(groups);
    Read({QStringLiteral("TTouPrint"), QStringLiteral("P_Tounyou"),
          {QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3"), QStringLiteral("H4"), QStringLiteral("H5"),
           QStringLiteral("H6"), QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("F4")},
          {QStringLiteral("ene"), QStringLiteral("Esa")},
          {QStringLiteral("Ene"), QStringLiteral("Esa")}});
}

void TTouPrint::loadHeadings(const TTouList *groups)
{
    std::unique_ptr<TTouList> own;
    if (!groups)
        groups = TTouList::instance();
    if (!groups && connection()) {
        own = std::make_unique<TTouList>(connection()->db());
        groups = own.get();
    }
    QList<ExchangeHeading> headings;
    if (groups)
        for (const TouRecord *r : *groups)
            headings.append({r->name, r->name2});
    setHeadings(headings, GroupColumns);
}
