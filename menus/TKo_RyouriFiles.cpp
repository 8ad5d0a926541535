/*
 * Holds the meal slots and dishes of one menu as TKoRyouriFile items pointed at the menu's work
 * tables. Items are loaded from the dish view by a code filter, with each row checked as it is
 * read. Positions within a slot are kept through TKoDishPosition. Reordering (moveBy, SortNoSwap,
 * CloseGaps) runs inside a VTTransaction and writes each change through the dish's setSortNo. On
 * failure it rolls back and puts the old positions back in memory with KeepSort, so memory matches
 * the rows. NewCode and GetNewSortNo scan both the loaded and the unsaved items.
 */
#include "menus/TKo_RyouriFiles.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"
#include "menus/TKoDishPosition.h"
#include "menus/TKoFile.h"
#include "menus/TKoRyouriFile.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

TKo_RyouriFiles::TKo_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                                 TKoFile *koFile, QObject *parent)
    : TRyouriFiles(con, db, tbl, infoTbl, parent)
    , m_ko(koFile)
{
    RootName = QStringLiteral("食事");
    FolderIconIndex = 0;
    FileIConIndex = 4;
    OpenIconIndex = 8;
}

TVTFile *TKo_RyouriFiles::CreateItem(const TFileInfo &info)
{
    TFileInfo i = info;
    i.InfoTbl = InfoTbl;
    i.TblName = TblName;
    // Without a menu, the data tables stay as info gave them.
    if (m_ko) {
        i.DataTbl = m_ko->WorkTbl();
        i.DataTbl_s = m_ko->WorkTbl_s();
    }
    if (i.FileType == ftRoot)
        i.SortNo = 0;
    return NewDish(i);
}

TVTFile *TKo_RyouriFiles::NewDish(const TFileInfo &info)
{
    return new TKoRyouriFile(info, m_ko);
}

TVTFile *TKo_RyouriFiles::CreateNewItem(TVTFile *parent)
{
    // The parent must be a meal slot held by this collection. Dishes never go under the root.
    if (!parent || parent->FileType() != ftMeal || !SerchItem(parent)) {
        m_lastError = QStringLiteral("a dish of a menu goes into one of its meal slots");
        return nullptr;
    }
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    info.FileType = ftCook;
    info.ObjParent = parent;
    info.ParentCode = parent->FileCode();
    // The new dish goes after the last dish of its slot.
    info.SortNo = GetNewSortNo(parent);
    TVTFile *doc = CreateItem(info);
    // Because NewCode and GetNewSortNo also scan tmpItem, a second new dish gets its own code and
    // position.
    tmpItem->Add(doc);
    return doc;
}

void TKo_RyouriFiles::PrepareRowRead(const QSqlRecord &columns)
{
    TRyouriFiles::PrepareRowRead(columns);
    // The columns are looked up once per read and are -1 when the view lacks them. A missing Meal
    // column then makes every row fail.
    m_sortCol = columns.indexOf(QStringLiteral("sort_no"));
    m_mealCol = columns.indexOf(QStringLiteral("Meal"));
}

TVTFile *TKo_RyouriFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TFileInfo info = tmpl;
    if (m_dishCols.memo >= 0)
        info.Memo = row.value(m_dishCols.memo).toString();
    bool okSort = false, okMeal = false;
    const QVariant sort = m_sortCol >= 0 ? row.value(m_sortCol) : QVariant();
    // A missing sort column gives an invalid QVariant, so okSort stays false.
    info.SortNo = sort.toInt(&okSort);
    const int meal = m_mealCol >= 0 ? row.value(m_mealCol).toInt(&okMeal) : 0;
    const QString name = m_cols.name >= 0 ? row.value(m_cols.name).toString() : QString();
    auto *dish = dynamic_cast<TRyouriFile *>(TVTFiles::ReadRowData(row, info));
    const bool slot = dish && dish->FileType() == ftMeal;
    // A slot must carry meal 0. A dish needs a non-zero meal and a readable sort, so a dish row
    // with Meal 0 is rejected.
    bool ok = dish && okMeal && (slot ? meal == 0 : meal != 0 && okSort);
    if (ok && !slot) {
        bool okN = false;
        const QVariant ninzu = m_dishCols.ninzu >= 0 ? row.value(m_dishCols.ninzu) : QVariant();
        dish->setServings(ninzu.toInt(&okN));
        // A NULL servings value is refused explicitly, even when it converts to a number.
        ok = okN && !ninzu.isNull() && readNutrients(row, dish, false);
    }
    if (!ok) {
        VTErr::log(QStringLiteral("TKo_RyouriFiles.ReadRowData-") + name + QStringLiteral("エラー"));
        // A rejected row's object is deleted here and the flag is set, so LoadItems reports the
        // failure.
        delete dish;
        m_rowFailed = true;
        return nullptr;
    }
    return dish;
}

