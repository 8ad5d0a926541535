/*
 * A food document of the food library, working on its info and data tables. It reads its lines
 * joined with the unit and ingredient masters: strictly for display and export, or keeping lines
 * whose unit row is gone for the editor. It saves and exports through the dish base class with its
 * base weight. It records itself in Ry_Filter before reading its nutrient row, and it feeds its
 * lines into the calculation table.
 */
#include "dishes/TKyoRyouriFile.h"

#include "calculation/TCalcLine.h"
#include "calculation/TCalcTable.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTRowReader.h"
#include "dishes/AmountRules.h"
#include "documents/VTSqlName.h"

#include <QSqlError>
#include <QSqlQuery>

TKyoRyouriFile::TKyoRyouriFile(const TFileInfo &info) : TRyouriFile(info) {}

// An unnamed food is captioned as a new food.
QString TKyoRyouriFile::EditWindowCaption() const
{
    return QStringLiteral("食品ライブラリ > ") + QStringLiteral("食品作成:")
           + (Name.isEmpty() ? QStringLiteral("新規食品") : Name);
}

QString TKyoRyouriFile::infoColumns() const
{
    return QStringLiteral("Name, Ninzu, kijun, Rymemo");
}

std::unique_ptr<ClipRecord> TKyoRyouriFile::SendData() const
{
    return TRyouriFile::SendData();
}

bool TKyoRyouriFile::DeleteData()
{
    // On the shared connection (in a savepoint when a transaction is open): a connection of its own
    // would wait on that transaction's lock and could never commit inside it.
    return deleteRows(QStringLiteral("TKyoRyouriFile[") + Name + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!"));
}

// Every join here is an inner join. A line is left out when its unit row is missing, or when the
// unit belongs to another ingredient (tan_m.PecNo must equal the line's PecNo). The table names
// are checked to be plain before they are spliced into the SQL. Ko and Meal stay 0, and sort_no is
// used only for ordering.
bool TKyoRyouriFile::LoadLines(TRyData &lines)
{
    VTConnection *con = connection();
    if (!con || !VTSqlName::allPlain({InfoTbl, DataTbl})) {
        m_lastError = QStringLiteral("the library's tables cannot be read");
        return false;
    }
    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
                  "SELECT %1.Code AS Code, %2.sort_no, %2.PecNo, Zmst.Code AS Z_Code, Zmst.Name, %2.Syoumi, %2.Junbi, "
                  "%2.Tanni, tan_m.tan, tan_m.jyuuryou, Zmst.Ref, Zmst.Wca "
                  "FROM %2 INNER JOIN %1 ON %2.Ry = %1.Code "
                  "INNER JOIN tan_m ON %2.Tanni = tan_m.tan_cd "
                  "INNER JOIN Zmst ON tan_m.PecNo = Zmst.PecNo AND %2.PecNo = Zmst.PecNo "
                  "WHERE %1.Code = ? ORDER BY %2.sort_no")
                  .arg(InfoTbl, DataTbl));
    q.addBindValue(Code);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        auto *r = new RyDataRecord;
        r->Code = q.value(0).toInt();
        r->PecNo = q.value(2).toInt();
        r->ZaiCode = q.value(3).toString();
        r->Name = q.value(4).toString();
        r->Syoumi = q.value(5).toDouble();
        r->Junbi = q.value(6).toDouble();
        r->Tanni = q.value(7).toInt();
        r->TanniName = q.value(8).toString();
        r->Juuryou = q.value(9).toDouble();
        r->Haiki = q.value(10).toDouble();
        r->Wca = q.value(11).toDouble();
        lines.Add(r);
    }
    // A query that stopped on an error, rather than running out of rows, fails the load. Lines
    // already added stay in lines.
    return !q.lastError().isValid();
}

