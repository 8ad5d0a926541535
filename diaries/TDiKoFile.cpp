/*
 * One day of a diary, edited through work tables. LoadForWorks copies the stored dishes and lines,
 * keyed by (Diary, Ko), from D_Ry/D_Ry_s into w_D_Ry/w_D_Ry_s. Injection, ChangeTheQuantity and
 * ReceiveDB change only those work rows and then mark the day edited. Save replaces the stored
 * D_Ko row and the stored rows with the work rows. Each writing method opens a VTTransaction,
 * reports a failure through setError under a fixed line, and returns before commit. pEdited stops
 * a reload from overwriting edits, and m_unsaved marks a day whose code may still belong to
 * another program's stored rows.
 */
#include "diaries/TDiKoFile.h"

#include "calculation/TCalcTable.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"
#include "diaries/TDiFile.h"
#include "diaries/TDi_RyouriFiles.h"
#include "documents/TVTClipBord.h"
#include "documents/TVTFiles.h"
#include "documents/VTDbDate.h"
#include "documents/VTTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {

// Each INSERT ... SELECT names the same list on both sides, so the column order of source and
// target always match. SendData, ReceiveDB and the line join also split these lists and prefix
// them.
const QString kDishColumns = QStringLiteral("sort_no, Code, Meal, Name, Ninzu, Mk_Date, Rymemo");
const QString kLineColumns = QStringLiteral("Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni");

// Binds the values positionally, in list order. It returns false when prepare or exec fails and
// leaves the text in q.lastError() for the caller's setError.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

// Stores the date as text in the form yyyy-MM-dd followed by a midnight time; an invalid date
// gives an empty string, not a null.
QString dayText(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00") : QString();
}

} // namespace

TDiKoFile::TDiKoFile(const TFileInfo &info, TDiFile *diary)
    : TKoFile(info)
    , Day(info.Day)
    , ParentDiary(diary)
{
    FWTblName = QStringLiteral("w_D_Ry");
    FWTbl_s = QStringLiteral("w_D_Ry_s");
}

int TDiKoFile::DiaryCode() const
{
    // Without a parent diary, every key of this day uses diary code 0.
    return ParentDiary ? ParentDiary->FileCode() : 0;
}

QString TDiKoFile::diaryName() const
{
    return ParentDiary ? ParentDiary->FileName() : QString();
}

QString TDiKoFile::EditWindowCaption() const
{
    const QString owner = ParentDiary ? ParentDiary->EditWindowCaption() : QString();
    return owner + QStringLiteral(" > 献立作成:") + Day.toString(QStringLiteral("yyyy年M月d日"));
}

TKoDishRows TDiKoFile::workRows() const
{
    // Every work-table operation of this day goes through this key pair: Diary = DiaryCode() and
    // Ko = Code.
    return TKoDishRows(connection(), WorkTbl(), WorkTbl_s(), {QStringLiteral("Diary"), QStringLiteral("Ko")}, {DiaryCode(), Code});
}

bool TDiKoFile::deleteWorkRows(const QString &failLine)
{
    QString err;
    if (!workRows().deleteAll(&err)) {
        // The failure is logged under the caller's line, so the message names the operation that
        // needed the rows removed.
        setError(failLine, err);
        return false;
    }
    return true;
}

bool TDiKoFile::DeleteForWorks()
{
    // An edited day's work rows hold changes that are not stored yet, so nothing is removed and
    // the call counts as success.
    if (pEdited)
        return true;
    if (!connection()) {
        setError(QStringLiteral("TDiKoFile.DeleteForWorks-ADOCommandCreate ERR!"), QStringLiteral("no database connection"));
        return false;
    }
    return deleteWorkRows(QStringLiteral("TDiKoFile.DeleteForWorks-SQL [") + Name + QStringLiteral(" Delete WTbl,WTbl_s] ERR!"));
}

