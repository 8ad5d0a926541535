#pragma once

#include "ingredients/TTaniRec.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

class VTConnection;

// The rules and the storing of a food's units of measure (tan_m): what a unit must hold, which code
// and order a new unit gets, and adding one at once for a food (the food editor's "新規追加").
// Functions return false with a message in *error; they log their fixed failure line and never show
// a window.
class TTanUnits
{
public:
    static constexpr int MaxNameLength = 5;
    static constexpr int MaxWeightLength = 7;
    // Units 1 ("g") and 2 ("kg") exist for every food; the units people add start here.
    static constexpr int FirstUserCode = 3;

    enum Field { tfNone, tfName, tfWeight };

    // The first problem of a unit as typed, in the dialog's order: the name, then the weight (a
    // number above 0). tfNone when the unit may be stored; otherwise *message holds the warning text.
    static Field Check(const QString &name, const QString &weightText, QString *message);
    // The weight as typed, or -1 when the text is no finite number.
    static double WeightOf(const QString &weightText);
    // The weight as the dialog shows it ("0.00").
    static QString WeightText(double grams);

    // The code and order value a new unit of the food gets: one above the largest stored (the code
    // never below FirstUserCode). False when the food's units cannot be read: no code is handed out.
    [[nodiscard]] static bool NextCodeAndOrder(QSqlDatabase db, int pecNo, int *tanCd, int *jun, QString *error);

    // The food's units in display order (the order values as stored).
    [[nodiscard]] static bool Units(QSqlDatabase db, int pecNo, QList<TTaniRec> *units, QString *error);

    // Stores a new unit of the food rec->PecNo at once, in one transaction on rw: checks it, gives it
    // the next code and order value, takes the food number from the master when rec->syoku_cd is
    // empty, and fills rec->cd, rec->jun and rec->syoku_cd. False (nothing stored) on a refused unit,
    // an unknown food or a database failure.
    [[nodiscard]] static bool AddUnit(VTConnection &rw, TTaniRec *rec, QString *error);
};