bool TKo_RyouriFiles::LoadItems(TVTFile *root, const QString &filter, const QVariantList &binds)
{
    // The flag is cleared per load, so one bad load does not fail the next.
    m_rowFailed = false;
    bool ok = false;
    // An explicit filter is used as given. The default filters also take rows keyed by Ko 0 when
    // hasMealSlots() holds.
    if (!filter.isEmpty())
        ok = TRyouriFiles::LoadItems(root, filter, binds);
    else if (hasMealSlots())
        ok = TRyouriFiles::LoadItems(root, QStringLiteral("Ko = 0 OR Ko = ?"), {m_ko ? m_ko->FileCode() : 0});
    else
        ok = TRyouriFiles::LoadItems(root, QStringLiteral("Ko = ?"), {m_ko ? m_ko->FileCode() : 0});
    if (ok && m_rowFailed)
        m_lastError = QStringLiteral("a dish of the menu cannot be read");
    // One rejected row fails the whole load even when the base load succeeded.
    return ok && !m_rowFailed;
}

QList<TVTFile *> TKo_RyouriFiles::MealSlots() const
{
    QList<TVTFile *> out;
    for (TVTFile *f : *Item)
        if (f && f->FileType() == ftMeal)
            out.append(f);
    // Slots are ordered by code, and the stable sort keeps equal codes in list order.
    std::stable_sort(out.begin(), out.end(), [](const TVTFile *a, const TVTFile *b) { return a->FileCode() < b->FileCode(); });
    return out;
}

TVTFile *TKo_RyouriFiles::MealSlot(int code) const
{
    for (TVTFile *f : *Item)
        if (f && f->FileType() == ftMeal && f->FileCode() == code)
            return f;
    return nullptr;
}

QList<TVTFile *> TKo_RyouriFiles::DishesOf(const TVTFile *slot) const
{
    QList<TVTFile *> out;
    // Matches by the Folder() pointer, whereas siblingsOf compares FolderCode().
    for (TVTFile *f : SortedItems())
        if (f->Folder() == slot)
            out.append(f);
    return out;
}

int TKo_RyouriFiles::SortOf(const TVTFile *item) const
{
    // Items that are not dish positions count as position 0.
    const auto *dish = dynamic_cast<const TKoDishPosition *>(item);
    return dish ? dish->SortNo() : 0;
}

bool TKo_RyouriFiles::WriteSortNo(TVTFile *item, int value)
{
    auto *dish = dynamic_cast<TKoDishPosition *>(item);
    if (!dish)
        return false;
    if (!dish->setSortNo(value)) {
        // The dish's own reason is copied so the collection reports it.
        m_lastError = item->lastError();
        return false;
    }
    return true;
}

void TKo_RyouriFiles::ResetSort(TVTFile *item, int value)
{
    if (auto *dish = dynamic_cast<TKoDishPosition *>(item))
        dish->KeepSort(value);
}

TKoDishRows TKo_RyouriFiles::ownerRows() const
{
    // The dish rows are keyed by the menu's code alone and read through InfoTbl.
    return TKoDishRows(m_con, InfoTbl, m_ko ? m_ko->WorkTbl_s() : QString(), {QStringLiteral("Ko")}, {m_ko ? m_ko->FileCode() : 0});
}

int TKo_RyouriFiles::NewCode()
{
    QSet<int> used;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (const TVTFile *f : *list)
            if (f)
                used.insert(f->FileCode());
    if (m_con && m_ko) {
        QList<int> codes;
        QString err;
        // If the stored codes cannot be read, the error is logged and only the codes in memory are
        // avoided.
        if (ownerRows().dishCodes(&codes, &err))
            used.unite(QSet<int>(codes.cbegin(), codes.cend()));
        else
            VTErr::log(QStringLiteral("TVTFiles.NewCode-[") + InfoTbl + QStringLiteral("]Open ERR!"));
    }
    // Codes start at 15, and the first unused one wins: with 15, 16 and 18 in use, the result is
    // 17.
    int c = 15;
    while (used.contains(c))
        ++c;
    return c;
}

int TKo_RyouriFiles::GetNewSortNo(TVTFile *parent) const
{
    const int folder = parent ? parent->FileCode() : 0;
    int top = 0;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (const TVTFile *f : *list)
            if (f && f->FileCode() != 0 && !f->isFolderLike() && f->FolderCode() == folder)
                top = std::max(top, SortOf(f));
    return top + 1;
}

QList<TVTFile *> TKo_RyouriFiles::siblingsOf(const TVTFile *item) const
{
    QList<TVTFile *> out;
    for (TVTFile *f : *Item)
        if (f && f->FileCode() != 0 && !f->isFolderLike() && f->FolderCode() == item->FolderCode())
            out.append(f);
    std::stable_sort(out.begin(), out.end(), [this](const TVTFile *a, const TVTFile *b) {
        // Equal positions are ordered by code, so the order is the same every time.
        return SortOf(a) != SortOf(b) ? SortOf(a) < SortOf(b) : a->FileCode() < b->FileCode();
    });
    return out;
}