// Unlike LoadLines, the unit master is left-joined on both unit code and ingredient, so a line
// keeps its row when its unit is gone. Column 11 is then 1.
bool TKyoRyouriFile::LoadEditLines(TRyData &lines)
{
    VTConnection *con = connection();
    if (!con || !VTSqlName::allPlain({InfoTbl, DataTbl})) {
        m_lastError = QStringLiteral("the library's tables cannot be read");
        return false;
    }
    // Kept prepared on SQLite: the same food is opened again and again, and planning this join over
    // three files costs more than running it.
    VTRowReader q(con,
                  QStringLiteral("SELECT %1.Code AS Code, %2.PecNo, Zmst.Code AS Z_Code, Zmst.Name, %2.Syoumi, %2.Junbi, "
                                 "%2.Tanni, tan_m.tan, tan_m.jyuuryou, Zmst.Ref, Zmst.Wca, tan_m.tan_cd IS NULL "
                                 "FROM %2 INNER JOIN %1 ON %2.Ry = %1.Code "
                                 "INNER JOIN Zmst ON %2.PecNo = Zmst.PecNo "
                                 "LEFT JOIN tan_m ON %2.Tanni = tan_m.tan_cd AND %2.PecNo = tan_m.PecNo "
                                 "WHERE %1.Code = ? ORDER BY %2.sort_no")
                      .arg(InfoTbl, DataTbl),
                  {Code});
    if (!q.isActive()) {
        m_lastError = q.lastError();
        return false;
    }
    while (q.next()) {
        auto *r = new RyDataRecord;
        r->Code = q.toInt(0);
        r->PecNo = q.toInt(1);
        r->ZaiCode = q.toString(2);
        r->Name = q.toString(3);
        r->Syoumi = q.toDouble(4);
        r->Junbi = q.toDouble(5);
        r->Tanni = q.toInt(6);
        // Example: a line stored with unit 3 whose tan_m row was deleted loads with Tanni 3 and
        // its stored amounts, but with TanniName empty and Juuryou 0. AmountRules::grams then
        // gives 0 for it.
        r->UnitMissing = q.toInt(11) != 0;
        r->TanniName = r->UnitMissing ? QString() : q.toString(7);
        r->Juuryou = r->UnitMissing ? 0.0 : q.toDouble(8);
        r->Haiki = q.toDouble(9);
        r->Wca = q.toDouble(10);
        lines.Add(r);
    }
    // failed() tells an error while stepping apart from the normal end of the rows.
    if (q.failed()) {
        m_lastError = q.lastError();
        return false;
    }
    return true;
}

bool TKyoRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText)
{
    // 'g' with 17 significant digits writes the double so it reads back as the same value; 250.5
    // is written as "250.5".
    return SaveLines(lines, servingsText, QString::number(BaseWeight, 'g', 17));
}

bool TKyoRyouriFile::SaveLines(const TRyData &lines, const QString &servingsText, const QString &baseWeightText)
{
    return saveRows(lines, servingsText, &baseWeightText);
}

bool TKyoRyouriFile::FileExport(const QString &expDir, QString *writtenPath)
{
    return writeExport(expDir, BaseWeight, writtenPath);
}

bool TKyoRyouriFile::RefreshNutrition()
{
    VTConnection *con = connection();
    const QString filterLine = QStringLiteral("TRyouriFile.RefreshNutrition-ADODataSet[Ry_Filter]Open ERR!");
    if (!con) {
        setError(filterLine, QStringLiteral("no database connection"));
        return false;
    }
    // The single row of Ry_Filter names the food last refreshed (only this inserts one, when none is there).
    QSqlQuery q(con->db());
    // Updating first keeps Ry_Filter at one row however often this runs.
    q.prepare(QStringLiteral("UPDATE Ry_Filter SET Code = ?"));
    q.addBindValue(Code);
    bool ok = q.exec();
    if (ok && q.numRowsAffected() == 0) {
        q.prepare(QStringLiteral("INSERT INTO Ry_Filter (Code) VALUES (?)"));
        q.addBindValue(Code);
        ok = q.exec();
    }
    if (!ok) {
        setError(filterLine, q.lastError().text());
        return false;
    }
    // Types up to ftFolder stop once Ry_Filter is set; other types go on to read their view row.
    if (FType <= ftFolder)
        return true;
    return readViewRow(true);
}

bool TKyoRyouriFile::InsertCalcTable()
{
    QString err;
    bool ok;
    // While the editor is open its unsaved lines are sent, each in grams as amount times grams per
    // unit. For example, 2 units of 150 g give 300 g, and a UnitMissing line gives 0 g. Otherwise
    // TCalcTable reads the stored food by its code. Ninzu goes along for the per-serving figures.
    if (Opend && EditData) {
        QList<TCalcLine> lines;
        for (const RyDataRecord *l : *EditData)
            lines.append({Code, l->PecNo, l->ZaiCode, AmountRules::grams(l->Syoumi, l->Juuryou)});
        ok = TCalcTable::InsertLines(lines, Ninzu, &err);
    } else {
        ok = TCalcTable::InsertFood(Code, &err);
    }
    if (!ok)
        m_lastError = err;
    return ok;
}
