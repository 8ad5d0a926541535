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
};
