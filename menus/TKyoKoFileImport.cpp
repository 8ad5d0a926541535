/*
 * Imports a parsed set-menu export file into the FileIn_Ko_Lib staging tables. readFile parses the
 * file into m_file and, when it is refused, copies the refusal message and error. writeFileIn then
 * inserts one header row, one row per food and one row per ingredient line. fileInRecord describes
 * the staged foods for the base class to paste. The three inserts reuse one query and stop at the
 * first failure through fail().
 */
#include "menus/TKyoKoFileImport.h"

#include "core/VTConnection.h"
#include "documents/ClipRecord.h"
#include "documents/VTDbDate.h"
#include "menus/TKyoKoFiles.h"

#include <QSqlError>
#include <QSqlQuery>

TKyoKoFileImport::TKyoKoFileImport(TKyoKoFiles *library, std::function<int()> newPecNo)
    : TKoFileImport(library, std::move(newPecNo))
{
}

bool TKyoKoFileImport::readFile(const QString &path)
{
    // m_file keeps what it parsed, and a refusal's message and error are copied here so the base
    // class can report them.
    if (m_file.readFile(path))
        return true;
    m_message = m_file.refusalMessage();
    m_error = m_file.error();
    return false;
}

bool TKyoKoFileImport::writeFileIn()
{
    VTConnection *con = m_library->connection();
    const QString now = VTDbDate::now();
    QSqlQuery q(con->db());
    // The header row always gets Type 7 and Parent 0, and its Code and Name come from the file's
    // info record.
    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib (Code, Name, MK_date, Type, Parent) VALUES (?, ?, ?, 7, 0)")))
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSet[FileIn_KO_Lib]Open ERR!"), q.lastError().text());
    q.addBindValue(m_file.info.Code);
    q.addBindValue(m_file.info.Name);
    q.addBindValue(now);
    if (!q.exec())
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());

    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib_Ry (Ko, sort_no, Code, Name, Ninzu, kijun, Rymemo, MK_date) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")))
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSet[FileIn_Ko_Lib_Ry]Open ERR!"), q.lastError().text());
    for (const TKyoKoRInfoRecord &f : std::as_const(m_file.foods)) {
        // Values are bound in the order of the column list, and the same now stamps every food
        // row.
        for (const QVariant &v : QVariantList{f.Ko, f.Sort, f.Code, f.Name, f.Ninzu, f.kijun, f.Memo, now})
            q.addBindValue(v);
        if (!q.exec())
            return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());
    }

    if (!q.prepare(QStringLiteral("INSERT INTO FileIn_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, PecNo, Z_code, Syoumi, Junbi, Tanni) "
                                  "VALUES (?, 0, ?, ?, ?, ?, ?, ?, 1)")))
        return fail(QStringLiteral("TKyoListKo.LoadFile--ADODataSet[FileIn_KO_Lib_Ry_s]Open ERR!"), q.lastError().text());
    for (const TKyoSDataRecord &l : std::as_const(m_file.lines)) {
        // There are seven values for the seven placeholders, because Meal is fixed at 0 and Tanni
        // at 1 in the statement itself.
        for (const QVariant &v : QVariantList{l.Ko, l.Ry, l.Sort, l.PecNo, l.ZCode, l.Syoumi, l.Junbi})
            q.addBindValue(v);
        if (!q.exec())
            return fail(QStringLiteral("TKyoListKO.LoadFile--ADODataSetWrite ERR!"), q.lastError().text());
    }
    return true;
}

ClipRecord TKyoKoFileImport::fileInRecord() const
{
    ClipRecord rec = TKoFileImport::fileInRecord();
    // This is a SELECT tail without the SELECT keyword, over the staged food rows.
    rec.Data = QStringLiteral(" FileIn_Ko_Lib_Ry.sort_no, FileIn_Ko_Lib_Ry.Code,  FileIn_Ko_Lib_Ry.Meal, FileIn_Ko_Lib_Ry.Name,  "
                              "FileIn_Ko_Lib_Ry.Ninzu, FileIn_Ko_Lib_Ry.Mk_Date,  FileIn_Ko_Lib_Ry.kijun, FileIn_Ko_Lib_Ry.Rymemo  "
                              "FROM FileIn_Ko_Lib_Ry;");
    rec.FileType = ftKyoMenu;
    return rec;
}
