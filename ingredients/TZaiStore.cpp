/*
 * Reads, checks, writes and deletes foods of the master Zmst, together with their units (tan_m),
 * published markers (ZmstMark) and change-list entries (w_chg_zai). Load fills a TZaiFood from
 * Zmst and its units; LoadStandard overlays the standard copy Zmst2 and its markers. Save runs
 * Check, then inside one transaction checks that the food number is free, numbers a new food,
 * refuses to drop units still in use, and writes the row, markers, change-list entry and units
 * before committing. Delete and SetGroup each work on several foods in a single transaction.
 */
#include "ingredients/TZaiStore.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/VTCommon.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"
#include "ingredients/TTanUnits.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Always returns false, so callers can return it directly. With an empty detail, the log line
// itself becomes the error text.
bool fail(QString *error, const QString &logLine, const QString &detail)
{
    VTErr::log(logLine);
    setError(error, detail.isEmpty() ? logLine : detail);
    return false;
}

// A failure inside a transaction: rolled back, then reported.
bool failRolledBack(VTConnection &rw, QString *error, const QString &logLine, const QString &detail)
{
    // Rolls back before logging, so the error is reported with the transaction already closed.
    rw.RollbackTrans();
    return fail(error, logLine, detail);
}

// Binds by position in list order. Returns false on a failed prepare as well as a failed exec;
// either way the reason stays in q.lastError().
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

// The nutrient columns of the catalogue that the master is known to have, in catalogue order.
QStringList columnsOf(const TNutritionPropertys &catalogue)
{
    QStringList cols;
    for (int i = 0; i < catalogue.Count(); ++i)
        if (NutrientColumns::isKnown(catalogue.Get(i)->FieldName))
            cols.append(catalogue.Get(i)->FieldName);
    return cols;
}

// The value as stored: whole numbers for entries without decimals, otherwise rounded to the entry's.
double storedValue(const TNutritionPropertys &catalogue, const QString &col, double v)
{
    const NutritionProperty *p = catalogue.NameGet(col);
    // A column with no catalogue entry is rounded with 2 as its digit setting.
    return VTCommon::Rounding(p ? p->Digit : 2, v);
}

bool readFood(QSqlDatabase db, const TNutritionPropertys &catalogue, const QString &table, int pecNo, TZaiFood *rec,
              bool *found, QString *error)
{
    const QStringList cols = columnsOf(catalogue);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The nine fixed columns come first, so nutrient i of cols sits at result index 9 + i.
    QString select = QStringLiteral("SELECT PecNo, Code, Name, D_S, syou_cd, tou_cd, zin_cd, Ref, Wca");
    for (const QString &c : cols)
        select += QStringLiteral(", ") + c;
    if (!run(q, select + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE PecNo = ?"), {pecNo})) {
        setError(error, q.lastError().text());
        return false;
    }
    *found = q.next();
    // A missing row is still success unless stepping ended in an error; *found tells the two cases
    // apart.
    if (!*found)
        return !q.lastError().isValid();
    rec->Code = q.value(1).toString();
    rec->Name = q.value(2).toString();
    // Any stored value other than 1, NULL included, is read as 2, so D_S always passes Check's
    // 1-or-2 rule.
    rec->D_S = q.value(3).toInt() == 1 ? 1 : 2;
    rec->syou_cd = q.value(4).toInt();
    rec->tou_cd = q.value(5).toInt();
    rec->zin_cd = q.value(6).toInt();
    rec->Ref = q.value(7).toDouble();
    rec->Wca = q.value(8).toDouble();
    rec->Values.clear();
    for (int i = 0; i < cols.size(); ++i)
        rec->Values.insert(cols[i], q.value(9 + i).toDouble());
    return true;
}

// The published markers of a standard food, by nutrient column (only columns the master has).
bool readStandardMarks(QSqlDatabase db, int pecNo, QHash<QString, QString> *marks, QString *error)
{
    marks->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Markers are keyed by food number: the rows are found through the Code of the Zmst2 row that
    // has this PecNo.
    if (!run(q,
             QStringLiteral("SELECT ZmstMark2.Col, ZmstMark2.Mark FROM ZmstMark2 INNER JOIN Zmst2 ON Zmst2.Code = ZmstMark2.Code "
                            "WHERE Zmst2.PecNo = ?"),
             {pecNo})) {
        setError(error, q.lastError().text());
        return false;
    }
    while (q.next()) {
        const QString col = q.value(0).toString();
        const QString mark = q.value(1).toString();
        if (NutrientColumns::isKnown(col) && !mark.isEmpty())
            marks->insert(col, mark);
    }
    // Tells an error while stepping apart from the plain end of the rows.
    if (q.lastError().isValid()) {
        setError(error, q.lastError().text());
        return false;
    }
    return true;
}

// Returns the first problem's message, or an empty string when the units are acceptable. A code of
// 0 or below is reported as a duplicate. Each unit's name and weight go through TTanUnits::Check.
// Codes 1 and 2 (g and kg) must both remain.
QString unitsProblem(const QList<TTaniRec> &units)
{
    QSet<int> codes;
    for (const TTaniRec &u : units) {
        if (codes.contains(u.cd) || u.cd <= 0)
            return QStringLiteral("単位コードが重複しています。");
        codes.insert(u.cd);
        QString message;
        if (TTanUnits::Check(u.tan, TTanUnits::WeightText(u.jyuuryou), &message) != TTanUnits::tfNone)
            return message;
    }
    if (!codes.contains(1) || !codes.contains(2))
        return QStringLiteral("単位「g」と「kg」は削除できません。");
    return QString();
}

} // namespace

