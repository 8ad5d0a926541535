/*
 * The set-menu library. Its items are TKyoKoFile objects with their table names set, and
 * GetSetMenu looks one up by code.
 */
#include "menus/TKyoKoFiles.h"

TKyoKoFiles::TKyoKoFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, QObject *parent)
    : TKoFiles(con, db, tbl, infoTbl, std::make_unique<TKyoKoList>(), parent)
{
    RootName = QStringLiteral("セットメニュー");
}

TVTFile *TKyoKoFiles::CreateItem(const TFileInfo &info)
{
    TFileInfo i = info;
    setTables(i);
    return new TKyoKoFile(i);
}

TKyoKoFile *TKyoKoFiles::GetSetMenu(int code) const
{
    // Code 0 is not looked up, and folders or items of another type also give nullptr.
    TVTFile *f = code == 0 ? nullptr : GetItem(code);
    if (!f || f->isFolderLike() || f->FileType() != ftKyoMenu)
        return nullptr;
    return dynamic_cast<TKyoKoFile *>(f);
}
