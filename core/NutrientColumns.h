#pragma once

#include <QStringList>

// The nutrient columns of the ingredient master as the 2020 tables define them, in catalogue order.
// A column name that comes from data (the catalogue, an export file) is only ever put into SQL after
// it was found in this set.
namespace NutrientColumns {

inline const QStringList &standard()
{
    static const QStringList cols = {
        QStringLiteral("Enj"), QStringLiteral("Ene"), QStringLiteral("Wat"), QStringLiteral("Ami"),
        QStringLiteral("Pro"), QStringLiteral("Tri"), QStringLiteral("Cho"), QStringLiteral("Lip"),
        QStringLiteral("Fac"), QStringLiteral("Sat"), QStringLiteral("Mon"), QStringLiteral("Pol"),
        QStringLiteral("Pn3"), QStringLiteral("Pn6"), QStringLiteral("Ara"), QStringLiteral("Epa"),
        QStringLiteral("Dha"), QStringLiteral("Vlm"), QStringLiteral("Vld"), QStringLiteral("Tot"),
        QStringLiteral("Ply"), QStringLiteral("Car"), QStringLiteral("Ora"), QStringLiteral("Ash"),
        QStringLiteral("Nat"), QStringLiteral("Kal"), QStringLiteral("Cal"), QStringLiteral("Mag"),
        QStringLiteral("Pho"), QStringLiteral("Iro"), QStringLiteral("Zin"), QStringLiteral("Cop"),
        QStringLiteral("Man"), QStringLiteral("Iod"), QStringLiteral("Sel"), QStringLiteral("Chr"),
        QStringLiteral("Mol"), QStringLiteral("Ret"), QStringLiteral("Caa"), QStringLiteral("Cab"),
        QStringLiteral("Cry"), QStringLiteral("Bca"), QStringLiteral("Ere"), QStringLiteral("ViD"),
        QStringLiteral("ToA"), QStringLiteral("ToB"), QStringLiteral("ToG"), QStringLiteral("ToD"),
        QStringLiteral("ViK"), QStringLiteral("VB1"), QStringLiteral("VB2"), QStringLiteral("Nia"),
        QStringLiteral("Eni"), QStringLiteral("VB6"), QStringLiteral("B12"), QStringLiteral("Fol"),
        QStringLiteral("Pan"), QStringLiteral("Bio"), QStringLiteral("ViC"), QStringLiteral("Alc"),
        QStringLiteral("Esa")};
    return cols;
}

// True when name is one of the known nutrient columns (exact spelling).
inline bool isKnown(const QString &name)
{
    return standard().contains(name);
}

} // namespace NutrientColumns
