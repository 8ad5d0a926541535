/*
 * Fills and empties the work table w_CalcData with INSERT … SELECT statements on the read-write
 * connection. Each public fill gets the connection, opens a CalcTransaction, empties the table
 * (except the diary-day appends), runs its statement with bound values and commits. Before the
 * commit, any failure returns through fail or run, which log the fixed line and hand the database
 * text back. Amounts become grams per person through perPerson and the unit weight tan_m.jyuuryou.
 * The menu and day-menu statements share the column list kColumns, and the diary days share
 * diaryDaySql.
 */
#include "calculation/TCalcTable.h"

#include "calculation/CalcTransaction.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The column order of every SELECT built on this prefix; such a SELECT must supply exactly these
// 14 values in this order.
const QString kColumns = QStringLiteral(
    "INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, MealName, RSort_no, RCode, RName, "
    "ZSort_no, Z_Code, PecNo, Syoumi) ");

// Grams per person of a line S of a dish W; servings below 1 count as 1.
QString perPerson(const QString &amount)
{
    // The `* 1.0` makes the division floating-point, so that integer amounts are not cut off. For
    // example, 150 over 4 servings gives 37.5, not 37. A NULL Ninzu fails the `>= 1` test and also
    // takes the ELSE branch.
    return QStringLiteral("(%1 * 1.0 / (CASE WHEN W.Ninzu >= 1 THEN W.Ninzu ELSE 1 END))").arg(amount);
}

QString nowText()
{
    // The fills of foods and menus store this time as KDay; only the diary fills store a real day
    // through dayText.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Runs a statement with its values; the two failure lines tell apart a statement that could not be
// prepared and one that failed.
bool run(VTConnection &con, const QString &sql, const QVariantList &values, const QString &prepareFailed,
         const QString &execFailed, QString *error)
{
    bool notPrepared = false;
    QString err;
    // notPrepared chooses which of the two lines is logged. *error is touched only on failure.
    if (con.execBound(sql, values, &err, &notPrepared))
        return true;
    VTErr::log(notPrepared ? prepareFailed : execFailed);
    if (error)
        *error = err;
    return false;
}

// Always returns false, so that a caller can end with `return fail(...)`.
bool fail(const QString &line, const QString &detail, QString *error)
{
    VTErr::log(line);
    if (error)
        *error = detail;
    return false;
}

} // namespace

QString TCalcTable::dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

VTConnection *TCalcTable::connection(QString *error)
{
    // There is no connection when the application object is missing or has no read-write
    // connection. The error text is set only in that case.
    TVortana *app = TVortana::instance();
    VTConnection *con = app ? app->RWCon() : nullptr;
    if (!con && error)
        *error = QStringLiteral("no database connection");
    return con;
}

bool TCalcTable::emptyTable(VTConnection &con, const QString &failureLine, QString *error)
{
    QString err;
    // Removes every row of the table, with no condition.
    if (con.exec(QStringLiteral("DELETE FROM w_CalcData"), &err))
        return true;
    return fail(failureLine, err, error);
}

bool TCalcTable::DeleteCalcTable(QString *error)
{
    const QString line = QStringLiteral("TVTFile-DeleteCalcTable-DeleteQueryExeCute-ADOCommandExecute ERR!");
    VTConnection *con = connection(error);
    // connection has already written its text to *error; it is passed on as the detail, which is
    // empty when the caller gave no error pointer.
    if (!con)
        return fail(line, error ? *error : QString(), error);
    return emptyTable(*con, line, error);
}

