/*
 * Stores, deletes, copies and exports one diary: its Diary row and the day, dish and line rows
 * kept under its code. Save and ReceiveDB each run in one VTTransaction, claim the diary's code
 * through CodeClaim before writing, and change the object's fields and the day lists only after
 * the commit, which is also the only place keep() is reached. SendData builds SQL tails that
 * ReceiveDB later splices after its own SELECT, once ClipRecord::isSafeTail accepts each.
 * ExportRecords writes the diary as tagged binary records read from those tables.
 */
#include "diaries/TDiFile.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "diaries/TDiKoFile.h"
#include "diaries/TDiKoFiles.h"
#include "diaries/TDiaryRecords.h"
#include "dishes/AmountRules.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace {

// Binds values positionally in list order; false when prepare or exec fails, with the reason left
// in q.lastError().
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

} // namespace

// A selected day from the file info becomes midnight of that day; without one SelectDay stays a
// null QDateTime, which Save stores as NULL.
TDiFile::TDiFile(const TFileInfo &info)
    : TVTFile(info)
    , SelectDay(info.SctDay.isValid() ? QDateTime(info.SctDay, QTime(0, 0)) : QDateTime())
{
}

QString TDiFile::EditWindowCaption() const
{
    const QString tail = QStringLiteral("ダイアリー作成：")
                         + (Name.isEmpty() ? QStringLiteral("新規ダイアリー") : Name + QStringLiteral("ダイアリー"));
    if (FType == ftCallender)
        return QStringLiteral("ダイアリー > ") + tail;
    if (FType == ftProvideMeal)
        return QStringLiteral("給食データ > ") + tail;
    return QStringLiteral("栄養分析 > ") + tail;
}

