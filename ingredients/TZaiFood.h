#pragma once

#include "ingredients/TTaniRec.h"

#include <QHash>
#include <QList>
#include <QString>

// One food of the ingredient master as the ingredient editor and the command line edit it: its
// identity, classification, ratios, nutrient values per 100 g (by column name) and its units.
struct TZaiFood
{
    int PecNo = 0;        // 0 for a food not stored yet
    QString Code;         // five digits
    QString Name;
    int D_S = 2;          // 1 animal food, 2 plant and other food
    int syou_cd = 0;
    int tou_cd = 0;
    int zin_cd = 0;
    double Ref = 0;       // refuse ratio, percent
    double Wca = 0;       // weight change on cooking, percent; 0 or less: none
    QHash<QString, double> Values; // nutrient column -> value; a column missing reads as 0
    QList<TTaniRec> Units;         // in display order

    // The two units every food has.
    static QList<TTaniRec> DefaultUnits(const QString &code = QString(), int pecNo = 0);
};
