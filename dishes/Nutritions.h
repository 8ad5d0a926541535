#pragma once

#include <QString>

// One nutrient value of a food: the catalogue column it belongs to and the value.
struct Nutritions
{
    QString FieldName;
    double Value = 0;
};
