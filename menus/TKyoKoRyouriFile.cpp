#include "menus/TKyoKoRyouriFile.h"

#include "calculation/TCalcLine.h"
#include "calculation/TCalcTable.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTFileError.h"
#include "dishes/AmountRules.h"
#include "dishes/TRyExportFile.h"
#include "documents/ClipRecord.h"
#include "documents/TVTFiles.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"
#include "menus/TKo_RyouriFiles.h"
#include "menus/TKyoKoFile.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace {

bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

} // namespace

TKyoKoRyouriFile::TKyoKoRyouriFile(const TFileInfo &info, TKyoKoFile *ko)
    : TKyoRyouriFile(info)
    , Ko(ko)
    , Sort(info.FileType == ftRoot ? 0 : info.SortNo)
{
}

int TKyoKoRyouriFile::setMenuCode() const
{
    return Ko ? Ko->FileCode() : 0;
}

void TKyoKoRyouriFile::markEdited()
{
    if (Ko)
        Ko->pEdited = true;
}

QString TKyoKoRyouriFile::EditWindowCaption() const
{
    const QString owner = Ko ? Ko->EditWindowCaption() : QStringLiteral("セットメニュー");
    return owner + QStringLiteral(" > ") + QStringLiteral("食品作成:") + (Name.isEmpty() ? QStringLiteral("新規食品") : Name);
}

std::unique_ptr<ClipRecord> TKyoKoRyouriFile::SendData() const
{
    if (isFolderLike() || !VTSqlName::allPlain({DataTbl, DataTbl_s}))
        return nullptr;
    const QString &W = DataTbl;
    const QString &S = DataTbl_s;
    const QString k = QString::number(setMenuCode());
    const QString c = QString::number(Code);
    auto rec = std::make_unique<ClipRecord>();
    rec->Code1 = Code;
    rec->Code2 = setMenuCode();
    rec->FolderCode = 0;
    rec->Info = QStringLiteral(" %1.Name,%1.Ninzu, %1.kijun, %1.Rymemo FROM %1 WHERE (((%1.Ko)=%2) AND ((%1.Code)=%3));")
                    .arg(W, k, c);
    rec->Data = QStringLiteral(" %1.Z_Code,%1.PecNo,%1.sort_no, %1.Syoumi,%1.Junbi,%1.Tanni FROM %1 "
                               "WHERE (((%1.Ko)=%2) AND ((%1.Ry)=%3));")
                    .arg(S, k, c);
    rec->VTFile = const_cast<TKyoKoRyouriFile *>(this);
    rec->PastEnd = false;
    rec->FileType = FType;
    return rec;
}

bool TKyoKoRyouriFile::DeleteData()
{
    const QString connLine = QStringLiteral("TKyoKoRyouriFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOConnection ERR!");
    const QString execLine = QStringLiteral("TKyoKoRyouriFile[") + Name
                             + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    if (FType == ftRoot) {
        m_lastError = QStringLiteral("the set menu itself is not one of its foods");
        return false;
    }
    if (!connection() || !VTSqlName::allPlain({DataTbl, DataTbl_s})) {
        setError(connLine, QStringLiteral("the work tables cannot be written"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(connLine, tx.error());
        return false;
    }
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Ko = ? AND Code = ?").arg(DataTbl), {setMenuCode(), Code})
        || !run(q, QStringLiteral("DELETE FROM %1 WHERE Ko = ? AND Ry = ?").arg(DataTbl_s), {setMenuCode(), Code})) {
        setError(execLine, q.lastError().text());
        return false;
    }
    if (!tx.commit()) {
        setError(connLine, tx.error());
        return false;
    }
    markEdited();
    return true;
}

bool TKyoKoRyouriFile::LoadLines(TRyData &lines)
{
    VTConnection *con = connection();
    const QString view = QStringLiteral("Load_") + DataTbl_s;
    if (!con || !VTSqlName::isPlain(view)) {
        m_lastError = QStringLiteral("the line view cannot be opened");
        return false;
    }
    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT Code, KoRyCode, Meal, Z_Code, PecNo, Name, Syoumi, Junbi, Tanni, tan, Jyuuryou, Ref, Wca "
                               "FROM %1 WHERE Code = ? AND KoRyCode = ? ORDER BY sort_no").arg(view),
             {setMenuCode(), Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        auto *r = new RyDataRecord;
        r->Ko = q.value(0).toInt();
        r->Code = q.value(1).toInt();
        r->Meal = q.value(2).toInt();
        r->ZaiCode = q.value(3).toString();
        r->PecNo = q.value(4).toInt();
        r->Name = q.value(5).toString();
        r->Syoumi = q.value(6).toDouble();
        r->Junbi = q.value(7).toDouble();
        r->Tanni = q.value(8).toInt();
        r->TanniName = q.value(9).toString();
        r->Juuryou = q.value(10).toDouble();
        r->Haiki = q.value(11).toDouble();
        r->Wca = q.value(12).toDouble();
        lines.Add(r);
    }
    return !q.lastError().isValid();
}

