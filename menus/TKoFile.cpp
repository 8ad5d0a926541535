/*
 * A stored menu as a library document: its header row in InfoTbl, its dishes in DataTbl and their
 * lines in DataTbl_s, keyed by the menu's Code (Ko), plus the work tables its editor changes.
 * Opening copies the stored dishes and lines into the work tables, and Save writes them back in
 * one transaction after comparing a digest of the stored menu with the one taken at open. Copy and
 * paste go through a ClipRecord whose SQL tails select the source rows; ReceiveDB inserts them
 * under a newly claimed code. Export reads the stored rows into a TKoExportFile and writes its
 * bytes to one file.
 */
#include "menus/TKoFile.h"
#include "core/VTFileError.h"

#include "calculation/TCalcTable.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTSqlDialect.h"
#include "dishes/AmountRules.h"
#include "documents/ClipRecord.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"
#include "menus/TKoExportFile.h"
#include "menus/TKo_RyouriFiles.h"


#include <QSqlError>
#include <QSqlQuery>

#include <limits>
#include <utility>

namespace {

// Columns shared by the stored line table and its work table; the copies between them rely on both
// having these columns.
const QString kLineColumns = QStringLiteral("Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni");

// Prepares sql and binds the values by position in order; false on a failed prepare or exec, with
// the reason left in q.lastError().
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

// "head.a, head.b, ..." of a column list "a, b, ...".
QString qualified(const QString &head, const QString &columns)
{
    // The list must be separated by exactly ", ": "a, b" under head D gives "D.a, D.b".
    QStringList cols = columns.split(QStringLiteral(", "));
    for (QString &c : cols)
        c.prepend(head + u'.');
    return cols.join(QStringLiteral(", "));
}

} // namespace

TKoFile::TKoFile(const TFileInfo &info) : TVTFile(info) {}

// An unnamed menu shows a fixed placeholder after the caption prefix.
QString TKoFile::EditWindowCaption() const
{
    return QStringLiteral("献立ライブラリ > 献立作成:") + (Name.isEmpty() ? QStringLiteral("新規献立") : Name);
}

QString TKoFile::dishColumns() const
{
    return QStringLiteral("Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, Rymemo");
}

// The table names spliced into SQL text are checked here; the public entry points refuse to run
// when any of them is not a plain name.
bool TKoFile::tablesPlain() const
{
    return VTSqlName::allPlain({InfoTbl, DataTbl, DataTbl_s, WorkTbl(), WorkTbl_s()});
}

std::unique_ptr<ClipRecord> TKoFile::SendData() const
{
    // A folder, or a menu whose table names fail the check, copies nothing and yields null.
    if (isFolderLike() || !tablesPlain())
        return nullptr;
    const QString &H = InfoTbl;
    const QString &D = DataTbl;
    const QString &DS = DataTbl_s;
    const QString k = QString::number(Code);
    QStringList data = dishColumns().split(QStringLiteral(", "));
    data.removeFirst(); // Ko: the paste puts the new menu's code in front
    // The remaining columns are qualified with the data table, as D.sort_no, D.Code, so the paste
    // can put its own Ko value before them.
    for (QString &c : data)
        c.prepend(D + u'.');
    auto rec = std::make_unique<ClipRecord>();
    rec->Code1 = Code;
    rec->FolderCode = 0;
    // Info, Data and Data_s are SQL tails that begin after a SELECT's first columns; ReceiveDB
    // puts its own bound columns in front and appends them, so the paste reads the source menu's
    // rows by code at paste time. Data_s takes only lines that join a dish row of the same menu,
    // dish and slot.
    rec->Info = u' ' + H + QStringLiteral(".Name FROM ") + H + QStringLiteral(" WHERE (((") + H + QStringLiteral(".Code)=") + k
                + QStringLiteral("));");
    rec->Data = u' ' + data.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + D + QStringLiteral(" WHERE (((") + D
                + QStringLiteral(".Ko)=") + k + QStringLiteral("));");
    rec->Data_s = QStringLiteral(" %2.meal, %2.Ry, %2.sort_no, %2.Z_code, %2.PecNo, %2.Syoumi, %2.Junbi, %2.Tanni FROM %1 "
                                 "INNER JOIN %2 ON (%1.Meal = %2.meal) AND (%1.Code = %2.Ry) AND (%1.Ko = %2.Ko) "
                                 "WHERE (((%2.Ko)=%3));")
                      .arg(D, DS, k);
    rec->VTFile = const_cast<TKoFile *>(this);
    rec->PastEnd = false;
    rec->FileType = FType;
    return rec;
}

