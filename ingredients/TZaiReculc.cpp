/*
 * Rewrites the amount to prepare (Junbi) of every diary, set-menu and food line whose food is on
 * the change list w_chg_zai, then empties that list, all in one transaction on the given
 * connection. Reculc calls Pending first, so an empty list returns true with no transaction and no
 * progress calls. Otherwise progress gets begin(5), then five step calls: one after the
 * transaction opens and one after each of the four statements. Every exit after begin also calls
 * end.
 */
#include "ingredients/TZaiReculc.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The amount to prepare of a line from its net amount and the change list's ratios.
QString updateOf(const QString &table)
{
    // Net amount over the kept share, times 100/Wca. Example: Syoumi 80, Ref 20, Wca 50 gives 80 /
    // 0.8 = 100, then 100 × 2 = 200. A Wca of 0 or below leaves the factor at 1. Requiring c.Ref <
    // 100 skips lines whose divisor would be 0 or negative, so those lines keep their Junbi.
    return QStringLiteral("UPDATE ") + table
           + QStringLiteral(" SET Junbi = (") + table
           + QStringLiteral(".Syoumi / ((100 - c.Ref) / 100.0)) * (CASE WHEN c.Wca > 0 THEN 100.0 / c.Wca ELSE 1 END) "
                            "FROM w_chg_zai AS c WHERE c.PecNo = ")
           + table + QStringLiteral(".PecNo AND c.Ref < 100");
}

} // namespace

bool TZaiReculc::Pending(VTConnection &rw, int *pending, QString *error)
{
    QSqlQuery q(rw.db());
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM w_chg_zai")) || !q.next()) {
        VTErr::log(QStringLiteral("TZaiSct.ReCulc w_chg_zai-TableOpen-Error"));
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *pending = q.value(0).toInt();
    return true;
}

bool TZaiReculc::Reculc(VTConnection &rw, int *lines, QString *error, const Progress &progress)
{
    *lines = 0;
    int pending = 0;
    if (!Pending(rw, &pending, error))
        return false;
    if (pending == 0)
        return true;
    if (progress.begin)
        progress.begin(5);
    // These helpers hold progress by reference, so the caller's Progress must outlive this call.
    // Each callback is optional.
    auto step = [&progress]() {
        if (progress.step)
            progress.step();
    };
    auto done = [&progress](bool ok) {
        if (progress.end)
            progress.end();
        return ok;
    };
    if (!rw.BeginTrans()) {
        VTErr::log(QStringLiteral("TZaiSct.ReCulc w_chg_zai-TableOpen-Error"));
        if (error)
            *error = rw.db().lastError().text();
        return done(false);
    }
    step();
    struct Statement
    {
        QString sql;
        QString logLine;
    };
    const Statement statements[] = {
        {updateOf(QStringLiteral("D_Ry_s")), QStringLiteral("TZaiSct.ReCulc--D_Ry_s-ADOCommandExecute ERR!")},
        {updateOf(QStringLiteral("Ko_Lib_Ry_s")), QStringLiteral("TZaiSct.ReCulc--Ko_Lib_ry_s-ADOCommandExecute ERR!")},
        {updateOf(QStringLiteral("Ry_Lib_s")), QStringLiteral("TZaiSct.ReCulc--Ry_Lib_s-ADOCommandExecute ERR!")},
        {QStringLiteral("DELETE FROM w_chg_zai"), QStringLiteral("TZaiSct.ReCulc--w_chg_Zai Delete-ADOCommandExecute ERR!")},
    };
    int rewritten = 0;
    for (const Statement &s : statements) {
        QSqlQuery q(rw.db());
        if (!q.exec(s.sql)) {
            const QString detail = q.lastError().text();
            rw.RollbackTrans();
            VTErr::log(s.logLine);
            if (error)
                *error = detail;
            return done(false);
        }
        // Only the three UPDATEs count toward *lines. The rows removed by the DELETE are
        // change-list entries, not lines.
        if (!s.sql.startsWith(QStringLiteral("DELETE")))
            rewritten += q.numRowsAffected();
        step();
    }
    // A failed commit rolls back, so the change list survives and a later call can retry the
    // recalculation.
    if (!rw.CommitTrans()) {
        const QString detail = rw.db().lastError().text();
        rw.RollbackTrans();
        VTErr::log(QStringLiteral("TZaiSct.ReCulc--w_chg_Zai Delete-ADOCommandExecute ERR!"));
        if (error)
            *error = detail;
        return done(false);
    }
    *lines = rewritten;
    return done(true);
}
