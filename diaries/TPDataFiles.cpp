/*
 * Implements the person library as a TVTFiles over the Parson table that creates TPDataFile
 * documents. While rows are read, it carries each row's Diary column into the document's diary
 * code. Receive copies a source person together with its diary in one transaction: first the diary
 * into the diary root, then the person linked to the copy. Both are discarded if either step
 * fails.
 */
#include "diaries/TPDataFiles.h"

#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TPDataFile.h"
#include "documents/VTTransaction.h"

#include <QSqlQuery>
#include <QSqlRecord>

TPDataFiles::TPDataFiles(VTConnection *con, const QString &db, QObject *parent)
    : TVTFiles(con, db, QStringLiteral("Parson"), QStringLiteral("Parson"), parent)
{
    RootName = QStringLiteral("分析対象");
    FolderIconIndex = 3;
    FileIConIndex = 7;
    OpenIconIndex = 11;
}

TVTFile *TPDataFiles::CreateItem(const TFileInfo &info)
{
    TFileInfo i = info;
    i.InfoTbl = QStringLiteral("Parson");
    i.TblName = QStringLiteral("Parson");
    i.DataTbl = QStringLiteral(" ");
    i.DataTbl_s = QStringLiteral(" ");
    return new TPDataFile(i);
}

void TPDataFiles::PrepareRowRead(const QSqlRecord &columns)
{
    TVTFiles::PrepareRowRead(columns);
    // The Diary column index is looked up once per result set. When the column is absent it is -1,
    // and ReadRowData then gives every person diary code 0.
    m_diaryCol = columns.indexOf(QStringLiteral("Diary"));
}

TVTFile *TPDataFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TFileInfo t = tmpl;
    // ExtData carries the diary code to the TPDataFile constructor, which stores it in FDiaryCd.
    t.ExtData = m_diaryCol >= 0 ? row.value(m_diaryCol).toInt() : 0;
    return TVTFiles::ReadRowData(row, t);
}

// A null parent falls back to the root. The new item gets a fresh code, type ftParson and diary
// code 0, and is added to tmpItem.
TVTFile *TPDataFiles::CreateNewItem(TVTFile *parent)
{
    if (!parent)
        parent = Root();
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    info.FileType = ftParson;
    info.ObjParent = parent;
    info.ParentCode = parent ? parent->FileCode() : 0;
    info.Date = QDateTime::currentDateTime();
    info.ExtData = 0;
    TVTFile *doc = CreateItem(info);
    tmpItem->Add(doc);
    return doc;
}

TPDataFile *TPDataFiles::ReceiveFileIn(TVTFile *recFolder, const ClipRecord &rec, TDiFile *diary)
{
    auto *person = static_cast<TPDataFile *>(CreateNewItem(recFolder));
    person->FDiaryCd = diary ? diary->FileCode() : 0;
    // When the copy fails, its error is kept and the half-made person is discarded from the
    // library.
    if (!person->ReceiveDB(recFolder, rec)) {
        m_lastError = person->lastError();
        Discard(person);
        return nullptr;
    }
    return person;
}

TPDataFile *TPDataFiles::Receive(TVTFile *recFolder, const ClipRecord &rec, TDiFiles &diaries)
{
    // The clipboard record must still point to a TPDataFile, which is needed to find the source's
    // diary code.
    const auto *source = dynamic_cast<const TPDataFile *>(rec.VTFile);
    if (!source) {
        m_lastError = QStringLiteral("the copied person no longer exists");
        return nullptr;
    }
    // The person and its diary copy together or not at all.
    VTTransaction tx(connection());
    if (!tx.ok()) {
        m_lastError = tx.error();
        return nullptr;
    }
    TDiFile *diary = nullptr;
    // The source's diary is copied first, through its own SendData and the diary library's
    // Receive, into the diary root. If that fails, no person is created.
    if (source->FDiaryCd != 0) {
        auto *sourceDiary = dynamic_cast<TDiFile *>(diaries.GetItem(source->FDiaryCd));
        const std::unique_ptr<ClipRecord> drec = sourceDiary ? sourceDiary->SendData() : nullptr;
        diary = drec ? dynamic_cast<TDiFile *>(diaries.Receive(diaries.Root(), *drec)) : nullptr;
        if (!diary) {
            m_lastError = sourceDiary ? diaries.lastError() : QStringLiteral("the person's diary does not exist");
            return nullptr;
        }
    }
    TPDataFile *person = ReceiveFileIn(recFolder, rec, diary);
    // When ReceiveFileIn fails, its error is already in m_lastError; only a failed commit takes
    // the transaction's error. The copied diary is discarded in both cases.
    if (!person || !tx.commit()) {
        if (person) {
            m_lastError = tx.error();
            Discard(person);
        }
        if (diary)
            diaries.Discard(diary);
        return nullptr;
    }
    return person;
}
