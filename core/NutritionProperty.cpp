#include "core/NutritionProperty.h"

#include "core/VTCommon.h"

QString NutritionProperty::formatValue(double value) const
{
    // Formats are "0", "0.0", "0.00", ...: the number of zeros after the point is the decimals.
    int decimals = Digit;
    const qsizetype dot = Format.indexOf(u'.');
    if (!Format.isEmpty())
        decimals = dot < 0 ? 0 : int(Format.size() - dot - 1);
    const double r = VTCommon::Rounding(decimals, value);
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
