#pragma once

#include <QString>

// One entry of the nutrient catalogue.
struct NutritionProperty
{
    QString FieldName; // column name in every nutrient table
    QString Name;      // display name
    QString Format;    // display/print pattern such as "0.0"
    QString PName1, PName2, PName3; // print heading lines (empty when unset)
    QString PTanni;    // unit text for printing
    int Digit = 0;     // decimals
    bool Visible = false;
    int Index = 0;     // position in the catalogue

    // The value as the catalogue's format shows it (locale-independent, half-up).
    QString formatValue(double value) const;
    // The display name with its unit, for column headings and choices: "エネルギー (kcal)". A name
    // that already ends in its unit in brackets ("エネルギー（kJ）") gets it in the same form; a
    // nutrient without a unit keeps its name.
    QString NameWithUnit() const;
};
