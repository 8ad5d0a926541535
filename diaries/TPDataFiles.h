#pragma once

#include "documents/TVTFiles.h"

class TDiFiles;
class TDiFile;
class TPDataFile;

// The person library: the rows of Parson, each a TPDataFile (folders included). Call LoadLibrary()
// after construction.
class TPDataFiles : public TVTFiles
{
    Q_OBJECT
public:
    TPDataFiles(VTConnection *con, const QString &db, QObject *parent = nullptr);
    TVTFile *CreateItem(const TFileInfo &info) override;
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;
    TVTFile *CreateNewItem(TVTFile *parent) override;
    // Pastes a copied person under recFolder: its diary is copied into diaries first, and the new
    // person is linked to the copy. All or nothing.
    TPDataFile *Receive(TVTFile *recFolder, const ClipRecord &rec, TDiFiles &diaries);
    // A new person under recFolder from rec, linked to the diary given.
    TPDataFile *ReceiveFileIn(TVTFile *recFolder, const ClipRecord &rec, TDiFile *diary);

protected:
    void PrepareRowRead(const QSqlRecord &columns) override;

private:
    int m_diaryCol = -1;
};
