/*
 * Runs the import of a menu export file. readFile parses and checks the whole file before anything
 * is written. LoadFile then opens one transaction and, in order: empties and refills the three
 * file-in tables, has VTImportServices match the file's ingredients and units against the master,
 * points each line at its ingredient's new record number, and pastes the file-in tables as a new
 * menu through the library's Receive. stepDone reports each finished stage. Any failure returns
 * nullptr before the commit, with m_error set (and m_message as well for a refused file).
 */
#include "menus/TKoFileImport.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "documents/ClipRecord.h"
#include "documents/VTDbDate.h"
#include "documents/VTImportServices.h"
#include "documents/VTTransaction.h"
#include "menus/TKoFiles.h"

#include <QSqlError>
#include <QSqlQuery>

TKoFileImport::TKoFileImport(TKoFiles *library, std::function<int()> newPecNo)
    : m_library(library)
    , m_newPecNo(std::move(newPecNo))
{
}

// An empty logLine skips the log and only keeps the detail. The result is always false, so callers
// can return it directly.
bool TKoFileImport::fail(const QString &logLine, const QString &detail)
{
    if (!logLine.isEmpty())
        VTErr::log(logLine);
    m_error = detail;
    return false;
}

bool TKoFileImport::readFile(const QString &path)
{
    if (m_file.readFile(path))
        return true;
    m_message = m_file.refusalMessage();
    m_error = m_file.error();
    return false;
}

bool TKoFileImport::clearFileIn()
{
    VTConnection *con = m_library->connection();
    QString err;
    // The DELETEs short-circuit: the first one that fails stops the rest, and err holds that
    // statement's message.
    if (!con->exec(QStringLiteral("DELETE FROM FileIn_Ko_Lib"), &err) || !con->exec(QStringLiteral("DELETE FROM FileIn_Ko_Lib_Ry"), &err)
        || !con->exec(QStringLiteral("DELETE FROM FileIn_Ko_Lib_Ry_s"), &err))
        return fail(listName() + QStringLiteral(".LoadFile--DeleteQueryExecute-ADOCommandExecute ERR!"), err);
    return true;
}

bool TKoFileImport::writeFileIn()
{
    const QString writeLine = listName() + QStringLiteral(".LoadFile--ADODataSetWrite ERR!");
    VTConnection *con = m_library->connection();
    // One timestamp is used for the header and for every dish row, so all rows of one import share
    // the same MK_date.
    const QString now = VTDbDate::now();
    QSqlQuery q(con->db());
    // Type and Parent are fixed literals in the statement rather than bound values; only Code,
    // Name and the date come from the file.
    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib (Code, Name, MK_date, Type, Parent) VALUES (?, ?, ?, 3, 0)")))
        return fail(listName() + QStringLiteral(".LoadFile--ADODataSet[FileIn_KO_Lib]Open ERR!"), q.lastError().text());
    q.addBindValue(m_file.info.Code);
    q.addBindValue(m_file.info.Name);
    q.addBindValue(now);
    if (!q.exec())
        return fail(writeLine, q.lastError().text());
    // Preparing again replaces the header statement on the same query. Each dish binds eight
    // values positionally, in the column order of this INSERT, with now last.
    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu, Rymemo, MK_date) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return fail(listName() + QStringLiteral(".LoadFile--ADODataSet[FileIn_Ko_Lib_Ry]Open ERR!"), q.lastError().text());
    for (const TKoRInfoRecord &d : std::as_const(m_file.dishes)) {
        for (const QVariant &v : QVariantList{d.Ko, d.Sort, d.Code, d.Meal, d.Name, d.Ninzu, d.Memo, now})
            q.addBindValue(v);
        if (!q.exec())
            return fail(writeLine, q.lastError().text());
    }
    // Tanni is stored as 1 for every line; the file's line records bind no unit of their own.
    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, PecNo, Z_code, Syoumi, Junbi, Tanni) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1)")))
        return fail(listName() + QStringLiteral(".LoadFile--ADODataSet[FileIn_KO_Lib_Ry_s]Open ERR!"), q.lastError().text());
    for (const TKoDataRecord &l : std::as_const(m_file.lines)) {
        for (const QVariant &v : QVariantList{l.Ko, l.Meal, l.Ry, l.Sort, l.PecNo, l.ZCode, l.Syoumi, l.Junbi})
            q.addBindValue(v);
        if (!q.exec())
            return fail(writeLine, q.lastError().text());
    }
    return true;
}

