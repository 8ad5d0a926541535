/*
 * Reads the units of one ingredient from tan_m into a TTanniList and looks units up by code,
 * scanning from the end so that the last unit with a given code is the one found.
 */
#include "dishes/TTanniList.h"

#include <QSqlError>
#include <QSqlQuery>

bool TTanniList::Load(QSqlDatabase db, int pecNo, TTanniList *out, QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT tan_cd, tan, jyuuryou FROM tan_m WHERE PecNo = ? ORDER BY jun, tan_cd"));
    q.addBindValue(pecNo);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    // Items are replaced only after the query succeeds; on a failure out keeps its earlier
    // contents.
    out->PecNo = pecNo;
    out->Items.clear();
    while (q.next())
        out->Items.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble()});
    return true;
}

const TanniRecord *TTanniList::GetTanni(int code) const
{
    for (int i = int(Items.size()) - 1; i >= 0; --i)
        if (Items.at(i).Code == code)
            return &Items.at(i);
    return nullptr;
}

int TTanniList::GetTanniIncex(int code) const
{
    for (int i = int(Items.size()) - 1; i >= 0; --i)
        if (Items.at(i).Code == code)
            return i;
    // A missing code gives 0, which is also the index of the first unit, so callers cannot tell
    // the two apart from the result alone.
    return 0;
}
