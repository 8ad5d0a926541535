/*
 * Stores a dish document in the library's tables: a header row in InfoTbl and lines in DataTbl
 * keyed by Ry, ordered by sort_no. Lines are read from the Load_ view into the editor's TRyData,
 * and saves rewrite the header and all lines inside one transaction. Before a save overwrites
 * anything, it compares a digest of the stored rows with the stamp taken when the dish was opened.
 * SendData and ReceiveDB copy a dish by passing SQL select tails through a ClipRecord, and
 * buildExport gathers the dish with its ingredients and units into a TRyExportFile. Nutrient
 * values are read lazily from the TblName view into m_nuts, and m_nutsPending marks whether they
 * still need reading.
 */
#include "dishes/TRyouriFile.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTFileError.h"
#include "core/VTSqlDialect.h"
#include "dishes/TRyExportFile.h"
#include "documents/ClipRecord.h"
#include "documents/TVTFiles.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"

#include <QLocale>
#include <cmath>
#include <utility>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TRyouriFile::TRyouriFile(const TFileInfo &info) : TVTFile(info), memo(info.Memo)
{
}

// The list starts with one entry per catalogue column, each with the value 0. Every accessor goes
// through this method, so the list always exists before a read or a write.
TNutrition &TRyouriFile::values() const
{
    // Made on first use: a library of many thousand foods loads without a list per food.
    if (!m_nutsMade) {
        m_nutsMade = true;
        for (const QString &c : VTCatalogue::columns())
            m_nuts.Add(new Nutritions{c, 0.0});
    }
    return m_nuts;
}

TRyouriFile::~TRyouriFile() = default;

QString TRyouriFile::EditWindowCaption() const
{
    return QStringLiteral("料理ライブラリ > ") + QStringLiteral("料理作成:")
           + (Name.isEmpty() ? QStringLiteral("新規料理") : Name);
}

// The same list serves as qualified select columns in SendData and as the insert column list in
// ReceiveDB, so the pasted values land in the columns they were selected from.
QString TRyouriFile::infoColumns() const
{
    return QStringLiteral("Name, Ninzu, Rymemo");
}

// Produces select statements without the SELECT keyword; ReceiveDB prefixes them with its own
// INSERT … SELECT. For dish 12 in Ry_Lib, Info reads " Ry_Lib.Name,Ry_Lib.Ninzu,Ry_Lib.Rymemo FROM
// Ry_Lib WHERE (((Ry_Lib.Code)=12));". Returns null when a table name is not plain.
std::unique_ptr<ClipRecord> TRyouriFile::SendData() const
{
    if (!VTSqlName::allPlain({InfoTbl, DataTbl}))
        return nullptr;
    auto rec = std::make_unique<ClipRecord>();
    const QString &I = InfoTbl;
    const QString &D = DataTbl;
    const QString code = QString::number(Code);
    QStringList info;
    for (const QString &c : infoColumns().split(QStringLiteral(", ")))
        info.append(I + u'.' + c);
    rec->Code1 = Code;
    rec->FolderCode = 0;
    rec->Info = u' ' + info.join(u',') + QStringLiteral(" FROM ") + I + QStringLiteral(" WHERE (((") + I
                + QStringLiteral(".Code)=") + code + QStringLiteral("));");
    // The selected columns follow the order Z_Code, PecNo, sort_no, Syoumi, Junbi, Tanni, which is
    // the order ReceiveDB's line insert lists after Ry.
    rec->Data = u' ' + D + QStringLiteral(".Z_Code, ") + D + QStringLiteral(".PecNo,") + D + QStringLiteral(".sort_no, ")
                + D + QStringLiteral(".Syoumi,") + D + QStringLiteral(".Junbi,") + D + QStringLiteral(".Tanni FROM ") + D
                + QStringLiteral(" WHERE (((") + D + QStringLiteral(".Ry)=") + code + QStringLiteral("));");
    rec->VTFile = const_cast<TRyouriFile *>(this);
    rec->PastEnd = false;
    rec->FileType = FType;
    return rec;
}