TVTFile *TKoFileImport::LoadFile(const QString &path, TVTFile *folder)
{
    m_error.clear();
    m_message.clear();
    if (!readFile(path))
        return nullptr;
    // This first progress step marks the file as read and checked, before any database write.
    stepDone();
    VTConnection *con = m_library->connection();
    // Every step below opens its own unit inside this one (savepoints), so that the import as a
    // whole is all or nothing: the file-in rows, the ingredients it brought and the document.
    VTTransaction tx(con);
    // A transaction that cannot begin is logged under the same fixed line as a failed clearing of
    // the file-in tables.
    if (!tx.ok()) {
        fail(listName() + QStringLiteral(".LoadFile--DeleteQueryExecute-ADOCommandExecute ERR!"), tx.error());
        return nullptr;
    }
    if (!clearFileIn() || !writeFileIn())
        return nullptr;
    stepDone();
    VTImportServices services(con, m_newPecNo);
    if (!services.LoadZmst(fileZai(), fileTan())) {
        m_error = services.lastError();
        return nullptr;
    }
    stepDone();
    QString err;
    // The EXISTS limits the update to lines whose PecNo appears in inportZmst. Without it,
    // unmatched lines would get NULL from the empty subquery. For example, PecNo 12 mapped to 340
    // gets NewPecNo 340, while PecNo 99 with no row keeps its value.
    if (!con->exec(QStringLiteral("UPDATE FileIn_Ko_Lib_Ry_s SET NewPecNo = (SELECT inportZmst.NewPecNo FROM inportZmst "
                                  "WHERE inportZmst.PecNo = FileIn_Ko_Lib_Ry_s.PecNo) "
                                  "WHERE EXISTS (SELECT 1 FROM inportZmst WHERE inportZmst.PecNo = FileIn_Ko_Lib_Ry_s.PecNo)"),
                   &err)) {
        fail(listName() + QStringLiteral(".LoadFile-UpdateFileIn_Ko_Lib_Ry_s-NewPecNo-Error"), err);
        return nullptr;
    }
    if (!services.inportZmst()) {
        m_error = services.lastError();
        return nullptr;
    }
    stepDone();
    TVTFile *doc = ImportFileIn(folder);
    if (!doc)
        return nullptr;
    // By now the library already holds the new document, so a failed commit discards it to keep
    // the library in step with the database.
    if (!tx.commit()) {
        m_error = tx.error();
        m_library->Discard(doc);
        return nullptr;
    }
    stepDone();
    return doc;
}

ClipRecord TKoFileImport::fileInRecord() const
{
    ClipRecord rec;
    rec.Code1 = 0;
    rec.FolderCode = 0;
    rec.Info = QStringLiteral(" FileIn_Ko_Lib.Name  FROM FileIn_Ko_Lib;");
    rec.Data = QStringLiteral(" FileIn_Ko_Lib_Ry.sort_no, FileIn_Ko_Lib_Ry.Code,  FileIn_Ko_Lib_Ry.Meal, FileIn_Ko_Lib_Ry.Name,  "
                              "FileIn_Ko_Lib_Ry.Ninzu, FileIn_Ko_Lib_Ry.Mk_Date, FileIn_Ko_Lib_Ry.Rymemo  FROM FileIn_Ko_Lib_Ry;");
    // The inner join on Ko, Meal and Code drops lines without their dish row. Lines are pasted
    // with NewPecNo, not the file's PecNo.
    rec.Data_s = QStringLiteral(" FileIn_Ko_Lib_Ry_s.meal, FileIn_Ko_Lib_Ry_s.Ry, FileIn_Ko_Lib_Ry_s.sort_no, "
                                "FileIn_Ko_Lib_Ry_s.Z_code, FileIn_Ko_Lib_Ry_s.NewPecNo, FileIn_Ko_Lib_Ry_s.Syoumi, "
                                "FileIn_Ko_Lib_Ry_s.Junbi, FileIn_Ko_Lib_Ry_s.Tanni  FROM FileIn_Ko_Lib_Ry INNER JOIN "
                                "FileIn_Ko_Lib_Ry_s  ON (FileIn_Ko_Lib_Ry.Meal = FileIn_Ko_Lib_Ry_s.meal)  AND "
                                "(FileIn_Ko_Lib_Ry.Code = FileIn_Ko_Lib_Ry_s.Ry)  AND (FileIn_Ko_Lib_Ry.Ko = FileIn_Ko_Lib_Ry_s.Ko) ;");
    rec.VTFile = nullptr;
    rec.PastEnd = false;
    rec.FileType = ftMenu;
    return rec;
}

TVTFile *TKoFileImport::ImportFileIn(TVTFile *folder)
{
    const ClipRecord rec = fileInRecord();
    // A nullptr folder places the new menu under the library's root.
    TVTFile *doc = m_library->Receive(folder ? folder : m_library->Root(), rec);
    if (!doc)
        m_error = m_library->lastError();
    return doc;
}
