/*
 * Imports a food or dish export file in stages. The file is read and checked in memory first.
 * Then, inside one transaction, the file-in tables are refilled, ingredients are matched or added
 * through VTImportServices, the lines get their new record numbers, and the file-in tables are
 * pasted as a new food by the library's Receive. Each stage that succeeds reports a step. Any
 * failure returns nullptr with m_error set.
 */
#include "dishes/TKyoRyFileImport.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTTestKill.h"
#include "dishes/TRyouriFiles.h"
#include "documents/ClipRecord.h"
#include "documents/VTDbDate.h"
#include "documents/VTImportServices.h"
#include "documents/VTTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

TKyoRyFileImport::TKyoRyFileImport(TRyouriFiles *library, std::function<int()> newPecNo)
    : m_library(library)
    , m_newPecNo(std::move(newPecNo))
{
}

// Logs logLine only when it is not empty and keeps detail for lastError(). It returns false so
// callers can write return fail(...).
bool TKyoRyFileImport::fail(const QString &logLine, const QString &detail)
{
    if (!logLine.isEmpty())
        VTErr::log(logLine);
    m_error = detail;
    return false;
}

// Both file-in tables are emptied first, so they only ever hold the rows of one file. The header
// row goes in with Parent 0 and the current date. Each line goes in with unit code 1, since export
// lines carry grams. One prepared insert is reused per line, and the first line that fails stops
// the write.
bool TKyoRyFileImport::writeFileIn(const TRyExportFile &file)
{
    VTConnection *con = m_library->connection();
    QString err;
    if (!con->exec(QStringLiteral("DELETE FROM FileIn_Ry_Lib"), &err) || !con->exec(QStringLiteral("DELETE FROM FileIn_Ry_Lib_s"), &err))
        return fail(QStringLiteral("TKyoListRy.LoadFile--DeleteQueryExecute-ADOCommandExecute ERR!"), err);

    QSqlQuery q(con->db());
    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ry_Lib (Code, Name, Ninzu, kijun, Rymemo, MK_date, Type, Parent) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, 0)")))
        return fail(QStringLiteral("TKyoListRy.LoadFile--ADODataSet[FileIn_Ry_Lib]Open ERR!"), q.lastError().text());
    q.addBindValue(file.info.Code);
    q.addBindValue(file.info.Name);
    q.addBindValue(file.info.Ninzu);
    q.addBindValue(file.info.kijun);
    q.addBindValue(file.info.Memo);
    q.addBindValue(VTDbDate::now());
    q.addBindValue(int(file.header.type));
    if (!q.exec())
        return fail(QStringLiteral("TKyoListRy.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());

    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ry_Lib_s (Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                  "VALUES (?, ?, ?, ?, ?, ?, 1)")))
        return fail(QStringLiteral("TKyoListRy.LoadFile--ADODataSet[FileIn_Ry_Lib_s]Open ERR!"), q.lastError().text());
    for (const TRDataRecord &l : file.lines) {
        q.addBindValue(l.Code);
        q.addBindValue(l.Sort);
        q.addBindValue(l.ZCode);
        q.addBindValue(l.PecNo);
        q.addBindValue(l.Syoumi);
        q.addBindValue(l.Junbi);
        if (!q.exec())
            return fail(QStringLiteral("TKyoListRy.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());
    }
    return true;
}

TVTFile *TKyoRyFileImport::LoadFile(const QString &path, TVTFile *folder)
{
    m_error.clear();
    m_message.clear();
    TRyExportFile file;
    // A refused file sets both the user message and the detail. Nothing has been written yet, so
    // no transaction is opened.
    if (!file.readFile(path)) {
        m_message = file.refusalMessage();
        m_error = file.error();
        return nullptr;
    }
    stepDone();
    VTConnection *con = m_library->connection();
    // Every write below happens inside tx, and each early return below happens before commit().
    VTTransaction tx(con);
    if (!tx.ok()) {
        fail(QStringLiteral("TKyoListRy.LoadFile--DeleteQueryExecute-ADOCommandExecute ERR!"), tx.error());
        return nullptr;
    }
    if (!writeFileIn(file))
        return nullptr;
    stepDone();

    // m_newPecNo goes to the services so ingredients without a match in the master receive fresh
    // record numbers.
    VTImportServices services(con, m_newPecNo);
    if (!services.LoadZmst(file.zai, file.tan)) {
        m_error = services.lastError();
        return nullptr;
    }
    stepDone();
    QString err;
    // Copies each line's new ingredient record number from inportZmst, matched on the file's own
    // PecNo. The EXISTS guard leaves lines without a match untouched; without it, the subquery
    // would set their NewPecNo to NULL.
    if (!con->exec(QStringLiteral("UPDATE FileIn_Ry_Lib_s SET NewPecNo = (SELECT inportZmst.NewPecNo FROM inportZmst "
                                  "WHERE inportZmst.PecNo = FileIn_Ry_Lib_s.PecNo) "
                                  "WHERE EXISTS (SELECT 1 FROM inportZmst WHERE inportZmst.PecNo = FileIn_Ry_Lib_s.PecNo)"),
                   &err)) {
        fail(QStringLiteral("TListRy.LoadFile-UpdateFileIn_RyLib_s-NewPecNo-Error"), err);
        return nullptr;
    }
    if (!services.inportZmst()) {
        m_error = services.lastError();
        return nullptr;
    }
    stepDone();
    TVTFile *food = ImportFileIn(folder);
    if (!food)
        return nullptr;
    VTTestKill::at("import-commit");
    // If the commit fails, the food Receive already made is handed back to the library's Discard,
    // so the caller gets nullptr and no document.
    if (!tx.commit()) {
        m_error = tx.error();
        m_library->Discard(food);
        return nullptr;
    }
    stepDone();
    return food;
}

// Builds a clip record that reads the file-in tables instead of a copied document. Info and Data
// are the column lists and FROM clauses of the header row and the line rows, lines take NewPecNo
// as their ingredient record number, and the type is a food. Receive then pastes it like any other
// copy.
TVTFile *TKyoRyFileImport::ImportFileIn(TVTFile *folder)
{
    ClipRecord rec;
    rec.Code1 = 0;
    rec.FolderCode = 0;
    rec.Info = QStringLiteral(" FileIn_Ry_Lib.Name, FileIn_Ry_Lib.Ninzu, FileIn_Ry_Lib.kijun, FileIn_Ry_Lib.Rymemo  FROM FileIn_Ry_Lib");
    rec.Data = QStringLiteral(" FileIn_Ry_Lib_s.Z_Code, FileIn_Ry_Lib_s.NewPecNo, FileIn_Ry_Lib_s.sort_no,  "
                              "FileIn_Ry_Lib_s.Syoumi,FileIn_Ry_Lib_s.Junbi,FileIn_Ry_Lib_s.Tanni  FROM FileIn_Ry_Lib_s;");
    rec.VTFile = nullptr;
    rec.PastEnd = false;
    rec.FileType = ftKyoCook;
    // A null folder means the library root.
    TVTFile *food = m_library->Receive(folder ? folder : m_library->Root(), rec);
    if (!food)
        m_error = m_library->lastError();
    return food;
}
