#pragma once

#include "ingredients/TZaiFood.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class TNutritionPropertys;
class VTConnection;

// Reading and storing foods of the ingredient master: one food with its units, the standard values
// of a food, deleting foods no recipe line uses, moving foods to another group. Writes run in one
// transaction on the read-write connection and leave nothing half-done. Static functions return
// false with the reason in *error (the fixed log line is written); nothing here shows a window.
class TZaiStore
{
public:
    // Reads a stored food and all its units (none is dropped, even when two share an order value).
    [[nodiscard]] static bool Load(QSqlDatabase db, const TNutritionPropertys &catalogue, int pecNo, TZaiFood *rec,
                                   QString *error);
    // The standard values of a food (Zmst2) with their published markers (ZmstMark2): everything but
    // the record number and the units. *found false (and true returned) for a food people created.
    [[nodiscard]] static bool LoadStandard(QSqlDatabase db, const TNutritionPropertys &catalogue, int pecNo,
                                           TZaiFood *rec, bool *found, QString *error);
    // A typed food number as it is kept: digits become five digits with leading zeros ("12" is
    // "00012"), any other text "00000", nothing stays nothing.
    static QString CodeText(const QString &typed);
    // Whether another food than exceptPecNo has this food number. False when it cannot be read.
    [[nodiscard]] static bool CodeInUse(QSqlDatabase db, const QString &code, int exceptPecNo, bool *used, QString *error);

    // The first problem of a food that is about to be stored, or an empty text: food number of five
    // digits, a name, known group codes, class 1 or 2, ratios (refuse 0 to below 100, weight change
    // 0 or more), finite values of known columns, units "g" and "kg" present, unit codes unique,
    // names of at most 5 characters and weights above 0.
    static QString Check(QSqlDatabase db, const TZaiFood &rec);

    struct SaveResult
    {
        bool created = false;       // a new record number was given
        bool ratiosChanged = false; // the food entered the change list
    };
    // Stores the food and replaces its units, in one transaction. A new food (PecNo 0) gets a number
    // above every stored one (drawn from newPecNo when given, so that the program's counter stays
    // ahead) and is refused when its food number is taken. A stored food whose refuse or weight change
    // ratio changed replaces its row of the change list. A unit that stored recipe lines use cannot go.
    // A nutrient value that changed loses its published marker, unless the food brings its markers
    // (TZaiFood::Marks), which then replace the stored ones.
    [[nodiscard]] static bool Save(VTConnection &rw, const TNutritionPropertys &catalogue, TZaiFood *rec,
                                   const std::function<int()> &newPecNo, SaveResult *result, QString *error);

    // Where stored lines use a unit of a food ("食品「…」", "セットメニュー「…」", "ダイアリー"); empty
    // when nowhere. False when it cannot be read.
    [[nodiscard]] static bool UnitUses(QSqlDatabase db, int pecNo, int tanCd, QStringList *uses, QString *error);
    // Whether any stored line (food, set menu, diary) uses the food.
    [[nodiscard]] static bool FoodUsed(QSqlDatabase db, int pecNo, bool *used, QString *error);

    // Deletes the foods no stored line uses, with their units, markers and change-list rows, in one
    // transaction; the used ones are left and listed in *refused. All or nothing on failure.
    [[nodiscard]] static bool Delete(VTConnection &rw, const QList<int> &pecNos, QList<int> *deleted, QList<int> *refused,
                                     QString *error);

    enum Group { grFood, grDiabetes, grKidney };
    // Moves the foods into a group (syou_cd, tou_cd or zin_cd), in one transaction. The code must be
    // one of the group table's.
    [[nodiscard]] static bool SetGroup(VTConnection &rw, const QList<int> &pecNos, Group group, int code, QString *error);
    // Whether the code is one of the group table's.
    [[nodiscard]] static bool GroupExists(QSqlDatabase db, Group group, int code);
};
