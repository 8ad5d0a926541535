/*
 * Sets up the kidney table: headings come from zin_m first, then DataTypeChg(0) reads every day on
 * the energy basis. DataTypeChg may be called again later. Each call sets the basis, the
 * right-hand subtitle in m_flags and the view, then reads all days anew, so the subtitle text
 * follows the basis last read.
 */
#include "calculation/TZinPrint.h"

#include "core/VTConnection.h"
#include "ingredients/TZinList.h"

TZinPrint::TZinPrint(const TCalcFlags &flags, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TZinList *groups)
    : TZinPrint(flags, false, con, catalogue, groups)
{
}

TZinPrint::TZinPrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue,
                     const TZinList *groups)
    : TExchangePrint(flags, kyo, con, catalogue)
{
    loadGroups(groups);
    // Basis 0 selects P_zinzou and the energy text.
    DataTypeChg(0);
}

void TZinPrint::loadGroups(const TZinList *groups)
{
    if (!groups)
        groups = TZinList::instance();
    // The kidney grid prints name3 as the second heading line; name2 is the list's long form.
    QHash<int, ExchangeHeading> listed;
    if (groups)
        for (const ZinRecord *r : *groups)
            listed.insert(r->Zin_cd, {r->name, r->name3});
    // P_zinzou and P_zinzou_pro fill their columns in this order.
    loadHeadings(QStringLiteral("SELECT zin_cd, name, name3 FROM zin_m ORDER BY jun, zin_cd"), listed, GroupColumns,
                 QStringLiteral("The kidney exchange table (zin_m)"));
}

void TZinPrint::DataTypeChg(int dataType)
{
    m_dataType = dataType;
    // Any basis other than 0 counts as protein: DataTypeChg(2) reads P_zinzou_pro just as
    // DataTypeChg(1) does.
    m_flags.HeaderRight = dataType == 0 ? energyBasisText() : proteinBasisText();
    QStringList units;
    // The twelve unit columns are H1 to H12, one per group column.
    for (int i = 1; i <= GroupColumns; ++i)
        units.append(QStringLiteral("H%1").arg(i));
    const QString pro = QStringLiteral("Pro");
    // Animal and plant protein both name the Pro catalogue entry but keep their own view columns
    // and headings.
    Read({QStringLiteral("TZinPrint"), dataType == 0 ? QStringLiteral("P_zinzou") : QStringLiteral("P_zinzou_pro"), units,
          {{QStringLiteral("ap"), pro, QStringLiteral("動物性ﾀﾝﾊﾟｸ"), QStringLiteral("動物性")},
           {QStringLiteral("pp"), pro, QStringLiteral("植物性ﾀﾝﾊﾟｸ"), QStringLiteral("植物性")},
           {QStringLiteral("Kal"), QStringLiteral("Kal"), QString(), QString()},
           {QStringLiteral("Pho"), QStringLiteral("Pho"), QString(), QString()},
           {QStringLiteral("ViC"), QStringLiteral("ViC"), QString(), QString()},
           {QStringLiteral("Fol"), QStringLiteral("Fol"), QString(), QString()},
           {QStringLiteral("ESa"), QStringLiteral("Esa"), QString(), QString()}}});
}

double TZinPrint::PrintFontSize(TNPPageSize size) const
{
    switch (size) {
    case psA4tate:
        return 8;
    case psA4yoko:
    case psA3yoko:
    case psB4tate:
        return 10;
    case psA3tate:
        return 11;
    case psB4yoko:
        return 12;
    }
    return 10;
}

QList<TNPTitle> TZinPrint::SubTitles(const ExchangeDay &day) const
{
    // Three rows: the day is printed only when DCode is non-zero, and the basis text is
    // right-aligned at size 12 in Gothic.
    return {TNPTitle{CFlag().Title1}, TNPTitle{CFlag().DCode != 0 ? DayText(day) : QString()},
            TNPTitle{CFlag().HeaderRight, 12, fiGothic, alRight}};
}
