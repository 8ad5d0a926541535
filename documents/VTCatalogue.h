#pragma once

#include <QStringList>

// The nutrient columns in catalogue order: those of the loaded nutrient catalogue, or the standard
// list when no catalogue is loaded. Every name is one of NutrientColumns::standard(), so it may be
// put into SQL text.
class VTCatalogue
{
public:
    static QStringList columns();
    // "head.Col1, head.Col2, ..." (bare names when head is empty).
    static QString selectList(const QString &head);
};
