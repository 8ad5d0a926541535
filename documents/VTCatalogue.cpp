#include "documents/VTCatalogue.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"

QStringList VTCatalogue::columns()
{
    const TNutritionPropertys *cat = TNutritionPropertys::instance();
    if (!cat || cat->Count() == 0)
        return NutrientColumns::standard();
    // Every document of a library asks for the list; it is built once per catalogue (the catalogue
    // is loaded once at start and not changed while it is in use).
    thread_local const TNutritionPropertys *cachedFor = nullptr;
    thread_local int cachedCount = -1;
    thread_local QStringList cached;
    if (cat != cachedFor || cat->Count() != cachedCount) {
        cached.clear();
        for (const QString &c : cat->fieldNames())
            if (NutrientColumns::isKnown(c))
                cached.append(c);
        cachedFor = cat;
        cachedCount = cat->Count();
    }
    return cached;
}

QString VTCatalogue::selectList(const QString &head)
{
    QStringList cols = columns();
    if (!head.isEmpty())
        for (QString &c : cols)
            c.prepend(head + u'.');
    return cols.join(QStringLiteral(", "));
}
