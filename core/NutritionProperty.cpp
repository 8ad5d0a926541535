#include "core/NutritionProperty.h"

#include "core/VTCommon.h"

QString NutritionProperty::formatValue(double value) const
{
    // Formats are "0", "0.0", "0.00", ...: the number of zeros after the point is the decimals.
    int decimals = Digit;
    const qsizetype dot = Format.indexOf(u'.');
    if (!Format.isEmpty())
        decimals = dot < 0 ? 0 : int(Format.size() - dot - 1);
    // Adding 0 turns the -0 of a small negative value into 0: "-0.0" is no figure anyone wrote.
    const double r = VTCommon::Rounding(decimals, value) + 0.0;
    return QString::number(r, 'f', decimals);
}
