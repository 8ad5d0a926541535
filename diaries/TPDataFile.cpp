/*
 * Stores, reads, deletes, copies and exports one person of the person library, working on the
 * tables Parson, ParsonalData, NutritionIB and NutritionIS, all keyed by the person's Code. Load
 * fills a PData record and both reference lists from the stored rows. Save and DeleteData run each
 * write inside a VTTransaction that is committed only as the last step. SendData builds clipboard
 * query tails keyed by this person's code, and ReceiveDB appends them to INSERT … SELECT
 * statements under a newly claimed code. BuildExport serialises the person through
 * TPDataExportFile and appends the diary's records, and FileExport writes those bytes to a file.
 */
#include "diaries/TPDataFile.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTFileError.h"
#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TPDataExportFile.h"
#include "documents/TVTFiles.h"
#include "documents/VTDbDate.h"
#include "documents/VTTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

// Prepares the statement, binds the values in order to the positional "?" marks, then executes it.
// It returns false if either the prepare or the exec fails, and the cause stays in q.lastError()
// for the caller to report. The binds must match the placeholders in count and order.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

// The same column list serves the ParsonalData INSERT in Save, the INSERT … SELECT in ReceiveDB
// and the select tail built in SendData. It has 20 columns, and with Parson in front Save needs 21
// placeholders and 21 values in exactly this order.
const QString kDataColumns = QStringLiteral(
    "UserOriginal, age, sex, mens, preg, tall, weight, ActivityLevel, memo, SetConst, NutritionType, GoalWeight, SetBMS, "
    "CalcType, BMS, IncWeight, SetStoreUp, StoreUp, Activity, IBPercent");

} // namespace

// FDiaryCd comes from info.ExtData, which TPDataFiles::ReadRowData fills from the registry row's
// Diary column (0 when the column is absent).
TPDataFile::TPDataFile(const TFileInfo &info) : TVTFile(info), FDiaryCd(info.ExtData) {}

QString TPDataFile::EditWindowCaption() const
{
    // An empty Name is shown as a fixed placeholder text for a person that has not been named yet.
    return QStringLiteral("栄養分析 > ") + (Name.isEmpty() ? QStringLiteral("新規対象") : Name);
}

