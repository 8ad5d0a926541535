/*
 * Turns each row of the diary library into a TDiFile pointed at the Diary table, with D_Ko as its
 * data table. When the result set has a SelectDay column, its value is read onto the diary. New
 * diaries get a fresh code, the parent's code (the root when none is given) and today's dates, and
 * they wait in tmpItem. The three public makers differ only in the file type they pass.
 */
#include "diaries/TDiFiles.h"

#include "diaries/TDiFile.h"
#include "documents/VTDbDate.h"

#include <QSqlQuery>
#include <QSqlRecord>

TDiFiles::TDiFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, QObject *parent)
    : TVTFiles(con, db, tbl, infoTbl, parent)
{
    RootName = QStringLiteral("ダイアリー");
    FolderIconIndex = 2;
    FileIConIndex = 6;
    OpenIconIndex = 10;
}

TVTFile *TDiFiles::CreateItem(const TFileInfo &info)
{
    TFileInfo i = info;
    i.InfoTbl = QStringLiteral("Diary");
    i.TblName = QStringLiteral("Diary");
    i.DataTbl = QStringLiteral("D_Ko");
    return new TDiFile(i);
}

void TDiFiles::PrepareRowRead(const QSqlRecord &columns)
{
    TVTFiles::PrepareRowRead(columns);
    // indexOf gives -1 when the result set has no SelectDay column; ReadRowData then leaves
    // SelectDay as it is.
    m_selectDayCol = columns.indexOf(QStringLiteral("SelectDay"));
}

TVTFile *TDiFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TVTFile *f = TVTFiles::ReadRowData(row, tmpl);
    // Only a TDiFile carries SelectDay, so the cast also guards against any other item the base
    // read returns.
    if (auto *d = dynamic_cast<TDiFile *>(f); d && m_selectDayCol >= 0)
        d->SelectDay = VTDbDate::parse(row.value(m_selectDayCol));
    return f;
}

TVTFile *TDiFiles::createNew(TVTFile *parent, TVTFileType type)
{
    if (!parent)
        parent = Root();
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    info.FileType = type;
    info.ObjParent = parent;
    info.ParentCode = parent ? parent->FileCode() : 0;
    info.Date = QDateTime::currentDateTime();
    info.Day = QDate::currentDate();
    info.SctDay = QDate::currentDate();
    TVTFile *doc = CreateItem(info);
    tmpItem->Add(doc);
    return doc;
}

TVTFile *TDiFiles::CreateNewItem(TVTFile *parent)
{
    return createNew(parent, ftCallender);
}

TVTFile *TDiFiles::CreateNewPDiary()
{
    return createNew(Root(), ftPsnlCallender);
}

TVTFile *TDiFiles::CreateNewPMDiary()
{
    return createNew(Root(), ftPMCallender);
}
