#pragma once

#include "dishes/TRyouriFiles.h"

// The food library ("食品"): every row of Ry_Lib read through "Ry_LibTree", each a TKyoRyouriFile.
// New documents are foods (type 8). Call LoadLibrary() after construction.
class TKyoRyouriFiles : public TRyouriFiles
{
    Q_OBJECT
public:
    TKyoRyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                    QObject *parent = nullptr);

    TVTFile *CreateItem(const TFileInfo &info) override;
    // Reads servings, base weight, memo and nutrient values of every document row; a row with a value
    // that cannot be read is left out (logged). A missing date is tolerated.
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;

protected:
    TVTFileType newItemType() const override { return ftKyoCook; }
};