// The outputs are reset first, so a failure or a missing row never hands back values from an
// earlier call. FileCode and FileName come from the document, not from the table.
bool TPDataFile::Load(PData &d, TIBNutrition &ibn, TISNutrition &isn, bool *ibEmpty, bool *isEmpty) const
{
    d = PData();
    d.FileCode = Code;
    d.FileName = Name;
    ibn.clear();
    isn.clear();
    if (!connection()) {
        setError(QStringLiteral("TPData.LoadPData-ADODataSet[ParsonalData]Open ERR!"), QStringLiteral("no database connection"));
        return false;
    }
    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT * FROM prtParsonalData WHERE Parson = ?"), {Code})) {
        setError(QStringLiteral("TPData.LoadPData-ADODataSet[ParsonalData]Open ERR!"), q.lastError().text());
        return false;
    }
    // Without a ParsonalData row, d keeps the PData defaults and the call still succeeds.
    // BuildExport counts the rows separately to tell these two cases apart.
    if (q.next()) {
        const QSqlRecord r = q.record();
        // Columns are looked up by name, because SELECT * does not fix their order here.
        auto v = [&](const char *c) { return r.value(QLatin1String(c)); };
        d.UserOriginal = v("UserOriginal").toInt() != 0;
        d.Age = v("age").toDouble();
        d.Sex = v("sex").toInt();
        d.mens = v("mens").toInt() != 0;
        d.Preg = v("preg").toInt();
        d.Tall = v("tall").toDouble();
        d.Weight = v("weight").toDouble();
        d.ActivityLevel = v("ActivityLevel").toInt();
        d.memo = v("memo").toString();
        d.SetConst = v("SetConst").toInt() != 0;
        d.NutritionType = v("NutritionType").toInt();
        d.GoalWeight = v("GoalWeight").toDouble();
        d.CalcType = v("CalcType").toInt();
        d.SetBMS = v("SetBMS").toInt() != 0;
        d.BMS = v("BMS").toDouble();
        d.IncWeight = v("IncWeight").toDouble();
        d.SetStoreUp = v("SetStoreUp").toInt() != 0;
        d.StoreUp = v("StoreUp").toDouble();
        d.Activity = v("Activity").toDouble();
        // The stored value may be fractional and is rounded to the nearest integer, with halves
        // rounded away from zero (12.5 becomes 13).
        d.IBPercent = int(std::lround(v("IBPercent").toDouble()));
        d.prtAge = v("prtAge").toString();
        d.prtSex = v("prtSex").toString();
        d.prtTall = v("prtTall").toString();
        d.prtWeight = v("prtWeight").toString();
        // When mens is set, the prtMens text and four spaces come before prtPreg in the same
        // display string.
        d.prtPreg = (d.mens ? v("prtMens").toString() + QStringLiteral("    ") : QString()) + v("prtPreg").toString();
        d.prtActivity = v("prtCaption").toString();
        // BMI is weight divided by the square of height in metres, e.g. 170 cm and 65 kg give 65 /
        // 2.89 = 22.49, shown as "22.5". It is computed only when both values are positive, which
        // rules out division by zero; otherwise prtBMI keeps its default.
        if (d.Tall > 0 && d.Weight > 0) {
            const double m = d.Tall / 100.0;
            d.prtBMI = QString::number(d.Weight / (m * m), 'f', 1);
        }
    }
    // The same query object is prepared again for each SELECT. Columns 0–6 follow the SELECT list,
    // and rows are appended in the order the result returns them.
    if (!run(q, QStringLiteral("SELECT Nutrition, EAR, RDA, AI, UL, DG, GoalUL FROM Load_NutritionIB WHERE Parson = ?"), {Code})) {
        setError(QStringLiteral("TPData.LoadIB-ADODataSet[Load_NutritionIB]Open ERR!"), q.lastError().text());
        return false;
    }
    while (q.next())
        ibn.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                    q.value(4).toDouble(), q.value(5).toDouble(), q.value(6).toDouble()});
    if (!run(q, QStringLiteral("SELECT Nutrition, IBase, ILimit FROM Load_NutritionIS WHERE Parson = ?"), {Code})) {
        setError(QStringLiteral("TPData.LoadIS-ADODataSet[Load_NutritionIS]Open ERR!"), q.lastError().text());
        return false;
    }
    while (q.next())
        isn.append({q.value(0).toString(), q.value(1).toDouble(), q.value(2).toDouble()});
    // The flags are set only after both lists have loaded, so a caller never sees them from a
    // failed read.
    if (ibEmpty)
        *ibEmpty = ibn.isEmpty();
    if (isEmpty)
        *isEmpty = isn.isEmpty();
    return true;
}

