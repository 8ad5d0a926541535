/*
 * Keeps one food of a set menu in the set menu's work rows. Every row operation goes through
 * rows(), a TKoDishRows over DataTbl and DataTbl_s keyed by Ko set to the set menu's code, so a
 * food with no set menu is keyed by 0. Each successful change calls markEdited to flag the owning
 * set menu. Saves, pastes and scaling then re-read the view through RefreshNutrition and register
 * the item again. Failures leave a message in m_lastError, or a logged line through setError.
 */
#include "menus/TKyoKoRyouriFile.h"

#include "calculation/TCalcLine.h"
#include "calculation/TCalcTable.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "dishes/AmountRules.h"
#include "dishes/TRyExportFile.h"
#include "documents/ClipRecord.h"
#include "documents/TVTFiles.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTSqlName.h"
#include "menus/TKo_RyouriFiles.h"
#include "menus/TKyoKoFile.h"

#include <QLocale>
#include <QSaveFile>
#include <QSqlRecord>

#include <cmath>

TKyoKoRyouriFile::TKyoKoRyouriFile(const TFileInfo &info, TKyoKoFile *ko)
    : TKyoRyouriFile(info)
    , Ko(ko)
    , Sort(info.FileType == ftRoot ? 0 : info.SortNo)
{
}

int TKyoKoRyouriFile::setMenuCode() const
{
    // Gives 0 when there is no owning set menu.
    return Ko ? Ko->FileCode() : 0;
}

TKoDishRows TKyoKoRyouriFile::rows() const
{
    // Rows are filtered on the single key column Ko, using the set menu's code.
    return TKoDishRows(connection(), DataTbl, DataTbl_s, {QStringLiteral("Ko")}, {setMenuCode()});
}

void TKyoKoRyouriFile::markEdited()
{
    if (Ko)
        Ko->pEdited = true;
}

QString TKyoKoRyouriFile::EditWindowCaption() const
{
    const QString owner = Ko ? Ko->EditWindowCaption() : QStringLiteral("セットメニュー");
    // Example: a food "Soup" in a set menu whose caption is "X" gives "X > 食品作成:Soup", and an
    // unnamed food shows 新規食品.
    return owner + QStringLiteral(" > ") + QStringLiteral("食品作成:") + (Name.isEmpty() ? QStringLiteral("新規食品") : Name);
}

std::unique_ptr<ClipRecord> TKyoKoRyouriFile::SendData() const
{
    // The table names are spliced into the SQL text below, so only plain names pass. Folders have
    // no rows to copy.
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
    // Info selects the food row by set-menu code and food code, while Data selects its ingredient
    // lines, where the food code is held in Ry. Example: set menu 12 and food 5 give "(Ko)=12 AND
    // (Code)=5" and "(Ry)=5".
    rec->Info = QStringLiteral(" %1.Name,%1.Ninzu, %1.kijun, %1.Rymemo FROM %1 WHERE (((%1.Ko)=%2) AND ((%1.Code)=%3));")
                    .arg(W, k, c);
    rec->Data = QStringLiteral(" %1.Z_Code,%1.PecNo,%1.sort_no, %1.Syoumi,%1.Junbi,%1.Tanni FROM %1 "
                               "WHERE (((%1.Ko)=%2) AND ((%1.Ry)=%3));")
                    .arg(S, k, c);
    // The record points back at this object so a receiver can reach the source, and const is cast
    // away only for that pointer.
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
    // The root stands for the set menu itself and has no work row to delete.
    if (FType == ftRoot) {
        m_lastError = QStringLiteral("the set menu itself is not one of its foods");
        return false;
    }
    const TKoDishRows r = rows();
    if (!r.valid()) {
        setError(connLine, QStringLiteral("the work tables cannot be written"));
        return false;
    }
    QString err;
    if (!r.deleteDish(Code, &err)) {
        setError(execLine, err);
        return false;
    }
    // Only a successful delete flags the set menu as edited.
    markEdited();
    return true;
}