bool TCalcTable::InsertFood(int code, QString *error)
{
    const QString createFailed = QStringLiteral("TKyoRyouriFile.InsertCalcTable-ADOCommandCreate ERR!");
    VTConnection *con = connection(error);
    if (!con)
        return fail(createFailed, error ? *error : QString(), error);
    CalcTransaction tx(*con);
    if (!tx.started())
        return fail(createFailed, con->db().lastError().text(), error);
    // Emptying runs inside the transaction, so the old rows are gone only if the insert and the
    // commit succeed as well.
    if (!emptyTable(*con, QStringLiteral("TVTFile-DeleteCalcTable-DeleteQueryExeCute-ADOCommandExecute ERR!"), error))
        return false;
    // Meal, MealName and RName stay empty for the rows of a single food.
    const QString sql = QStringLiteral(
        "INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, RSort_no, RCode, ZSort_no, Z_Code, PecNo, Syoumi) "
        "SELECT 0, ' ', 0, ' ', ?, 0, W.Code, S.sort_no, S.Z_code, S.PecNo, %1 * T.jyuuryou "
        "FROM Ry_Lib AS W "
        "INNER JOIN Ry_Lib_s AS S ON S.Ry = W.Code "
        "INNER JOIN tan_m AS T ON T.PecNo = S.PecNo AND T.tan_cd = S.Tanni "
        "WHERE W.Code = ? ORDER BY S.sort_no")
                            .arg(perPerson(QStringLiteral("S.Syoumi")));
    // The bound values follow the two `?` in order: KDay, then the food code. Lines whose unit has
    // no tan_m row drop out through the inner join. For example, 2 units with a jyuuryou of 50
    // over 4 servings give 25 g.
    if (!run(*con, sql, {nowText(), code}, createFailed,
             QStringLiteral("TKyoRyouriFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!"), error))
        return false;
    if (!tx.commit())
        return fail(QStringLiteral("TKyoRyouriFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!"),
                    con->db().lastError().text(), error);
    return true;
}

bool TCalcTable::InsertLines(const QList<TCalcLine> &lines, double servings, QString *error,
                             const QString &editorClass, bool forPrint)
{
    VTConnection *con = connection(error);
    // This failure line is fixed and does not depend on editorClass.
    if (!con)
        return fail(QStringLiteral("TKyoRyouriFile.Save-DBConnection-Error"), error ? *error : QString(), error);
    const QString deleteFailed = editorClass + QStringLiteral(".CalcExecute-DeleteQueryExeCute-ADOCommandExecute ERR!");
    const QString openFailed = editorClass + QStringLiteral("-[w_CalcData]Open-Error");
    const QString writeFailed =
        editorClass + (forPrint ? QStringLiteral(".PrintExecute") : QStringLiteral(".CalcExecute"))
        + QStringLiteral("-[w_CalcData]Write-Error");

    CalcTransaction tx(*con);
    if (!tx.started())
        return fail(deleteFailed, con->db().lastError().text(), error);
    if (!emptyTable(*con, deleteFailed, error))
        return false;

    // total serves only to detect a recipe of zero weight; the amounts themselves come from each
    // line's own grams.
    double total = 0;
    for (const TCalcLine &l : lines)
        total += l.Grams;
    // A recipe that weighs nothing has no per-serving amounts; servings of 0 or less count as one.
    const double divisor = servings > 0 ? servings : 1.0;

    QSqlQuery q(con->db());
    // The statement is prepared once and executed once per line with fresh positional values.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, RSort_no, RCode, Z_Code, PecNo, ZSort_no, Syoumi) "
            "VALUES (0, ' ', 0, ' ', ?, 0, ?, ?, ?, ?, ?)")))
        return fail(openFailed, q.lastError().text(), error);
    const QString now = nowText();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TCalcLine &l = lines.at(i);
        q.addBindValue(now);
        q.addBindValue(l.RCode);
        q.addBindValue(l.Z_Code);
        q.addBindValue(l.PecNo);
        // The line's position becomes ZSort_no, so the calculation keeps the editor's order.
        // RSort_no is 0 for every line.
        q.addBindValue(int(i));
        // For example, lines of 300 g and 100 g with 2 servings store 150 and 50. With servings of
        // 0 they store 300 and 100.
        q.addBindValue(total == 0.0 ? 0.0 : l.Grams / divisor);
        if (!q.exec())
            return fail(writeFailed, q.lastError().text(), error);
    }
    if (!tx.commit())
        return fail(writeFailed, con->db().lastError().text(), error);
    return true;
}