bool TDiKoFile::LoadForWorks()
{
    // For the same reason, an edited day keeps its work rows, and its stored rows are not read
    // again.
    if (pEdited)
        return true;
    const QString cmdLine = QStringLiteral("TDiKoFile.LoadForWorks-ADOCommandCreate ERR!");
    if (!connection()) {
        setError(cmdLine, QStringLiteral("no database connection"));
        return false;
    }
    // One unit, and the old work rows replaced inside it: dishes without their lines, or rows twice,
    // would be saved back as they are.
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(cmdLine, tx.error());
        return false;
    }
    // Clearing first means a second load replaces the rows instead of doubling every dish and
    // line.
    if (!deleteWorkRows(QStringLiteral("TDiKoFile.DeleteForWorks-SQL [") + Name + QStringLiteral(" Delete WTbl,WTbl_s] ERR!")))
        return false;
    // A day not stored yet has nothing stored to take: rows under its code are another program's day.
    if (m_unsaved) {
        if (!tx.commit()) {
            setError(cmdLine, tx.error());
            return false;
        }
        return true;
    }
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("INSERT INTO w_D_Ry (Diary, Ko, %1) SELECT Diary, Ko, %1 FROM D_Ry WHERE Diary = ? AND Ko = ?")
                    .arg(kDishColumns),
             {DiaryCode(), Code})) {
        setError(QStringLiteral("TDiKoFile.LoadForWorks-SQL [") + Name + QStringLiteral(" Insert WTbl] ERR!"), q.lastError().text());
        return false;
    }
    // Both tables share the column names, so the line columns are qualified with the alias: "Meal"
    // becomes "S.Meal".
    QStringList qualified = kLineColumns.split(QStringLiteral(", "));
    for (QString &c : qualified)
        c.prepend(QStringLiteral("S."));
    // The inner join copies only lines whose dish exists in D_Ry for the same diary, day and meal,
    // so stored lines without a dish are left behind. The rows are inserted by dish, then by
    // sort_no.
    if (!run(q, QStringLiteral("INSERT INTO w_D_Ry_s (Diary, Ko, %1) SELECT S.Diary, S.Ko, %2 FROM D_Ry_s AS S "
                               "INNER JOIN D_Ry AS D ON D.Diary = S.Diary AND D.Meal = S.Meal AND D.Code = S.Ry AND D.Ko = S.Ko "
                               "WHERE S.Diary = ? AND S.Ko = ? ORDER BY S.Ry, S.sort_no")
                    .arg(kLineColumns, qualified.join(QStringLiteral(", "))),
             {DiaryCode(), Code})) {
        setError(QStringLiteral("TDiKoFile.LoadForWorks-SQL [") + Name + QStringLiteral(" Insert WTbl_s] ERR!"), q.lastError().text());
        return false;
    }
    if (!tx.commit()) {
        setError(cmdLine, tx.error());
        return false;
    }
    return true;
}

void TDiKoFile::Open(QObject *owner)
{
    // A failed load leaves the day closed, with the reason in lastError().
    if (!LoadForWorks())
        return;
    TVTFile::Open(owner);
}

std::unique_ptr<TDi_RyouriFiles> TDiKoFile::GetRyourifiles(QObject *parent)
{
    if (!connection()) {
        m_lastError = QStringLiteral("no database connection");
        return nullptr;
    }
    // An open day already holds its work rows; otherwise they are loaded first, and that load
    // itself does nothing for an edited day.
    if (!Opend && !LoadForWorks())
        return nullptr;
    auto dishes = std::make_unique<TDi_RyouriFiles>(connection(), DBPath, QStringLiteral("w_D_RyTree"), WorkTbl(), this, parent);
    if (!dishes->LoadLibrary()) {
        m_lastError = dishes->lastError();
        return nullptr;
    }
    return dishes;
}

bool TDiKoFile::Delete()
{
    // A day open in an editor cannot be marked deleted. The refusal text is also reported through
    // the file system when there is one.
    if (Opend) {
        m_lastError = VTMessages::Msg1 + Name + VTMessages::Msg2;
        if (FileSys)
            FileSys->reportRefusal(m_lastError);
        return false;
    }
    // The date is cleared while the row stays stored until Save sees preDeleted;
    // TDiKoFiles::Receive puts the date back when its paste fails.
    Day = QDate();
    if (TVTClipBord *clip = TVTClipBord::instance())
        clip->DeleteItem(this);
    preDeleted = true;
    pEdited = true;
    return true;
}

