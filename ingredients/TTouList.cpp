/*
 * Loads the diabetes exchange groups from tounyou_m, ordered by jun, into an owning list. It also
 * keeps one process-wide pointer to such a list, which setInstance sets and instance reads.
 */
#include "ingredients/TTouList.h"

#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
TTouList *g_list = nullptr;
}

TTouList *TTouList::instance() { return g_list; }
void TTouList::setInstance(TTouList *list) { g_list = list; }

TTouList::TTouList(QSqlDatabase read)
{
    QSqlQuery q(read);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT tounyou_m.jun, tounyou_m.tou_cd, tounyou_m.name, tounyou_m.name2 FROM tounyou_m ORDER BY tounyou_m.jun ;"))) {
        VTErr::log(QStringLiteral("TTouList.Create-ADODataSet[tounyou_m]Open ERR!"));
        // On a failed query the list stays empty; the failure is only logged.
        return;
    }
    while (q.next()) {
        auto *r = new TouRecord;
        r->tou_cd = q.value(1).toInt();
        r->name = q.value(2).toString();
        r->name2 = q.value(3).toString();
        Add(r);
    }
    if (q.lastError().isValid())
        VTErr::log(QStringLiteral("TTouList.Create-ADODataSet[tounyou_m]Reading ERR!"));
}

int TTouList::indexOfCode(int tou_cd) const
{
    // The loop runs to the end, so the last matching index is returned, or -1 when no group has
    // the code.
    int found = -1;
    for (int i = 0; i < Count(); ++i)
        if (Get(i)->tou_cd == tou_cd)
            found = i;
    return found;
}