bool TCalcTable::insertMenuRows(VTConnection &con, int ko, Source source, bool setMenu, QString *error)
{
    // The work pair is read for a menu that is open for editing, the stored pair otherwise. Both
    // inserts use the same pair.
    const QString w = source == WorkTables ? QStringLiteral("w_Ko_Lib_Ry") : QStringLiteral("Ko_Lib_Ry");
    const QString s = source == WorkTables ? QStringLiteral("w_Ko_Lib_Ry_s") : QStringLiteral("Ko_Lib_Ry_s");
    // A line belongs to a dish row only when food code, menu and meal all match. Lines whose unit
    // has no tan_m row drop out.
    const QString joins = QStringLiteral(
                              "INNER JOIN %1 AS S ON S.Ry = W.Code AND S.Ko = W.Ko AND S.Meal = W.Meal "
                              "INNER JOIN tan_m AS T ON T.PecNo = S.PecNo AND T.tan_cd = S.Tanni ")
                              .arg(s);
    // Per-person amount in the line's unit, times the unit's gram weight. For example, 3 units of
    // 20 g for 2 servings give 30 g.
    const QString amount = perPerson(QStringLiteral("S.Syoumi")) + QStringLiteral(" * T.jyuuryou");
    // Both inserts bind the same time, so every row of one menu shares KDay.
    const QString now = nowText();

    // Dishes under a meal slot.
    const QString menuSql = kColumns
        + QStringLiteral("SELECT 0, ' ', W.Ko, ' ', ?, W.Meal, M.Name, W.sort_no, W.Code, W.Name, S.sort_no, "
                         "S.Z_code, S.PecNo, %1 FROM %2 AS W INNER JOIN Meal AS M ON M.Code = W.Meal ")
              .arg(amount, w)
        + joins + QStringLiteral("WHERE W.Ko = ?");
    if (!run(con, menuSql, {now, ko}, QStringLiteral("TKoFile.InsertCalcTable-ADOCommandCreate ERR!"),
             QStringLiteral("TKoFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!"), error))
        return false;
    if (!setMenu)
        return true;

    // Set-menu foods hang directly under the set menu: no meal slot row exists for them. Only the
    // rows the first insert could not take are added, so no line is counted twice.
    const QString setSql = kColumns
        + QStringLiteral("SELECT 0, ' ', W.Ko, ' ', ?, 0, ' ', W.sort_no, W.Code, W.Name, S.sort_no, "
                         "S.Z_code, S.PecNo, %1 FROM %2 AS W LEFT JOIN Meal AS M ON M.Code = W.Meal ")
              .arg(amount, w)
        + joins + QStringLiteral("WHERE W.Ko = ? AND M.Code IS NULL");
    return run(con, setSql, {now, ko}, QStringLiteral("TKyoKoFile.InsertCalcTable-ADOCommandCreate ERR!"),
               QStringLiteral("TKyoKoFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!"), error);
}

bool TCalcTable::InsertMenu(int ko, Source source, QString *error)
{
    const QString createFailed = QStringLiteral("TKoFile.InsertCalcTable-ADOCommandCreate ERR!");
    VTConnection *con = connection(error);
    if (!con)
        return fail(createFailed, error ? *error : QString(), error);
    CalcTransaction tx(*con);
    if (!tx.started())
        return fail(createFailed, con->db().lastError().text(), error);
    // The short-circuit `||` stops at the first failure, so rows are never inserted into a table
    // that was not emptied.
    if (!emptyTable(*con, QStringLiteral("TVTFile-DeleteCalcTable-DeleteQueryExeCute-ADOCommandExecute ERR!"), error)
        || !insertMenuRows(*con, ko, source, false, error))
        return false;
    if (!tx.commit())
        return fail(QStringLiteral("TKoFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!"), con->db().lastError().text(), error);
    return true;
}

