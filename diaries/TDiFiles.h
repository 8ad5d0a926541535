#pragma once

#include "documents/TVTFiles.h"

// The diary library: the rows of Diary, each a TDiFile (folders included). New documents are
// diaries (type 2); a person's diary (9) and a food-service diary (11) are made under the root.
// Call LoadLibrary() after construction.
class TDiFiles : public TVTFiles
{
    Q_OBJECT
public:
    TDiFiles(VTConnection *con, const QString &db, const QString &tbl = QStringLiteral("Diary"),
             const QString &infoTbl = QStringLiteral("Diary"), QObject *parent = nullptr);
    TVTFile *CreateItem(const TFileInfo &info) override;
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;
    TVTFile *CreateNewItem(TVTFile *parent) override;
    TVTFile *CreateNewPDiary();
    TVTFile *CreateNewPMDiary();

protected:
    void PrepareRowRead(const QSqlRecord &columns) override;

private:
    TVTFile *createNew(TVTFile *parent, TVTFileType type);
    int m_selectDayCol = -1;
};
