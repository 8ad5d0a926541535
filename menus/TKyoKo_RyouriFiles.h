#pragma once

#include "menus/TKo_RyouriFiles.h"

class TKyoKoFile;
class TKyoKoRyouriFile;

// The foods of one set menu being edited: a flat list under one root (itself a food object of type
// 0), read from the work rows through "w_Ko_Lib_RyTree". The set menu's editor (or the command line)
// gets it from TKyoKoFile::GetRyourifiles(). A paste of a food (library food, food of another set
// menu, imported food file) appends a copy at the end.
class TKyoKo_RyouriFiles : public TKo_RyouriFiles
{
    Q_OBJECT
public:
    TKyoKo_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                       TKyoKoFile *kyoKoFile, QObject *parent = nullptr);

    TKyoKoFile *ParentKyoKo() const { return m_kyoKo; }

    // A new, unsaved food at the end of the set menu (under the root whatever parent is given).
    TVTFile *CreateNewItem(TVTFile *parent) override;
    // One food per work row: servings, base weight, position, memo and the values per serving. A row
    // with a value that cannot be read fails the load (logged), so that no food goes unseen.
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;
    // All foods hang under the root.
    void LinkParents() override;
    // 1 + the largest position of the set menu, counting unsaved new foods; parent is not consulted.
    int GetNewSortNo(TVTFile *parent) const override;

    // The stored foods in position order.
    QList<TKyoKoRyouriFile *> Foods() const;

protected:
    TVTFile *NewDish(const TFileInfo &info) override;
    bool hasMealSlots() const override { return false; }

private:
    TKyoKoFile *m_kyoKo;
};
