#pragma once

#include "dishes/TRyouriList.h"
#include "documents/TVTFiles.h"

// The dish library: the documents of Ry_Lib read through the view "Ry_LibTree", each a TRyouriFile
// (folders included). Call LoadLibrary() after construction.
class TRyouriFiles : public TVTFiles
{
    Q_OBJECT
public:
    TRyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                 QObject *parent = nullptr);

    TVTFile *CreateItem(const TFileInfo &info) override;
    TVTFile *CreateNewItem(TVTFile *parent) override;
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;
    TRyouriList *GetItems() const { return static_cast<TRyouriList *>(Item.get()); }

protected:
    void PrepareRowRead(const QSqlRecord &columns) override;
    // The type of document CreateNewItem makes.
    virtual TVTFileType newItemType() const { return ftCook; }
    // Reads servings and nutrient values of a dish row; false when a value is NULL or unreadable.
    bool readNutrients(const QSqlQuery &row, TRyouriFile *dish, bool stopAtNull) const;

    struct DishColumns
    {
        int memo = -1, ninzu = -1, kijun = -1;
        QList<int> nutrients;
    };
    DishColumns m_dishCols;
};
