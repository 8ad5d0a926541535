#pragma once

#include "documents/TVTFileType.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TVTFile;
class TVTFiles;

// What a document object is created from: the registry row and the names of the library it lives
// in. Passed by value; the base document takes the fields up to WTbl_s, the kinds the rest.
struct TFileInfo
{
    TVTFiles *FileSys = nullptr;
    int Code = 0;
    QString Name;
    QDateTime Date;
    TVTFileType FileType = ftRoot;
    TVTFile *ObjParent = nullptr;
    int ParentCode = 0;
    QString DBPath;
    QString InfoTbl;
    QString TblName;
    QString DataTbl;
    QString DataTbl_s;
    QString WTblName;
    QString WTbl_s;
    QString Memo;
    QDate Day;
    QDate SctDay;
    int SortNo = 0;
    int ExtData = 0;
};