bool TKyoKoRyouriFile::LoadEditLines(TRyData &lines)
{
    VTConnection *con = connection();
    if (!con || !VTSqlName::isPlain(DataTbl_s)) {
        m_lastError = QStringLiteral("the work table cannot be read");
        return false;
    }
    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT S.Ko, S.Ry, S.Meal, Zmst.Code, S.PecNo, Zmst.Name, S.Syoumi, S.Junbi, S.Tanni, tan_m.tan, "
                               "tan_m.jyuuryou, Zmst.Ref, Zmst.Wca, tan_m.tan_cd IS NULL "
                               "FROM %1 AS S INNER JOIN Zmst ON S.PecNo = Zmst.PecNo "
                               "LEFT JOIN tan_m ON S.Tanni = tan_m.tan_cd AND S.PecNo = tan_m.PecNo "
                               "WHERE S.Ko = ? AND S.Ry = ? ORDER BY S.sort_no").arg(DataTbl_s),
             {setMenuCode(), Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        auto *r = new RyDataRecord;
        r->Ko = q.value(0).toInt();
        r->Code = q.value(1).toInt();
        r->Meal = q.value(2).toInt();
        r->ZaiCode = q.value(3).toString();
        r->PecNo = q.value(4).toInt();
        r->Name = q.value(5).toString();
        r->Syoumi = q.value(6).toDouble();
        r->Junbi = q.value(7).toDouble();
        r->Tanni = q.value(8).toInt();
        r->UnitMissing = q.value(13).toBool();
        r->TanniName = r->UnitMissing ? QString() : q.value(9).toString();
        r->Juuryou = r->UnitMissing ? 0.0 : q.value(10).toDouble();
        r->Haiki = q.value(11).toDouble();
        r->Wca = q.value(12).toDouble();
        lines.Add(r);
    }
    return !q.lastError().isValid();
}

bool TKyoKoRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText)
{
    return SaveLines(lines, servingsText, QString::number(BaseWeight, 'g', 17));
}