bool TDiFile::Save(TDiKoFiles *days)
{
    const QString deleteLine = QStringLiteral("TDiFile[") + Name + QStringLiteral("]-Save-DeleteProcess ERR!");
    const QString openLine = QStringLiteral("TDiFile[") + Name + QStringLiteral("]-Save-TableOpen Err!!");
    const QString writeLine = QStringLiteral("TDiFile[") + Name + QStringLiteral("]-Save-WriteProcess ERR!!");
    if (!connection()) {
        setError(openLine, QStringLiteral("no database connection"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(deleteLine, tx.error());
        return false;
    }
    // A new diary makes its code its own before anything is deleted by it: a diary another program
    // stored under that code meanwhile stays, and this one takes the next free code.
    CodeClaim claim(this);
    QString err;
    if (!claimCode(&err)) {
        setError(writeLine, err);
        return false;
    }
    // The old Diary row goes first so the insert below can reuse the same code; every failure
    // returns before tx.commit(), so the delete is never committed alone.
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("DELETE FROM Diary WHERE Code = ?"), {Code})) {
        setError(deleteLine, q.lastError().text());
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const bool written = writeRegistryRow(
        [&](QSqlQuery &row) {
            if (!row.prepare(QStringLiteral("INSERT INTO Diary (Code, Name, Mk_Date, Type, Parent, SelectDay) VALUES (?, ?, ?, ?, ?, ?)")))
                return false;
            for (const QVariant &b : QVariantList{Code, Name, VTDbDate::text(now), int(FType), ParentFile,
                                                  SelectDay.isValid() ? QVariant(VTDbDate::text(SelectDay)) : QVariant()})
                row.addBindValue(b);
            return true;
        },
        &err);
    if (!written) {
        setError(writeLine, err);
        return false;
    }
    // Days saved so far in this call; undo() calls SaveUndone on each when a later day or the
    // commit fails.
    QList<TDiKoFile *> done;
    auto undo = [&done] {
        for (TDiKoFile *d : std::as_const(done))
            d->SaveUndone();
    };
    // Folder-like diaries have no days. Only menu days marked pEdited are saved, searched in both
    // the stored and the unsaved lists.
    if (days && !isFolderLike()) {
        QList<TDiKoFile *> edited;
        for (TVTFileList *list : {days->Items(), days->UnsavedItems()})
            for (TVTFile *f : *list)
                if (auto *d = dynamic_cast<TDiKoFile *>(f); d && d->FileType() == ftMenu && d->pEdited)
                    edited.append(d);
        for (TDiKoFile *d : std::as_const(edited)) {
            // A day that cannot be stored takes the whole save back: the diary stays as it was.
            if (!d->Save()) {
                m_lastError = d->lastError();
                undo();
                return false;
            }
            done.append(d);
        }
    }
    // A failed commit undoes the saved days as a failed day does.
    if (!tx.commit()) {
        setError(writeLine, tx.error());
        undo();
        return false;
    }
    // From here the save stands: the claim is kept and the lists are brought in line with what was
    // stored.
    claim.keep();
    // Round-tripped through the stored text so Mk_Date equals the row's value, with only the
    // precision that text keeps.
    Mk_Date = VTDbDate::parse(VTDbDate::text(now));
    // done is filled only when days is non-null, so this loop never uses a null days.
    for (TDiKoFile *d : std::as_const(done)) {
        if (d->preDeleted)
            days->Discard(d); // its rows are gone
        else if (!days->SerchItem(d))
            days->ItemAdd(d); // stored for the first time
    }
    RegisterItem();
    return true;
}

// Moves every row of both work tables from code from to code to; the table names are fixed
// literals, so only the codes are bound.
bool TDiFile::moveCodeRows(int from, int to, QString *error)
{
    // The days a new diary's editor has filled so far are work rows under its code.
    QSqlQuery q(connection()->db());
    for (const QString &t : {QStringLiteral("w_D_Ry"), QStringLiteral("w_D_Ry_s")}) {
        if (!run(q, QStringLiteral("UPDATE %1 SET Diary = ? WHERE Diary = ?").arg(t), {to, from})) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool TDiFile::DeleteData()
{
    const QString connLine = QStringLiteral("TDiaryFile[") + Name + QStringLiteral("]-DeleteQueryExec-ADOConnection ERR!");
    const QString execLine = QStringLiteral("TDiaryFile[") + Name + QStringLiteral("]-DeleteQueryExec-ADOCommandExecute ERR!");
    if (!connection()) {
        setError(connLine, QStringLiteral("no database connection"));
        return false;
    }
    // The Diary row and, for a diary with days, its rows in both the stored and the work tables go
    // in one transaction; each failed step returns before the commit.
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(connLine, tx.error());
        return false;
    }
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("DELETE FROM Diary WHERE Code = ?"), {Code})) {
        setError(execLine, q.lastError().text());
        return false;
    }
    if (!isFolderLike()) {
        // Work rows too: they would be taken for the next diary that gets this code.
        for (const QString &t : {QStringLiteral("D_Ko"), QStringLiteral("D_Ry"), QStringLiteral("D_Ry_s"),
                                QStringLiteral("w_D_Ry"), QStringLiteral("w_D_Ry_s")}) {
            if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Diary = ?").arg(t), {Code})) {
                setError(execLine, q.lastError().text());
                return false;
            }
        }
    }
    if (!tx.commit()) {
        setError(connLine, tx.error());
        return false;
    }
    return true;
}

