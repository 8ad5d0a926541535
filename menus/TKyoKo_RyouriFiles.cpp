/*
 * Holds the foods of one set menu as a flat list under a root. ReadRowData builds each food from a
 * row of the work view and fails the whole load on any unreadable value. LinkParents hangs every
 * non-folder item on the root. CreateNewItem puts each new food in tmpItem at the next position
 * from GetNewSortNo, and Foods returns the position-ordered items that are set-menu foods.
 */
#include "menus/TKyoKo_RyouriFiles.h"

#include "core/VTErr.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoRyouriFile.h"

#include <QSqlQuery>
#include <QSqlRecord>

TKyoKo_RyouriFiles::TKyoKo_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                                       TKyoKoFile *kyoKoFile, QObject *parent)
    : TKo_RyouriFiles(con, db, tbl, infoTbl, kyoKoFile, parent)
    , m_kyoKo(kyoKoFile)
{
    RootName = QStringLiteral("セットメニュー");
    FolderIconIndex = 0;
    FileIConIndex = 4;
    OpenIconIndex = 8;
}

TVTFile *TKyoKo_RyouriFiles::NewDish(const TFileInfo &info)
{
    // Every food shares the set menu given at construction.
    return new TKyoKoRyouriFile(info, m_kyoKo);
}

TVTFile *TKyoKo_RyouriFiles::CreateNewItem(TVTFile *parent)
{
    Q_UNUSED(parent);
    TVTFile *root = Root();
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    // New foods are type ftKyoCook with parent code 0, under the root.
    info.FileType = ftKyoCook;
    info.ObjParent = root;
    info.ParentCode = 0;
    info.SortNo = GetNewSortNo(root);
    TVTFile *doc = CreateItem(info);
    // The food stays in tmpItem until saved. GetNewSortNo counts it there, so a second new food
    // gets the next position.
    tmpItem->Add(doc);
    return doc;
}

TVTFile *TKyoKo_RyouriFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TFileInfo info = tmpl;
    if (m_dishCols.memo >= 0)
        info.Memo = row.value(m_dishCols.memo).toString();
    bool okSort = false;
    const QVariant sort = m_sortCol >= 0 ? row.value(m_sortCol) : QVariant();
    // Position, servings and base weight must all be present and numeric. A missing column gives
    // an empty variant, and that fails the row below.
    info.SortNo = sort.toInt(&okSort);
    auto *food = dynamic_cast<TKyoKoRyouriFile *>(TVTFiles::ReadRowData(row, info));
    const QString name = m_cols.name >= 0 ? row.value(m_cols.name).toString() : QString();
    const QVariant ninzu = m_dishCols.ninzu >= 0 ? row.value(m_dishCols.ninzu) : QVariant();
    const QVariant kijun = m_dishCols.kijun >= 0 ? row.value(m_dishCols.kijun) : QVariant();
    bool okN = false, okK = false;
    const int n = ninzu.toInt(&okN);
    const double k = kijun.toDouble(&okK);
    if (!food || sort.isNull() || !okSort || ninzu.isNull() || kijun.isNull() || !okN || !okK
        || !readNutrients(row, food, false)) {
        VTErr::log(QStringLiteral("TKyoKo_RyouriFiles.ReadRowData-") + name + QStringLiteral("エラー"));
        // The food was built before the checks, so a failed row deletes it and sets m_rowFailed.
        delete food;
        m_rowFailed = true;
        return nullptr;
    }
    food->setServings(n);
    food->BaseWeight = k;
    return food;
}

void TKyoKo_RyouriFiles::LinkParents()
{
    TVTFile *root = Root();
    for (TVTFile *f : *Item)
        if (f && f != root && !f->Folder())
            f->LinkFolder(root);
}

int TKyoKo_RyouriFiles::GetNewSortNo(TVTFile *parent) const
{
    Q_UNUSED(parent);
    int top = 0;
    for (TVTFileList *list : {Item.get(), tmpItem.get()})
        for (const TVTFile *f : *list)
            if (f && f->FileCode() != 0)
                top = std::max(top, SortOf(f));
    return top + 1;
}

QList<TKyoKoRyouriFile *> TKyoKo_RyouriFiles::Foods() const
{
    QList<TKyoKoRyouriFile *> out;
    for (TVTFile *f : SortedItems())
        if (auto *food = dynamic_cast<TKyoKoRyouriFile *>(f))
            out.append(food);
    return out;
}
