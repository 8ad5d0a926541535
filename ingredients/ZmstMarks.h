#pragma once

#include "core/NutritionProperty.h"

#include <QString>

// The published markers of the food composition tables (ZmstMark): where the tables print "Tr",
// "(Tr)", "-" or "(0)" the master stores 0, and an estimated value is stored as its number.
namespace ZmstMarks {

// What a list shows for a nutrient value: the marker while the stored value is still the published
// zero, an estimate in brackets, otherwise the value in the entry's format.
inline QString CellText(const NutritionProperty &item, double value, const QString &mark)
{
    if (!mark.isEmpty()) {
        // Once someone entered a figure, the figure is what the list must show.
        if (value == 0
            && (mark == QStringLiteral("Tr") || mark == QStringLiteral("(Tr)") || mark == QStringLiteral("-")
                || mark == QStringLiteral("(0)")))
            return mark;
        if (mark == QStringLiteral("est"))
            return u'(' + item.formatValue(value) + u')';
    }
    return item.formatValue(value);
}

} // namespace ZmstMarks