void TDiKoFile::PreSave()
{
    pEdited = true;
    Mk_Date = VTDbDate::parse(VTDbDate::now());
    RegisterItem();
}

void TDiKoFile::SetDate(const QDate &day)
{
    Day = day;
    pEdited = true;
}

bool TDiKoFile::Save()
{
    // The label (name and date) appears only in the error lines.
    const QString label = Name + Day.toString(QStringLiteral("yyyy/MM/dd"));
    const QString deleteLine = QStringLiteral("TDiKoFile.Save-TDiKoFile[") + label
                               + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    const QString saveLine = QStringLiteral("TDiKoFile.Save-TDiKoFile[") + label
                             + QStringLiteral("]-SaveQueryExeCute-ADOCommandExecute ERR!");
    if (preDeleted) {
        // A day never stored has its work rows alone: the stored day under the same code is another
        // program's.
        if (isUnsaved() ? !deleteWorkRows(deleteLine) : !DeleteData())
            return false;
        // preDeleted stays set after removal, so Days() keeps leaving this day out.
        pEdited = false;
        return true;
    }
    if (!connection()) {
        setError(QStringLiteral("TDiKoFile.Save-[D_Ko]Open-Error"), QStringLiteral("no database connection"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(QStringLiteral("TDiKoFile.Save-[D_Ko]Open-Error"), tx.error());
        return false;
    }
    // A new day makes its code its own before anything is deleted by it: a day another program
    // stored under that code meanwhile stays, and this one (with its work rows) takes the next free
    // code. The diary's save that this one runs inside puts the code back when it fails.
    const int codeBefore = Code;
    // keep() is reached only after commit, so every earlier return leaves the claim unkept.
    CodeClaim claim(this);
    QString err;
    if (!claimCode(&err)) {
        setError(saveLine, err);
        return false;
    }
    // A day whose work rows were never taken stores its stored rows, not nothing.
    if (!Opend && !LoadForWorks())
        return false;
    QSqlQuery q(connection()->db());
    const QVariantList key{DiaryCode(), Code};
    // The stored rows under the current, possibly newly claimed, code are removed before the
    // inserts, so a save replaces the day rather than merging into it.
    if (!run(q, QStringLiteral("DELETE FROM D_Ko WHERE Diary = ? AND Code = ?"), key)
        || !run(q, QStringLiteral("DELETE FROM D_Ry WHERE Diary = ? AND Ko = ?"), key)
        || !run(q, QStringLiteral("DELETE FROM D_Ry_s WHERE Diary = ? AND Ko = ?"), key)) {
        setError(deleteLine, q.lastError().text());
        return false;
    }
    const QString now = VTDbDate::now();
    // The stored name is always a single space. Day goes in as dayText, Mk_Date as the same now
    // text that is parsed back after commit, and Type/Parent come from FType and ParentFile.
    if (!run(q, QStringLiteral("INSERT INTO D_Ko (Diary, Code, Name, Day, Mk_Date, Type, Parent) VALUES (?, ?, ' ', ?, ?, ?, ?)"),
             {DiaryCode(), Code, dayText(Day), now, int(FType), ParentFile})) {
        setError(QStringLiteral("TDiKoFile.Save-[") + Name + QStringLiteral("]Write-Error"), q.lastError().text());
        return false;
    }
    // The work rows are copied to the stored tables under the same key, and the work rows
    // themselves are left in place.
    if (!run(q, QStringLiteral("INSERT INTO D_Ry (Diary, Ko, %1) SELECT Diary, Ko, %1 FROM w_D_Ry WHERE Diary = ? AND Ko = ?")
                    .arg(kDishColumns),
             key)
        || !run(q, QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, %1) SELECT Diary, Ko, %1 FROM w_D_Ry_s WHERE Diary = ? AND Ko = ?")
                       .arg(kLineColumns),
                key)) {
        setError(saveLine, q.lastError().text());
        return false;
    }
    if (!tx.commit()) {
        setError(saveLine, tx.error());
        return false;
    }
    claim.keep();
    // codeBefore is the code before claimCode could move it, and the unsaved flag is kept for
    // SaveUndone before it is cleared.
    m_codeBeforeSave = codeBefore;
    m_unsavedBeforeSave = m_unsaved;
    m_unsaved = false;
    Mk_Date = VTDbDate::parse(now);
    pEdited = false;
    return true;
}

void TDiKoFile::SaveUndone()
{
    // This puts back the code and the unsaved flag from before the last successful save. The day
    // is marked edited so the next diary save stores it again.
    Code = m_codeBeforeSave;
    m_unsaved = m_unsavedBeforeSave;
    pEdited = true;
}

bool TDiKoFile::moveCodeRows(int from, int to, QString *error)
{
    // What the day's editor has put into the day so far.
    QSqlQuery q(connection()->db());
    // Both work tables are moved from one day code to another within this diary; the loop stops at
    // the first failing table with its error text.
    for (const QString &t : {WorkTbl(), WorkTbl_s()}) {
        if (!run(q, QStringLiteral("UPDATE %1 SET Ko = ? WHERE Diary = ? AND Ko = ?").arg(t), {to, DiaryCode(), from})) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// This removes the stored D_Ko row, the dishes and lines, and both work tables for this key, all
// in one transaction. It does so whatever the day's edited or open state.
bool TDiKoFile::DeleteData()
{
    const QString connLine = QStringLiteral("TDiKoFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOConnection ERR!");
    const QString execLine = QStringLiteral("TDiKoFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    if (!connection()) {
        setError(connLine, QStringLiteral("no database connection"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(connLine, tx.error());
        return false;
    }
    QSqlQuery q(connection()->db());
    const QVariantList key{DiaryCode(), Code};
    if (!run(q, QStringLiteral("DELETE FROM D_Ko WHERE Diary = ? AND Code = ?"), key)
        || !run(q, QStringLiteral("DELETE FROM D_Ry WHERE Diary = ? AND Ko = ?"), key)
        || !run(q, QStringLiteral("DELETE FROM D_Ry_s WHERE Diary = ? AND Ko = ?"), key)
        || !run(q, QStringLiteral("DELETE FROM w_D_Ry WHERE Diary = ? AND Ko = ?"), key)
        || !run(q, QStringLiteral("DELETE FROM w_D_Ry_s WHERE Diary = ? AND Ko = ?"), key)) {
        setError(execLine, q.lastError().text());
        return false;
    }
    if (!tx.commit()) {
        setError(connLine, tx.error());
        return false;
    }
    return true;
}

std::unique_ptr<ClipRecord> TDiKoFile::SendData() const
{
    // Only menu-type days can be copied; anything else gives nullptr.
    if (FType != ftMenu)
        return nullptr;
    // An edited or open day sends its work rows, since they hold its current state; any other day
    // sends its stored rows.
    const bool work = useWorkTables();
    const QString W = work ? QStringLiteral("w_D_Ry") : QStringLiteral("D_Ry");
    const QString S = work ? QStringLiteral("w_D_Ry_s") : QStringLiteral("D_Ry_s");
    const QString d = QString::number(DiaryCode());
    const QString k = QString::number(Code);
    auto rec = std::make_unique<ClipRecord>();
    rec->Code1 = Code;
    rec->Code4 = DiaryCode();
    rec->FolderCode = 0;
    // The name of a pasted day: the first 10 characters of the diary's name and the date, both
    // taken by codes (the stored name, the day as a Julian day number), never as SQL text.
    const double julian = Day.isValid() ? double(Day.toJulianDay()) - 0.5 : 0.0;
    rec->Info = QStringLiteral(" ifnull((SELECT substr(Diary.Name, 1, 10) FROM Diary WHERE Diary.Code = %1), char()) "
                               "|| ifnull(date(%2), char()) AS Name ")
                    .arg(d, Day.isValid() ? QString::number(julian, 'f', 1) : QStringLiteral("NULL"));
    // The columns are qualified by table name, for example "Meal" becomes "w_D_Ry.Meal", because
    // the line tail joins two tables with the same column names.
    QStringList dish = kDishColumns.split(QStringLiteral(", "));
    for (QString &c : dish)
        c.prepend(W + u'.');
    QStringList line = kLineColumns.split(QStringLiteral(", "));
    for (QString &c : line)
        c.prepend(S + u'.');
    // The tail starts after SELECT. ReceiveDB puts "INSERT ... SELECT ? AS Diary, ? AS Ko," in
    // front of it, so its columns must follow kDishColumns in order.
    rec->Data = u' ' + dish.join(QStringLiteral(", ")) + QStringLiteral(" FROM %1 WHERE (((%1.Diary)=%2) AND ((%1.Ko)=%3));").arg(W, d, k);
    // The join sends only lines whose dish exists in the same diary, day and meal.
    rec->Data_s = u' ' + line.join(QStringLiteral(", "))
                  + QStringLiteral(" FROM %1 INNER JOIN %2 ON (%1.Meal = %2.Meal) AND (%1.Code = %2.Ry) AND (%1.Ko = %2.Ko) "
                                   "AND (%1.Diary = %2.Diary) WHERE (((%2.Diary)=%3) AND ((%2.Ko)=%4));")
                        .arg(W, S, d, k);
    // The record holds a non-const pointer. Receive compares it with the day it would replace, to
    // refuse pasting a day onto itself.
    rec->VTFile = const_cast<TDiKoFile *>(this);
    rec->PastEnd = false;
    rec->FileType = FType;
    return rec;
}

bool TDiKoFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    Q_UNUSED(recFolder);
    const QString insertLine = QStringLiteral("TDiKoFile.ReceiveDB--InsertQueryExecute-ADOCommandExecute ERR!");
    if (!connection()) {
        setError(insertLine, QStringLiteral("no database connection"));
        return false;
    }
    // Both tails are appended to SQL text, so each must pass ClipRecord::isSafeTail. A refused
    // tail stops the paste before anything changes.
    if (!ClipRecord::isSafeTail(rec.Data) || !ClipRecord::isSafeTail(rec.Data_s)) {
        setError(insertLine, QStringLiteral("the clipboard entry cannot be pasted"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(insertLine, tx.error());
        return false;
    }
    // A paste replaces the day's work rows; it does not add to them.
    if (!deleteWorkRows(insertLine))
        return false;
    QSqlQuery q(connection()->db());
    const QVariantList key{DiaryCode(), Code};
    // The bound codes replace the source's keys. A day copied from diary 3, code 20, into diary 5,
    // code 31, is inserted with Diary 5 and Ko 31, while its tail still reads the rows of diary 3,
    // code 20.
    if (!run(q, QStringLiteral("INSERT INTO w_D_Ry (Diary, Ko, %1) SELECT ? AS Diary, ? AS Ko,").arg(kDishColumns) + rec.Data, key)
        || !run(q, QStringLiteral("INSERT INTO w_D_Ry_s (Diary, Ko, %1) SELECT ? AS Diary, ? AS Ko,").arg(kLineColumns) + rec.Data_s,
                key)) {
        setError(insertLine, q.lastError().text());
        return false;
    }
    if (!tx.commit()) {
        setError(insertLine, tx.error());
        return false;
    }
    // Only work rows changed, so the day is marked edited for the diary's save.
    pEdited = true;
    RegisterItem();
    return true;
}

ClipRecord TDiKoFile::LibraryDish(int foodCode)
{
    const QString c = QString::number(foodCode);
    ClipRecord rec;
    rec.Code1 = foodCode;
    // Info reads name, servings and memo in the order Injection passes to pasteDish ("Name, Ninzu,
    // Rymemo"); Data reads the dish's lines.
    rec.Info = QStringLiteral(" Ry_Lib.Name, Ry_Lib.Ninzu, Ry_Lib.Rymemo FROM Ry_Lib WHERE (((Ry_Lib.Code)=%1));").arg(c);
    rec.Data = QStringLiteral(" Ry_Lib_s.Z_Code, Ry_Lib_s.PecNo, Ry_Lib_s.sort_no, Ry_Lib_s.Syoumi, Ry_Lib_s.Junbi, Ry_Lib_s.Tanni "
                              "FROM Ry_Lib_s WHERE (((Ry_Lib_s.Ry)=%1));")
                   .arg(c);
    rec.FileType = ftKyoCook;
    return rec;
}

bool TDiKoFile::Injection(const ClipRecord &dish, int meal)
{
    const QString codeLine = QStringLiteral("TDiKoFile.Injection-GetNewCode ERR!");
    const QString insertLine = QStringLiteral("TDiKoFile.InjectRy--InsertQueryExecute-ADOCommandExecute ERR!");
    if (!connection()) {
        setError(codeLine, QStringLiteral("no database connection"));
        return false;
    }
    // Injection checks Info and Data, the two tails pasteDish reads.
    if (!ClipRecord::isSafeTail(dish.Info) || !ClipRecord::isSafeTail(dish.Data)) {
        setError(insertLine, QStringLiteral("the dish cannot be added"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(insertLine, tx.error());
        return false;
    }
    // This runs inside the same transaction: an unedited day first takes its stored rows, so the
    // dish joins the whole day.
    if (!LoadForWorks())
        return false;
    QSqlQuery q(connection()->db());
    const int diary = DiaryCode();
    if (!run(q, QStringLiteral("SELECT Max(sort_no) FROM w_D_Ry WHERE Diary = ? AND Ko = ? AND Meal = ?"), {diary, Code, meal})
        || !q.next()) {
        setError(codeLine, q.lastError().text());
        return false;
    }
    // The position is the meal's highest sort_no plus 1, or 1 for an empty meal: sort numbers 1, 2
    // and 4 give 5.
    const int position = q.value(0).isNull() ? 1 : q.value(0).toInt() + 1;
    if (!run(q, QStringLiteral("SELECT Max(Code) FROM w_D_Ry WHERE Diary = ? AND Ko = ?"), {diary, Code}) || !q.next()) {
        setError(codeLine, q.lastError().text());
        return false;
    }
    // The dish code counts across all meals of the day. A highest code of 17 gives 18, and a day
    // with no dishes starts at 15.
    const int code = q.value(0).isNull() ? 15 : q.value(0).toInt() + 1;
    // This releases the result set before pasteDish runs its own statements on the connection.
    q.finish();
    TKoDishRows::Pasted pasted;
    TKoDishRows::PasteStep failed = TKoDishRows::psNone;
    QString err;
    if (!workRows().pasteDish(code, position, meal, QStringLiteral("Name, Ninzu, Rymemo"), dish, QStringLiteral("w_D_RyTree"), &pasted,
                              &failed, &err)) {
        setError(insertLine, err);
        return false;
    }
    if (!tx.commit()) {
        setError(insertLine, tx.error());
        return false;
    }
    // PreSave is reached only after commit, so a failed paste leaves the edited flag as it was.
    PreSave();
    return true;
}

bool TDiKoFile::ChangeTheQuantity(double percent, int meal)
{
    const QString line = QStringLiteral("TDiKoFile.ChangeTheQuantity--UpdateQueryExecute-ADOCommandExecute ERR!");
    // NaN, infinities and negative values are refused before any work; 0 is accepted.
    if (!std::isfinite(percent) || percent < 0) {
        m_lastError = QStringLiteral("the percentage must be a number of at least 0");
        return false;
    }
    if (!connection()) {
        setError(line, QStringLiteral("no database connection"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(line, tx.error());
        return false;
    }
    // Loading first makes an unedited day scale its stored amounts rather than empty work rows.
    if (!LoadForWorks())
        return false;
    // Lines whose ingredient the master lacks are left as they are; a refuse of 100 % or more is not
    // divided by (the amount to prepare then follows the net amount).
    QString err;
    if (!workRows().scaleLines(percent, QStringLiteral("Meal"), meal, &err)) {
        setError(line, err);
        return false;
    }
    if (!tx.commit()) {
        setError(line, tx.error());
        return false;
    }
    PreSave();
    return true;
}

bool TDiKoFile::InsertCalcTable()
{
    QString err;
    if (!TCalcTable::InsertDayMenu(DiaryCode(), Code, Day, diaryName(),
                                   useWorkTables() ? TCalcTable::WorkTables : TCalcTable::StoredTables, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TDiKoFile::InsertCalcTableofDiary()
{
    QString err;
    if (!TCalcTable::InsertDiaryDay(DiaryCode(), Code, Day, diaryName(),
                                    pEdited ? TCalcTable::WorkTables : TCalcTable::StoredTables, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}
