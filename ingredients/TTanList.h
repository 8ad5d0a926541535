#pragma once

#include "ingredients/TTaniRec.h"

#include <QList>

// The rules of the ingredient editor's unit list, on the list itself: new codes and order values,
// which units may go, moving a unit up or down. The list is kept sorted by order value (then code).
namespace TTanList {

// Code of a unit added to the list: above every code in it, at least 3.
int NewCode(const QList<TTaniRec> &units);
// Order value of a unit added to the list: after every unit in it.
int NewOrder(const QList<TTaniRec> &units);
// "g" (1) and "kg" (2) never go.
inline bool CanDelete(const TTaniRec &unit)
{
    return unit.cd > 2;
}
// Removes the unit at row (when it may go) and numbers the order values 0, 1, 2, ... again.
bool Remove(QList<TTaniRec> &units, int row);
// Swaps the order value of the unit at row with its neighbour above (below); false at the edge.
bool MoveUp(QList<TTaniRec> &units, int row);
bool MoveDown(QList<TTaniRec> &units, int row);
// Sorts by order value, then code.
void Sort(QList<TTaniRec> &units);

} // namespace TTanList
