/*
 * Builds the items of the menu library. Every item, whether loaded or new, gets the fixed menu
 * table names before it becomes a TKoFile. A new unsaved document is placed under the root when no
 * parent is given and kept in tmpItem. GetMenu returns only items whose type is ftMenu.
 */
#include "menus/TKoFiles.h"

TKoFiles::TKoFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, QObject *parent)
    : TKoFiles(con, db, tbl, infoTbl, std::make_unique<TKoList>(), parent)
{
}

// A derived library can pass its own item list through this constructor. The public constructor
// uses a plain TKoList.
TKoFiles::TKoFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                   std::unique_ptr<TKoList> items, QObject *parent)
    : TVTFiles(con, db, tbl, infoTbl, std::move(items), parent)
{
    RootName = QStringLiteral("献立ライブラリ");
    FolderIconIndex = 1;
    FileIConIndex = 5;
    OpenIconIndex = 9;
}

void TKoFiles::setTables(TFileInfo &info)
{
    info.InfoTbl = QStringLiteral("Ko_Lib");
    info.TblName = QStringLiteral("Ko_LibTree");
    info.DataTbl = QStringLiteral("Ko_Lib_Ry");
    info.DataTbl_s = QStringLiteral("Ko_Lib_Ry_s");
    info.WTblName = QStringLiteral("w_Ko_Lib_Ry");
    info.WTbl_s = QStringLiteral("w_Ko_Lib_Ry_s");
}

TVTFile *TKoFiles::CreateItem(const TFileInfo &info)
{
    // The caller's info is copied, so the table names are set only on the copy.
    TFileInfo i = info;
    setTables(i);
    return new TKoFile(i);
}

TVTFile *TKoFiles::CreateNewItem(TVTFile *parent)
{
    if (!parent)
        parent = Root();
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    info.FileType = newItemType();
    info.ObjParent = parent;
    // If Root() also yields nullptr, the parent code falls back to 0.
    info.ParentCode = parent ? parent->FileCode() : 0;
    TVTFile *doc = CreateItem(info);
    tmpItem->Add(doc);
    return doc;
}

TKoFile *TKoFiles::GetMenu(int code) const
{
    // Code 0 is never looked up and gives nullptr.
    TVTFile *f = code == 0 ? nullptr : GetItem(code);
    if (!f || f->FileType() != ftMenu)
        return nullptr;
    // An item of menu type that is not a TKoFile also gives nullptr.
    return dynamic_cast<TKoFile *>(f);
}