bool TKoFile::deleteWorkRows(const QString &failLine)
{
    // Both work tables are cleared of this menu's Ko; the first failure stops and is reported
    // under failLine.
    for (const QString &t : {WorkTbl(), WorkTbl_s()}) {
        QString err;
        if (!connection()->execBound(QStringLiteral("DELETE FROM %1 WHERE Ko = ?").arg(t), {Code}, &err)) {
            setError(failLine, err);
            return false;
        }
    }
    return true;
}

// Removes the menu from the library in one transaction; setup failures are reported under the
// connection line, statement failures under the execution line.
bool TKoFile::DeleteData()
{
    const QString connLine = QStringLiteral("TKoFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOConnection ERR!");
    const QString execLine = QStringLiteral("TKoFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    if (!connection() || !tablesPlain()) {
        setError(connLine, QStringLiteral("the library's tables cannot be written"));
        return false;
    }
    // Every failure below returns before commit, so header, stored rows and work rows are not left
    // half deleted.
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(connLine, tx.error());
        return false;
    }
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(InfoTbl), {Code})) {
        setError(execLine, q.lastError().text());
        return false;
    }
    // For a folder only the header row is deleted; a menu also loses its stored lines, dishes and
    // work rows.
    if (!isFolderLike()) {
        for (const QString &t : {DataTbl_s, DataTbl}) {
            if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Ko = ?").arg(t), {Code})) {
                setError(execLine, q.lastError().text());
                return false;
            }
        }
        // Work rows of a deleted menu would be taken for the next menu that gets its code.
        if (!deleteWorkRows(execLine))
            return false;
    }
    if (!tx.commit()) {
        setError(connLine, tx.error());
        return false;
    }
    return true;
}

