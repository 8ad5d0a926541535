/*
 * Reads the food groups of bun_m in jun order into records the list owns, and keeps one
 * process-wide instance pointer that setInstance() installs; instance() returns null until then.
 */
#include "ingredients/TGunList.h"

#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
TGunList *g_list = nullptr;
}

TGunList *TGunList::instance() { return g_list; }
void TGunList::setInstance(TGunList *list) { g_list = list; }

TGunList::TGunList(QSqlDatabase read)
{
    QSqlQuery q(read);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT bun_m.jun, bun_m.dai_cd, bun_m.syou_cd, dai_name, syou_name FROM bun_m ORDER BY bun_m.jun;"))) {
        VTErr::log(QStringLiteral("TGunList.Create-ADODataSet[bun_m]Open ERR!"));
        return;
    }
    while (q.next()) {
        auto *r = new GunRecord;
        r->dai_cd = q.value(1).toInt();
        r->syou_cd = q.value(2).toInt();
        r->dai_name = q.value(3).toString();
        r->syou_name = q.value(4).toString();
        Add(r);
    }
    // A read error ends the loop early and is only logged, so the list keeps the rows read before
    // it.
    if (q.lastError().isValid())
        VTErr::log(QStringLiteral("TGunList.Create-ADODataSet[bun_m]Reading ERR!"));
}

int TGunList::indexOfCode(int syou_cd) const
{
    int found = -1;
    // The scan runs to the end and overwrites found, so the highest matching position is returned.
    for (int i = 0; i < Count(); ++i)
        if (Get(i)->syou_cd == syou_cd)
            found = i;
    return found;
}
