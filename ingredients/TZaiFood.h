#pragma once

#include "ingredients/TTaniRec.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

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
    // Published markers (nutrient column -> marker) to store with the values, replacing the food's
    // markers: a reset to the standard values brings them back. Unset, the stored markers stay with
    // the values that stay.
    std::optional<QHash<QString, QString>> Marks;

    // The two units every food has.
    static QList<TTaniRec> DefaultUnits(const QString &code = QString(), int pecNo = 0);
};
