/*
 * Decisions for the set-menu editor that read only their arguments and keep no state: which
 * commands a selection of foods allows, how typed quantity text becomes a whole percentage in
 * range, and whether dragged documents may come in.
 */
#include "menus/TKyoKoEditRules.h"

#include <QLocale>

#include <cmath>

TKyoKoEditRules::Flags TKyoKoEditRules::ActionFlags(const QList<TVTFileType> &selected)
{
    Flags f;
    if (selected.isEmpty())
        return f;
    const bool one = selected.size() == 1;
    f.open = one;
    f.rename = one;
    f.remove = f.copy = f.cut = f.exportFile = f.quantity = true;
    // A single selected folder still gets open and rename, but only a food or a dish can move up
    // or down.
    f.up = f.down = one && IsDish(selected.first());
    return f;
}

QString TKyoKoEditRules::QuantityNotANumber()
{
    return QStringLiteral("分量は30～120の数値で入力してください。");
}

bool TKyoKoEditRules::ClampQuantity(const QString &text, int *value, QString *error)
{
    bool ok = false;
    // The C locale fixes the decimal point whatever the user's locale. A parsed infinity or NaN is
    // treated like text that is not a number.
    const double typed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(typed)) {
        if (error)
            *error = QuantityNotANumber();
        return false;
    }
    // Half away from zero, then into range: 29.5 is 30, 120.4 is 120, 1e9 is 120.
    const double whole = std::round(typed);
    *value = whole < MinQuantity ? MinQuantity : whole > MaxQuantity ? MaxQuantity : int(whole);
    return true;
}

bool TKyoKoEditRules::AcceptsDrop(bool fromTree, bool sameCollection, const QList<TVTFileType> &types)
{
    if (fromTree || sameCollection)
        return false;
    for (TVTFileType t : types)
        if (t == ftKyoCook)
            return true;
    return false;
}
