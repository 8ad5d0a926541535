#include "ingredients/TTanList.h"

#include "ingredients/TTanUnits.h"

#include <algorithm>

namespace TTanList {

int NewCode(const QList<TTaniRec> &units)
{
    int highest = 0;
    for (const TTaniRec &u : units)
        highest = qMax(highest, u.cd);
    return qMax(TTanUnits::FirstUserCode, highest + 1);
}

int NewOrder(const QList<TTaniRec> &units)
{
    // The row count with the new row, plus one, unless stored order values already reach further.
    int order = int(units.size()) + 2;
    for (const TTaniRec &u : units)
        order = qMax(order, u.jun + 1);
    return order;
}

void Sort(QList<TTaniRec> &units)
{
    std::stable_sort(units.begin(), units.end(), [](const TTaniRec &a, const TTaniRec &b) {
        return a.jun != b.jun ? a.jun < b.jun : a.cd < b.cd;
    });
}

bool Remove(QList<TTaniRec> &units, int row)
{
    if (row < 0 || row >= units.size() || !CanDelete(units.at(row)))
        return false;
    units.removeAt(row);
    for (int i = 0; i < units.size(); ++i)
        units[i].jun = i;
    return true;
}

namespace {

bool swapWith(QList<TTaniRec> &units, int row, int other)
{
    if (row < 0 || row >= units.size() || other < 0 || other >= units.size())
        return false;
    // Two units with the same order value would not move: number them apart first.
    for (int i = 0; i < units.size(); ++i)
        if (i > 0 && units[i].jun <= units[i - 1].jun)
            units[i].jun = units[i - 1].jun + 1;
    std::swap(units[row].jun, units[other].jun);
    Sort(units);
    return true;
}

} // namespace

bool MoveUp(QList<TTaniRec> &units, int row)
{
    return swapWith(units, row, row - 1);
}

bool MoveDown(QList<TTaniRec> &units, int row)
{
    return swapWith(units, row, row + 1);
}

} // namespace TTanList
