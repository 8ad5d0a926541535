#pragma once

#include "dishes/TRyouriFiles.h"

// The food library ("食品"): every row of Ry_Lib, each a TKyoRyouriFile; the nutrient values come
// from "Ry_LibTree" when first shown.
// New documents are foods (type 8). Call LoadLibrary() after construction.
class TKyoRyouriFiles : public TRyouriFiles
{
    Q_OBJECT
public:
    TKyoRyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                    QObject *parent = nullptr);

    TVTFile *CreateItem(const TFileInfo &info) override;
    // Reads servings, base weight, memo and nutrient values of every document row; a row with a value
    // that cannot be read is left out (logged). A missing date is tolerated. Rows read without the
    // nutrient columns (the library load) leave the values pending.
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;

protected:
    // The registry rows with the view's columns up to the base weight: summing every line of every
    // food is what made a large library slow to open, and a window shows one folder at a time.
    QString itemsSelect() const override;
    TVTFileType newItemType() const override { return ftKyoCook; }
};
