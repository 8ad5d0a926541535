#pragma once

#include "core/NutritionProperty.h"

#include <QString>

// The published markers of the food composition tables (ZmstMark): where the tables print "Tr",
// "(Tr)", "-" or "(0)" the master stores 0, and an estimated value is stored as its number.
namespace ZmstMarks {

// The markers a list tells apart, as one byte each: 0 none (or one a list does not show), then "Tr",
// "(Tr)", "-", "(0)" and "est" (an estimate).
inline quint8 Code(QStringView mark)
{
    static const char16_t *const known[] = {u"Tr", u"(Tr)", u"-", u"(0)", u"est"};
    for (quint8 i = 0; i < 5; ++i)
        if (mark == QStringView(known[i]))
            return quint8(i + 1);
    return 0;
}

inline QString Text(quint8 code)
{
    static const QString known[] = {QString(), QStringLiteral("Tr"), QStringLiteral("(Tr)"), QStringLiteral("-"),
                                    QStringLiteral("(0)"), QStringLiteral("est")};
    return code < 6 ? known[code] : QString();
}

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
