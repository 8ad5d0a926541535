#pragma once

#include "documents/TVTFiles.h"
#include "menus/TKoList.h"

// The menu library: the rows of Ko_Lib read through the view "Ko_LibTree", each a TKoFile (folders
// included). New documents are menus (type 3). Call LoadLibrary() after construction.
class TKoFiles : public TVTFiles
{
    Q_OBJECT
public:
    TKoFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, QObject *parent = nullptr);

    TVTFile *CreateItem(const TFileInfo &info) override;
    // A new, unsaved document under parent (the root when nullptr), kept with the unsaved ones until
    // its first save or paste.
    TVTFile *CreateNewItem(TVTFile *parent) override;
    TKoList *GetItems() const { return static_cast<TKoList *>(Item.get()); }
    // The menu (type 3) with this code; nullptr for a folder, the root, a set menu or a code not in
    // the library.
    TKoFile *GetMenu(int code) const;

protected:
    TKoFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
             std::unique_ptr<TKoList> items, QObject *parent);
    // The table names every menu of this library works on.
    static void setTables(TFileInfo &info);
    virtual TVTFileType newItemType() const { return ftMenu; }
};