bool TCalcTable::InsertSetMenu(int ko, Source source, QString *error)
{
    const QString createFailed = QStringLiteral("TKyoKoFile.InsertCalcTable-ADOCommandCreate ERR!");
    VTConnection *con = connection(error);
    if (!con)
        return fail(QStringLiteral("TKyoKoFile.InsertCalcTable-ADOConnection ERR!"), error ? *error : QString(), error);
    CalcTransaction tx(*con);
    if (!tx.started())
        return fail(createFailed, con->db().lastError().text(), error);
    if (!emptyTable(*con, QStringLiteral("TVTFile-DeleteCalcTable-DeleteQueryExeCute-ADOCommandExecute ERR!"), error)
        || !insertMenuRows(*con, ko, source, true, error))
        return false;
    if (!tx.commit())
        return fail(QStringLiteral("TKyoKoFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!"), con->db().lastError().text(),
                    error);
    return true;
}

bool TCalcTable::InsertDayMenu(int diary, int ko, const QDate &day, const QString &diaryName, Source source,
                               QString *error)
{
    const QString createFailed = QStringLiteral("TDiKoFile.InsertCalcTable-ADOCommandCreate ERR!");
    const QString insertFailed = QStringLiteral("TDiKoFile.InsertCalcTable-SQL [Insert WTbl_s] ERR!");
    VTConnection *con = connection(error);
    if (!con)
        return fail(createFailed, error ? *error : QString(), error);
    const bool work = source == WorkTables;
    const QString w = work ? QStringLiteral("w_D_Ry") : QStringLiteral("D_Ry");
    const QString s = work ? QStringLiteral("w_D_Ry_s") : QStringLiteral("D_Ry_s");
    const QString sql = kColumns
        + QStringLiteral("SELECT W.Diary, ?, W.Ko, ' ', ?, W.Meal, M.Name, W.sort_no, W.Code, W.Name, S.sort_no, "
                         "S.Z_code, S.PecNo, %1 * T.jyuuryou "
                         "FROM %2 AS W INNER JOIN Meal AS M ON M.Code = W.Meal "
                         "INNER JOIN %3 AS S ON S.Ry = W.Code AND S.Diary = W.Diary AND S.Ko = W.Ko AND S.Meal = W.Meal "
                         "INNER JOIN tan_m AS T ON T.PecNo = S.PecNo AND T.tan_cd = S.Tanni "
                         "WHERE W.Diary = ? AND W.Ko = ?")
              .arg(perPerson(QStringLiteral("S.Syoumi")), w, s);

    CalcTransaction tx(*con);
    if (!tx.started())
        return fail(createFailed, con->db().lastError().text(), error);
    if (!emptyTable(*con, QStringLiteral("TVTFile-DeleteCalcTable-DeleteQueryExeCute-ADOCommandExecute ERR!"), error))
        return false;
    // For the work tables DName is a single blank, so no name of a day not yet saved reaches the
    // rows.
    const QString dName = work ? QStringLiteral(" ") : diaryName;
    // The values follow the `?` order of the statement: DName, KDay, diary, day menu.
    if (!run(*con, sql, {dName, dayText(day), diary, ko}, createFailed, insertFailed, error))
        return false;
    if (!tx.commit())
        return fail(insertFailed, con->db().lastError().text(), error);
    return true;
}

QString TCalcTable::diaryDaySql(const QString &w, const QString &s)
{
    return QStringLiteral(
                            "INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, MealName, RSort_no, "
                            "RCode, RName, ZSort_no, Z_Code, PecNo, Syoumi, Junbi, TanSyoumi, TanJunbi, Tanni) "
                            "SELECT W.Diary, ?, W.Ko, ' ', ?, W.Meal, M.Name, W.sort_no, W.Code, W.Name, S.sort_no, "
                            "S.Z_code, S.PecNo, %1 * T.jyuuryou, %2 * T.jyuuryou, %1, %2, T.tan_cd "
                            "FROM %3 AS W INNER JOIN Meal AS M ON M.Code = W.Meal "
                            "INNER JOIN %4 AS S ON S.Meal = W.Meal AND S.Ko = W.Ko AND S.Ry = W.Code AND S.Diary = W.Diary "
                            "INNER JOIN tan_m AS T ON T.tan_cd = S.Tanni AND T.PecNo = S.PecNo "
                            "INNER JOIN Zmst AS Z ON Z.PecNo = T.PecNo "
                            "WHERE W.Diary = ? AND W.Ko = ?")
                            .arg(perPerson(QStringLiteral("S.Syoumi")), perPerson(QStringLiteral("S.Junbi")), w, s);
}

