/*
 * Turns a person export file into new database rows. LoadFile reads the bytes, and ImportBytes has
 * TPDataExportFile check them all before anything is stored. Then, inside one VTTransaction,
 * ImportBytes loads the ingredients through VTImportServices and reads the file-to-database
 * record-number pairs from inportZmst. It then creates the diary with its days, dishes and gram
 * lines, and last the person linked to that diary. On failure, the documents already made are
 * discarded from their libraries; m_error holds the detail and m_message the user text from parse.
 */
#include "diaries/TPDataFileImport.h"

#include "core/VTConnection.h"
#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TPDataExportFile.h"
#include "diaries/TPDataFile.h"
#include "diaries/TPDataFiles.h"
#include "documents/VTDbDate.h"
#include "documents/VTExportFileReader.h"
#include "documents/VTImportServices.h"
#include "documents/VTTransaction.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

using namespace TDiaryRecords;

TPDataFileImport::TPDataFileImport(TPDataFiles *persons, TDiFiles *diaries, std::function<int()> newPecNo)
    : m_persons(persons)
    , m_diaries(diaries)
    , m_newPecNo(std::move(newPecNo))
{
}

TPDataFile *TPDataFileImport::LoadFile(const QString &path, TVTFile *folder)
{
    QByteArray bytes;
    if (!VTExportFileReader::readBytes(path, &bytes, &m_error)) {
        // A read failure has no user message, only the reader's error in m_error.
        m_message = QString();
        return nullptr;
    }
    return ImportBytes(bytes, folder);
}

TPDataFile *TPDataFileImport::ImportBytes(const QByteArray &bytes, TVTFile *folder)
{
    // Both texts are cleared so that messages from an earlier import never remain.
    m_error.clear();
    m_message.clear();
    TPDataExportFile file;
    if (!file.parse(bytes)) {
        m_error = file.error();
        m_message = file.refusalMessage();
        return nullptr;
    }
    VTConnection *con = m_persons->connection();
    VTTransaction tx(con);
    if (!tx.ok()) {
        m_error = tx.error();
        return nullptr;
    }
    VTImportServices services(con, m_newPecNo);
    if (!services.LoadZmst(file.zai, file.tan)) {
        m_error = services.lastError();
        return nullptr;
    }
    // The pairs are read between LoadZmst and inportZmst. A line whose number is missing from the
    // table is bound with 0, the default of QHash::value.
    QHash<qint32, int> pecNo;
    QSqlQuery q(con->db());
    if (!q.exec(QStringLiteral("SELECT PecNo, NewPecNo FROM inportZmst"))) {
        m_error = q.lastError().text();
        return nullptr;
    }
    while (q.next())
        pecNo.insert(q.value(0).toInt(), q.value(1).toInt());
    if (!services.inportZmst()) {
        m_error = services.lastError();
        return nullptr;
    }

    TDiFile *diary = nullptr;
    // Discards whichever documents exist so far and returns nullptr, so each failure path can end
    // with return discard(...). diary is captured by reference, so the lambda sees it once it is
    // assigned.
    auto discard = [&](TPDataFile *person) {
        if (person)
            m_persons->Discard(person);
        if (diary)
            m_diaries->Discard(diary);
        return nullptr;
    };
    if (file.hasDiary) {
        diary = static_cast<TDiFile *>(m_diaries->CreateNewPDiary());
        diary->AssignName(file.diary.Name);
        diary->SelectDay = fromSerial(file.diary.SelectDay);
        if (!diary->Save()) {
            m_error = diary->lastError();
            return discard(nullptr);
        }
        // The new diary's code goes into the Diary column of every day, dish and line row.
        const int d = diary->FileCode();
        const QString now = VTDbDate::now();
        auto fail = [&](const QSqlQuery &query) {
            m_error = query.lastError().text();
            return discard(nullptr);
        };
        // One prepared statement is reused for every day. Each day gets its file code as Code, a
        // single space as Name, type 3 and parent 0.
        if (!q.prepare(QStringLiteral("INSERT INTO D_Ko (Diary, Code, Name, Day, Mk_Date, Type, Parent) VALUES (?, ?, ' ', ?, ?, 3, 0)")))
            return fail(q);
        for (const TDKoInfoRecord &k : std::as_const(file.days)) {
            // Only the date of the serial is kept, stored at midnight; any time of day is dropped.
            for (const QVariant &v : QVariantList{d, k.Ko, VTDbDate::text(QDateTime(fromSerial(k.Day).date(), QTime(0, 0))), now})
                q.addBindValue(v);
            if (!q.exec())
                return fail(q);
        }
        if (!q.prepare(QStringLiteral("INSERT INTO D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, Rymemo) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")))
            return fail(q);
        for (const TDRInfoRecord &r : std::as_const(file.dishes)) {
            for (const QVariant &v : QVariantList{d, r.Ko, r.Sort, r.Ry, r.Meal, r.Name, r.Ninzu, now, r.memo})
                q.addBindValue(v);
            if (!q.exec())
                return fail(q);
        }
        // Lines come in grams: the unit "g" (1) of the ingredient as this database numbers it.
        if (!q.prepare(QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)")))
            return fail(q);
        for (const TDRDataRecord &l : std::as_const(file.lines)) {
            for (const QVariant &v : QVariantList{d, l.Ko, l.Meal, l.Ry, l.Sort, l.ZCode, pecNo.value(l.PecNo), l.Syoumi, l.Junbi})
                q.addBindValue(v);
            if (!q.exec())
                return fail(q);
        }
    }
    // A null folder places the person in the library root (see CreateNewItem). Its diary code is 0
    // when the file has no diary.
    auto *person = static_cast<TPDataFile *>(m_persons->CreateNewItem(folder));
    person->FDiaryCd = diary ? diary->FileCode() : 0;
    PData data = file.data;
    // The stored name is data.FileName, which Save also makes the document's name.
    data.FileCode = person->FileCode();
    data.FileName = file.Name;
    if (!person->Save(data, file.ib, file.is)) {
        m_error = person->lastError();
        return discard(person);
    }
    // The import becomes permanent only here, after the person has been saved.
    if (!tx.commit()) {
        m_error = tx.error();
        return discard(person);
    }
    return person;
}
