/*
 * Holds the day menus of one diary. Loading takes the D_Ko rows whose Diary is the parent diary's
 * code; each becomes a TDiKoFile tied to that diary, with its Day read from the row. New days come
 * only from CreateNewDiKoItem, with a date, and start out unsaved. Days() merges loaded and
 * temporary items into a date-sorted list without deleted or non-menu items; SerchDateItem and
 * Receive use it to find the day a date already has.
 */
#include "diaries/TDiKoFiles.h"

#include "diaries/TDiFile.h"
#include "diaries/TDiKoFile.h"
#include "documents/ClipRecord.h"
#include "documents/VTDbDate.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

TDiKoFiles::TDiKoFiles(VTConnection *con, const QString &db, TDiFile *diary, QObject *parent)
    : TKoFiles(con, db, QStringLiteral("D_Ko"), QStringLiteral("D_Ko"), std::make_unique<TKoList>(), parent)
    , ParentDiary(diary)
{
    RootName = QStringLiteral("献立ダイアリー");
    FolderIconIndex = 1;
    FileIConIndex = 5;
    OpenIconIndex = 9;
}

bool TDiKoFiles::LoadDays()
{
    // Without a parent diary, the filter binds code 0.
    if (!LoadItems(nullptr, QStringLiteral("Diary = ?"), {ParentDiary ? ParentDiary->FileCode() : 0}))
        return false;
    LinkParents();
    return true;
}

TVTFile *TDiKoFiles::CreateItem(const TFileInfo &info)
{
    TFileInfo i = info;
    i.InfoTbl = QStringLiteral("D_Ko");
    i.TblName = QStringLiteral("D_Ko");
    i.DataTbl = QStringLiteral("D_Ry");
    i.DataTbl_s = QStringLiteral("D_Ry_s");
    i.WTblName = QStringLiteral("w_D_Ry");
    i.WTbl_s = QStringLiteral("w_D_Ry_s");
    return new TDiKoFile(i, ParentDiary);
}

void TDiKoFiles::PrepareRowRead(const QSqlRecord &columns)
{
    TKoFiles::PrepareRowRead(columns);
    m_dayCol = columns.indexOf(QStringLiteral("Day"));
}

TVTFile *TDiKoFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TFileInfo t = tmpl;
    // The date is put into the template before the base read, so the item the base read builds
    // carries it.
    if (m_dayCol >= 0)
        t.Day = VTDbDate::parse(row.value(m_dayCol)).date();
    return TKoFiles::ReadRowData(row, t);
}

TVTFile *TDiKoFiles::CreateNewItem(TVTFile *parent)
{
    // Returns nullptr, since a day needs a date; days are made through CreateNewDiKoItem.
    Q_UNUSED(parent);
    return nullptr;
}

TDiKoFile *TDiKoFiles::CreateNewDiKoItem(TVTFile *parent, const QDate &day)
{
    if (!parent)
        parent = Root();
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    // The single-space name matches the name Save stores.
    info.Name = QStringLiteral(" ");
    info.FileType = ftMenu;
    info.ObjParent = parent;
    info.ParentCode = parent ? parent->FileCode() : 0;
    info.Date = QDateTime::currentDateTime();
    info.Day = day;
    auto *doc = static_cast<TDiKoFile *>(CreateItem(info));
    // The code is fresh in this program but may already be used by another program's stored day;
    // Save then claims another one.
    doc->MarkUnsaved();
    tmpItem->Add(doc);
    return doc;
}

QList<TDiKoFile *> TDiKoFiles::Days() const
{
    QList<TDiKoFile *> days;
    // The contains test keeps a day listed in both Item and tmpItem only once.
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (TVTFile *f : *list)
            if (auto *d = dynamic_cast<TDiKoFile *>(f); d && d->FileType() == ftMenu && !d->preDeleted && !days.contains(d))
                days.append(d);
    // A stable sort keeps Item entries ahead of tmpItem entries on the same date.
    std::stable_sort(days.begin(), days.end(), [](const TDiKoFile *a, const TDiKoFile *b) { return a->Day < b->Day; });
    return days;
}

TDiKoFile *TDiKoFiles::SerchDateItem(const QDate &day) const
{
    TDiKoFile *found = nullptr;
    for (TDiKoFile *d : Days())
        if (d->Day == day)
            found = d;
    return found;
}

QString TDiKoFiles::OverwriteQuestion(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy年M月d日")) + QStringLiteral("には、既にデータが存在します。\n上書きしますか?");
}

TDiKoFile *TDiKoFiles::Receive(TVTFile *recFolder, const ClipRecord &rec, const QDate &day,
                               const std::function<bool(const QString &)> &overwrite)
{
    m_lastError.clear();
    if (!day.isValid()) {
        m_lastError = QStringLiteral("no date to paste onto");
        return nullptr;
    }
    TDiKoFile *existing = SerchDateItem(day);
    // Pasting a day onto its own date does nothing and leaves lastError empty.
    if (existing && existing == rec.VTFile)
        return nullptr;
    // The edited flag is saved so a failed paste can restore the replaced day exactly.
    const bool existingEdited = existing && existing->pEdited;
    if (existing) {
        // Without a callback, or when it declines, nothing has changed yet.
        if (!overwrite || !overwrite(OverwriteQuestion(day)))
            return nullptr;
        if (!existing->Delete()) {
            m_lastError = existing->lastError();
            return nullptr;
        }
    }
    TDiKoFile *doc = CreateNewDiKoItem(recFolder, day);
    // On failure the new day is discarded. The replaced day gets back its flags and, because
    // Delete cleared it, its date.
    if (!doc->ReceiveDB(recFolder, rec)) {
        m_lastError = doc->lastError();
        Discard(doc);
        if (existing) {
            // The day that was to be replaced stays as it was.
            existing->preDeleted = false;
            existing->pEdited = existingEdited;
            existing->Day = day;
        }
        return nullptr;
    }
    // Only a successful paste is marked edited and listed among the diary's days.
    doc->PreSave();
    return doc;
}
