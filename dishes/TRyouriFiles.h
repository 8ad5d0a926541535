#pragma once

#include "dishes/TRyouriList.h"
#include "documents/TVTFiles.h"

#include <algorithm>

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
    // Reads the pending nutrient values of these dishes from the read view, a few hundred codes per
    // query, so that a window showing one folder sums the lines of that folder's foods only. False
    // (logged, lastError) when the view cannot be read; those dishes keep 0.
    [[nodiscard]] bool LoadNutrients(const QList<TRyouriFile *> &dishes);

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
        // False when the rows read carry no nutrient column (they are read later, when shown).
        bool hasNutrients() const
        {
            return std::any_of(nutrients.cbegin(), nutrients.cend(), [](int c) { return c >= 0; });
        }
    };
    DishColumns m_dishCols;
};