bool TKyoKoRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText, const QString &baseWeightText)
{
    const QString W = DataTbl, S = DataTbl_s;
    const QString writeFood = QStringLiteral("TKyoKoRyouriFile.Save-[") + W + QStringLiteral("]Write-Error");
    const QString writeLine = QStringLiteral("TKyoKoRyouriFile.Save-[") + S + QStringLiteral("]Write-Error");
    if (FType == ftRoot) {
        m_lastError = QStringLiteral("the set menu itself is not one of its foods");
        return false;
    }
    if (!connection() || !VTSqlName::allPlain({W, S})) {
        setError(QStringLiteral("TKyoKoRyouriFile.Save-DBConnection-Error"), QStringLiteral("the work tables cannot be written"));
        return false;
    }
    // Servings divide every amount: none, or a negative number, is refused here where it is entered.
    bool ok = false;
    const int servings = servingsText.trimmed().toInt(&ok);
    if (!ok || servings < 1) {
        setError(writeFood, QStringLiteral("the servings \"%1\" are not a whole number of at least 1").arg(servingsText));
        return false;
    }
    const double kijun = QLocale::c().toDouble(baseWeightText.trimmed(), &ok);
    if (!ok || !std::isfinite(kijun) || kijun < 0) {
        setError(writeFood, QStringLiteral("the base weight \"%1\" is not a number of at least 0").arg(baseWeightText));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(QStringLiteral("TKyoKoRyouriFile.Save-DBConnection-Error"), tx.error());
        return false;
    }
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("DELETE FROM %1 WHERE Ko = ? AND Code = ?").arg(W), {setMenuCode(), Code})
        || !run(q, QStringLiteral("DELETE FROM %1 WHERE Ko = ? AND Ry = ?").arg(S), {setMenuCode(), Code})) {
        setError(QStringLiteral("TKyoKoRyouriFile.Save-TKoRyouriFile[") + Name
                     + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!"),
                 q.lastError().text());
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    if (!run(q, QStringLiteral("INSERT INTO %1 (Ko, Code, sort_no, Name, Ninzu, kijun, Mk_Date, Meal, Rymemo) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(W),
             {setMenuCode(), Code, Sort, Name, servings, kijun, VTDbDate::text(now), ParentFile, memo})) {
        setError(writeFood, q.lastError().text());
        return false;
    }
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(S))) {
        setError(QStringLiteral("TKyoKoRyouriFile.Save-[") + S + QStringLiteral("]Open-Error"), q.lastError().text());
        return false;
    }
    for (int i = 0; i < lines.Count(); ++i) {
        const RyDataRecord *l = lines.Get(i);
        for (const QVariant &v : QVariantList{setMenuCode(), ParentFile, Code, i, l->ZaiCode, l->PecNo, l->Syoumi, l->Junbi, l->Tanni})
            q.addBindValue(v);
        if (!q.exec()) {
            setError(writeLine, q.lastError().text());
            return false;
        }
    }
    if (!tx.commit()) {
        setError(writeFood, tx.error());
        return false;
    }
    Mk_Date = VTDbDate::parse(VTDbDate::text(now));
    Ninzu = servings;
    BaseWeight = kijun;
    markEdited();
    RefreshNutrition();
    RegisterItem();
    return true;
}

bool TKyoKoRyouriFile::setSortNo(int value)
{
    if (value == Sort)
        return true;
    if (!connection() || !VTSqlName::isPlain(DataTbl)) {
        m_lastError = QStringLiteral("the work table cannot be written");
        return false;
    }
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("UPDATE %1 SET sort_no = ? WHERE Ko = ? AND Code = ?").arg(DataTbl), {value, setMenuCode(), Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() == 0) {
        m_lastError = QStringLiteral("%1 is not in the set menu's work rows").arg(Name);
        return false;
    }
    Sort = value;
    markEdited();
    return true;
}