QList<TTaniRec> TZaiFood::DefaultUnits(const QString &code, int pecNo)
{
    // The g and kg units with codes 1 and 2, which unitsProblem requires every food to keep.
    return {{code, pecNo, 1, QStringLiteral("g"), 1.0, 1}, {code, pecNo, 2, QStringLiteral("kg"), 1000.0, 2}};
}

bool TZaiStore::Load(QSqlDatabase db, const TNutritionPropertys &catalogue, int pecNo, TZaiFood *rec, QString *error)
{
    bool found = false;
    // Passes readFood's error text on as the detail; only when that text is empty does the log
    // line become the error.
    if (!readFood(db, catalogue, QStringLiteral("Zmst"), pecNo, rec, &found, error))
        return fail(error, QStringLiteral("TFrmZaiEdit.LoadData-DBOpenErr!!"), error ? *error : QString());
    if (!found) {
        setError(error, QStringLiteral("材料が見つかりません（PecNo %1）。").arg(pecNo));
        return false;
    }
    rec->PecNo = pecNo;
    if (!TTanUnits::Units(db, pecNo, &rec->Units, error))
        return fail(error, QStringLiteral("TFrmZaiEdit.LoadTan-DBOpenErr!!"), error ? *error : QString());
    // A food with no stored units gets g and kg, so the record always carries the two units that
    // Check requires.
    if (rec->Units.isEmpty())
        rec->Units = TZaiFood::DefaultUnits(rec->Code, pecNo);
    return true;
}

bool TZaiStore::LoadStandard(QSqlDatabase db, const TNutritionPropertys &catalogue, int pecNo, TZaiFood *rec,
                             bool *found, QString *error)
{
    // Reads into a copy, so a read failure or a missing standard leaves *rec untouched. On success
    // the Zmst2 fields and markers replace the record's, while its PecNo and units stay.
    TZaiFood standard = *rec;
    if (!readFood(db, catalogue, QStringLiteral("Zmst2"), pecNo, &standard, found, error))
        return fail(error, QStringLiteral("TFrmZaiEdit.Reset-DBOpenErr!!"), error ? *error : QString());
    if (*found) {
        QHash<QString, QString> marks;
        if (!readStandardMarks(db, pecNo, &marks, error))
            return fail(error, QStringLiteral("TFrmZaiEdit.Reset-DBOpenErr!!"), error ? *error : QString());
        standard.Marks = marks;
        standard.PecNo = rec->PecNo;
        standard.Units = rec->Units;
        *rec = standard;
    }
    return true;
}

// Pads to five digits. For example, " 42 " becomes "00042" and "" stays "". Text that is not a
// number, a negative number or more than five characters (such as "abc", "-3" or "123456") becomes
// "00000".
QString TZaiStore::CodeText(const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QString();
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok || n < 0 || t.size() > 5)
        return QStringLiteral("00000");
    return QStringLiteral("%1").arg(n, 5, 10, QChar(u'0'));
}