bool TCalcTable::InsertDiaryDay(int diary, int ko, const QDate &day, const QString &diaryName, Source source,
                                QString *error)
{
    const QString createFailed = QStringLiteral("TDiKoFile.InsertCalcTableofDiary-ADOCommandCreate ERR!");
    const QString insertFailed = QStringLiteral("TDiKoFile.InsertCalcTableofDiary-SQL [Insert WTbl_s] ERR!");
    VTConnection *con = connection(error);
    if (!con)
        return fail(createFailed, error ? *error : QString(), error);
    const bool work = source == WorkTables;
    const QString w = work ? QStringLiteral("w_D_Ry") : QStringLiteral("D_Ry");
    const QString s = work ? QStringLiteral("w_D_Ry_s") : QStringLiteral("D_Ry_s");
    const QString sql = diaryDaySql(w, s);
    // Unlike InsertDayMenu, the name is bound for the work tables too; an empty name is replaced
    // by the fixed caption.
    const QString dName = diaryName.isEmpty() ? QStringLiteral("新規給食対象") : diaryName;

    // There is no emptying: the transaction covers only this day's append, so earlier days stay in
    // the table.
    CalcTransaction tx(*con);
    if (!tx.started())
        return fail(createFailed, con->db().lastError().text(), error);
    if (!run(*con, sql, {dName, dayText(day), diary, ko}, createFailed, insertFailed, error))
        return false;
    if (!tx.commit())
        return fail(insertFailed, con->db().lastError().text(), error);
    return true;
}

bool TCalcTable::InsertDiaryDays(int diary, const QList<DiaryDay> &days, const QString &diaryName, QString *error)
{
    const QString createFailed = QStringLiteral("TDiKoFile.InsertCalcTableofDiary-ADOCommandCreate ERR!");
    const QString insertFailed = QStringLiteral("TDiKoFile.InsertCalcTableofDiary-SQL [Insert WTbl_s] ERR!");
    VTConnection *con = connection(error);
    if (!con)
        return fail(createFailed, error ? *error : QString(), error);
    CalcTransaction tx(*con);
    if (!tx.started())
        return fail(createFailed, con->db().lastError().text(), error);
    const QString dName = diaryName.isEmpty() ? QStringLiteral("新規給食対象") : diaryName;
    // All stored days are appended before all work days, whatever their order in days. Within one
    // source the list order is kept.
    for (const Source source : {StoredTables, WorkTables}) {
        // There is one query per source because the two sources need different statement texts.
        QSqlQuery q(con->db());
        bool prepared = false;
        for (const DiaryDay &d : days) {
            if (d.source != source)
                continue;
            // A statement is prepared only when its source has a day, so an empty list commits
            // without running any statement.
            if (!prepared) {
                const bool work = source == WorkTables;
                const QString w = work ? QStringLiteral("w_D_Ry") : QStringLiteral("D_Ry");
                const QString s = work ? QStringLiteral("w_D_Ry_s") : QStringLiteral("D_Ry_s");
                if (!q.prepare(diaryDaySql(w, s)))
                    return fail(createFailed, q.lastError().text(), error);
                prepared = true;
            }
            // The values are bound anew for each day in the `?` order of diaryDaySql: DName, KDay,
            // diary, day menu.
            q.addBindValue(dName);
            q.addBindValue(dayText(d.day));
            q.addBindValue(diary);
            q.addBindValue(d.ko);
            if (!q.exec())
                return fail(insertFailed, q.lastError().text(), error);
        }
    }
    if (!tx.commit())
        return fail(insertFailed, con->db().lastError().text(), error);
    return true;
}
