/*
 * Builds the nutrient catalogue from the NutritionPropertys table, provides lookups and SELECT
 * column lists over it, and writes the Visible flags back to ColName. One catalogue can be
 * registered process-wide with setInstance and fetched with instance; registering only stores the
 * pointer and does not take ownership. Entries are appended in query order, each stamped with its
 * position. Only column names found in NutrientColumns are taken, since they later go into SQL
 * text.
 */
#include "core/TNutritionPropertys.h"

#include "core/NutrientColumns.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
TNutritionPropertys *g_catalogue = nullptr;
}

TNutritionPropertys *TNutritionPropertys::instance()
{
    return g_catalogue;
}

void TNutritionPropertys::setInstance(TNutritionPropertys *catalogue)
{
    g_catalogue = catalogue;
}

TNutritionPropertys::TNutritionPropertys(QSqlDatabase readConnection)
{
    QSqlQuery q(readConnection);
    q.setForwardOnly(true);
    // If the query fails, the catalogue stays empty and loaded() stays false.
    if (!q.exec(QStringLiteral(
            "SELECT Col, Name, Format, Digit, Visible, PName1, PName2, PName3, PTanni FROM NutritionPropertys"))) {
        VTErr::log(QStringLiteral("TNutritionPropertys.Create-ADODataSet[NutritionPropertys]Open ERR!"));
        return;
    }
    while (q.next()) {
        const QString col = q.value(0).toString();
        // Column names go into SQL text everywhere: only known columns are taken.
        if (!NutrientColumns::isKnown(col)) {
            VTErr::log(QStringLiteral("TNutritionPropertys.Create-ADODataSet[NutritionPropertys]Reading ERR!"));
            continue;
        }
        auto *p = new NutritionProperty;
        p->FieldName = col;
        p->Name = q.value(1).toString();
        p->Format = q.value(2).toString();
        p->Digit = q.value(3).toInt();
        p->Visible = q.value(4).toInt() != 0;
        p->PName1 = q.value(5).toString();
        p->PName2 = q.value(6).toString();
        p->PName3 = q.value(7).toString();
        p->PTanni = q.value(8).toString();
        // Index is taken before Add, so it equals the entry's position, starting at 0; a skipped
        // unknown column leaves no gap.
        p->Index = Count();
        Add(p);
        if (p->Visible)
            ++m_visibles;
    }
    // If a read error occurs after some rows, those rows are kept but loaded() stays false.
    if (q.lastError().isValid()) {
        VTErr::log(QStringLiteral("TNutritionPropertys.Create-ADODataSet[NutritionPropertys]Reading ERR!"));
        return;
    }
    m_loaded = true;
}

NutritionProperty *TNutritionPropertys::NameGet(const QString &name) const
{
    for (NutritionProperty *p : *this) {
        if (p->FieldName == name)
            return p;
    }
    return nullptr;
}

QString TNutritionPropertys::SELECTQCode(const QString &head) const
{
    QStringList cols;
    cols.reserve(Count());
    for (const NutritionProperty *p : *this)
        cols.append(head.isEmpty() ? p->FieldName : head + u'.' + p->FieldName);
    return cols.join(QStringLiteral(", "));
}

QStringList TNutritionPropertys::fieldNames() const
{
    QStringList cols;
    for (const NutritionProperty *p : *this)
        cols.append(p->FieldName);
    return cols;
}

bool TNutritionPropertys::SaveVisibility(VTConnection &rw) const
{
    QSqlQuery check(rw.db());
    if (!check.exec(QStringLiteral("SELECT count(*) FROM ColName"))) {
        VTErr::log(QStringLiteral("TConfigForm.Save-TableOpen-Error"));
        return false;
    }
    // The probe only proves that ColName is readable, and its statement is finished before the
    // transaction starts.
    check.finish();
    if (!rw.BeginTrans()) {
        VTErr::log(QStringLiteral("TConfigForm.Save-TableOpen-Error"));
        return false;
    }
    QSqlQuery u(rw.db());
    u.prepare(QStringLiteral("UPDATE ColName SET Visible = ? WHERE Col = ?"));
    for (const NutritionProperty *p : *this) {
        // Bind values are appended again for each exec of the one prepared UPDATE. An entry
        // without a ColName row updates nothing and is not treated as an error.
        u.addBindValue(p->Visible ? 1 : 0);
        u.addBindValue(p->FieldName);
        if (!u.exec()) {
            // The first failed UPDATE rolls back all the earlier ones, so no partial set of flags
            // is stored.
            rw.RollbackTrans();
            VTErr::log(QStringLiteral("TConfigForm.Save-WriteError"));
            return false;
        }
    }
    if (!rw.CommitTrans()) {
        rw.RollbackTrans();
        VTErr::log(QStringLiteral("TConfigForm.Save-WriteError"));
        return false;
    }
    return true;
}