bool TZaiStore::CodeInUse(QSqlDatabase db, const QString &code, int exceptPecNo, bool *used, QString *error)
{
    QSqlQuery q(db);
    // PecNo <> exceptPecNo leaves out the food being edited, so keeping its own number does not
    // count as a clash.
    if (!run(q, QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE Code = ? AND PecNo <> ?"), {code, exceptPecNo}) || !q.next())
        return fail(error, QStringLiteral("TFrmZaiEdit.CheckExisting-DBOpenErr!!"), q.lastError().text());
    *used = q.value(0).toInt() > 0;
    return true;
}

bool TZaiStore::GroupExists(QSqlDatabase db, Group group, int code)
{
    // Picked by position with the Group value, so this order must match grFood, grDiabetes,
    // grKidney.
    static const QString sql[] = {QStringLiteral("SELECT COUNT(*) FROM bun_m WHERE syou_cd = ?"),
                                  QStringLiteral("SELECT COUNT(*) FROM tounyou_m WHERE tou_cd = ?"),
                                  QStringLiteral("SELECT COUNT(*) FROM zin_m WHERE zin_cd = ?")};
    QSqlQuery q(db);
    // A failed query reads as a group that does not exist, which Check reports as Msg19.
    return run(q, sql[group], {code}) && q.next() && q.value(0).toInt() > 0;
}

QString TZaiStore::Check(QSqlDatabase db, const TZaiFood &rec)
{
    static const QRegularExpression fiveDigits(QStringLiteral("^[0-9]{5}$"));
    // Returns the first problem in this order: missing number or name, number format, group codes
    // and D_S, the ratios, the nutrients, then the units. An empty string means the record may be
    // saved.
    if (rec.Code.isEmpty() || rec.Name.trimmed().isEmpty())
        return VTMessages::Msg20;
    if (!fiveDigits.match(rec.Code).hasMatch())
        return QStringLiteral("食品番号は5桁の数字で入力してください。");
    if (!GroupExists(db, grFood, rec.syou_cd) || !GroupExists(db, grDiabetes, rec.tou_cd)
        || !GroupExists(db, grKidney, rec.zin_cd) || (rec.D_S != 1 && rec.D_S != 2))
        return VTMessages::Msg19;
    // Ref must be a whole number from 0 to 99, so 12.5 or 100 is refused. Reculc treats 100 or
    // more as having no amount to prepare.
    if (!std::isfinite(rec.Ref) || rec.Ref < 0 || rec.Ref >= 100 || rec.Ref != std::trunc(rec.Ref))
        return QStringLiteral("廃棄率は0から99までの整数で入力してください。");
    // Wca has no upper limit. A value of 0 passes here, and TZaiReculc then treats it as no weight
    // change.
    if (!std::isfinite(rec.Wca) || rec.Wca < 0 || rec.Wca != std::trunc(rec.Wca))
        return QStringLiteral("重量変化率は0以上の整数で入力してください。");
    for (auto it = rec.Values.cbegin(); it != rec.Values.cend(); ++it) {
        if (!NutrientColumns::isKnown(it.key()))
            return QStringLiteral("栄養素「%1」はありません。").arg(it.key());
        if (!std::isfinite(it.value()))
            return QStringLiteral("栄養素「%1」の値が数値ではありません。").arg(it.key());
    }
    return unitsProblem(rec.Units);
}

bool TZaiStore::UnitUses(QSqlDatabase db, int pecNo, int tanCd, QStringList *uses, QString *error)
{
    // Lists what still uses unit tanCd of this food: food names from Ry_Lib, set-menu names from
    // Ko_Lib, then one diary entry when any diary line does. A single query object is reused for
    // all three statements.
    uses->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q,
             QStringLiteral("SELECT DISTINCT Ry_Lib.Name FROM Ry_Lib_s INNER JOIN Ry_Lib ON Ry_Lib.Code = Ry_Lib_s.Ry "
                            "WHERE Ry_Lib_s.PecNo = ? AND Ry_Lib_s.Tanni = ? ORDER BY Ry_Lib.Name"),
             {pecNo, tanCd})) {
        setError(error, q.lastError().text());
        return false;
    }
    while (q.next())
        uses->append(QStringLiteral("食品「%1」").arg(q.value(0).toString()));
    if (!run(q,
             QStringLiteral("SELECT DISTINCT Ko_Lib.Name FROM Ko_Lib_Ry_s INNER JOIN Ko_Lib ON Ko_Lib.Code = Ko_Lib_Ry_s.Ko "
                            "WHERE Ko_Lib_Ry_s.PecNo = ? AND Ko_Lib_Ry_s.Tanni = ? ORDER BY Ko_Lib.Name"),
             {pecNo, tanCd})) {
        setError(error, q.lastError().text());
        return false;
    }
    while (q.next())
        uses->append(QStringLiteral("セットメニュー「%1」").arg(q.value(0).toString()));
    if (!run(q, QStringLiteral("SELECT COUNT(*) FROM D_Ry_s WHERE PecNo = ? AND Tanni = ?"), {pecNo, tanCd}) || !q.next()) {
        setError(error, q.lastError().text());
        return false;
    }
    if (q.value(0).toInt() > 0)
        uses->append(QStringLiteral("ダイアリー"));
    return true;
}

