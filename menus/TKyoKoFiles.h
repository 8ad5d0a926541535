#pragma once

#include "menus/TKoFiles.h"
#include "menus/TKyoKoList.h"

// The set-menu library ("セットメニュー"): every row of Ko_Lib read through "Ko_LibTree", each a
// TKyoKoFile (folders included). New documents are set menus (type 7). Call LoadLibrary() after
// construction.
class TKyoKoFiles : public TKoFiles
{
    Q_OBJECT
public:
    TKyoKoFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                QObject *parent = nullptr);

    TVTFile *CreateItem(const TFileInfo &info) override;
    TKyoKoList *GetItems() const { return static_cast<TKyoKoList *>(Item.get()); }
    // The set menu with this code; nullptr for a folder, the root or a code not in the library.
    TKyoKoFile *GetSetMenu(int code) const;

protected:
    TVTFileType newItemType() const override { return ftKyoMenu; }
};