bool TKyoKoRyouriFile::LoadLines(TRyData &lines)
{
    QString err;
    // Reads through the view named "Load_" plus the lines table, for this set menu and food, with
    // no third filter.
    if (!rows().loadViewLines(QStringLiteral("Load_") + DataTbl_s, setMenuCode(), Code, std::nullopt, lines, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TKyoKoRyouriFile::LoadEditLines(TRyData &lines)
{
    QString err;
    if (!rows().loadEditLines(Code, lines, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TKyoKoRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText)
{
    // The current base weight is passed as text with 17 significant digits, so converting it back
    // gives the same double.
    return SaveLines(lines, servingsText, QString::number(BaseWeight, 'g', 17));
}

bool TKyoKoRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText, const QString &baseWeightText)
{
    const QString W = DataTbl, S = DataTbl_s;
    const QString writeFood = QStringLiteral("TKyoKoRyouriFile.Save-[") + W + QStringLiteral("]Write-Error");
    if (FType == ftRoot) {
        m_lastError = QStringLiteral("the set menu itself is not one of its foods");
        return false;
    }
    if (!rows().valid()) {
        setError(QStringLiteral("TKyoKoRyouriFile.Save-DBConnection-Error"), QStringLiteral("the work tables cannot be written"));
        return false;
    }
    // Servings divide every amount: none, or a negative number, is refused here where it is entered.
    bool ok = false;
    // Example: " 4 " gives 4, while "0", "-2" or "4.5" are refused before anything is written.
    const int servings = servingsText.trimmed().toInt(&ok);
    if (!ok || servings < 1) {
        setError(writeFood, QStringLiteral("the servings \"%1\" are not a whole number of at least 1").arg(servingsText));
        return false;
    }
    // The C locale reads a dot as the decimal separator whatever the user's locale. Infinite, NaN
    // and negative values are refused.
    const double kijun = QLocale::c().toDouble(baseWeightText.trimmed(), &ok);
    if (!ok || !std::isfinite(kijun) || kijun < 0) {
        setError(writeFood, QStringLiteral("the base weight \"%1\" is not a number of at least 0").arg(baseWeightText));
        return false;
    }
    TKoDishRows::DishRow row;
    row.sortNo = Sort;
    row.name = Name;
    row.ninzu = servings;
    row.kijun = kijun;
    row.mkDate = QDateTime::currentDateTime();
    // ParentFile goes into the row's meal column.
    row.meal = ParentFile;
    row.memo = memo;
    TKoDishRows::SaveStep failed = TKoDishRows::ssNone;
    QString err;
    const TKoDishRows r = rows();
    // saveDish reports which step failed, and saveFailLine turns that step into the logged line.
    if (!r.saveDish(Code, row, lines, &failed, &err)) {
        setError(r.saveFailLine(QStringLiteral("TKyoKoRyouriFile"), failed, Name), err);
        return false;
    }
    // The date goes through its database text form, so the member holds what a later read would
    // give.
    Mk_Date = VTDbDate::parse(VTDbDate::text(row.mkDate));
    Ninzu = servings;
    BaseWeight = kijun;
    markEdited();
    RefreshNutrition();
    RegisterItem();
    return true;
}

bool TKyoKoRyouriFile::setSortNo(int value)
{
    // An unchanged position needs no write.
    if (value == Sort)
        return true;
    bool found = false;
    QString err;
    if (!rows().setSort(Code, value, &found, &err)) {
        m_lastError = err;
        return false;
    }
    // found false means no work row matched this food, so the in-memory position stays as it was.
    if (!found) {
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
    bool found = false;
    QString err;
    if (!rows().rename(Code, name, &found, &err)) {
        m_lastError = err;
        return false;
    }
    Name = name;
    if (!found)
        return true; // not saved yet: its first save writes the name
    markEdited();
    // The forms under the parent are refreshed to show the new name.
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
    // A food not yet linked to a folder is only linked; no row is updated.
    if (!ObjParent) {
        LinkFolder(folder);
        return true;
    }
    if (!CanMoveTo(folder)) {
        m_lastError = QStringLiteral("%1 cannot be moved into %2").arg(Name, folder->FileName());
        return false;
    }
    auto *foods = dynamic_cast<TKo_RyouriFiles *>(FileSys);
    if (!foods) {
        m_lastError = QStringLiteral("the work tables cannot be written");
        return false;
    }
    // The new position is one past the largest in the collection, counting unsaved foods.
    const int sort = foods->GetNewSortNo(folder);
    bool found = false;
    QString err;
    if (!rows().moveToSlot(Code, folder->FileCode(), sort, &found, &err)) {
        m_lastError = err;
        return false;
    }
    if (!found) {
        m_lastError = QStringLiteral("%1 is not in the set menu's work rows").arg(Name);
        return false;
    }
    // Members change only after the row has moved, so a failure leaves memory and rows in
    // agreement.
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
    // Without a target folder the food keeps its current meal slot.
    const int meal = recFolder ? recFolder->FileCode() : ParentFile;
    TKoDishRows::Pasted pasted;
    TKoDishRows::PasteStep failed = TKoDishRows::psNone;
    QString err;
    // The listed columns are copied from the source's food row, which is read from TblName.
    if (!rows().pasteDish(Code, Sort, meal, QStringLiteral("Name, Ninzu, kijun, Rymemo"), rec, TblName, &pasted, &failed, &err)) {
        // Each failed step gets its own logged line, and the insert step shares the last line with
        // any step not listed.
        switch (failed) {
        case TKoDishRows::psUnit:
            setError(connLine, err);
            break;
        case TKoDishRows::psOpen:
            setError(QStringLiteral("TKoRyouriFile.ReceiveDB--ADODataSet[") + TblName + QStringLiteral("]Open ERR!"), err);
            break;
        case TKoDishRows::psRead:
            setError(QStringLiteral("TKyoKoRyouriFile.ReceiveDB--ADODataSet[") + TblName + QStringLiteral("]Reading ERR!"), err);
            break;
        default:
            setError(insertLine, err);
        }
        return false;
    }
    Name = pasted.name;
    memo = pasted.memo;
    // An invalid pasted date leaves Mk_Date as it was.
    if (pasted.mkDate.isValid())
        Mk_Date = pasted.mkDate;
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
    // Folder and root types hold no nutrition to read, which counts as success.
    if (FType <= ftFolder)
        return true;
    bool found = false;
    int sort = Sort;
    // The base weight travels with a paste; without reading it a pasted food would show 0.
    double kijun = BaseWeight;
    QString err;
    if (!rows().readDishView(TblName, Code, this, &sort, &kijun, &found, &err)) {
        if (!found)
            setError(openLine, err);
        setError(readLine, err);
        return false;
    }
    // Only a row found in the view updates the position and base weight; otherwise the current
    // values stay.
    if (found) {
        Sort = sort;
        BaseWeight = kijun;
    }
    return true;
}

bool TKyoKoRyouriFile::FileExport(const QString &expDir, QString *writtenPath)
{
    // Folders, the root, and a food whose work tables cannot be written are not exported.
    if (FType <= ftFolder || !rows().valid()) {
        m_lastError = QStringLiteral("%1 cannot be exported").arg(Name);
        return false;
    }
    const QString path = ExportFileName(expDir);
    // ExportFileName gives an empty path when expDir cannot be used.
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
    QString err;
    // The header and info come from memory, and exportDish adds the lines from the work rows and
    // writes the file at path.
    if (!rows().exportDish(Code, file, path, &err)) {
        m_lastError = err;
        return false;
    }
    if (writtenPath)
        *writtenPath = path;
    return true;
}

bool TKyoKoRyouriFile::InsertCalcTable()
{
    TRyData stored;
    // While the food is open in an editor, its unsaved lines are used. Otherwise the stored lines
    // are loaded into the local list.
    const TRyData *lines = (Opend && EditData) ? EditData : &stored;
    if (lines == &stored && !LoadLines(stored))
        return false;
    QList<TCalcLine> calc;
    for (const RyDataRecord *l : *lines)
        calc.append({Code, l->PecNo, l->ZaiCode, AmountRules::grams(l->Syoumi, l->Juuryou)});
    QString err;
    // Ninzu is passed with the lines so values come out per serving.
    if (!TCalcTable::InsertLines(calc, Ninzu, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TKyoKoRyouriFile::ChangeTheQuantity(int parcent)
{
    // An open food is refused, and the message also goes to the collection so that it reaches the
    // user.
    if (Opend) {
        m_lastError = Name + QStringLiteral("は編集中のため、分量の変更が出来ませんでした。");
        if (FileSys)
            FileSys->reportRefusal(m_lastError);
        return false;
    }
    const QString failLine = QStringLiteral("TKyoKoRyouriFile.ChangeTheQuantity--UpdateQueryExecute-ADOCommandExecute ERR!");
    // Example: 50 halves the net amounts and 200 doubles them, while 0 or less is refused.
    if (parcent < 1) {
        m_lastError = QStringLiteral("%1 % would leave no amounts").arg(parcent);
        return false;
    }
    if (FType <= ftFolder || !connection()) {
        setError(failLine, QStringLiteral("the work table cannot be written"));
        return false;
    }
    // The rule of the amounts to prepare is the one a day's meal is scaled by.
    QString err;
    // Lines are selected by the key column Ry equal to this food's code.
    if (!rows().scaleLines(parcent, QStringLiteral("Ry"), Code, &err)) {
        setError(failLine, err);
        return false;
    }
    markEdited();
    RefreshNutrition();
    RegisterItem();
    return true;
}