// Folder-like entries give no clipboard record. Each tail starts just after a SELECT keyword, with
// the diary code as a decimal integer, and selects every column of its table but the diary code,
// which ReceiveDB supplies as its first bound column.
std::unique_ptr<ClipRecord> TDiFile::SendData() const
{
    if (isFolderLike())
        return nullptr;
    const QString k = QString::number(Code);
    auto rec = std::make_unique<ClipRecord>();
    rec->Code1 = Code;
    rec->FolderCode = ParentFile;
    // The name is read from the source's row by its code: it never becomes SQL text.
    rec->Info = QStringLiteral(" Diary.Name FROM Diary WHERE (((Diary.Code)=%1));").arg(k);
    rec->Data = QStringLiteral(" D_Ko.Day, D_Ko.Code, D_Ko.Name, D_Ko.Mk_Date, D_Ko.Type, D_Ko.Parent FROM D_Ko "
                               "WHERE (((D_Ko.Diary)=%1));")
                    .arg(k);
    rec->Data_s = QStringLiteral(" D_Ry.Ko, D_Ry.sort_no, D_Ry.Code, D_Ry.Meal, D_Ry.Name, D_Ry.Ninzu, D_Ry.Mk_Date, "
                                 "D_Ry.Rymemo FROM D_Ry WHERE (((D_Ry.Diary)=%1));")
                      .arg(k);
    rec->Data_ss = QStringLiteral(" D_Ry_s.Ko, D_Ry_s.Meal, D_Ry_s.Ry, D_Ry_s.sort_no, D_Ry_s.Z_code, D_Ry_s.PecNo, "
                                  "D_Ry_s.Syoumi, D_Ry_s.Junbi, D_Ry_s.Tanni FROM D_Ry_s WHERE (((D_Ry_s.Diary)=%1));")
                       .arg(k);
    rec->VTFile = const_cast<TDiFile *>(this);
    rec->PastEnd = false;
    rec->FileType = FType;
    return rec;
}

bool TDiFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    const QString openLine = QStringLiteral("TDiFile.ReceiveDB--ADODataSet[Diary]Open ERR!");
    const QString readLine = QStringLiteral("TDiFile.ReceiveDB--ADODataSet[Diary]Reading ERR!");
    if (!connection()) {
        setError(openLine, QStringLiteral("no database connection"));
        return false;
    }
    // The tails are spliced into SQL text below, so each is checked before the transaction starts.
    for (const QString *tail : {&rec.Info, &rec.Data, &rec.Data_s, &rec.Data_ss})
        if (!ClipRecord::isSafeTail(*tail)) {
            setError(openLine, QStringLiteral("the clipboard entry cannot be pasted"));
            return false;
        }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(openLine, tx.error());
        return false;
    }
    const int parentCode = recFolder ? recFolder->FileCode() : ParentFile;
    // A copy is the same kind of diary as its source (a person's diary stays a person's diary).
    if (rec.FileType == ftCallender || rec.FileType == ftPsnlCallender || rec.FileType == ftPMCallender)
        FType = rec.FileType;
    // The selected day comes from the source diary when it is a TDiFile with one, else from this
    // object; otherwise it stays a null variant and is stored as NULL.
    QVariant selectDay;
    if (auto *src = dynamic_cast<const TDiFile *>(rec.VTFile); src && src->SelectDay.isValid())
        selectDay = VTDbDate::text(src->SelectDay);
    else if (SelectDay.isValid())
        selectDay = VTDbDate::text(SelectDay);
    CodeClaim claim(this);
    QString err;
    int header = 0;
    const bool written = claimCode(&err) && writeRegistryRow(
        [&](QSqlQuery &row) {
            if (!row.prepare(QStringLiteral("INSERT INTO Diary (Code, Parent, Type, Mk_Date, SelectDay, Name) SELECT ? AS Code, "
                                            "? AS Parent, ? AS Type, ? AS Mk_Date, ? AS SelectDay,") + rec.Info))
                return false;
            for (const QVariant &b : QVariantList{Code, parentCode, int(FType), VTDbDate::now(), selectDay})
                row.addBindValue(b);
            return true;
        },
        &err, &header);
    if (!written) {
        setError(openLine, err);
        return false;
    }
    // The insert takes its name from the source's Diary row; header must come back 1, and when
    // that row is gone the copy is refused.
    if (header != 1) {
        setError(openLine, QStringLiteral("the copied diary no longer exists"));
        return false;
    }
    QSqlQuery q(connection()->db());
    // Each copy replaces the source's diary code with this object's Code as the first selected
    // column; the tables are filled in order and the first failure stops the rest.
    if (!run(q, QStringLiteral("INSERT INTO D_Ko (Diary, Day, Code, Name, Mk_Date, Type, Parent) SELECT ? AS Diary,") + rec.Data,
             {Code})
        || !run(q, QStringLiteral("INSERT INTO D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, Rymemo) "
                                  "SELECT ? AS Diary,") + rec.Data_s,
                {Code})
        || !run(q, QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                  "SELECT ? AS Diary,") + rec.Data_ss,
                {Code})) {
        setError(openLine, q.lastError().text());
        return false;
    }
    // Read back inside the transaction; finish() releases the statement so none is active at the
    // commit.
    if (!run(q, QStringLiteral("SELECT Name, Mk_Date, SelectDay FROM Diary WHERE Code = ?"), {Code}) || !q.next()) {
        setError(readLine, q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the pasted diary cannot be read back"));
        return false;
    }
    const QString name = q.value(0).toString();
    const QDateTime made = VTDbDate::parse(q.value(1));
    const QDateTime sel = VTDbDate::parse(q.value(2));
    q.finish();
    if (!tx.commit()) {
        setError(openLine, tx.error());
        return false;
    }
    // The object takes the stored name and dates only after the commit; an invalid Mk_Date read
    // back leaves the old one.
    claim.keep();
    Name = name;
    if (made.isValid())
        Mk_Date = made;
    SelectDay = sel;
    ParentFile = parentCode;
    if (recFolder)
        ObjParent = recFolder;
    RegisterItem();
    return true;
}

