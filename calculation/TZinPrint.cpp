#include "calculation/TZinPrint.h"

#include "core/VTConnection.h"
#include "ingredients/TZinList.h"

#include <memory>

TZinPrint::TZinPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TZinList *groups)
    : TZinPrint(flags, false, con, catalogue, groups)
{
}

TZinPrint::TZinPrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TZinList *groups)
    : TExchangePrint(flags, kyo, con, catalogue)
{
    loadHeadings(groups);
    DataTypeChg(0);
}

void TZinPrint::loadHeadings(const TZinList *groups)
{
    std::unique_ptr<TZinList> own;
    if (!groups)
        groups = TZinList::instance();
    if (!groups && connection()) {
        own = std::make_unique<TZinList>(connection()->db());
        groups = own.get();
    }
    // The kidney grid prints name3 as the second heading line; name2 is the list's long form.
    QList<ExchangeHeading> headings;
    if (groups)
        for (const ZinRecord *r : *groups)
            headings.append({r->name, r->name3});
    setHeadings(headings, GroupColumns);
}

void TZinPrint::DataTypeChg(int dataType)
{
    m_dataType = dataType;
    m_flags.HeaderRight = dataType == 0 ? energyBasisText() : proteinBasisText();
    QStringList units;
    for (int i = 1; i <= GroupColumns; ++i)
        units.append(QStringLiteral("H%1").arg(i));
    Read({QStringLiteral("TZinPrint"), dataType == 0 ? QStringLiteral("P_zinzou") : QStringLiteral("P_zinzou_pro"), units,
          {QStringLiteral("ap"), QStringLiteral("pp"), QStringLiteral("Kal"), QStringLiteral("Pho"), QStringLiteral("ViC"),
           QStringLiteral("Fol"), QStringLiteral("ESa")},
          {QStringLiteral("Pro"), QStringLiteral("Pro"), QStringLiteral("Kal"), QStringLiteral("Pho"), QStringLiteral("ViC"),
           QStringLiteral("Fol"), QStringLiteral("Esa")}});
}