bool TRyouriFile::DeleteData()
{
    return deleteRows(QStringLiteral("TRyouriFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!"));
}

bool TRyouriFile::deleteRows(const QString &execLine)
{
    // Two different log lines let the log tell a connection or transaction failure apart from a
    // failed statement.
    const QString connLine = QStringLiteral("TRyouriFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOConnection ERR!");
    if (!VTSqlName::allPlain({InfoTbl, DataTbl})) {
        setError(connLine, QStringLiteral("the library's tables cannot be written"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(connLine, tx.error());
        return false;
    }
    QSqlQuery q(connection()->db());
    // The lines are deleted before their header row, and both deletions run in one transaction.
    // Any failure returns before commit is reached.
    for (const QString &sql : {QStringLiteral("DELETE FROM %1 WHERE Ry = ?").arg(DataTbl),
                               QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(InfoTbl)}) {
        q.prepare(sql);
        q.addBindValue(Code);
        if (!q.exec()) {
            setError(execLine, q.lastError().text());
            return false;
        }
    }
    if (!tx.commit()) {
        setError(connLine, tx.error());
        return false;
    }
    return true;
}

bool TRyouriFile::Load()
{
    // A dish that is not opened, or that has no editor lines, has nothing to load, which counts as
    // success.
    if (!Opend || !EditData)
        return true;
    return LoadEditLines(*EditData);
}

// Appends to lines without emptying it first, so the caller passes an empty list. The view
// supplies the food name, unit name, unit weight and ratios next to the stored amounts, ordered by
// sort_no.
bool TRyouriFile::LoadLines(TRyData &lines)
{
    VTConnection *con = connection();
    const QString view = QStringLiteral("Load_") + DataTbl;
    if (!con || !VTSqlName::isPlain(view)) {
        m_lastError = QStringLiteral("the line view cannot be opened");
        return false;
    }
    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Code, Z_Code, PecNo, Name, Syoumi, Junbi, Tanni, tan, Jyuuryou, Ref, Wca FROM %1 "
                             "WHERE Code = ? ORDER BY sort_no").arg(view));
    q.addBindValue(Code);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        auto *r = new RyDataRecord;
        r->Code = q.value(0).toInt();
        r->ZaiCode = q.value(1).toString();
        r->PecNo = q.value(2).toInt();
        r->Name = q.value(3).toString();
        r->Syoumi = q.value(4).toDouble();
        r->Junbi = q.value(5).toDouble();
        r->Tanni = q.value(6).toInt();
        r->TanniName = q.value(7).toString();
        r->Juuryou = q.value(8).toDouble();
        r->Haiki = q.value(9).toDouble();
        r->Wca = q.value(10).toDouble();
        lines.Add(r);
    }
    return true;
}

void TRyouriFile::Open(QObject *owner)
{
    TVTFile::Open(owner);
    (void)LoadStamped();
}

// The stamp and the lines are both read inside one ReadTogether scope on the connection.
bool TRyouriFile::LoadStamped()
{
    VTConnection::ReadTogether together(connection());
    TakeOpenStamp();
    return Load();
}

void TRyouriFile::TakeOpenStamp()
{
    // Without a stamp the saves are not guarded; the lines' own read reports a broken connection.
    QByteArray stamp;
    // Only the standard tables Ry_Lib and Ry_Lib_s get a stamp; for any other pair, or when
    // reading fails, an empty stamp is taken.
    if (InfoTbl != QStringLiteral("Ry_Lib") || DataTbl != QStringLiteral("Ry_Lib_s") || !StoredStamp(&stamp, false))
        stamp.clear();
    m_openStamp.take(stamp);
}