bool TKyoKoRyouriFile::setFileName(const QString &name)
{
    if (name == Name)
        return true;
    if (!connection() || !VTSqlName::isPlain(DataTbl)) {
        m_lastError = QStringLiteral("the work table cannot be written");
        return false;
    }
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("UPDATE %1 SET Name = ? WHERE Ko = ? AND Code = ?").arg(DataTbl), {name, setMenuCode(), Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    Name = name;
    if (q.numRowsAffected() == 0)
        return true; // not saved yet: its first save writes the name
    markEdited();
    refreshForms(ObjParent);
    RegisterItem();
    return true;
}

bool TKyoKoRyouriFile::setFolder(TVTFile *folder)
{
    if (!folder) {
        m_lastError = QStringLiteral("no target folder");
        return false;
    }
    if (!ObjParent) {
        LinkFolder(folder);
        return true;
    }
    if (!CanMoveTo(folder)) {
        m_lastError = QStringLiteral("%1 cannot be moved into %2").arg(Name, folder->FileName());
        return false;
    }
    auto *foods = dynamic_cast<TKo_RyouriFiles *>(FileSys);
    if (!connection() || !foods || !VTSqlName::allPlain({DataTbl, DataTbl_s})) {
        m_lastError = QStringLiteral("the work tables cannot be written");
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        m_lastError = tx.error();
        return false;
    }
    const int sort = foods->GetNewSortNo(folder);
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("UPDATE %1 SET Meal = ?, sort_no = ? WHERE Ko = ? AND Code = ?").arg(DataTbl),
             {folder->FileCode(), sort, setMenuCode(), Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() == 0) {
        m_lastError = QStringLiteral("%1 is not in the set menu's work rows").arg(Name);
        return false;
    }
    if (!run(q, QStringLiteral("UPDATE %1 SET Meal = ? WHERE Ko = ? AND Ry = ?").arg(DataTbl_s), {folder->FileCode(), setMenuCode(), Code})
        || !tx.commit()) {
        m_lastError = q.lastError().isValid() ? q.lastError().text() : tx.error();
        return false;
    }
    ObjParent = folder;
    ParentFile = folder->FileCode();
    Sort = sort;
    markEdited();
    refreshForms(folder);
    return true;
}

bool TKyoKoRyouriFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    const QString connLine = QStringLiteral("TKyoKoRyouriFile.ReceiveDB-DBConnection-Error");
    const QString insertLine = QStringLiteral("TKyoKoRyouriFile.ReceiveDB--InsertQueryExecute-ADOCommandExecute ERR!");
    if (!connection() || !VTSqlName::allPlain({DataTbl, DataTbl_s, TblName})) {
        setError(connLine, QStringLiteral("the work tables cannot be written"));
        return false;
    }
    if (!ClipRecord::isSafeTail(rec.Info) || !ClipRecord::isSafeTail(rec.Data)) {
        setError(insertLine, QStringLiteral("the clipboard entry cannot be pasted"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(connLine, tx.error());
        return false;
    }
    const int meal = recFolder ? recFolder->FileCode() : ParentFile;
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("INSERT INTO %1 (Ko, sort_no, Code, Meal, Mk_Date, Name, Ninzu, kijun, Rymemo) "
                               "SELECT ? AS Ko, ? AS sort_no, ? AS Code, ? AS Meal, ? AS Mk_Date,").arg(DataTbl) + rec.Info,
             {setMenuCode(), Sort, Code, meal, VTDbDate::now()})) {
        setError(insertLine, q.lastError().text());
        return false;
    }
    // A source deleted since it was copied yields no row: an empty paste is no copy.
    if (q.numRowsAffected() != 1) {
        setError(insertLine, QStringLiteral("the copied food no longer exists"));
        return false;
    }
    if (!run(q, QStringLiteral("INSERT INTO %1 (Ko, Meal, Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) "
                               "SELECT ? AS Ko, ? AS Meal, ? AS Ry,").arg(DataTbl_s) + rec.Data,
             {setMenuCode(), meal, Code})) {
        setError(insertLine, q.lastError().text());
        return false;
    }
    // Read back inside the unit: a paste that cannot be read leaves no rows behind.
    if (!run(q, QStringLiteral("SELECT Code, Name, Mk_Date, Rymemo FROM %1 WHERE Ko = ? AND Code = ?").arg(TblName),
             {setMenuCode(), Code})) {
        setError(QStringLiteral("TKoRyouriFile.ReceiveDB--ADODataSet[") + TblName + QStringLiteral("]Open ERR!"), q.lastError().text());
        return false;
    }
    if (!q.next() || q.value(0).toInt() != Code) {
        setError(QStringLiteral("TKyoKoRyouriFile.ReceiveDB--ADODataSet[") + TblName + QStringLiteral("]Reading ERR!"),
                 QStringLiteral("the pasted food cannot be read back"));
        return false;
    }
    Name = q.value(1).toString();
    const QDateTime d = VTDbDate::parse(q.value(2));
    memo = q.value(3).toString();
    q.finish();
    if (!tx.commit()) {
        setError(insertLine, tx.error());
        return false;
    }
    if (d.isValid())
        Mk_Date = d;
    ParentFile = meal;
    if (recFolder)
        ObjParent = recFolder;
    markEdited();
    RefreshNutrition();
    RegisterItem();
    return true;
}