bool TZaiStore::FoodUsed(QSqlDatabase db, int pecNo, bool *used, QString *error)
{
    QSqlQuery q(db);
    // True when any diary, set-menu or food line refers to the food. The same PecNo is bound once
    // for each EXISTS.
    if (!run(q,
             QStringLiteral("SELECT EXISTS (SELECT 1 FROM D_Ry_s WHERE PecNo = ?) OR EXISTS (SELECT 1 FROM Ko_Lib_Ry_s WHERE PecNo = ?) "
                            "OR EXISTS (SELECT 1 FROM Ry_Lib_s WHERE PecNo = ?)"),
             {pecNo, pecNo, pecNo})
        || !q.next()) {
        setError(error, q.lastError().text());
        return false;
    }
    *used = q.value(0).toBool();
    return true;
}

bool TZaiStore::Save(VTConnection &rw, const TNutritionPropertys &catalogue, TZaiFood *rec,
                     const std::function<int()> &newPecNo, SaveResult *result, QString *error)
{
    *result = SaveResult();
    // Validation runs before the transaction, so an invalid record opens nothing and is not
    // logged.
    const QString problem = Check(rw.db(), *rec);
    if (!problem.isEmpty()) {
        setError(error, problem);
        return false;
    }
    if (!rw.BeginTrans())
        return fail(error, QStringLiteral("TFrmZaiEdit.Save-DBConnection-Error"), rw.db().lastError().text());
    QSqlDatabase db = rw.db();

    // The food number must stay free among the other foods; a number that cannot be checked is not free.
    bool used = false;
    if (!CodeInUse(db, rec->Code, rec->PecNo, &used, error)) {
        rw.RollbackTrans();
        return false;
    }
    if (used) {
        rw.RollbackTrans();
        setError(error, VTMessages::Msg23);
        return false;
    }

    TZaiFood stored;
    bool exists = false;
    // A positive PecNo with no stored row is inserted under that number rather than updated.
    if (rec->PecNo > 0 && !readFood(db, catalogue, QStringLiteral("Zmst"), rec->PecNo, &stored, &exists, error))
        return failRolledBack(rw, error, QStringLiteral("TFrmZaiEdit.Save-Table-Open-Error"), error ? *error : QString());
    int pecNo = rec->PecNo;
    if (pecNo <= 0) {
        // Numbered inside the transaction, above every stored food, so that no other program or window
        // can hand out the same number in between.
        QSqlQuery q(db);
        if (!run(q, QStringLiteral("SELECT COALESCE(MAX(PecNo), 0) FROM Zmst"), {}) || !q.next())
            return failRolledBack(rw, error, QStringLiteral("TFrmZaiEdit.Save-Table-Open-Error"), q.lastError().text());
        const int highest = q.value(0).toInt();
        pecNo = highest + 1;
        // newPecNo is asked again until it gives 0 or less or a number above the highest; the
        // larger of that and highest + 1 wins. For example, with highest 40, answers 12 then 57
        // give 57, and an answer of 0 gives 41.
        if (newPecNo) {
            int n = newPecNo();
            while (n > 0 && n <= highest)
                n = newPecNo();
            pecNo = qMax(pecNo, n);
        }
        result->created = true;
    }

    // Units that stored lines use may not go: the lines would lose their amounts.
    {
        QList<TTaniRec> before;
        // Only a stored food can have lines using its units; for a new food, before stays empty
        // and the check does nothing.
        if (exists && !TTanUnits::Units(db, pecNo, &before, error))
            return failRolledBack(rw, error, QStringLiteral("TZaiEdit.SaveTan-TableOpen-Error"), error ? *error : QString());
        QSet<int> kept;
        for (const TTaniRec &u : rec->Units)
            kept.insert(u.cd);
        for (const TTaniRec &u : before) {
            if (kept.contains(u.cd))
                continue;
            QStringList uses;
            if (!UnitUses(db, pecNo, u.cd, &uses, error))
                return failRolledBack(rw, error, QStringLiteral("TZaiEdit.SaveTan-TableOpen-Error"), error ? *error : QString());
            if (!uses.isEmpty()) {
                rw.RollbackTrans();
                setError(error, QStringLiteral("単位「%1」は%2で使用されているため削除できません。").arg(u.tan, uses.join(u'、')));
                return false;
            }
        }
    }

    const QStringList cols = columnsOf(catalogue);
    QStringList names = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("D_S"), QStringLiteral("syou_cd"),
                         QStringLiteral("tou_cd"), QStringLiteral("zin_cd"), QStringLiteral("Ref"), QStringLiteral("Wca")};
    QVariantList values = {rec->Code, rec->Name.trimmed(), rec->D_S, rec->syou_cd, rec->tou_cd, rec->zin_cd, rec->Ref, rec->Wca};
    for (const QString &c : cols) {
        names.append(c);
        // A nutrient missing from rec->Values is written as 0, and every value is rounded to its
        // entry's digits.
        values.append(storedValue(catalogue, c, rec->Values.value(c, 0)));
    }
    QSqlQuery w(db);
    bool written = false;
    if (exists) {
        QStringList sets;
        for (const QString &n : names)
            sets.append(n + QStringLiteral(" = ?"));
        written = run(w, QStringLiteral("UPDATE Zmst SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE PecNo = ?"),
                      values + QVariantList{pecNo});
    } else {
        // One placeholder for each name plus one for PecNo, matching the bound list that starts
        // with pecNo.
        QStringList marks(names.size() + 1, QStringLiteral("?"));
        written = run(w,
                      QStringLiteral("INSERT INTO Zmst (PecNo, ") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                          + marks.join(QStringLiteral(", ")) + u')',
                      QVariantList{pecNo} + values);
    }
    if (!written)
        return failRolledBack(rw, error, QStringLiteral("TFrmZaiEdit.Save-Write-Error"), w.lastError().text());

    // Set markers, even an empty set, replace the food's markers wholesale. Unset markers leave
    // them to the per-column check below.
    if (rec->Marks) {
        // The markers that come with the values (a reset to the standard) replace the food's.
        if (!run(w, QStringLiteral("DELETE FROM ZmstMark WHERE PecNo = ?"), {pecNo}))
            return failRolledBack(rw, error, QStringLiteral("TFrmZaiEdit.Save-Write-Error"), w.lastError().text());
        for (auto it = rec->Marks->cbegin(); it != rec->Marks->cend(); ++it) {
            if (!NutrientColumns::isKnown(it.key()) || it.value().isEmpty())
                continue;
            if (!run(w, QStringLiteral("INSERT INTO ZmstMark (PecNo, Col, Mark) VALUES (?, ?, ?)"), {pecNo, it.key(), it.value()}))
                return failRolledBack(rw, error, QStringLiteral("TFrmZaiEdit.Save-Write-Error"), w.lastError().text());
        }
    }
    if (exists) {
        // A published marker describes the published value only.
        for (const QString &c : rec->Marks ? QStringList() : cols) {
            // Compares the stored value with the rounded new one. A column whose value is
            // unchanged keeps its marker, and any other column loses it.
            if (stored.Values.value(c) == storedValue(catalogue, c, rec->Values.value(c, 0)))
                continue;
            if (!run(w, QStringLiteral("DELETE FROM ZmstMark WHERE PecNo = ? AND Col = ?"), {pecNo, c}))
                return failRolledBack(rw, error, QStringLiteral("TFrmZaiEdit.Save-Write-Error"), w.lastError().text());
        }
        // A change in either ratio replaces any earlier change-list entry for the food with one
        // carrying the new ratios rounded to whole numbers, for TZaiReculc to apply later.
        result->ratiosChanged = stored.Ref != rec->Ref || stored.Wca != rec->Wca;
        if (result->ratiosChanged) {
            if (!run(w, QStringLiteral("DELETE FROM w_chg_zai WHERE PecNo = ?"), {pecNo}))
                return failRolledBack(rw, error, QStringLiteral("TZaiEdit.Save w_chg_zai-TableOpen-Error"), w.lastError().text());
            if (!run(w, QStringLiteral("INSERT INTO w_chg_zai (Z_Code, PecNo, Ref, Wca) VALUES (?, ?, ?, ?)"),
                     {rec->Code, pecNo, qRound(rec->Ref), qRound(rec->Wca)}))
                return failRolledBack(rw, error, QStringLiteral("TZaiEdit.Save w_chg_zai-Write-Error"), w.lastError().text());
        }
    }

    // Units are replaced wholesale. All rows are deleted, then every unit in rec->Units is
    // inserted under the current Code, so a changed food number carries into tan_m.
    if (!run(w, QStringLiteral("DELETE FROM tan_m WHERE PecNo = ?"), {pecNo}))
        return failRolledBack(rw, error, QStringLiteral("TZaiEdit.SaveTan--DeleteQueryExeCute-ADOCommandExecute ERR!"),
                              w.lastError().text());
    for (const TTaniRec &u : rec->Units) {
        if (!run(w, QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) VALUES (?, ?, ?, ?, ?, ?)"),
                 {rec->Code, pecNo, u.cd, u.tan, u.jun, u.jyuuryou}))
            return failRolledBack(rw, error, QStringLiteral("TZaiEdit.SaveTan-Write-Error"), w.lastError().text());
    }
    if (!rw.CommitTrans())
        return failRolledBack(rw, error, QStringLiteral("TFrmZaiEdit.Save-Write-Error"), db.lastError().text());
    // The record is updated only after the commit, so a failed save leaves rec->PecNo and the
    // units as they were and can be retried.
    rec->PecNo = pecNo;
    for (TTaniRec &u : rec->Units) {
        u.PecNo = pecNo;
        u.syoku_cd = rec->Code;
    }
    return true;
}