// Nothing is written to expDir; callers get success with an empty path.
bool TDiFile::FileExport(const QString &expDir, QString *writtenPath)
{
    Q_UNUSED(expDir);
    if (writtenPath)
        writtenPath->clear();
    return true;
}

// Records are appended to out, each after a one-byte tag: 4 for the diary, 5 per day, 6 per dish,
// 7 per line, then 8 and 9 for the ingredients and units the lines use. On failure out keeps the
// records already appended and m_lastError holds the reason.
bool TDiFile::ExportRecords(QByteArray &out) const
{
    using namespace TDiaryRecords;
    if (!connection()) {
        m_lastError = QStringLiteral("no database connection");
        return false;
    }
    TDiaryRecord d;
    d.Code = Code;
    d.Name = Name;
    d.SelectDay = toSerial(SelectDay);
    out.append(char(4));
    out.append(d.toBytes());

    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    // Prefers the driver's error text; what is used only when the query reports none.
    auto fail = [this](const QSqlQuery &query, const QString &what) {
        m_lastError = query.lastError().isValid() ? query.lastError().text() : what;
        return false;
    };
    if (!run(q, QStringLiteral("SELECT Code, Day FROM D_Ko WHERE Diary = ? ORDER BY Day, Code"), {Code}))
        return fail(q, QString());
    while (q.next()) {
        TDKoInfoRecord k;
        k.Code = Code;
        k.Ko = q.value(0).toInt();
        k.Day = toSerial(VTDbDate::parse(q.value(1)));
        out.append(char(5));
        out.append(k.toBytes());
    }
    if (!run(q, QStringLiteral("SELECT Ko, sort_no, Code, Meal, Name, Ninzu, Rymemo FROM D_Ry WHERE Diary = ? "
                               "ORDER BY Ko, Meal, sort_no, Code"),
             {Code}))
        return fail(q, QString());
    while (q.next()) {
        TDRInfoRecord r;
        r.Code = Code;
        r.Ko = q.value(0).toInt();
        r.Sort = q.value(1).toInt();
        r.Ry = q.value(2).toInt();
        r.Meal = q.value(3).toInt();
        r.Name = q.value(4).toString();
        r.Ninzu = q.value(5).toInt();
        r.memo = q.value(6).toString();
        out.append(char(6));
        out.append(r.toBytes());
    }
    // The lines a reader can take back: each with its unit and its ingredient, in grams.
    const QString exported = QStringLiteral("FROM D_Ry_s INNER JOIN Zmst ON D_Ry_s.PecNo = Zmst.PecNo "
                                            "INNER JOIN tan_m ON D_Ry_s.PecNo = tan_m.PecNo AND D_Ry_s.Tanni = tan_m.tan_cd "
                                            "WHERE D_Ry_s.Diary = ?");
    // The inner joins leave out lines whose ingredient is missing from Zmst or whose unit code has
    // no tan_m row for that ingredient.
    if (!run(q, QStringLiteral("SELECT D_Ry_s.Ko, D_Ry_s.Meal, D_Ry_s.Ry, D_Ry_s.sort_no, D_Ry_s.Z_code, D_Ry_s.PecNo, "
                               "Zmst.Name, D_Ry_s.Syoumi, tan_m.jyuuryou, Zmst.Ref, Zmst.Wca ")
                    + exported + QStringLiteral(" ORDER BY D_Ry_s.Ko, D_Ry_s.Meal, D_Ry_s.Ry, D_Ry_s.sort_no"),
             {Code}))
        return fail(q, QString());
    while (q.next()) {
        TDRDataRecord l;
        l.Code = Code;
        l.Ko = q.value(0).toInt();
        l.Meal = q.value(1).toInt();
        l.Ry = q.value(2).toInt();
        const int sort = q.value(3).toInt();
        // sort must fit a 16-bit field: 40000 fails the whole export instead of being cut to a
        // wrong position.
        if (sort < std::numeric_limits<qint16>::min() || sort > std::numeric_limits<qint16>::max()) {
            m_lastError = QStringLiteral("line position %1 of dish %2 does not fit the file").arg(sort).arg(l.Ry);
            return false;
        }
        l.Sort = qint16(sort);
        l.ZCode = q.value(4).toString();
        l.PecNo = q.value(5).toInt();
        l.ZName = q.value(6).toString();
        // The amount is converted with the unit's weight from tan_m, and the preparation amount is
        // derived from those grams with the ingredient's Ref and Wca, so every line carries the
        // same fixed Tanni.
        const double grams = AmountRules::grams(q.value(7).toDouble(), q.value(8).toDouble());
        l.Syoumi = grams;
        l.Junbi = AmountRules::junbi(grams, q.value(9).toDouble(), q.value(10).toDouble());
        l.Tanni = 1;
        out.append(char(7));
        out.append(l.toBytes());
    }
    // The subquery repeats the lines' joins and binds the same code, so the ingredients and units
    // written are exactly those of exported lines; a line left out above brings none.
    const QString used = QStringLiteral("(SELECT D_Ry_s.PecNo ") + exported + u')';
    if (!run(q, QStringLiteral("SELECT Zmst.Code, Zmst.PecNo, Zmst.ManCD, Zmst.Name, Zmst.D_S, Zmst.tou_cd, Zmst.zin_cd, "
                               "Zmst.syou_cd, Zmst.Ref, Zmst.Wca, %1 FROM Zmst WHERE Zmst.PecNo IN ")
                        .arg(VTCatalogue::selectList(QStringLiteral("Zmst")))
                    + used + QStringLiteral(" ORDER BY Zmst.PecNo"),
             {Code})
        || !WriteZaiRecords(out, 8, q))
        return fail(q, QStringLiteral("the ingredients cannot be read"));
    if (!run(q, QStringLiteral("SELECT tan_m.Z_Code, tan_m.PecNo, tan_m.tan_cd, tan_m.tan, tan_m.jun, tan_m.jyuuryou FROM tan_m "
                               "WHERE tan_m.PecNo IN ")
                    + used + QStringLiteral(" ORDER BY tan_m.PecNo, tan_m.jun, tan_m.tan_cd"),
             {Code})
        || !WriteTanRecords(out, 9, q))
        return fail(q, QStringLiteral("the units cannot be read"));
    return true;
}