bool TKyoKoRyouriFile::RefreshNutrition()
{
    const QString openLine = QStringLiteral("TKyoKoRyouriFile.RefreshNutrition-ADODataSet[") + TblName + QStringLiteral("]Open ERR!");
    const QString readLine = QStringLiteral("TKyoKoRyouriFile.RefreshNutrition-ADODataSet[") + TblName + QStringLiteral("]Reading ERR!");
    if (FType <= ftFolder)
        return true;
    if (!connection() || !VTSqlName::isPlain(TblName)) {
        setError(openLine, QStringLiteral("the view cannot be opened"));
        setError(readLine, QStringLiteral("the view cannot be opened"));
        return false;
    }
    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT * FROM %1 WHERE Ko = ? AND Code = ?").arg(TblName), {setMenuCode(), Code})) {
        const QString err = q.lastError().text();
        setError(openLine, err);
        setError(readLine, err);
        return false;
    }
    if (!q.next() || q.value(QStringLiteral("Code")).toInt() != Code)
        return true; // not in the work rows (yet): nothing to read
    const QSqlRecord rec = q.record();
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
    Ninzu = int(v);
    if (!number(QStringLiteral("sort_no"), &v)) {
        setError(readLine, QStringLiteral("the position cannot be read"));
        return false;
    }
    Sort = int(v);
    memo = q.value(QStringLiteral("Rymemo")).toString();
    // The base weight travels with a paste; without reading it a pasted food would show 0.
    if (!number(QStringLiteral("kijun"), &v)) {
        setError(readLine, QStringLiteral("the base weight cannot be read"));
        return false;
    }
    BaseWeight = v;
    for (const QString &c : VTCatalogue::columns()) {
        if (!number(c, &v)) {
            setError(readLine, QStringLiteral("the value of %1 cannot be read").arg(c));
            return false;
        }
        Put(c, v);
    }
    return true;
}

bool TKyoKoRyouriFile::FileExport(const QString &expDir, QString *writtenPath)
{
    const QString W = DataTbl, S = DataTbl_s;
    if (FType <= ftFolder || !connection() || !VTSqlName::allPlain({W, S})) {
        m_lastError = QStringLiteral("%1 cannot be exported").arg(Name);
        return false;
    }
    const QString path = ExportFileName(expDir);
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("%1: no such folder").arg(expDir);
        return false;
    }
    TRyExportFile file;
    file.header = VTExportHeader::current(FType);
    file.hasInfo = true;
    file.info.Code = Code;
    file.info.Name = Name;
    file.info.Ninzu = Ninzu;
    file.info.kijun = BaseWeight;
    file.info.Memo = memo;

    const QString lines = QStringLiteral("FROM %2 INNER JOIN %1 ON %1.Ko = %2.Ko AND %1.Code = %2.Ry "
                                         "INNER JOIN Zmst ON %2.PecNo = Zmst.PecNo "
                                         "INNER JOIN tan_m ON %2.Tanni = tan_m.tan_cd AND %2.PecNo = tan_m.PecNo "
                                         "WHERE %2.Ko = ? AND %2.Ry = ?")
                              .arg(W, S);
    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT %1.sort_no, %1.Z_code, %1.PecNo, Zmst.Name, %1.Syoumi, tan_m.jyuuryou, Zmst.Ref, Zmst.Wca ")
                        .arg(S)
                    + lines + QStringLiteral(" ORDER BY %1.sort_no").arg(S),
             {setMenuCode(), Code})) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next())
        file.lines.append(TRDataRecord::fromStoredLine(Code, q));
    QByteArray bytes = file.toBytes();
    const QString used = QStringLiteral("(SELECT %1.PecNo ").arg(S) + lines + u')';
    if (!run(q, QStringLiteral("SELECT Zmst.Code, Zmst.PecNo, Zmst.ManCD, Zmst.Name, Zmst.D_S, Zmst.tou_cd, Zmst.zin_cd, "
                               "Zmst.syou_cd, Zmst.Ref, Zmst.Wca, %1 FROM Zmst WHERE Zmst.PecNo IN ")
                        .arg(VTCatalogue::selectList(QStringLiteral("Zmst")))
                    + used + QStringLiteral(" ORDER BY Zmst.PecNo"),
             {setMenuCode(), Code})
        || !WriteZaiRecords(bytes, 2, q)) {
        m_lastError = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the ingredients cannot be read");
        return false;
    }
    if (!run(q, QStringLiteral("SELECT tan_m.Z_Code, tan_m.PecNo, tan_m.tan_cd, tan_m.tan, tan_m.jun, tan_m.jyuuryou FROM tan_m "
                               "WHERE tan_m.PecNo IN ")
                    + used + QStringLiteral(" ORDER BY tan_m.PecNo, tan_m.jun, tan_m.tan_cd"),
             {setMenuCode(), Code})
        || !WriteTanRecords(bytes, 3, q)) {
        m_lastError = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the units cannot be read");
        return false;
    }
    // Written whole or not at all; a failure names the file and its cause (a full disk, a permission).
    if (!VTFileError::writeWhole(path, bytes, &m_lastError))
        return false;
    if (writtenPath)
        *writtenPath = path;
    return true;
}