bool TPDataFile::Save(const PData &d, const TIBNutrition &ibn, const TISNutrition &isn)
{
    // The error text uses Name before it is replaced by data.FileName at the end of a successful
    // save.
    const QString deleteLine = QStringLiteral("TPDataFile.Save[") + Name + QStringLiteral("]DeleteSection-ADOCommandExecute ERR!");
    if (!connection()) {
        setError(QStringLiteral("TPDataFile.Save-[Parson]Open-Error"), QStringLiteral("no database connection"));
        return false;
    }
    // Delete and re-insert in one transaction: a failed write must not lose the stored person.
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(deleteLine, tx.error());
        return false;
    }
    // A new person makes its code its own before anything is deleted by it: a person another
    // program stored under that code meanwhile stays, and this one takes the next free code.
    CodeClaim claim(this);
    QString err;
    if (!claimCode(&err)) {
        setError(QStringLiteral("TPDataFile.Save-[Parson]Write(FileInfo)-Error"), err);
        return false;
    }
    QSqlQuery q(connection()->db());
    // The three child tables and then the registry row are deleted for this Code before anything
    // is re-inserted. For a person with no stored rows these deletes simply affect nothing.
    for (const QString &t : {QStringLiteral("ParsonalData"), QStringLiteral("NutritionIB"), QStringLiteral("NutritionIS")})
        if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Parson = ?").arg(t), {Code})) {
            setError(deleteLine, q.lastError().text());
            return false;
        }
    if (!run(q, QStringLiteral("DELETE FROM Parson WHERE Code = ?"), {Code})) {
        setError(deleteLine, q.lastError().text());
        return false;
    }
    // One timestamp is used both for the Mk_Date column and, after commit, for the document's
    // Mk_Date, so the two agree.
    const QString now = VTDbDate::now();
    // The callback only prepares and binds the statement, and returns false when the prepare
    // fails. The stored name is d.FileName, not the current Name, and the bind order follows the
    // column list.
    const bool written = writeRegistryRow(
        [&](QSqlQuery &row) {
            if (!row.prepare(QStringLiteral("INSERT INTO Parson (Code, Name, Mk_Date, Type, Parent, Diary) VALUES (?, ?, ?, ?, ?, ?)")))
                return false;
            for (const QVariant &b : QVariantList{Code, d.FileName, now, int(FType), ParentFile, FDiaryCd})
                row.addBindValue(b);
            return true;
        },
        &err);
    if (!written) {
        setError(QStringLiteral("TPDataFile.Save-[Parson]Write(FileInfo)-Error"), err);
        return false;
    }
    // Folder-like entries keep only their registry row. Personal values and reference rows are
    // written for persons alone.
    if (!isFolderLike()) {
        if (!run(q, QStringLiteral("INSERT INTO ParsonalData (Parson, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                        .arg(kDataColumns),
                 {Code, int(d.UserOriginal), d.Age, d.Sex, int(d.mens), d.Preg, d.Tall, d.Weight, d.ActivityLevel, d.memo,
                  int(d.SetConst), d.NutritionType, d.GoalWeight, int(d.SetBMS), d.CalcType, d.BMS, d.IncWeight,
                  int(d.SetStoreUp), d.StoreUp, d.Activity, d.IBPercent})) {
            setError(QStringLiteral("TPDataFile.Save-[Parson]Write(ParsonalData)-Error"), q.lastError().text());
            return false;
        }
        // Each entry becomes one row, so an empty list writes none, and Load later reports that
        // list as empty.
        for (const TIBEntry &e : ibn)
            if (!run(q, QStringLiteral("INSERT INTO NutritionIB (Parson, Nutrition, EAR, RDA, AI, UL, DG, GoalUL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {Code, e.Nutrition, e.EAR, e.RDA, e.AI, e.UL, e.DG, e.GoalUL})) {
                setError(QStringLiteral("TPDataFile.Save-[Parson]Write(NutritionIB)-Error"), q.lastError().text());
                return false;
            }
        for (const TISEntry &e : isn)
            if (!run(q, QStringLiteral("INSERT INTO NutritionIS (Parson, Nutrition, IBase, ILimit) VALUES (?, ?, ?, ?)"),
                     {Code, e.Nutrition, e.IBase, e.ILimit})) {
                setError(QStringLiteral("TPDataFile.Save-[Parson]Write(NutritionIS)-Error"), q.lastError().text());
                return false;
            }
    }
    // The document's Name, Mk_Date and registration change only after a successful commit, and
    // claim.keep() is reached only then. Any earlier return leaves these fields untouched.
    if (!tx.commit()) {
        setError(QStringLiteral("TPDataFile.Save-[Parson]Write(FileInfo)-Error"), tx.error());
        return false;
    }
    claim.keep();
    Name = d.FileName;
    Mk_Date = VTDbDate::parse(now);
    RegisterItem();
    return true;
}

bool TPDataFile::DeleteData()
{
    // Two error texts are used: connLine for opening or committing the transaction and for a
    // missing connection, execLine for a failed DELETE.
    const QString connLine = QStringLiteral("TPDataFile.DeleteQueryExec[") + Name + QStringLiteral("]-ADOConnection ERR!");
    const QString execLine = QStringLiteral("TPDataFile.DeleteQueryExec[") + Name + QStringLiteral("]-ADOCommandExecute ERR!");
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
    if (!run(q, QStringLiteral("DELETE FROM Parson WHERE Code = ?"), {Code})) {
        setError(execLine, q.lastError().text());
        return false;
    }
    // The child rows are removed only for a person. A folder-like entry has just its Parson row,
    // which is deleted above.
    if (!isFolderLike())
        for (const QString &t : {QStringLiteral("ParsonalData"), QStringLiteral("NutritionIB"), QStringLiteral("NutritionIS")})
            if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Parson = ?").arg(t), {Code})) {
                setError(execLine, q.lastError().text());
                return false;
            }
    if (!tx.commit()) {
        setError(connLine, tx.error());
        return false;
    }
    return true;
}

// Returns null for folder-like entries. Each tail is the text after a SELECT keyword: it starts
// with a space and ends in a WHERE clause on this code. For code 12, Info is " Parson.Name FROM
// Parson WHERE (((Parson.Code)=12));".
std::unique_ptr<ClipRecord> TPDataFile::SendData() const
{
    if (isFolderLike())
        return nullptr;
    const QString k = QString::number(Code);
    auto rec = std::make_unique<ClipRecord>();
    rec->Code1 = Code;
    rec->FolderCode = ParentFile;
    rec->Info = QStringLiteral(" Parson.Name FROM Parson WHERE (((Parson.Code)=%1));").arg(k);
    // kDataColumns is split and each name is prefixed with its table, e.g.
    // "ParsonalData.UserOriginal, ParsonalData.age, …". This keeps the selected columns in the
    // same order as the INSERT column list in ReceiveDB.
    QStringList cols = kDataColumns.split(QStringLiteral(", "));
    for (QString &c : cols)
        c.prepend(QStringLiteral("ParsonalData."));
    rec->Data = u' ' + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ParsonalData WHERE (((ParsonalData.Parson)=%1));").arg(k);
    rec->Data_s = QStringLiteral(" NutritionIB.Nutrition, NutritionIB.EAR, NutritionIB.RDA, NutritionIB.AI, NutritionIB.UL, "
                                 "NutritionIB.DG, NutritionIB.GoalUL FROM NutritionIB WHERE (((NutritionIB.Parson)=%1));")
                      .arg(k);
    rec->Data_ss = QStringLiteral(" NutritionIS.Nutrition, NutritionIS.IBase, NutritionIS.ILimit FROM NutritionIS "
                                  "WHERE (((NutritionIS.Parson)=%1));")
                       .arg(k);
    // The record points back to this document, and TPDataFiles::Receive casts it back to a
    // TPDataFile to find the source's diary.
    rec->VTFile = const_cast<TPDataFile *>(this);
    rec->FileType = FType;
    return rec;
}

bool TPDataFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    const QString insertLine = QStringLiteral("TPDataFile.ReceiveDB--InsertQueryExecute-ADOCommandExecute ERR!");
    if (!connection()) {
        setError(insertLine, QStringLiteral("no database connection"));
        return false;
    }
    // Every tail is checked with ClipRecord::isSafeTail before it is joined into SQL text. A
    // single failing tail refuses the paste before any transaction starts.
    for (const QString *tail : {&rec.Info, &rec.Data, &rec.Data_s, &rec.Data_ss})
        if (!ClipRecord::isSafeTail(*tail)) {
            setError(insertLine, QStringLiteral("the clipboard entry cannot be pasted"));
            return false;
        }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(insertLine, tx.error());
        return false;
    }
    // The new person is placed in the destination folder, or stays under its current ParentFile
    // when no folder is given.
    const int parentCode = recFolder ? recFolder->FileCode() : ParentFile;
    CodeClaim claim(this);
    QString err;
    int header = 0;
    // claimCode runs first and short-circuits the registry write when it fails. The Name column is
    // filled from the source row selected by the Info tail.
    const bool written = claimCode(&err) && writeRegistryRow(
        [&](QSqlQuery &row) {
            if (!row.prepare(QStringLiteral("INSERT INTO Parson (Code, Parent, Type, Mk_Date, Diary, Name) SELECT ? AS Code, ? AS Parent, "
                                            "? AS Type, ? AS Mk_Date, ? AS Diary,") + rec.Info))
                return false;
            for (const QVariant &b : QVariantList{Code, parentCode, int(FType), VTDbDate::now(), FDiaryCd})
                row.addBindValue(b);
            return true;
        },
        &err, &header);
    // A written result whose header value is anything other than 1 is reported as the copied
    // person no longer existing.
    if (!written || header != 1) {
        setError(insertLine, written ? QStringLiteral("the copied person no longer exists") : err);
        return false;
    }
    QSqlQuery q(connection()->db());
    // The three copies run in order, and the first failure stops the rest and reports that query's
    // error. Each selects the source's rows with this person's Code as the new Parson. A source
    // with no rows in a table copies nothing without error.
    if (!run(q, QStringLiteral("INSERT INTO ParsonalData (Parson, %1) SELECT ? AS Parson,").arg(kDataColumns) + rec.Data, {Code})
        || !run(q, QStringLiteral("INSERT INTO NutritionIB (Parson, Nutrition, EAR, RDA, AI, UL, DG, GoalUL) SELECT ? AS Parson,")
                       + rec.Data_s,
                {Code})
        || !run(q, QStringLiteral("INSERT INTO NutritionIS (Parson, Nutrition, IBase, ILimit) SELECT ? AS Parson,") + rec.Data_ss,
                {Code})) {
        setError(insertLine, q.lastError().text());
        return false;
    }
    // The name and date are read back because they came from the source row and are not known
    // here; a missing row counts as a failure.
    if (!run(q, QStringLiteral("SELECT Name, Mk_Date, Type FROM Parson WHERE Code = ?"), {Code}) || !q.next()) {
        setError(QStringLiteral("TPDataFile.ReceiveDB--ADODataSet[Parson]Reading ERR!"), q.lastError().text());
        return false;
    }
    const QString name = q.value(0).toString();
    const QDateTime made = VTDbDate::parse(q.value(1));
    // The active SELECT is released before the commit.
    q.finish();
    if (!tx.commit()) {
        setError(insertLine, tx.error());
        return false;
    }
    claim.keep();
    Name = name;
    // The stored date replaces Mk_Date only when it parsed to a valid value.
    if (made.isValid())
        Mk_Date = made;
    ParentFile = parentCode;
    if (recFolder)
        ObjParent = recFolder;
    RegisterItem();
    return true;
}

