#include "ingredients/TMasterUpdate.h"

#include "core/NutrientColumns.h"
#include "core/SchemaScript.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTSqlDialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Tables whose rows refer to a food by record number. The key columns of some include PecNo, so a
// renumbering goes through negative values first and never collides with a number not yet moved.
const char *const kReferringTables[] = {
    "Ry_Lib_s", "Ko_Lib_Ry_s", "D_Ry_s", "w_Ko_Lib_Ry_s", "w_D_Ry_s", "w_CalcData",
    "tan_m", "w_chg_zai", "ZmstMark",
};

bool step(VTConnection &rw, const QString &sql, const QString &what, TMasterUpdate::Result &r)
{
    QString err;
    if (!rw.exec(sql, &err)) {
        r.error = what + QStringLiteral(": ") + err;
        return false;
    }
    return true;
}

// Anywhere a bare name reaches: the session's own tables first, then every data database.
bool tableExists(VTConnection &rw, const QString &name)
{
    if (VTSqlDialect::isServer(rw.db()))
        return VTSqlDialect::tableExists(rw.db(), name);
    QSqlQuery q(rw.db());
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_table_list WHERE name = ? COLLATE NOCASE"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

qint64 scalar(VTConnection &rw, const QString &sql)
{
    QSqlQuery q(rw.db());
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// The group codes each standard food had before this update, in the temporary vt_prevgroups: the record of the
// codes the master last took (Zmst2Groups), and for a food the record lacks (data made before there was
// one) the standard row as it stands now. Called before a delivery replaces Zmst2.
bool rememberPreviousGroups(VTConnection &rw, TMasterUpdate::Result &r)
{
    const QString what = QStringLiteral("previous groups");
    if (!step(rw, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS vt_prevgroups (Code TEXT PRIMARY KEY, syou_cd INTEGER, "
                                 "tou_cd INTEGER, zin_cd INTEGER)"),
              what, r)
        || !step(rw, QStringLiteral("DELETE FROM vt_prevgroups"), what, r)
        || !step(rw, QStringLiteral("INSERT INTO vt_prevgroups (Code, syou_cd, tou_cd, zin_cd) "
                                    "SELECT Code, syou_cd, tou_cd, zin_cd FROM Zmst2 WHERE Code IS NOT NULL "
                                    "ON CONFLICT DO NOTHING"),
                 what, r))
        return false;
    if (tableExists(rw, QStringLiteral("Zmst2Groups"))
        && !step(rw, QStringLiteral("INSERT INTO vt_prevgroups (Code, syou_cd, tou_cd, zin_cd) "
                                    "SELECT Code, syou_cd, tou_cd, zin_cd FROM Zmst2Groups WHERE Code IS NOT NULL "
                                    "ON CONFLICT (Code) DO UPDATE SET syou_cd = excluded.syou_cd, "
                                    "tou_cd = excluded.tou_cd, zin_cd = excluded.zin_cd"),
                 what, r))
        return false;
    return true;
}

} // namespace

int TMasterUpdate::DigitForFormat(const QString &format, int previous)
{
    if (format == QStringLiteral("0.00"))
        return 2;
    if (format == QStringLiteral("0.0"))
        return 1;
    if (format == QStringLiteral("0"))
        return 0;
    return previous;
}

TMasterUpdate::Result TMasterUpdate::Run(VTConnection &rw, const Progress &progress)
{
    Result r;
    if (!rw.BeginTrans()) {
        r.error = QStringLiteral("the update cannot start a transaction");
        return r;
    }
    if (!rememberPreviousGroups(rw, r) || !runSteps(rw, r, progress) || !rw.CommitTrans()) {
        rw.RollbackTrans();
        if (r.error.isEmpty())
            r.error = QStringLiteral("the update could not be committed");
        return r;
    }
    r.ok = true;
    return r;
}

TMasterUpdate::Result TMasterUpdate::DeliverAndRun(VTConnection &rw, const QString &updateDir, const Progress &progress)
{
    Result r;
    const QStringList required = {QStringLiteral("Zmst2.csv"), QStringLiteral("tan_m2.csv"), QStringLiteral("ColName2.csv")};
    for (const QString &f : required) {
        if (!QFileInfo::exists(updateDir + u'/' + f)) {
            r.error = QStringLiteral("%1: %2 is missing").arg(QDir::toNativeSeparators(updateDir), f);
            return r;
        }
    }
    if (!rw.BeginTrans()) {
        r.error = QStringLiteral("the update cannot start a transaction");
        return r;
    }
    auto fail = [&](const QString &why) {
        rw.RollbackTrans();
        r.ok = false;
        r.error = why;
        return r;
    };
    // The standard rows about to be replaced tell which group codes the user never changed.
    if (!rememberPreviousGroups(rw, r))
        return fail(r.error);
    QStringList tables = {QStringLiteral("Zmst2"), QStringLiteral("tan_m2"), QStringLiteral("ColName2")};
    const bool marks = QFileInfo::exists(updateDir + QStringLiteral("/ZmstMark2.csv"));
    if (marks)
        tables.append(QStringLiteral("ZmstMark2"));
    for (const QString &t : std::as_const(tables)) {
        QString err;
        if (!rw.exec(QStringLiteral("DELETE FROM %1").arg(t), &err))
            return fail(t + QStringLiteral(": ") + err);
        const int n = SchemaScript::loadCsv(rw, updateDir + u'/' + t + QStringLiteral(".csv"), t, &err);
        if (n < 0)
            return fail(err);
        if (n == 0 && t != QStringLiteral("ZmstMark2"))
            return fail(QStringLiteral("%1.csv holds no rows").arg(t));
        if (progress)
            progress(QStringLiteral("%1: %2").arg(t).arg(n));
    }
    if (scalar(rw, QStringLiteral("SELECT count(*) FROM Zmst2 WHERE Code IS NULL OR length(Code) <> 5")) != 0)
        return fail(QStringLiteral("Zmst2.csv: a food without a five-digit food number"));
    if (!runSteps(rw, r, progress))
        return fail(r.error);
    if (!rw.CommitTrans())
        return fail(QStringLiteral("the update could not be committed"));
    r.ok = true;
    return r;
}

bool TMasterUpdate::runSteps(VTConnection &rw, Result &r, const Progress &progress)
{
    auto said = [&](const QString &s) {
        if (progress)
            progress(s);
    };

    // Decimals of the catalogue follow its formats.
    {
        QSqlQuery q(rw.db());
        if (!q.exec(QStringLiteral("SELECT \"No\", Format FROM ColName ORDER BY ") + VTSqlDialect::rowId(rw.db()))) {
            r.error = QStringLiteral("ColName: ") + q.lastError().text();
            return false;
        }
        QList<QPair<qlonglong, int>> digits;
        int previous = 0;
        while (q.next()) {
            if (q.value(1).isNull())
                continue;
            previous = DigitForFormat(q.value(1).toString(), previous);
            digits.append({q.value(0).toLongLong(), previous});
        }
        q.finish();
        QSqlQuery u(rw.db());
        u.prepare(QStringLiteral("UPDATE ColName SET Digit = ? WHERE \"No\" = ?"));
        for (const auto &[no, digit] : std::as_const(digits)) {
            u.addBindValue(digit);
            u.addBindValue(no);
            if (!u.exec()) {
                r.error = QStringLiteral("ColName: ") + u.lastError().text();
                return false;
            }
        }
        said(QStringLiteral("ColName"));
    }

    const QString nutrients = NutrientColumns::standard().join(QStringLiteral(", "));
    const QString zmst2Nutrients = QStringLiteral("Zmst2.") + NutrientColumns::standard().join(QStringLiteral(", Zmst2."));

    // New foods by food number, with temporary record numbers far below any real one; they sort first.
    if (!step(rw, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS vt_newfoods (Code TEXT PRIMARY KEY)"), QStringLiteral("new foods"), r)
        || !step(rw, QStringLiteral("DELETE FROM vt_newfoods"), QStringLiteral("new foods"), r)
        || !step(rw, QStringLiteral("INSERT INTO vt_newfoods (Code) SELECT DISTINCT Zmst2.Code FROM Zmst2 "
                                    "WHERE NOT EXISTS (SELECT 1 FROM Zmst WHERE Zmst.Code = Zmst2.Code)"),
                 QStringLiteral("new foods"), r)
        || !step(rw,
                 QStringLiteral("INSERT INTO Zmst (Code, PecNo, FindNo, syou_cd, tou_cd, zin_cd, Name, D_S, Ref, %1, Wca, ManCD, Text) "
                                "SELECT Zmst2.Code, -1000000 - Zmst2.PecNo, Zmst2.FindNo, Zmst2.syou_cd, Zmst2.tou_cd, "
                                "Zmst2.zin_cd, Zmst2.Name, Zmst2.D_S, Zmst2.Ref, %2, Zmst2.Wca, 0, Zmst2.Text "
                                "FROM Zmst2 WHERE Zmst2.Code IN (SELECT Code FROM vt_newfoods)")
                     .arg(nutrients, zmst2Nutrients),
                 QStringLiteral("Zmst (new foods)"), r))
        return false;
    r.addedFoods = int(scalar(rw, QStringLiteral("SELECT count(*) FROM vt_newfoods")));
    said(QStringLiteral("Zmst: +%1").arg(r.addedFoods));

    // Record numbers 1, 2, 3 ... in record-number order (the new foods first), remembered as a map.
    if (!step(rw, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS vt_pecmap (old INTEGER PRIMARY KEY, new INTEGER NOT NULL UNIQUE)"),
              QStringLiteral("renumbering"), r)
        || !step(rw, QStringLiteral("DELETE FROM vt_pecmap"), QStringLiteral("renumbering"), r)
        || !step(rw, QStringLiteral("INSERT INTO vt_pecmap (old, new) SELECT PecNo, row_number() OVER (ORDER BY PecNo) FROM Zmst"),
                 QStringLiteral("renumbering"), r))
        return false;

    auto renumber = [&](const QString &table) {
        return step(rw,
                    QStringLiteral("UPDATE %1 SET PecNo = -(SELECT new FROM vt_pecmap WHERE old = %1.PecNo) "
                                   "WHERE PecNo IN (SELECT old FROM vt_pecmap) AND PecNo > 0")
                        .arg(table),
                    table, r)
               && step(rw, QStringLiteral("UPDATE %1 SET PecNo = -PecNo WHERE PecNo < 0 AND PecNo > -1000000").arg(table), table, r);
    };
    // Zmst itself: the new foods' temporary numbers are negative, so they are moved in one pass.
    if (!step(rw, QStringLiteral("UPDATE Zmst SET PecNo = -(SELECT new FROM vt_pecmap WHERE old = Zmst.PecNo)"), QStringLiteral("Zmst"), r)
        || !step(rw, QStringLiteral("UPDATE Zmst SET PecNo = -PecNo"), QStringLiteral("Zmst"), r))
        return false;
    for (const char *t : kReferringTables) {
        const QString table = QString::fromLatin1(t);
        if (tableExists(rw, table) && !renumber(table))
            return false;
    }
    said(QStringLiteral("PecNo"));

    // Units of foods that have none yet, under their own food number and the food's new record number.
    const qint64 unitsBefore = scalar(rw, QStringLiteral("SELECT count(*) FROM tan_m"));
    if (!step(rw,
              QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) "
                             "SELECT tan_m2.Z_Code, (SELECT min(Zmst.PecNo) FROM Zmst WHERE Zmst.Code = tan_m2.Z_Code), "
                             "tan_m2.tan_cd, tan_m2.tan, tan_m2.jun, tan_m2.jyuuryou FROM tan_m2 "
                             "WHERE NOT EXISTS (SELECT 1 FROM tan_m WHERE tan_m.Z_Code = tan_m2.Z_Code) "
                             "AND EXISTS (SELECT 1 FROM Zmst WHERE Zmst.Code = tan_m2.Z_Code)"),
              QStringLiteral("tan_m"), r))
        return false;
    r.addedUnits = int(scalar(rw, QStringLiteral("SELECT count(*) FROM tan_m")) - unitsBefore);
    said(QStringLiteral("tan_m: +%1").arg(r.addedUnits));

    // Markers of the published tables for the new foods.
    if (!step(rw,
              QStringLiteral("INSERT INTO ZmstMark (PecNo, Col, Mark) SELECT Zmst.PecNo, ZmstMark2.Col, ZmstMark2.Mark "
                             "FROM ZmstMark2 INNER JOIN Zmst ON Zmst.Code = ZmstMark2.Code "
                             "WHERE Zmst.Code IN (SELECT Code FROM vt_newfoods) ON CONFLICT DO NOTHING"),
              QStringLiteral("ZmstMark"), r))
        return false;

    // Catalogue headings, and group codes of every food the standard tables know.
    if (!step(rw,
              QStringLiteral("UPDATE ColName SET Name = ColName2.Name, PName1 = ColName2.PName1, PName2 = ColName2.PName2, "
                             "PName3 = ColName2.PName3 FROM ColName2 WHERE ColName.\"No\" = ColName2.\"No\""),
              QStringLiteral("ColName"), r)
        || !step(rw,
                 // A group code still equal to the standard's previous one was never changed by the user and
                 // takes the new standard code (corrections reach installed data); a code the user changed
                 // stays. A food the previous standard did not have is the user's own and keeps its codes.
                 QStringLiteral("UPDATE Zmst SET "
                                "syou_cd = CASE WHEN Zmst.syou_cd IS NOT DISTINCT FROM p.syou_cd THEN Zmst2.syou_cd ELSE Zmst.syou_cd END, "
                                "tou_cd = CASE WHEN Zmst.tou_cd IS NOT DISTINCT FROM p.tou_cd THEN Zmst2.tou_cd ELSE Zmst.tou_cd END, "
                                "zin_cd = CASE WHEN Zmst.zin_cd IS NOT DISTINCT FROM p.zin_cd THEN Zmst2.zin_cd ELSE Zmst.zin_cd END "
                                "FROM Zmst2 INNER JOIN vt_prevgroups p ON p.Code = Zmst2.Code WHERE Zmst.Code = Zmst2.Code"),
                 QStringLiteral("Zmst (groups)"), r))
        return false;
    // The record of the codes taken is the new standard's from now on.
    if (tableExists(rw, QStringLiteral("Zmst2Groups"))
        && (!step(rw, QStringLiteral("DELETE FROM Zmst2Groups"), QStringLiteral("Zmst2Groups"), r)
            || !step(rw, QStringLiteral("INSERT INTO Zmst2Groups (Code, syou_cd, tou_cd, zin_cd) "
                                        "SELECT Code, syou_cd, tou_cd, zin_cd FROM Zmst2 WHERE Code IS NOT NULL"),
                     QStringLiteral("Zmst2Groups"), r)))
        return false;
    said(QStringLiteral("ColName, groups"));

    // The standard rows take the record number of their food, so that "reset to standard values" finds
    // them; where imports left two foods with one number, the earliest is the standard one.
    if (!step(rw,
              QStringLiteral("UPDATE Zmst2 SET PecNo = -(SELECT min(Zmst.PecNo) FROM Zmst WHERE Zmst.Code = Zmst2.Code) "
                             "WHERE EXISTS (SELECT 1 FROM Zmst WHERE Zmst.Code = Zmst2.Code)"),
              QStringLiteral("Zmst2"), r)
        || !step(rw, QStringLiteral("UPDATE Zmst2 SET PecNo = -PecNo WHERE PecNo < 0"), QStringLiteral("Zmst2"), r)
        || !step(rw, QStringLiteral("UPDATE tan_m2 SET PecNo = -(SELECT min(Zmst.PecNo) FROM Zmst WHERE Zmst.Code = tan_m2.Z_Code) "
                                    "WHERE EXISTS (SELECT 1 FROM Zmst WHERE Zmst.Code = tan_m2.Z_Code)"),
                 QStringLiteral("tan_m2"), r)
        || !step(rw, QStringLiteral("UPDATE tan_m2 SET PecNo = -PecNo WHERE PecNo < 0"), QStringLiteral("tan_m2"), r))
        return false;

    r.foods = int(scalar(rw, QStringLiteral("SELECT count(*) FROM Zmst")));
    return true;
}
