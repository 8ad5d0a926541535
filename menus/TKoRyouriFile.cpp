/*
 * Keeps one dish of a menu in the menu's work rows. Each operation builds a TKoDishRows through
 * rows() and lets it do the SQL work. The in-memory fields (Name, Sort, ParentFile, Ninzu, memo)
 * change only after the rows have been written, and then markEdited flags the menu. Meal slots
 * share this class, and isFolderLike() turns away the edits that only a dish allows. Failures set
 * m_lastError directly, or go through setError with a fixed log line.
 */
#include "menus/TKoRyouriFile.h"

#include "calculation/TCalcLine.h"
#include "calculation/TCalcTable.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "dishes/AmountRules.h"
#include "dishes/TRyExportFile.h"
#include "documents/ClipRecord.h"
#include "documents/TVTFiles.h"
#include "documents/VTDbDate.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"
#include "menus/TKoFile.h"
#include "menus/TKo_RyouriFiles.h"

#include <QSqlError>
#include <QSqlQuery>

TKoRyouriFile::TKoRyouriFile(const TFileInfo &info, TKoFile *ko)
    : TRyouriFile(info)
    , Ko(ko)
    , Sort(info.FileType == ftRoot ? 0 : info.SortNo)
{
}

int TKoRyouriFile::menuCode() const
{
    // A dish without a menu keys its rows by 0.
    return Ko ? Ko->FileCode() : 0;
}

TKoDishRows TKoRyouriFile::rows() const
{
    // One key column, Ko, holding the menu's code. Subclasses override this to key by more
    // columns.
    return TKoDishRows(connection(), DataTbl, DataTbl_s, {QStringLiteral("Ko")}, {menuCode()});
}

void TKoRyouriFile::markEdited()
{
    if (Ko)
        Ko->pEdited = true;
}

QString TKoRyouriFile::EditWindowCaption() const
{
    const QString owner = Ko ? Ko->EditWindowCaption() : QStringLiteral("献立");
    // An unnamed new dish shows a fixed placeholder in place of an empty name after the owner's
    // caption.
    return owner + QStringLiteral(" > ") + QStringLiteral("料理作成:") + (Name.isEmpty() ? QStringLiteral("新規料理") : Name);
}

std::unique_ptr<ClipRecord> TKoRyouriFile::SendData() const
{
    // Both table names are pasted into SQL text below, so a name that fails allPlain, or a meal
    // slot, yields no record at all.
    if (isFolderLike() || !VTSqlName::allPlain({DataTbl, DataTbl_s}))
        return nullptr;
    const QString &W = DataTbl;
    const QString &S = DataTbl_s;
    const QString k = QString::number(menuCode());
    const QString c = QString::number(Code);
    auto rec = std::make_unique<ClipRecord>();
    rec->Code1 = Code;
    rec->Code2 = menuCode();
    rec->FolderCode = 0;
    // Info and Data are tails that begin at the column list, with no SELECT. For menu 7 and dish
    // 15 the Info tail ends with "WHERE (((W.Ko)=7) AND ((W.Code)=15))".
    rec->Info = QStringLiteral(" %1.Name,%1.Ninzu,%1.Rymemo FROM %1 WHERE (((%1.Ko)=%2) AND ((%1.Code)=%3));").arg(W, k, c);
    rec->Data = QStringLiteral(" %1.Z_Code,%1.PecNo,%1.sort_no, %1.Syoumi,%1.Junbi,%1.Tanni FROM %1 "
                               "WHERE (((%1.Ko)=%2) AND ((%1.Ry)=%3));")
                    .arg(S, k, c);
    // The record keeps a mutable pointer to its source, so this const method casts away const.
    rec->VTFile = const_cast<TKoRyouriFile *>(this);
    rec->PastEnd = false;
    rec->FileType = FType;
    return rec;
}

bool TKoRyouriFile::DeleteData()
{
    // Both log lines are built before any check, so every failure path logs the dish name in fixed
    // text.
    const QString connLine = kindName() + QStringLiteral("[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOConnection ERR!");
    const QString execLine = kindName() + QStringLiteral("[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    if (isFolderLike()) {
        m_lastError = QStringLiteral("a meal slot is not one of the menu's dishes");
        return false;
    }
    // The rows are built once, so valid() and deleteDish use the same key.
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
    // The menu is flagged only after the row is really gone.
    markEdited();
    return true;
}

