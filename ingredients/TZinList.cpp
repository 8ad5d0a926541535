/*
 * Loads the kidney exchange groups of zin_m in jun order, and finds a group's index by its code. A
 * failed query or read is logged and keeps the rows read so far, possibly none. instance() is null
 * until setInstance stores a list.
 */
#include "ingredients/TZinList.h"

#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
TZinList *g_list = nullptr;
}

TZinList *TZinList::instance() { return g_list; }
void TZinList::setInstance(TZinList *list) { g_list = list; }

TZinList::TZinList(QSqlDatabase read)
{
    QSqlQuery q(read);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT zin_m.jun, zin_m.zin_cd, zin_m.name, zin_m.name2,zin_m.name3 FROM zin_m ORDER BY zin_m.jun ;"))) {
        VTErr::log(QStringLiteral("TZinList.Create-ADODataSet[zin_m]Open ERR!"));
        return;
    }
    while (q.next()) {
        auto *r = new ZinRecord;
        r->Zin_cd = q.value(1).toInt();
        r->name = q.value(2).toString();
        r->name2 = q.value(3).toString();
        r->name3 = q.value(4).toString();
        Add(r);
    }
    if (q.lastError().isValid())
        VTErr::log(QStringLiteral("TZinList.Create-ADODataSet[zin_m]Reading ERR!"));
}

int TZinList::indexOfCode(int zin_cd) const
{
    // Every entry is scanned and the last match kept, so of two entries with one code the later
    // index wins; -1 when there is none.
    int found = -1;
    for (int i = 0; i < Count(); ++i)
        if (Get(i)->Zin_cd == zin_cd)
            found = i;
    return found;
}
