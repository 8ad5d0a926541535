/*
 * Rounds and formats report figures; the text and the number added to totals always come from the
 * same rounding.
 */
#include "reports/ReportFormat.h"

#include "core/NutritionProperty.h"
#include "core/VTCommon.h"

namespace ReportFormat {

int decimalsOf(const NutritionProperty &item)
{
    // The entry's format decides, as NutritionProperty::formatValue reads it.
    if (item.Format.isEmpty())
        return item.Digit;
    const qsizetype dot = item.Format.indexOf(u'.');
    // The decimals are the characters after the first dot: "0.00" gives 2, and a format without a
    // dot gives 0.
    return dot < 0 ? 0 : int(item.Format.size() - dot - 1);
}

double printed(double value, int decimals)
{
    const double r = VTCommon::Rounding(decimals, value);
    return r == 0 ? 0.0 : r; // no negative zero
}

double printed(const NutritionProperty &item, double value)
{
    return printed(value, decimalsOf(item));
}

QString fixed(double value, int decimals)
{
    return QString::number(printed(value, decimals), 'f', decimals);
}

QString nutrient(const NutritionProperty &item, double value)
{
    return fixed(value, decimalsOf(item));
}

} // namespace ReportFormat
