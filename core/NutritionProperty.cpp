#include "core/NutritionProperty.h"

#include "core/VTCommon.h"

QString NutritionProperty::formatValue(double value) const
{
    // Formats are "0", "0.0", "0.00", ...: the number of zeros after the point is the decimals.
    int decimals = Digit;
    const qsizetype dot = Format.indexOf(u'.');
    if (!Format.isEmpty())
        decimals = dot < 0 ? 0 : int(Format.size() - dot - 1);
    double r = VTCommon::Rounding(decimals, value);
    if (r == 0)
        r = 0; // a small negative value shows as 0, never as "-0.0"
    return QString::number(r, 'f', decimals);
}

QString NutritionProperty::NameWithUnit() const
{
    const QString unit = PTanni.trimmed();
    if (unit.isEmpty())
        return Name;
    QString base = Name;
    for (const QString &tail : {u'（' + unit + u'）', u'(' + unit + u')'}) {
        if (base.endsWith(tail)) {
            base.chop(tail.size());
            break;
        }
    }
    return base.trimmed() + QStringLiteral(" (") + unit + u')';
}