// Renumbers the menu's work rows from one code to another and leaves the stored rows alone; it
// opens no transaction of its own.
bool TKoFile::moveCodeRows(int from, int to, QString *error)
{
    // The work rows of a menu not stored yet: what its editor has put into it so far.
    if (isFolderLike())
        return true;
    QSqlQuery q(connection()->db());
    for (const QString &t : {WorkTbl(), WorkTbl_s()}) {
        // Bound in the order of the SQL: the new code for SET, the old one for WHERE.
        if (!run(q, QStringLiteral("UPDATE %1 SET Ko = ? WHERE Ko = ?").arg(t), {to, from})) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Clears this menu's work rows in a transaction of their own.
bool TKoFile::DeleteForWorks()
{
    const QString cmdLine = QStringLiteral("TKoFile.DeleteForWorks-ADOCommandCreate ERR!");
    if (!connection() || !tablesPlain()) {
        setError(cmdLine, QStringLiteral("the work tables cannot be written"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(cmdLine, tx.error());
        return false;
    }
    if (!deleteWorkRows(QStringLiteral("TKoFile.DeleteForWorks-SQL [Delete WTbl,WTbl_s] ERR!")))
        return false;
    if (!tx.commit()) {
        setError(cmdLine, tx.error());
        return false;
    }
    return true;
}

bool TKoFile::copyToWorks()
{
    // Runs inside the caller's transaction; dish rows are copied first, then their lines.
    const QString W = WorkTbl(), S = WorkTbl_s(), D = DataTbl, DS = DataTbl_s;
    const QString cols = dishColumns();
    QString err;
    // Dishes enter the work table ordered by position, then code.
    if (!connection()->execBound(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %4.Ko = ? ORDER BY %4.sort_no, %4.Code")
                                     .arg(W, cols, qualified(D, cols), D),
                                 {Code}, &err)) {
        setError(QStringLiteral("TKoFile.LoadForWorks-SQL [Insert WTbl] ERR!"), err);
        return false;
    }
    // Only lines whose dish row exists with the same menu, dish and slot are copied; a line
    // without one is left out of the work table.
    if (!connection()->execBound(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 INNER JOIN %5 ON (%4.Meal = %5.Meal) "
                                                "AND (%4.Code = %5.Ry) AND (%4.Ko = %5.Ko) WHERE %5.Ko = ? ORDER BY %5.Ry, %5.sort_no")
                                     .arg(S, kLineColumns, qualified(DS, kLineColumns), D, DS),
                                 {Code}, &err)) {
        setError(kindName() + QStringLiteral(".LoadForWorks-SQL [Insert WTbl_s] ERR!"), err);
        return false;
    }
    return true;
}

// Adds the stored rows to the work tables without clearing them first; ReloadWorks clears them
// before copying.
bool TKoFile::LoadForWorks()
{
    const QString cmdLine = QStringLiteral("TKoFile.LoadForWorks-ADOCommandCreate ERR!");
    if (!connection() || !tablesPlain()) {
        setError(QStringLiteral("TKoFile.LoadForWorks-ADOConnection ERR!"), QStringLiteral("the work tables cannot be written"));
        return false;
    }
    // One unit: dish rows copied without their lines would be saved back as dishes without lines.
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(cmdLine, tx.error());
        return false;
    }
    if (!copyToWorks())
        return false;
    if (!tx.commit()) {
        setError(cmdLine, tx.error());
        return false;
    }
    return true;
}

bool TKoFile::ReloadWorks()
{
    const QString conLine = QStringLiteral("TKoFile.LoadForWorks-ADOConnection ERR!");
    if (!connection() || !tablesPlain()) {
        setError(conLine, QStringLiteral("the work tables cannot be written"));
        return false;
    }
    // One unit of four statements. Its first statement writes the work file, and the stored menu is
    // only read: the unit needs no lock on the other files, and only the work file's journal commits.
    VTTransaction tx(connection(), VTConnection::Locking::AsWritten);
    if (!tx.ok()) {
        setError(conLine, tx.error());
        return false;
    }
    // Clearing first keeps a reload from adding a second copy of each work row.
    if (!deleteWorkRows(QStringLiteral("TKoFile.DeleteForWorks-SQL [Delete WTbl,WTbl_s] ERR!")) || !copyToWorks())
        return false;
    if (!tx.commit()) {
        setError(conLine, tx.error());
        return false;
    }
    return true;
}

bool TKoFile::prepareWorks()
{
    // An open or edited menu already has its work rows, which a reload would replace with the
    // stored ones.
    if (Opend || pEdited)
        return true;
    return ReloadWorks();
}

bool TKoFile::StoredStamp(QByteArray *stamp, bool lock)
{
    // Only Save passes lock true, inside its transaction; the row-locking clause of the dialect is
    // then added to the header query.
    if (!connection() || !tablesPlain()) {
        m_lastError = QStringLiteral("the library's tables cannot be read");
        return false;
    }
    // Not the name and folder: this program renames and moves an open menu itself (the library
    // window), and the save writes the ones it holds.
    return storedDigest({{QStringLiteral("SELECT Code, Type, Mk_Date FROM %1 WHERE Code = ?").arg(InfoTbl)
                              + (lock ? VTSqlDialect::lockRows(connection()->db()) : QString()),
                          {Code}},
                         {QStringLiteral("SELECT %1 FROM %2 WHERE Ko = ? ORDER BY Meal, sort_no, Code").arg(dishColumns(), DataTbl), {Code}},
                         {QStringLiteral("SELECT %1 FROM %2 WHERE Ko = ? ORDER BY Meal, Ry, sort_no, Z_code").arg(kLineColumns, DataTbl_s),
                          {Code}}},
                        stamp);
}

bool TKoFile::OpenWorks(QObject *owner)
{
    // Taken before the work rows are read: a change landing in between is seen at the save, never
    // missed. Without a stamp the saves are not guarded; the work rows' own read reports a broken
    // connection.
    QByteArray stamp;
    if (!keepsStamp() || !StoredStamp(&stamp, false))
        stamp.clear();
    m_openStamp.take(stamp);
    // A failed reload leaves the menu unopened and pEdited as it was.
    if (!ReloadWorks())
        return false;
    // The work rows now match the stored menu, so it starts unedited.
    pEdited = false;
    TVTFile::Open(owner);
    return true;
}

void TKoFile::Open(QObject *owner)
{
    // A failure leaves the menu closed; the caller sees it in Editing() and lastError().
    (void)OpenWorks(owner);
}

bool TKoFile::Save()
{
    // Writes the editor's work rows back as the stored menu, in this order: stamp check, code
    // claim, delete of the stored rows, header insert, copy of the work rows, new stamp, commit.
    const QString dataSetLine = QStringLiteral("TKoFile.Save-DBConnection-Error");
    const QString deleteLine = QStringLiteral("TKoFile.Save-TKlFile[") + Name
                               + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    const QString writeHeader = QStringLiteral("TKoFile.Save-[") + InfoTbl + QStringLiteral("]Write-Error");
    const QString copyLine = kindName() == QStringLiteral("TKoFile")
                                 ? QStringLiteral("TKoFile.Save-TKoFile[") + Name
                                       + QStringLiteral("]-data&data_s-SaveQueryExeCute-ADOCommandExecute ERR!")
                                 : kindName() + QStringLiteral(".Save-TKlFile[") + Name
                                       + QStringLiteral("]-SaveQueryExeCute-ADOCommandExecute ERR!");
    if (!connection() || !tablesPlain()) {
        setError(dataSetLine, QStringLiteral("the library's tables cannot be written"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(dataSetLine, tx.error());
        return false;
    }
    // The editor's menu as stored when it opened: another program's save since then is not
    // overwritten unasked. A new menu has nothing to compare (its code is claimed below).
    const bool stamped = Opend && keepsStamp() && m_openStamp.isTaken();
    // The comparison runs only for a stamped menu that is not unsaved; the stored digest is read
    // through the lambda with lock true.
    switch (m_openStamp.check(stamped && !isUnsaved(), [this](QByteArray *stored) { return StoredStamp(stored, true); })) {
    case VTOpenStamp::Unreadable:
        setError(writeHeader, m_lastError);
        return false;
    case VTOpenStamp::Changed:
        // Another program's change ends the save with a message naming the menu; nothing has been
        // written yet.
        m_lastError = VTOpenStamp::changedMessage(Name);
        return false;
    case VTOpenStamp::Unchanged:
        break;
    }
    // A new menu makes its code its own before anything is deleted by it: a menu another program
    // stored under that code meanwhile stays, and this one takes the next free code.
    CodeClaim claim(this);
    QString err;
    if (!claimCode(&err)) {
        setError(writeHeader, err);
        return false;
    }
    QSqlQuery q(connection()->db());
    // The stored header, lines and dishes are deleted and then rewritten from the work tables;
    // every failure below returns before commit.
    if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(InfoTbl), {Code})
        || !run(q, QStringLiteral("DELETE FROM %1 WHERE Ko = ?").arg(DataTbl_s), {Code})
        || !run(q, QStringLiteral("DELETE FROM %1 WHERE Ko = ?").arg(DataTbl), {Code})) {
        setError(deleteLine, q.lastError().text());
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The date is stored as VTDbDate text, and after commit that same text is parsed back into
    // Mk_Date, so the object holds the value as stored, at the stored precision.
    const bool written = writeRegistryRow(
        [&](QSqlQuery &row) {
            if (!row.prepare(QStringLiteral("INSERT INTO %1 (Code, Name, Mk_Date, Type, Parent) VALUES (?, ?, ?, ?, ?)").arg(InfoTbl)))
                return false;
            for (const QVariant &b : QVariantList{Code, Name, VTDbDate::text(now), int(FType), ParentFile})
                row.addBindValue(b);
            return true;
        },
        &err);
    if (!written) {
        setError(writeHeader, err);
        return false;
    }
    const QString cols = dishColumns();
    // Copies the work rows of this Ko column for column; the work tables must have the columns of
    // dishColumns and kLineColumns.
    if (!run(q, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE Ko = ?").arg(DataTbl, cols, WorkTbl()), {Code})
        || !run(q, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE Ko = ?").arg(DataTbl_s, kLineColumns, WorkTbl_s()),
                {Code})) {
        setError(copyLine, q.lastError().text());
        return false;
    }
    // What this save stored is what the next one compares with.
    QByteArray stamp;
    if (stamped && !StoredStamp(&stamp, false)) {
        setError(copyLine, m_lastError);
        return false;
    }
    if (!tx.commit()) {
        setError(copyLine, tx.error());
        return false;
    }
    // The claim, the new stamp, the date and the unedited flag change only after the commit, so a
    // failed save leaves them as they were.
    claim.keep();
    if (stamped)
        m_openStamp.saved(stamp);
    Mk_Date = VTDbDate::parse(VTDbDate::text(now));
    pEdited = false;
    RegisterItem();
    return true;
}

bool TKoFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    const QString insertLine = kindName() + QStringLiteral(".ReceiveDB--InsertQueryExecute-ADOCommandExecute ERR!");
    // Logs the fixed line and the detail, keeps the detail as the last error and returns false.
    auto failInsert = [&](const QString &detail) {
        VTErr::log(insertLine);
        VTErr::log(detail);
        m_lastError = detail;
        return false;
    };
    if (!connection() || !tablesPlain()) {
        setError(kindName() + QStringLiteral(".ReceiveDB-DBConnection-Error"), QStringLiteral("the library's tables cannot be written"));
        return false;
    }
    // Each tail is spliced into SQL text, so each is checked with isSafeTail first; one that fails
    // stops the paste before the transaction starts.
    if (!ClipRecord::isSafeTail(rec.Info) || !ClipRecord::isSafeTail(rec.Data) || !ClipRecord::isSafeTail(rec.Data_s))
        return failInsert(QStringLiteral("the clipboard entry cannot be pasted"));
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(kindName() + QStringLiteral(".ReceiveDB-DBConnection-Error"), tx.error());
        return false;
    }
    // A paste into a folder takes the folder's code as parent; otherwise ParentFile stays.
    const int parentCode = recFolder ? recFolder->FileCode() : ParentFile;
    CodeClaim claim(this);
    QString err;
    int header = 0;
    // The header row is inserted by selecting the bound code, parent, type and date and then the
    // copied Name through the Info tail; header receives the number of rows it inserted.
    const bool written = claimCode(&err) && writeRegistryRow(
        [&](QSqlQuery &row) {
            if (!row.prepare(QStringLiteral("INSERT INTO %1 (Code, Parent, Type, Mk_Date, Name) SELECT ? AS Code, ? AS Parent, ? AS Type, "
                                            "? AS Mk_Date,").arg(InfoTbl) + rec.Info))
                return false;
            for (const QVariant &b : QVariantList{Code, parentCode, int(FType), VTDbDate::now()})
                row.addBindValue(b);
            return true;
        },
        &err, &header);
    if (!written)
        return failInsert(err);
    // A source deleted since it was copied yields no header: nothing would be pasted but an empty menu.
    if (header != 1)
        return failInsert(QStringLiteral("the copied menu no longer exists"));
    QSqlQuery q(connection()->db());
    // Dish and line rows take the new code as Ko through the bound first column, then the copied
    // columns from the source menu.
    if (!run(q, QStringLiteral("INSERT INTO %1 (%2) SELECT ? AS Ko,").arg(DataTbl, dishColumns()) + rec.Data, {Code})
        || !run(q, QStringLiteral("INSERT INTO %1 (%2) SELECT ? AS Ko,").arg(DataTbl_s, kLineColumns) + rec.Data_s, {Code}))
        return failInsert(q.lastError().text());

    // Read back inside the unit: a paste that cannot be read leaves no rows behind.
    const QString openLine = QStringLiteral("TKoFile.ReceiveDB--ADODataSet[") + InfoTbl + QStringLiteral("]Open ERR!");
    const QString readLine = kindName() + QStringLiteral(".ReceiveDB--ADODataSet[") + InfoTbl + QStringLiteral("]Reading ERR!");
    if (!run(q, QStringLiteral("SELECT Code, Name, Mk_Date FROM %1 WHERE Code = ?").arg(InfoTbl), {Code})) {
        setError(openLine, q.lastError().text());
        return false;
    }
    // The row's first column must equal the claimed code; no row, or another code, refuses the
    // paste before commit.
    if (!q.next() || q.value(0).toInt() != Code) {
        setError(readLine, QStringLiteral("the pasted menu cannot be read back"));
        return false;
    }
    // The name is taken from the read-back before commit; the date is applied only after commit,
    // and only when it parses.
    Name = q.value(1).toString();
    const QDateTime d = VTDbDate::parse(q.value(2));
    // Releases the query's result before the commit.
    q.finish();
    if (!tx.commit()) {
        failInsert(tx.error());
        return false;
    }
    claim.keep();
    if (d.isValid())
        Mk_Date = d;
    ParentFile = parentCode;
    if (recFolder)
        ObjParent = recFolder;
    RegisterItem();
    return true;
}

bool TKoFile::InsertCalcTable()
{
    QString err;
    // The menu enters the calculation tables from its work rows, not its stored rows.
    if (!TCalcTable::InsertMenu(Code, TCalcTable::WorkTables, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

std::unique_ptr<TKo_RyouriFiles> TKoFile::GetRyourifiles(QObject *parent)
{
    if (!connection()) {
        m_lastError = QStringLiteral("no database connection");
        return nullptr;
    }
    // The dish list reads the work tables, so they are loaded first unless the editor already has
    // them.
    if (!prepareWorks())
        return nullptr;
    auto dishes = std::make_unique<TKo_RyouriFiles>(connection(), DBPath, QStringLiteral("w_Ko_Lib_RyTree"),
                                                    QStringLiteral("w_Ko_Lib_Ry"), this, parent);
    if (!dishes->LoadLibrary()) {
        m_lastError = dishes->lastError();
        return nullptr;
    }
    return dishes;
}

// usedPecNos is SQL subquery text spliced after IN, with binds for its placeholders; ingredients
// are read by PecNo, units by PecNo, order and unit code, and each result is appended to out as
// tagged records.
bool TKoFile::writeIngredients(QByteArray &out, const QString &usedPecNos, const QVariantList &binds, char zaiTag, char tanTag)
{
    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT Zmst.Code, Zmst.PecNo, Zmst.ManCD, Zmst.Name, Zmst.D_S, Zmst.tou_cd, Zmst.zin_cd, "
                               "Zmst.syou_cd, Zmst.Ref, Zmst.Wca, %1 FROM Zmst WHERE Zmst.PecNo IN ")
                        .arg(VTCatalogue::selectList(QStringLiteral("Zmst")))
                    + usedPecNos + QStringLiteral(" ORDER BY Zmst.PecNo"),
             binds)
        || !WriteZaiRecords(out, zaiTag, q)) {
        // A query that succeeded but whose records failed to write leaves no SQL error, so a fixed
        // message is used.
        m_lastError = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the ingredients cannot be read");
        return false;
    }
    if (!run(q, QStringLiteral("SELECT tan_m.Z_Code, tan_m.PecNo, tan_m.tan_cd, tan_m.tan, tan_m.jun, tan_m.jyuuryou FROM tan_m "
                               "WHERE tan_m.PecNo IN ")
                    + usedPecNos + QStringLiteral(" ORDER BY tan_m.PecNo, tan_m.jun, tan_m.tan_cd"),
             binds)
        || !WriteTanRecords(out, tanTag, q)) {
        m_lastError = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the units cannot be read");
        return false;
    }
    return true;
}

bool TKoFile::buildExport(QByteArray &out)
{
    // Any type other than ftMenu is refused.
    if (FType != ftMenu) {
        m_lastError = QStringLiteral("%1 is not a menu").arg(Name);
        return false;
    }
    const QString D = DataTbl, DS = DataTbl_s;
    TKoExportFile file;
    file.header = VTExportHeader::current(FType);
    file.hasInfo = true;
    file.info.Code = Code;
    file.info.Name = Name;

    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    // Dishes are read in slot, position and code order; Mk_Date is not read, so it does not reach
    // the file.
    if (!run(q, QStringLiteral("SELECT Ko, sort_no, Code, Meal, Name, Ninzu, Rymemo FROM %1 WHERE Ko = ? ORDER BY Meal, sort_no, Code").arg(D),
             {Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        TKoRInfoRecord d;
        d.Ko = q.value(0).toInt();
        d.Sort = q.value(1).toInt();
        d.Code = q.value(2).toInt();
        d.Meal = q.value(3).toInt();
        d.Name = q.value(4).toString();
        d.Ninzu = q.value(5).toInt();
        d.Memo = q.value(6).toString();
        file.dishes.append(d);
    }
    // The lines a reader can take back: each with its dish row in its slot, its unit and its ingredient.
    const QString exported = QStringLiteral("FROM %2 INNER JOIN %1 ON %1.Ko = %2.Ko AND %1.Code = %2.Ry AND %1.Meal = %2.Meal "
                                            "INNER JOIN Zmst ON %2.PecNo = Zmst.PecNo "
                                            "INNER JOIN tan_m ON %2.Tanni = tan_m.tan_cd AND %2.PecNo = tan_m.PecNo "
                                            "WHERE %2.Ko = ?")
                                 .arg(D, DS);
    // Lines are sorted by their dish's slot, position and code, then by their own position, so
    // each dish's lines follow one another in the order of the dish list.
    if (!run(q, QStringLiteral("SELECT %1.Ko, %1.Ry, %1.Meal, %1.sort_no, %1.Z_code, %1.PecNo, Zmst.Name, %1.Syoumi, "
                               "tan_m.jyuuryou, Zmst.Ref, Zmst.Wca ").arg(DS)
                    + exported + QStringLiteral(" ORDER BY %1.Meal, %1.sort_no, %1.Code, %2.sort_no").arg(D, DS),
             {Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        TKoDataRecord l;
        l.Ko = q.value(0).toInt();
        l.Ry = q.value(1).toInt();
        l.Meal = q.value(2).toInt();
        const int sort = q.value(3).toInt();
        // The file holds a line position in 16 bits; a position outside -32768..32767 stops the
        // export rather than being cut short.
        if (sort < std::numeric_limits<qint16>::min() || sort > std::numeric_limits<qint16>::max()) {
            m_lastError = QStringLiteral("line position %1 of dish %2 does not fit the file").arg(sort).arg(l.Ry);
            return false;
        }
        l.Sort = qint16(sort);
        l.ZCode = q.value(4).toString();
        l.PecNo = q.value(5).toInt();
        l.ZName = q.value(6).toString();
        // The amount is turned into grams with the unit's weight, and Junbi is recomputed from
        // those grams with the refuse and cooking ratios; each exported line therefore carries
        // unit 1.
        const double grams = AmountRules::grams(q.value(7).toDouble(), q.value(8).toDouble());
        l.Syoumi = grams;
        l.Junbi = AmountRules::junbi(grams, q.value(9).toDouble(), q.value(10).toDouble());
        l.Tanni = 1;
        file.lines.append(l);
    }
    out = file.toBytes();
    // The line join is reused as a subquery, so only the ingredients and units of exported lines
    // are written, under tags 3 and 4 as in the menu file.
    return writeIngredients(out, QStringLiteral("(SELECT %1.PecNo ").arg(DS) + exported + u')', {Code}, 3, 4);
}

bool TKoFile::FileExport(const QString &expDir, QString *writtenPath)
{
    if (isFolderLike()) {
        m_lastError = QStringLiteral("%1 is a folder").arg(Name);
        return false;
    }
    if (!connection() || !tablesPlain()) {
        m_lastError = QStringLiteral("the library's tables cannot be read");
        return false;
    }
    // An empty path is reported as a folder that does not exist.
    const QString path = ExportFileName(expDir);
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("%1: no such folder").arg(expDir);
        return false;
    }
    QByteArray bytes;
    // Nothing is written to disk when building the bytes fails.
    if (!buildExport(bytes))
        return false;
    // Written whole or not at all; a failure names the file and its cause (a full disk, a permission).
    if (!VTFileError::writeWhole(path, bytes, &m_lastError))
        return false;
    if (writtenPath)
        *writtenPath = path;
    return true;
}