QList<TVTFile *> TKo_RyouriFiles::SortedItems() const
{
    QList<TVTFile *> out;
    for (TVTFile *f : *Item)
        if (f && f->FileCode() != 0 && !f->isFolderLike())
            out.append(f);
    std::stable_sort(out.begin(), out.end(), [this](const TVTFile *a, const TVTFile *b) {
        return SortOf(a) != SortOf(b) ? SortOf(a) < SortOf(b) : a->FileCode() < b->FileCode();
    });
    return out;
}

bool TKo_RyouriFiles::moveBy(TVTFile *item, int step)
{
    // Code 0 and items outside this collection are refused.
    if (!item || item->FileCode() == 0 || !SerchItem(item))
        return false;
    QList<TVTFile *> sibs = siblingsOf(item);
    const qsizetype at = sibs.indexOf(item);
    const qsizetype to = at + step;
    // Moving the first dish up, or the last one down, returns false before any transaction starts.
    if (at < 0 || to < 0 || to >= sibs.size())
        return false;
    QList<int> before;
    for (const TVTFile *f : std::as_const(sibs))
        before.append(SortOf(f));
    // The positions in memory follow the rows: whatever was rolled back is put back here too.
    auto undo = [&] {
        for (qsizetype i = 0; i < sibs.size(); ++i)
            ResetSort(sibs[i], before[i]);
        return false;
    };
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        m_lastError = tx.error();
        return false;
    }
    // Two dishes at the same position could never pass each other: number them apart first.
    bool distinct = true;
    // Positions 1, 1, 2 are not distinct, so they are first rewritten as 1, 2, 3.
    for (qsizetype i = 1; i < sibs.size(); ++i)
        distinct = distinct && before[i - 1] != before[i];
    if (!distinct) {
        for (qsizetype i = 0; i < sibs.size(); ++i)
            if (before[i] != int(i) + 1 && !WriteSortNo(sibs[i], int(i) + 1)) {
                tx.rollback();
                return undo();
            }
    }
    // A failed swap or a failed commit both undo the renumbering as well.
    if (!SortNoSwap(item, sibs[to]) || !tx.commit()) {
        // Keeps WriteSortNo's reason when the transaction has none of its own.
        if (!tx.error().isEmpty())
            m_lastError = tx.error();
        tx.rollback();
        return undo();
    }
    return true;
}

bool TKo_RyouriFiles::SortNoUp(TVTFile *item)
{
    return moveBy(item, -1);
}

bool TKo_RyouriFiles::SortNoDown(TVTFile *item)
{
    return moveBy(item, +1);
}

bool TKo_RyouriFiles::SortNoSwap(TVTFile *item1, TVTFile *item2)
{
    if (!item1 || !item2 || item1 == item2 || item1->FileCode() == 0 || item2->FileCode() == 0)
        return false;
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        m_lastError = tx.error();
        return false;
    }
    const int s1 = SortOf(item1);
    const int s2 = SortOf(item2);
    // Both positions are written before the commit. Any failure rolls back both rows and restores
    // both positions in memory.
    if (!WriteSortNo(item1, s2) || !WriteSortNo(item2, s1) || !tx.commit()) {
        tx.rollback();
        ResetSort(item1, s1);
        ResetSort(item2, s2);
        return false;
    }
    return true;
}

bool TKo_RyouriFiles::CloseGaps(TVTFile *folder)
{
    if (!folder)
        return false;
    QList<TVTFile *> dishes;
    // SortedItems is already in order, so renumbering keeps that order: positions 2, 5, 9 become
    // 1, 2, 3.
    for (TVTFile *f : SortedItems())
        if (f->FolderCode() == folder->FileCode())
            dishes.append(f);
    QList<int> before;
    for (const TVTFile *f : std::as_const(dishes))
        before.append(SortOf(f));
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        m_lastError = tx.error();
        return false;
    }
    for (qsizetype i = 0; i < dishes.size(); ++i) {
        // Dishes already at their number are skipped, and the first failed write undoes every
        // position.
        if (before[i] != int(i) + 1 && !WriteSortNo(dishes[i], int(i) + 1)) {
            tx.rollback();
            for (qsizetype k = 0; k < dishes.size(); ++k)
                ResetSort(dishes[k], before[k]);
            return false;
        }
    }
    if (!tx.commit()) {
        m_lastError = tx.error();
        for (qsizetype k = 0; k < dishes.size(); ++k)
            ResetSort(dishes[k], before[k]);
        return false;
    }
    return true;
}