// Computes a digest over the header fields and the ordered lines. With lock set, the header select
// carries the dialect's row lock, so the save that compares the digest also holds the row.
bool TRyouriFile::StoredStamp(QByteArray *stamp, bool lock)
{
    VTConnection *con = connection();
    if (!con || !VTSqlName::allPlain({InfoTbl, DataTbl})) {
        m_lastError = QStringLiteral("the library's tables cannot be read");
        return false;
    }
    // Not the name and folder: this program renames and moves an open dish itself (the library
    // window), and the save writes the ones it holds.
    return storedDigest({{QStringLiteral("SELECT Code, Type, Mk_Date, Ninzu, Rymemo, kijun FROM %1 WHERE Code = ?").arg(InfoTbl)
                              + (lock ? VTSqlDialect::lockRows(con->db()) : QString()),
                          {Code}},
                         {QStringLiteral("SELECT Z_Code, PecNo, sort_no, Syoumi, Junbi, Tanni FROM %1 WHERE Ry = ? ORDER BY sort_no").arg(DataTbl),
                          {Code}}},
                        stamp);
}

bool TRyouriFile::Save()
{
    if (!EditData) {
        m_lastError = QStringLiteral("%1 is not open in an editor").arg(Name);
        return false;
    }
    // The servings are passed as text because saveRows parses them; here they come from Ninzu.
    return SaveLines(*EditData, QString::number(Ninzu));
}

bool TRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText)
{
    return saveRows(lines, servingsText, nullptr);
}