bool TKyoKoRyouriFile::InsertCalcTable()
{
    TRyData stored;
    const TRyData *lines = (Opend && EditData) ? EditData : &stored;
    if (lines == &stored && !LoadLines(stored))
        return false;
    QList<TCalcLine> calc;
    for (const RyDataRecord *l : *lines)
        calc.append({Code, l->PecNo, l->ZaiCode, AmountRules::grams(l->Syoumi, l->Juuryou)});
    QString err;
    if (!TCalcTable::InsertLines(calc, Ninzu, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TKyoKoRyouriFile::ChangeTheQuantity(int parcent)
{
    if (Opend) {
        m_lastError = Name + QStringLiteral("は編集中のため、分量の変更が出来ませんでした。");
        if (FileSys)
            FileSys->reportRefusal(m_lastError);
        return false;
    }
    const QString failLine = QStringLiteral("TKyoKoRyouriFile.ChangeTheQuantity--UpdateQueryExecute-ADOCommandExecute ERR!");
    if (parcent < 1) {
        m_lastError = QStringLiteral("%1 % would leave no amounts").arg(parcent);
        return false;
    }
    if (FType <= ftFolder || !connection() || !VTSqlName::isPlain(DataTbl_s)) {
        setError(failLine, QStringLiteral("the work table cannot be written"));
        return false;
    }
    VTTransaction tx(connection());
    if (!tx.ok()) {
        setError(failLine, tx.error());
        return false;
    }
    // Both right-hand sides read the net amount before the update. A refuse ratio outside 0..99.99
    // is not applied (100 would divide by zero), as the amount rules say.
    const QString S = DataTbl_s;
    QSqlQuery q(connection()->db());
    if (!run(q, QStringLiteral("UPDATE %1 SET Syoumi = ? * %1.Syoumi / 100.0, "
                               "Junbi = (? * %1.Syoumi / 100.0) "
                               "/ (CASE WHEN Q.Ref >= 0 AND Q.Ref < 100 THEN (100 - Q.Ref) / 100.0 ELSE 1 END) "
                               "* (CASE WHEN Q.Wca > 0 THEN 100.0 / Q.Wca ELSE 1 END) "
                               "FROM QZmst AS Q WHERE Q.PecNo = %1.PecNo AND %1.Ko = ? AND %1.Ry = ?").arg(S),
             {parcent, parcent, setMenuCode(), Code})) {
        setError(failLine, q.lastError().text());
        return false;
    }
    if (!tx.commit()) {
        setError(failLine, tx.error());
        return false;
    }
    markEdited();
    RefreshNutrition();
    RegisterItem();
    return true;
}