// Load has already returned false for a missing connection, so connection() is non-null at the
// COUNT query. Load's failures are reported through setError, while the later steps set
// m_lastError.
bool TPDataFile::BuildExport(QByteArray &out) const
{
    TPDataExportFile file;
    file.header = VTExportHeader::current(ftParson);
    file.Code = Code;
    file.Name = Name;
    PData d;
    bool ibEmpty = true, isEmpty = true;
    if (!Load(d, file.ib, file.is, &ibEmpty, &isEmpty))
        return false;
    // Only a stored row of personal values is exported; a person without one has none in the file.
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("SELECT COUNT(*) FROM ParsonalData WHERE Parson = ?"), {Code}) || !q.next()) {
        m_lastError = q.lastError().text();
        return false;
    }
    file.hasData = q.value(0).toInt() > 0;
    file.data = d;
    // The person part is serialised first. The diary's records are appended to the same buffer
    // only when the person has a diary code, and a code of 0 ends the export with the person
    // alone.
    out = file.toBytes();
    if (FDiaryCd == 0)
        return true;
    // A fresh diary library is loaded from the database to find the diary by its code. If the code
    // is missing or names an item that is not a TDiFile, the export fails with an error naming
    // both.
    TDiFiles diaries(connection(), DBPath);
    if (!diaries.LoadLibrary()) {
        m_lastError = diaries.lastError();
        return false;
    }
    auto *diary = dynamic_cast<TDiFile *>(diaries.GetItem(FDiaryCd));
    if (!diary) {
        m_lastError = QStringLiteral("the diary %1 of %2 does not exist").arg(FDiaryCd).arg(Name);
        return false;
    }
    if (!diary->ExportRecords(out)) {
        m_lastError = diary->lastError();
        return false;
    }
    return true;
}

bool TPDataFile::FileExport(const QString &expDir, QString *writtenPath)
{
    // Only persons export; folder entries are refused before any file name is built.
    if (FType != ftParson) {
        m_lastError = QStringLiteral("%1 is not a person").arg(Name);
        return false;
    }
    const QString path = ExportFileName(expDir);
    // An empty path from ExportFileName is reported as a missing folder.
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("%1: no such folder").arg(expDir);
        return false;
    }
    QByteArray bytes;
    if (!BuildExport(bytes))
        return false;
    // Written whole or not at all; a failure names the file and its cause (a full disk, a permission).
    if (!VTFileError::writeWhole(path, bytes, &m_lastError))
        return false;
    // writtenPath is set only after the whole file has been written.
    if (writtenPath)
        *writtenPath = path;
    return true;
}