// The steps run in this order: check the table names, open a transaction, compare the stamp, claim
// a code, delete the old rows, insert the header and the lines, re-stamp and commit. Only after
// commit do Mk_Date, Ninzu, the base weight and the nutrients change in memory.
bool TRyouriFile::saveRows(const TRyData &lines, const QString &servingsText, const QString *baseWeightText)
{
    const QString I = InfoTbl;
    const QString D = DataTbl;
    const QString writeHeader = QStringLiteral("TRyouriFile.Save-[") + I + QStringLiteral("]Write-Error");
    const QString writeLine = QStringLiteral("TRyouriFile.Save-[") + D + QStringLiteral("]Write-Error");
    if (!VTSqlName::allPlain({I, D})) {
        setError(QStringLiteral("TRyouriFile.Save-DBConnection-Error"), QStringLiteral("the library's tables cannot be written"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(QStringLiteral("TRyouriFile.Save-DBConnection-Error"), tx.error());
        return false;
    }
    // The editor's dish as stored when it opened: another program's save since then is not
    // overwritten unasked. A new dish has nothing to compare: a dish another program stored under
    // its code meanwhile is not this one, and the claim below gives this one the next free code.
    const bool stamped = Opend && m_openStamp.isTaken();
    // An unsaved dish or one without a stamp passes false, so nothing is compared. Unreadable
    // reports the read error, while Changed leaves a message but does not log an error.
    switch (m_openStamp.check(stamped && !isUnsaved(), [this](QByteArray *stored) { return StoredStamp(stored, true); })) {
    case VTOpenStamp::Unreadable:
        setError(writeHeader, m_lastError);
        return false;
    case VTOpenStamp::Changed:
        m_lastError = VTOpenStamp::changedMessage(Name);
        return false;
    case VTOpenStamp::Unchanged:
        break;
    }
    QString err;
    // Gives a new dish its code before any row is written under that code.
    if (!claimCode(&err)) {
        setError(writeHeader, err);
        return false;
    }
    QSqlQuery q(connection()->db());
    for (const QString &sql : {QStringLiteral("DELETE FROM %1 WHERE Ry = ?").arg(D),
                               QStringLiteral("DELETE FROM %1 WHERE Code = ?").arg(I)}) {
        q.prepare(sql);
        q.addBindValue(Code);
        if (!q.exec()) {
            setError(QStringLiteral("TRyouriFile.Save-TRyouriFile[") + Name
                         + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!"),
                     q.lastError().text());
            return false;
        }
    }

    bool ok = false;
    // Spaces around the number are allowed, so " 4 " gives 4, but "4.5" or "" is refused.
    const int servings = servingsText.trimmed().toInt(&ok);
    if (!ok) {
        setError(writeHeader, QStringLiteral("the servings \"%1\" are not a whole number").arg(servingsText));
        return false;
    }
    double kijun = 0;
    // SaveLines passes no base weight, so the header insert leaves out the kijun column entirely
    // instead of writing 0.
    if (baseWeightText) {
        kijun = QLocale::c().toDouble(baseWeightText->trimmed(), &ok);
        if (!ok || !std::isfinite(kijun)) {
            setError(writeHeader, QStringLiteral("the base weight \"%1\" is not a number").arg(*baseWeightText));
            return false;
        }
    }
    const QDateTime now = QDateTime::currentDateTime();
    const bool written = writeRegistryRow(
        [&](QSqlQuery &row) {
            // The order of the bound values below must follow the column list, including the
            // optional kijun in fourth place.
            if (!row.prepare(baseWeightText ? QStringLiteral("INSERT INTO %1 (Code, Name, Ninzu, kijun, Mk_Date, Type, Parent, Rymemo) "
                                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(I)
                                            : QStringLiteral("INSERT INTO %1 (Code, Name, Ninzu, Mk_Date, Type, Parent, Rymemo) "
                                                             "VALUES (?, ?, ?, ?, ?, ?, ?)").arg(I)))
                return false;
            row.addBindValue(Code);
            row.addBindValue(Name);
            row.addBindValue(servings);
            if (baseWeightText)
                row.addBindValue(kijun);
            row.addBindValue(VTDbDate::text(now));
            row.addBindValue(int(FType));
            row.addBindValue(ParentFile);
            row.addBindValue(memo);
            return true;
        },
        &err);
    if (!written) {
        setError(writeHeader, err);
        return false;
    }

    if (!q.prepare(QStringLiteral("INSERT INTO %1 (Ry, Z_Code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(D))) {
        setError(QStringLiteral("TRyouriFile.Save-[") + D + QStringLiteral("]Open-Error"), q.lastError().text());
        return false;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const RyDataRecord *l = lines.Get(i);
        // Lines belong to this dish whatever code the editor's record carries.
        q.addBindValue(Code);
        q.addBindValue(l->ZaiCode);
        q.addBindValue(l->PecNo);
        // The position in the editor becomes sort_no, so LoadLines returns the lines in the same
        // order.
        q.addBindValue(i);
        q.addBindValue(l->Syoumi);
        q.addBindValue(l->Junbi);
        q.addBindValue(l->Tanni);
        if (!q.exec()) {
            setError(writeLine, q.lastError().text());
            return false;
        }
    }
    // What this save stored is what the next one compares with.
    QByteArray stamp;
    // The new stamp is read inside the transaction, so it is exactly what this save wrote. It is
    // kept only after commit succeeds.
    if (stamped && !StoredStamp(&stamp, false)) {
        setError(writeHeader, m_lastError);
        return false;
    }
    if (!tx.commit()) {
        setError(writeHeader, tx.error());
        return false;
    }
    if (stamped)
        m_openStamp.saved(stamp);
    Mk_Date = now;
    Ninzu = servings;
    if (baseWeightText)
        takeBaseWeight(kijun);
    // The result is ignored: the save has already committed, and a failed read leaves its own log
    // entry.
    RefreshNutrition();
    RegisterItem();
    return true;
}

bool TRyouriFile::openViewRow(VTConnection *con, const QString &openLine, QSqlQuery *q)
{
    // TblName is the view holding the servings, base weight, memo and nutrient columns of the
    // dish.
    if (!con || !VTSqlName::isPlain(TblName)) {
        setError(openLine, QStringLiteral("the library view cannot be opened"));
        return false;
    }
    *q = QSqlQuery(con->db());
    q->setForwardOnly(true);
    q->prepare(QStringLiteral("SELECT * FROM %1 WHERE Code = ?").arg(TblName));
    q->addBindValue(Code);
    if (!q->exec()) {
        setError(openLine, q->lastError().text());
        return false;
    }
    return true;
}

bool TRyouriFile::readViewRow(bool withBaseWeight)
{
    VTConnection *con = connection();
    const QString openLine = QStringLiteral("TRyouriFile.RefreshNutrition-ADODataSet[") + TblName + QStringLiteral("]Open ERR!");
    const QString readLine = QStringLiteral("TRyouriFile.RefreshNutrition-ADODataSet[") + TblName + QStringLiteral("]Reading ERR!");
    QSqlQuery q;
    if (!openViewRow(con, openLine, &q))
        return false;
    // When no row comes back, the dish is not in the view yet; nothing changes and the call
    // succeeds.
    if (!q.next() || q.value(QStringLiteral("Code")).toInt() != Code)
        return true; // not stored (yet): nothing to read
    const QSqlRecord rec = q.record();
    // Returns false when the column is missing, its value is NULL or it does not convert to a
    // number.
    auto number = [&](const QString &col, double *v) {
        const int i = rec.indexOf(col);
        const QVariant value = i >= 0 ? q.value(i) : QVariant();
        bool ok = false;
        *v = value.toDouble(&ok);
        return ok && !value.isNull();
    };
    double v = 0;
    if (!number(QStringLiteral("Ninzu"), &v)) {
        setError(readLine, QStringLiteral("the servings cannot be read"));
        return false;
    }
    // The value is truncated, so 2.9 gives 2 servings.
    Ninzu = int(v);
    if (withBaseWeight) {
        if (!number(QStringLiteral("kijun"), &v)) {
            setError(readLine, QStringLiteral("the base weight cannot be read"));
            return false;
        }
        takeBaseWeight(v);
    }
    memo = q.value(QStringLiteral("Rymemo")).toString();
    return readNutrientColumns(q, readLine);
}

bool TRyouriFile::readNutrientColumns(const QSqlQuery &q, const QString &readLine)
{
    const QSqlRecord rec = q.record();
    // Each catalogue field must be present and non-NULL. The loop stops at the first failure, and
    // the values read before it stay updated.
    for (int i = 0; i < values().Count(); ++i) {
        Nutritions *n = values().Get(i);
        const int col = rec.indexOf(n->FieldName);
        const QVariant value = col >= 0 ? q.value(col) : QVariant();
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || value.isNull()) {
            setError(readLine, QStringLiteral("the value of %1 cannot be read").arg(n->FieldName));
            return false;
        }
        n->Value = v;
    }
    m_nutsPending = false;
    return true;
}

bool TRyouriFile::LoadNutrients()
{
    if (!m_nutsPending)
        return true;
    // A read that failed is not repeated at every value asked for; the log has the reason.
    m_nutsPending = false;
    VTConnection *con = connection();
    const QString openLine = QStringLiteral("TRyouriFile.LoadNutrients-[") + TblName + QStringLiteral("]Open ERR!");
    const QString readLine = QStringLiteral("TRyouriFile.LoadNutrients-[") + TblName + QStringLiteral("]Reading ERR!");
    QSqlQuery q;
    if (!openViewRow(con, openLine, &q))
        return false;
    if (!q.next())
        return true;
    return readNutrientColumns(q, readLine);
}

bool TRyouriFile::RefreshNutrition()
{
    // Root and folder entries hold no nutrients.
    if (FType == ftRoot || FType == ftFolder || FType == ftKrnfolder)
        return true;
    return readViewRow(false);
}

bool TRyouriFile::readRegistryRow()
{
    const QString view = InfoTbl;
    // Run inside ReceiveDB's transaction, this reads back the pasted header, so that a paste whose
    // row cannot be read back fails before commit.
    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Code, Name, Mk_Date, Type, Rymemo FROM %1 WHERE Code = ?").arg(InfoTbl));
    q.addBindValue(Code);
    if (!q.exec()) {
        setError(QStringLiteral("TRyouriFile.ReceiveDB--ADODataSet[") + view + QStringLiteral("]Open ERR!"), q.lastError().text());
        return false;
    }
    if (!q.next() || q.value(0).toInt() != Code) {
        setError(QStringLiteral("TRyouriFile.ReceiveDB--ADODataSet[") + view + QStringLiteral("]Reading ERR!"),
                 QStringLiteral("the pasted document's source yielded no row"));
        return false;
    }
    Name = q.value(1).toString();
    const QDateTime d = VTDbDate::parse(q.value(2));
    // An unreadable date keeps the previous Mk_Date.
    if (d.isValid())
        Mk_Date = d;
    FType = TVTFileType(q.value(3).toInt());
    memo = q.value(4).toString();
    return true;
}

// Both tails are checked with isSafeTail before they are appended to SQL. A new code is claimed,
// the header and lines are copied under that code, and the result is read back before commit. Only
// then do the parent fields and nutrients change in memory.
bool TRyouriFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    const QString insertLine = QStringLiteral("TRyouriFile.ReceiveDB--InsertQueryExecute-ADOCommandExecute ERR!");
    if (!VTSqlName::allPlain({InfoTbl, DataTbl}) || !ClipRecord::isSafeTail(rec.Info) || !ClipRecord::isSafeTail(rec.Data)) {
        setError(insertLine, QStringLiteral("the clipboard entry cannot be pasted"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(insertLine, tx.error());
        return false;
    }
    // A paste without a target folder keeps the dish's current parent.
    const int parentCode = recFolder ? recFolder->FileCode() : ParentFile;
    QString err;
    const bool written = claimCode(&err) && writeRegistryRow(
        [&](QSqlQuery &row) {
            if (!row.prepare(QStringLiteral("INSERT INTO %1 (Code, Parent, Type, Mk_Date, %2) SELECT ? AS Code, ? AS Parent, "
                                            "? AS Type, ? AS Mk_Date,").arg(InfoTbl, infoColumns()) + rec.Info))
                return false;
            row.addBindValue(Code);
            row.addBindValue(parentCode);
            row.addBindValue(int(FType));
            row.addBindValue(VTDbDate::now());
            return true;
        },
        &err);
    if (!written) {
        setError(insertLine, err);
        return false;
    }
    QSqlQuery q(connection()->db());
    q.prepare(QStringLiteral("INSERT INTO %1 (Ry, Z_Code, PecNo, sort_no, Syoumi, Junbi, Tanni) SELECT ? AS Ry,").arg(DataTbl) + rec.Data);
    q.addBindValue(Code);
    if (!q.exec()) {
        setError(insertLine, q.lastError().text());
        return false;
    }
    q.finish();
    // Read back inside the transaction: a paste that cannot be read leaves no rows behind.
    if (!readRegistryRow())
        return false;
    if (!tx.commit()) {
        setError(insertLine, tx.error());
        return false;
    }
    ParentFile = parentCode;
    if (recFolder)
        ObjParent = recFolder;
    RefreshNutrition();
    RegisterItem();
    return true;
}

bool TRyouriFile::buildExport(double kijun, TRyExportFile &file)
{
    VTConnection *con = connection();
    if (!con || !VTSqlName::allPlain({InfoTbl, DataTbl})) {
        m_lastError = QStringLiteral("the library's tables cannot be read");
        return false;
    }
    file.header = VTExportHeader::current(FType);
    file.hasInfo = true;
    file.info.Code = Code;
    file.info.Name = Name;
    file.info.Ninzu = Ninzu;
    file.info.kijun = kijun;
    file.info.Memo = memo;

    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    // Inner joins drop any line whose unit is missing in tan_m or whose food is missing in Zmst,
    // so only lines with a known unit weight are exported.
    q.prepare(QStringLiteral(
                  "SELECT %2.sort_no, %2.Z_code, %2.PecNo, Zmst.Name AS ZName, %2.Syoumi, tan_m.jyuuryou, Zmst.Ref, Zmst.Wca "
                  "FROM %1 INNER JOIN %2 ON %1.Code = %2.Ry "
                  "INNER JOIN tan_m ON %2.PecNo = tan_m.PecNo AND %2.Tanni = tan_m.tan_cd "
                  "INNER JOIN Zmst ON %2.PecNo = Zmst.PecNo WHERE %1.Code = ? ORDER BY %2.sort_no")
                  .arg(InfoTbl, DataTbl));
    q.addBindValue(Code);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next())
        file.lines.append(TRDataRecord::fromStoredLine(Code, q));

    QByteArray zai;
    q.prepare(QStringLiteral("SELECT Zmst.Code, Zmst.PecNo, Zmst.ManCD, Zmst.Name, Zmst.D_S, Zmst.tou_cd, Zmst.zin_cd, "
                             "Zmst.syou_cd, Zmst.Ref, Zmst.Wca, %2 FROM Zmst "
                             "WHERE Zmst.PecNo IN (SELECT PecNo FROM %1 WHERE Ry = ?) ORDER BY Zmst.PecNo")
                  .arg(DataTbl, VTCatalogue::selectList(QStringLiteral("Zmst"))));
    q.addBindValue(Code);
    if (!q.exec() || !WriteZaiRecords(zai, 2, q)) {
        m_lastError = q.lastError().text();
        return false;
    }
    QByteArray tan;
    q.prepare(QStringLiteral("SELECT tan_m.Z_Code, tan_m.PecNo, tan_m.tan_cd, tan_m.tan, tan_m.jun, tan_m.jyuuryou FROM tan_m "
                             "WHERE tan_m.PecNo IN (SELECT PecNo FROM %1 WHERE Ry = ?) "
                             "ORDER BY tan_m.PecNo, tan_m.jun, tan_m.tan_cd").arg(DataTbl));
    q.addBindValue(Code);
    if (!q.exec() || !WriteTanRecords(tan, 3, q)) {
        m_lastError = q.lastError().text();
        return false;
    }
    // Each written record is one tag byte followed by Size bytes. The loop skips the tag and keeps
    // the body, and a trailing partial record is dropped.
    for (qsizetype p = 0; p + 1 + TZaiRecord::Size <= zai.size(); p += 1 + TZaiRecord::Size)
        file.zai.append(TZaiRecord::fromBytes(QByteArrayView(zai).sliced(p + 1, TZaiRecord::Size), nullptr));
    for (qsizetype p = 0; p + 1 + TtanRecord::Size <= tan.size(); p += 1 + TtanRecord::Size)
        file.tan.append(TtanRecord::fromBytes(QByteArrayView(tan).sliced(p + 1, TtanRecord::Size), nullptr));
    return true;
}

bool TRyouriFile::writeExport(const QString &expDir, double kijun, QString *writtenPath)
{
    // ExportFileName yields an empty path when the folder does not exist.
    const QString path = ExportFileName(expDir);
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("%1: no such folder").arg(expDir);
        return false;
    }
    TRyExportFile file;
    if (!buildExport(kijun, file))
        return false;
    // Written whole or not at all; a failure names the file and its cause (a full disk, a permission).
    if (!VTFileError::writeWhole(path, file.toBytes(), &m_lastError))
        return false;
    if (writtenPath)
        *writtenPath = path;
    return true;
}

bool TRyouriFile::FileExport(const QString &expDir, QString *writtenPath)
{
    // The dish of the base edition has no base weight of its own; its files carry 100 g.
    return writeExport(expDir, 100.0, writtenPath);
}

const TNutrition &TRyouriFile::Nuts() const
{
    // Loads pending values once before returning; a failed load still returns the list with
    // whatever values it holds.
    if (m_nutsPending)
        (void)const_cast<TRyouriFile *>(this)->LoadNutrients();
    return values();
}

double TRyouriFile::Get(const QString &field) const
{
    for (const Nutritions *n : Nuts())
        if (n->FieldName == field)
            return n->Value;
    // A field not in the list reads as 0.
    return 0.0;
}

void TRyouriFile::Put(const QString &field, double value)
{
    // Pending values read later would overwrite this one.
    if (m_nutsPending)
        (void)LoadNutrients();
    // A field not in the list is ignored.
    for (Nutritions *n : values()) {
        if (n->FieldName == field) {
            n->Value = value;
            return;
        }
    }
}

void TRyouriFile::PutAt(int index, double value)
{
    // Writes only when Get returns an entry for the index; otherwise nothing happens.
    if (Nutritions *n = values().Get(index))
        n->Value = value;
}

void TRyouriFile::AddNutrition(Nutritions *value)
{
    // values() builds the catalogue entries first, so an added entry comes after them; a null
    // pointer is ignored.
    if (value)
        values().Add(value);
}