bool TZaiStore::Delete(VTConnection &rw, const QList<int> &pecNos, QList<int> *deleted, QList<int> *refused, QString *error)
{
    deleted->clear();
    refused->clear();
    if (!rw.BeginTrans())
        return fail(error, QStringLiteral("ZaiSct-DeleteQueryExeCute-ADOConnection ERR!"), rw.db().lastError().text());
    QSqlDatabase db = rw.db();
    QSqlQuery q(db);
    // Foods still in use go to *refused and keep all their rows. Every other food loses its Zmst,
    // tan_m, ZmstMark and w_chg_zai rows.
    for (int pecNo : pecNos) {
        bool used = false;
        if (!FoodUsed(db, pecNo, &used, error)) {
            rw.RollbackTrans();
            // Everything rolls back, so *deleted is emptied, while *refused keeps the foods
            // collected so far.
            deleted->clear();
            return fail(error, QStringLiteral("ZaiSct-DeleteQueryExeCute-ADOCommandExecute ERR!"), error ? *error : QString());
        }
        if (used) {
            refused->append(pecNo);
            continue;
        }
        for (const QString &table : {QStringLiteral("Zmst"), QStringLiteral("tan_m"), QStringLiteral("ZmstMark"), QStringLiteral("w_chg_zai")}) {
            if (!run(q, QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE PecNo = ?"), {pecNo})) {
                deleted->clear();
                return failRolledBack(rw, error, QStringLiteral("ZaiSct-DeleteQueryExeCute-ADOCommandExecute ERR!"), q.lastError().text());
            }
        }
        deleted->append(pecNo);
    }
    if (!rw.CommitTrans()) {
        deleted->clear();
        return failRolledBack(rw, error, QStringLiteral("ZaiSct-DeleteQueryExeCute-ADOCommandExecute ERR!"), db.lastError().text());
    }
    return true;
}

bool TZaiStore::SetGroup(VTConnection &rw, const QList<int> &pecNos, Group group, int code, QString *error)
{
    // The code is checked once, before the transaction, so an unknown code changes nothing. A
    // PecNo with no row updates nothing and raises no error.
    if (!GroupExists(rw.db(), group, code)) {
        setError(error, QStringLiteral("分類コード %1 はありません。").arg(code));
        return false;
    }
    static const QString column[] = {QStringLiteral("syou_cd"), QStringLiteral("tou_cd"), QStringLiteral("zin_cd")};
    if (!rw.BeginTrans()) {
        setError(error, rw.db().lastError().text());
        return false;
    }
    QSqlQuery q(rw.db());
    for (int pecNo : pecNos) {
        // The column name comes from the fixed array, so only the code and PecNo are bound values.
        if (!run(q, QStringLiteral("UPDATE Zmst SET ") + column[group] + QStringLiteral(" = ? WHERE PecNo = ?"), {code, pecNo})) {
            setError(error, q.lastError().text());
            rw.RollbackTrans();
            return false;
        }
    }
    if (!rw.CommitTrans()) {
        setError(error, rw.db().lastError().text());
        rw.RollbackTrans();
        return false;
    }
    return true;
}
