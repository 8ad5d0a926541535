#include "menus/TKyoKoFileImport.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "documents/ClipRecord.h"
#include "documents/VTDbDate.h"
#include "documents/VTImportServices.h"
#include "documents/VTTransaction.h"
#include "menus/TKyoKoFiles.h"

#include <QSqlError>
#include <QSqlQuery>

TKyoKoFileImport::TKyoKoFileImport(TKyoKoFiles *library, std::function<int()> newPecNo)
    : m_library(library)
    , m_newPecNo(std::move(newPecNo))
{
}

bool TKyoKoFileImport::fail(const QString &logLine, const QString &detail)
{
    if (!logLine.isEmpty())
        VTErr::log(logLine);
    m_error = detail;
    return false;
}

bool TKyoKoFileImport::writeFileIn(const TKyoKoExportFile &file)
{
    VTConnection *con = m_library->connection();
    QString err;
    if (!con->exec(QStringLiteral("DELETE FROM FileIn_Ko_Lib"), &err) || !con->exec(QStringLiteral("DELETE FROM FileIn_Ko_Lib_Ry"), &err)
        || !con->exec(QStringLiteral("DELETE FROM FileIn_Ko_Lib_Ry_s"), &err))
        return fail(QStringLiteral("TKyoListKo.LoadFile--DeleteQueryExecute-ADOCommandExecute ERR!"), err);

    const QString now = VTDbDate::now();
    QSqlQuery q(con->db());
    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib (Code, Name, MK_date, Type, Parent) VALUES (?, ?, ?, 7, 0)")))
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSet[FileIn_KO_Lib]Open ERR!"), q.lastError().text());
    q.addBindValue(file.info.Code);
    q.addBindValue(file.info.Name);
    q.addBindValue(now);
    if (!q.exec())
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());

    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib_Ry (Ko, sort_no, Code, Name, Ninzu, kijun, Rymemo, MK_date) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSet[FileIn_Ko_Lib_Ry]Open ERR!"), q.lastError().text());
    for (const TKyoKoRInfoRecord &f : file.foods) {
        for (const QVariant &v : QVariantList{f.Ko, f.Sort, f.Code, f.Name, f.Ninzu, f.kijun, f.Memo, now})
            q.addBindValue(v);
        if (!q.exec())
            return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());
    }

    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, PecNo, Z_code, Syoumi, Junbi, Tanni) "
                                  "VALUES (?, 0, ?, ?, ?, ?, ?, ?, 1)")))
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSet[FileIn_KO_Lib_Ry_s]Open ERR!"), q.lastError().text());
    for (const TKyoSDataRecord &l : file.lines) {
        for (const QVariant &v : QVariantList{l.Ko, l.Ry, l.Sort, l.PecNo, l.ZCode, l.Syoumi, l.Junbi})
            q.addBindValue(v);
        if (!q.exec())
            return fail(QStringLiteral("TKyoListKO.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());
    }
    return true;
}

TVTFile *TKyoKoFileImport::LoadFile(const QString &path, TVTFile *folder)
{
    m_error.clear();
    m_message.clear();
    TKyoKoExportFile file;
    if (!file.readFile(path)) {
        m_message = file.refusalMessage();
        m_error = file.error();
        return nullptr;
    }
    VTConnection *con = m_library->connection();
    // Every step below opens its own unit inside this one (savepoints), so that the import as a
    // whole is all or nothing: the file-in rows, the ingredients it brought and the set menu.
    VTTransaction tx(con);
    if (!tx.ok()) {
        fail(QStringLiteral("TKyoListKo.LoadFile--DeleteQueryExecute-ADOCommandExecute ERR!"), tx.error());
        return nullptr;
    }
    if (!writeFileIn(file))
        return nullptr;
    VTImportServices services(con, m_newPecNo);
    if (!services.LoadZmst(file.zai, file.tan)) {
        m_error = services.lastError();
        return nullptr;
    }
    QString err;
    if (!con->exec(QStringLiteral("UPDATE FileIn_Ko_Lib_Ry_s SET NewPecNo = (SELECT inportZmst.NewPecNo FROM inportZmst "
                                  "WHERE inportZmst.PecNo = FileIn_Ko_Lib_Ry_s.PecNo) "
                                  "WHERE EXISTS (SELECT 1 FROM inportZmst WHERE inportZmst.PecNo = FileIn_Ko_Lib_Ry_s.PecNo)"),
                   &err)) {
        fail(QStringLiteral("TKyoListKo.LoadFile-UpdateFileIn_Ko_Lib_Ry_s-NewPecNo-Error"), err);
        return nullptr;
    }
    if (!services.inportZmst()) {
        m_error = services.lastError();
        return nullptr;
    }
    TVTFile *setMenu = ImportFileIn(folder);
    if (!setMenu)
        return nullptr;
    if (!tx.commit()) {
        m_error = tx.error();
        m_library->Discard(setMenu);
        return nullptr;
    }
    return setMenu;
}

TVTFile *TKyoKoFileImport::ImportFileIn(TVTFile *folder)
{
    ClipRecord rec;
    rec.Code1 = 0;
    rec.FolderCode = 0;
    rec.Info = QStringLiteral(" FileIn_Ko_Lib.Name  FROM FileIn_Ko_Lib;");
    rec.Data = QStringLiteral(" FileIn_Ko_Lib_Ry.sort_no, FileIn_Ko_Lib_Ry.Code,  FileIn_Ko_Lib_Ry.Meal, FileIn_Ko_Lib_Ry.Name,  "
                              "FileIn_Ko_Lib_Ry.Ninzu, FileIn_Ko_Lib_Ry.Mk_Date,  FileIn_Ko_Lib_Ry.kijun, FileIn_Ko_Lib_Ry.Rymemo  "
                              "FROM FileIn_Ko_Lib_Ry;");
    rec.Data_s = QStringLiteral(" FileIn_Ko_Lib_Ry_s.meal, FileIn_Ko_Lib_Ry_s.Ry, FileIn_Ko_Lib_Ry_s.sort_no, "
                                "FileIn_Ko_Lib_Ry_s.Z_code, FileIn_Ko_Lib_Ry_s.NewPecNo, FileIn_Ko_Lib_Ry_s.Syoumi, "
                                "FileIn_Ko_Lib_Ry_s.Junbi, FileIn_Ko_Lib_Ry_s.Tanni  FROM FileIn_Ko_Lib_Ry INNER JOIN "
                                "FileIn_Ko_Lib_Ry_s  ON (FileIn_Ko_Lib_Ry.Meal = FileIn_Ko_Lib_Ry_s.meal)  AND "
                                "(FileIn_Ko_Lib_Ry.Code = FileIn_Ko_Lib_Ry_s.Ry)  AND (FileIn_Ko_Lib_Ry.Ko = FileIn_Ko_Lib_Ry_s.Ko) ;");
    rec.VTFile = nullptr;
    rec.PastEnd = false;
    rec.FileType = ftKyoMenu;
    TVTFile *setMenu = m_library->Receive(folder ? folder : m_library->Root(), rec);
    if (!setMenu)
        m_error = m_library->lastError();
    return setMenu;
}