bool TKoRyouriFile::LoadLines(TRyData &lines)
{
    QString err;
    // ParentFile passes the dish's meal slot, so only the lines stored under that slot are read.
    if (!rows().loadViewLines(QStringLiteral("Load_") + DataTbl_s, menuCode(), Code, ParentFile, lines, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TKoRyouriFile::LoadEditLines(TRyData &lines)
{
    QString err;
    // Unlike LoadLines, this read takes only the dish code and no slot or view name.
    if (!rows().loadEditLines(Code, lines, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TKoRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText)
{
    const QString writeDish = kindName() + QStringLiteral(".Save-[") + DataTbl + QStringLiteral("]Write-Error");
    if (isFolderLike()) {
        m_lastError = QStringLiteral("a meal slot is not one of the menu's dishes");
        return false;
    }
    // Servings divide every amount: none, or a negative number, is refused where it is entered.
    bool ok = false;
    // Trimming lets " 4 " through. "0" or "2.5" fails here, before any write.
    const int servings = servingsText.trimmed().toInt(&ok);
    if (!ok || servings < 1) {
        setError(writeDish, QStringLiteral("the servings \"%1\" are not a whole number of at least 1").arg(servingsText));
        return false;
    }
    TKoDishRows::DishRow row;
    // The row is built from the in-memory state, and its meal comes from ParentFile.
    row.sortNo = Sort;
    row.name = Name;
    row.ninzu = servings;
    row.mkDate = QDateTime::currentDateTime();
    row.meal = ParentFile;
    row.memo = memo;
    // failed names the step that stopped, so saveFailLine can pick the matching log line.
    TKoDishRows::SaveStep failed = TKoDishRows::ssNone;
    QString err;
    const TKoDishRows r = rows();
    if (!r.saveDish(Code, row, lines, &failed, &err)) {
        setError(r.saveFailLine(kindName(), failed, Name), err);
        return false;
    }
    // The date goes through its database text form, so memory keeps only what that text carries.
    Mk_Date = VTDbDate::parse(VTDbDate::text(row.mkDate));
    Ninzu = servings;
    markEdited();
    // The dish re-reads what the view computes from the new rows. The result is ignored, so a
    // failed refresh does not fail the save.
    RefreshNutrition();
    RegisterItem();
    return true;
}

bool TKoRyouriFile::setSortNo(int value)
{
    // Setting the same value writes nothing and leaves the menu unflagged.
    if (value == Sort)
        return true;
    bool found = false;
    QString err;
    if (!rows().setSort(Code, value, &found, &err)) {
        m_lastError = err;
        return false;
    }
    // A dish with no work row is refused and keeps its Sort, so memory never gets ahead of the
    // rows.
    if (!found) {
        m_lastError = QStringLiteral("%1 is not in the menu's work rows").arg(Name);
        return false;
    }
    Sort = value;
    markEdited();
    return true;
}

bool TKoRyouriFile::setFileName(const QString &name)
{
    if (name == Name)
        return true;
    if (isFolderLike()) {
        m_lastError = QStringLiteral("meal slots are named in the table of meal slots");
        return false;
    }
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
    // Redraws the forms that show the dish's slot.
    refreshForms(ObjParent);
    RegisterItem();
    return true;
}

bool TKoRyouriFile::setFolder(TVTFile *folder)
{
    if (!folder) {
        m_lastError = QStringLiteral("no target meal slot");
        return false;
    }
    // The first placement only links the dish in memory. It touches no rows and runs before the
    // slot check, so it also places slots.
    if (!ObjParent) {
        LinkFolder(folder);
        return true;
    }
    // Dishes live in meal slots only: the root of the collection holds the slots.
    if (isFolderLike() || folder->FileType() != ftMeal || !CanMoveTo(folder)) {
        m_lastError = QStringLiteral("%1 cannot be moved into %2").arg(Name, folder->FileName());
        return false;
    }
    // The owning collection is needed to find the next free position in the target slot.
    auto *dishes = dynamic_cast<TKo_RyouriFiles *>(FileSys);
    if (!dishes) {
        m_lastError = QStringLiteral("the dish is not in a menu");
        return false;
    }
    // One past the highest position in the target slot, so the dish lands at its end.
    const int sort = dishes->GetNewSortNo(folder);
    bool found = false;
    QString err;
    if (!rows().moveToSlot(Code, folder->FileCode(), sort, &found, &err)) {
        m_lastError = err;
        return false;
    }
    if (!found) {
        m_lastError = QStringLiteral("%1 is not in the menu's work rows").arg(Name);
        return false;
    }
    // The dish's slot and position in memory change only after moveToSlot has found and moved its
    // row.
    ObjParent = folder;
    ParentFile = folder->FileCode();
    Sort = sort;
    markEdited();
    refreshForms(folder);
    return true;
}

bool TKoRyouriFile::ReceiveDB(TVTFile *recFolder, const ClipRecord &rec)
{
    const QString connLine = kindName() + QStringLiteral(".ReceiveDB-DBConnection-Error");
    const QString insertLine = kindName() + QStringLiteral(".ReceiveDB--InsertQueryExecute-ADOCommandExecute ERR!");
    // Without a target folder the dish stays in its current slot. Slot code 0 means the root and
    // is refused.
    const int meal = recFolder ? recFolder->FileCode() : ParentFile;
    if (meal == 0) {
        setError(insertLine, QStringLiteral("a dish of a menu goes into a meal slot"));
        return false;
    }
    // A food (of the food library or a set menu) brings its base weight with it.
    const QString info = rec.FileType == ftKyoCook ? QStringLiteral("Name, Ninzu, kijun, Rymemo") : QStringLiteral("Name, Ninzu, Rymemo");
    TKoDishRows::Pasted pasted;
    TKoDishRows::PasteStep failed = TKoDishRows::psNone;
    QString err;
    // storedInfoColumns() is empty here, so every Info column of the source is kept. A subclass
    // can narrow that list.
    if (!rows().pasteDish(Code, Sort, meal, info, rec, TblName, &pasted, &failed, &err, storedInfoColumns())) {
        // The failed step picks the log line: the unit step gets the connection line, the open and
        // read steps name TblName, and any other step gets the insert line.
        switch (failed) {
        case TKoDishRows::psUnit:
            setError(connLine, err);
            break;
        case TKoDishRows::psOpen:
            setError(kindName() + QStringLiteral(".ReceiveDB--ADODataSet[") + TblName + QStringLiteral("]Open ERR!"), err);
            break;
        case TKoDishRows::psRead:
            setError(kindName() + QStringLiteral(".ReceiveDB--ADODataSet[") + TblName + QStringLiteral("]Reading ERR!"), err);
            break;
        default:
            setError(insertLine, err);
        }
        return false;
    }
    Name = pasted.name;
    memo = pasted.memo;
    // A source without a valid date keeps the dish's current Mk_Date.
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

bool TKoRyouriFile::RefreshNutrition()
{
    const QString openLine = kindName() + QStringLiteral(".RefreshNutrition-ADODataSet[") + TblName + QStringLiteral("]Open ERR!");
    const QString readLine = kindName() + QStringLiteral(".RefreshNutrition-ADODataSet[") + TblName + QStringLiteral("]Reading ERR!");
    // Types at or below ftFolder, and meal slots, have no values to read, so they succeed without
    // a query.
    if (FType <= ftFolder || isFolderLike())
        return true;
    bool found = false;
    int sort = Sort;
    QString err;
    // found tells whether the view had the row. A failure after the row was found logs the reading
    // line, otherwise the open line. Sort is taken from the view only when the row was found.
    if (!rows().readDishView(TblName, Code, this, &sort, nullptr, &found, &err)) {
        setError(found ? readLine : openLine, err);
        return false;
    }
    if (found)
        Sort = sort;
    return true;
}

bool TKoRyouriFile::FileExport(const QString &expDir, QString *writtenPath)
{
    if (isFolderLike() || FType <= ftFolder) {
        m_lastError = QStringLiteral("%1 cannot be exported").arg(Name);
        return false;
    }
    // An empty path means the target folder does not exist.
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
    file.info.kijun = 100.0;
    file.info.Memo = memo;
    QString err;
    if (!rows().exportDish(Code, file, path, &err)) {
        m_lastError = err;
        return false;
    }
    if (writtenPath)
        *writtenPath = path;
    return true;
}

bool TKoRyouriFile::InsertCalcTable()
{
    TRyData stored;
    // While the editor is open, its unsaved lines are used. Otherwise the stored lines are loaded,
    // and a load failure keeps LoadLines' lastError.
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
