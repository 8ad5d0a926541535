/*
 * Reads and writes the work rows of the dishes of one menu-like document: a dish table keyed by
 * Code and a line table whose rows point to their dish by Ry. Both tables are filtered by the key
 * columns and values given at construction. Each method checks valid() before building SQL,
 * because table and column names go into the statement text and only values are bound. Writes of
 * more than one statement run inside a VTTransaction and commit only at the end. Errors come back
 * through *error, which must not be null.
 */
#include "menus/TKoDishRows.h"
#include "core/VTFileError.h"

#include "core/VTConnection.h"
#include "dishes/TRyExportFile.h"
#include "dishes/TRyData.h"
#include "dishes/TRyouriFile.h"
#include "documents/ClipRecord.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTSqlName.h"
#include "documents/VTTransaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Always returns true, so that it can sit in a || chain of prepare and exec calls, as saveDish
// uses it.
bool bindAll(QSqlQuery &q, const QVariantList &values)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
    return true;
}

} // namespace

// Nothing is checked here; valid() checks the connection and the names on each call.
TKoDishRows::TKoDishRows(VTConnection *con, const QString &dishTable, const QString &lineTable, const QStringList &keyColumns,
                         const QVariantList &keyValues)
    : m_con(con)
    , m_dishTable(dishTable)
    , m_lineTable(lineTable)
    , m_keyColumns(keyColumns)
    , m_keyValues(keyValues)
{
}

// True only with a connection, at least one key column, exactly one value per key column, and
// table and key column names that VTSqlName accepts as plain.
bool TKoDishRows::valid() const
{
    if (!m_con || m_keyColumns.isEmpty() || m_keyColumns.size() != m_keyValues.size()
        || !VTSqlName::allPlain({m_dishTable, m_lineTable}))
        return false;
    for (const QString &c : m_keyColumns)
        if (!VTSqlName::isPlain(c))
            return false;
    return true;
}

// Builds "c1 = ? AND c2 = ?" from the key columns, each prefixed with table and a dot when table
// is given. The placeholders follow m_keyValues order, so callers bind those values at that point
// of the statement.
QString TKoDishRows::keyCondition(const QString &table) const
{
    QStringList parts;
    for (const QString &c : m_keyColumns)
        parts.append((table.isEmpty() ? c : table + u'.' + c) + QStringLiteral(" = ?"));
    return parts.join(QStringLiteral(" AND "));
}

// Runs UPDATE table SET set WHERE keys AND keyColumn = ?. It binds setValues, then the key values,
// then code, matching the order of the placeholders. *rows gets the affected-row count when a
// pointer is given.
bool TKoDishRows::update(const QString &table, const QString &set, const QString &keyColumn, const QVariantList &setValues,
                         int code, int *rows, QString *error) const
{
    QSqlQuery q(m_con->db());
    if (!q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 AND %4 = ?").arg(table, set, keyCondition(), keyColumn))) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : setValues)
        q.addBindValue(v);
    for (const QVariant &v : m_keyValues)
        q.addBindValue(v);
    q.addBindValue(code);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    if (rows)
        *rows = q.numRowsAffected();
    return true;
}

// With a code, deletes that dish's row (by Code) and its lines (by Ry); without one, every dish
// row and line of the document. Both deletes share one transaction, so a failure on the lines does
// not commit the dish-row delete.
bool TKoDishRows::deleteRows(std::optional<int> code, QString *error) const
{
    if (!valid()) {
        *error = QStringLiteral("the work tables cannot be written");
        return false;
    }
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        *error = tx.error();
        return false;
    }
    QSqlQuery q(m_con->db());
    // One query object serves both deletes; each prepare replaces the previous statement.
    for (const auto &[table, column] : {QPair<QString, QString>{m_dishTable, QStringLiteral("Code")}, {m_lineTable, QStringLiteral("Ry")}}) {
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, keyCondition());
        if (code)
            sql += QStringLiteral(" AND %1 = ?").arg(column);
        if (!q.prepare(sql)) {
            *error = q.lastError().text();
            return false;
        }
        for (const QVariant &v : m_keyValues)
            q.addBindValue(v);
        if (code)
            q.addBindValue(*code);
        if (!q.exec()) {
            *error = q.lastError().text();
            return false;
        }
    }
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    return true;
}

bool TKoDishRows::deleteDish(int code, QString *error) const
{
    return deleteRows(code, error);
}

bool TKoDishRows::deleteAll(QString *error) const
{
    return deleteRows(std::nullopt, error);
}

// *found is false, with true returned, when no row of this document has the code; on failure
// *found is left untouched.
bool TKoDishRows::setSort(int code, int sortNo, bool *found, QString *error) const
{
    if (!valid()) {
        *error = QStringLiteral("the work table cannot be written");
        return false;
    }
    int rows = 0;
    if (!update(m_dishTable, QStringLiteral("sort_no = ?"), QStringLiteral("Code"), {sortNo}, code, &rows, error))
        return false;
    *found = rows > 0;
    return true;
}

bool TKoDishRows::rename(int code, const QString &name, bool *found, QString *error) const
{
    if (!valid()) {
        *error = QStringLiteral("the work table cannot be written");
        return false;
    }
    int rows = 0;
    if (!update(m_dishTable, QStringLiteral("Name = ?"), QStringLiteral("Code"), {name}, code, &rows, error))
        return false;
    *found = rows > 0;
    return true;
}

bool TKoDishRows::moveToSlot(int code, int meal, int sortNo, bool *found, QString *error) const
{
    if (!valid()) {
        *error = QStringLiteral("the work tables cannot be written");
        return false;
    }
    // The dish row and its lines change slot together, or neither does: lines left in the old slot
    // would no longer belong to their dish.
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        *error = tx.error();
        return false;
    }
    int rows = 0;
    if (!update(m_dishTable, QStringLiteral("Meal = ?, sort_no = ?"), QStringLiteral("Code"), {meal, sortNo}, code, &rows, error))
        return false;
    *found = rows > 0;
    // An unknown dish returns before commit, and its UPDATE changed no row.
    if (!*found)
        return true;
    // Only the lines' Meal follows the dish; their own sort_no stays as it is.
    if (!update(m_lineTable, QStringLiteral("Meal = ?"), QStringLiteral("Ry"), {meal}, code, nullptr, error))
        return false;
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    return true;
}

// Sets Syoumi of every line of the document whose column equals value to percent of its old
// Syoumi, and derives Junbi from that using the food's Ref and Wca in QZmst. For example, percent
// 50, Syoumi 80, Ref 20 and Wca 50 give Syoumi 40 and Junbi 40 / 0.8 × 100/50 = 100. A Ref outside
// 0 to below 100, or a Wca of 0 or less, drops that factor. Lines without a QZmst row are not
// updated.
bool TKoDishRows::scaleLines(double percent, const QString &column, int value, QString *error) const
{
    if (!valid() || !VTSqlName::isPlain(column)) {
        *error = QStringLiteral("the work table cannot be written");
        return false;
    }
    // Both right-hand sides read the net amount before the update.
    QSqlQuery q(m_con->db());
    if (!q.prepare(QStringLiteral("UPDATE %1 SET Syoumi = ? * %1.Syoumi / 100.0, "
                                  "Junbi = (? * %1.Syoumi / 100.0) "
                                  "/ (CASE WHEN Q.Ref >= 0 AND Q.Ref < 100 THEN (100 - Q.Ref) / 100.0 ELSE 1 END) "
                                  "* (CASE WHEN Q.Wca > 0 THEN 100.0 / Q.Wca ELSE 1 END) "
                                  "FROM QZmst AS Q WHERE Q.PecNo = %1.PecNo AND %2 AND %1.%3 = ?")
                       .arg(m_lineTable, keyCondition(m_lineTable), column))) {
        *error = q.lastError().text();
        return false;
    }
    // The bind order follows the text: both percents, then the key values inside keyCondition,
    // then value for column.
    bindAll(q, {percent, percent});
    bindAll(q, m_keyValues);
    q.addBindValue(value);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// Appends the Code of every dish row of the document to *codes, without clearing it first, in no
// stated order.
bool TKoDishRows::dishCodes(QList<int> *codes, QString *error) const
{
    if (!valid()) {
        *error = QStringLiteral("the work table cannot be read");
        return false;
    }
    QSqlQuery q(m_con->db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT Code FROM %1 WHERE %2").arg(m_dishTable, keyCondition()))) {
        *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : m_keyValues)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        codes->append(q.value(0).toInt());
    return true;
}

// Appends every meal slot except code 0, in code order; it needs no dish rows, only a connection.
bool TKoDishRows::mealSlots(VTConnection *con, QList<QPair<int, QString>> *out, QString *error)
{
    if (!con) {
        *error = QStringLiteral("no database connection");
        return false;
    }
    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Code, Name FROM Meal WHERE Code <> 0 ORDER BY Code"))) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        out->append({q.value(0).toInt(), q.value(1).toString()});
    return true;
}

// Replaces a dish inside one transaction: it deletes the dish's row and lines, inserts the row
// from DishRow, then inserts one line per entry of lines. *failed names the step that failed, for
// saveFailLine, and is ssNone on success. kijun is inserted only when DishRow carries it;
// otherwise the column gets the table's default.
bool TKoDishRows::saveDish(int code, const DishRow &row, const TRyData &lines, SaveStep *failed, QString *error) const
{
    *failed = ssNone;
    if (!valid()) {
        *failed = ssDishRow;
        *error = QStringLiteral("the work tables cannot be written");
        return false;
    }
    VTTransaction tx(m_con);
    // A transaction that cannot start is reported as ssCommit.
    if (!tx.ok()) {
        *failed = ssCommit;
        *error = tx.error();
        return false;
    }
    QSqlQuery q(m_con->db());
    for (const auto &[table, column] : {QPair<QString, QString>{m_dishTable, QStringLiteral("Code")}, {m_lineTable, QStringLiteral("Ry")}}) {
        // The comma operator binds code after the key values and then runs exec within the
        // condition; the key placeholders come before the Code/Ry one.
        if (!q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 AND %3 = ?").arg(table, keyCondition(), column)) || !bindAll(q, m_keyValues)
            || (q.addBindValue(code), !q.exec())) {
            *failed = ssDelete;
            *error = q.lastError().text();
            return false;
        }
    }
    QStringList cols = m_keyColumns;
    QVariantList values = m_keyValues;
    cols << QStringLiteral("Code") << QStringLiteral("sort_no") << QStringLiteral("Name") << QStringLiteral("Ninzu")
         << QStringLiteral("Mk_Date") << QStringLiteral("Meal") << QStringLiteral("Rymemo");
    values << code << row.sortNo << row.name << row.ninzu << VTDbDate::text(row.mkDate) << row.meal << row.memo;
    if (row.kijun) {
        cols << QStringLiteral("kijun");
        values << *row.kijun;
    }
    QStringList marks;
    // One placeholder per column, so the optional kijun keeps columns and values aligned.
    for (qsizetype i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_dishTable, cols.join(QStringLiteral(", ")), marks.join(u',')))
        || !bindAll(q, values) || !q.exec()) {
        *failed = ssDishRow;
        *error = q.lastError().text();
        return false;
    }
    QStringList lineCols = m_keyColumns;
    lineCols << QStringLiteral("Meal") << QStringLiteral("Ry") << QStringLiteral("sort_no") << QStringLiteral("Z_code")
             << QStringLiteral("PecNo") << QStringLiteral("Syoumi") << QStringLiteral("Junbi") << QStringLiteral("Tanni");
    QStringList lineMarks;
    for (qsizetype i = 0; i < lineCols.size(); ++i)
        lineMarks << QStringLiteral("?");
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_lineTable, lineCols.join(QStringLiteral(", ")), lineMarks.join(u',')))) {
        *failed = ssLinesOpen;
        *error = q.lastError().text();
        return false;
    }
    // Each line's sort_no is its index in lines (0, 1, 2, and so on) and its Meal is the dish
    // row's, whatever the records hold.
    for (int i = 0; i < lines.Count(); ++i) {
        const RyDataRecord *l = lines.Get(i);
        bindAll(q, m_keyValues);
        bindAll(q, {row.meal, code, i, l->ZaiCode, l->PecNo, l->Syoumi, l->Junbi, l->Tanni});
        if (!q.exec()) {
            *failed = ssLines;
            *error = q.lastError().text();
            return false;
        }
    }
    if (!tx.commit()) {
        *failed = ssCommit;
        *error = tx.error();
        return false;
    }
    return true;
}

// Appends the lines of dish code in sort_no order, with name, Ref and Wca from Zmst and the unit
// name and weight from tan_m. A line whose food is absent from Zmst is not returned, because that
// join is inner. A unit absent from tan_m sets UnitMissing, with an empty name and a weight of 0.
bool TKoDishRows::loadEditLines(int code, TRyData &lines, QString *error) const
{
    if (!valid()) {
        *error = QStringLiteral("the work table cannot be read");
        return false;
    }
    QSqlQuery q(m_con->db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT S.Ry, S.Meal, Zmst.Code, S.PecNo, Zmst.Name, S.Syoumi, S.Junbi, S.Tanni, tan_m.tan, "
                                  "tan_m.jyuuryou, Zmst.Ref, Zmst.Wca, tan_m.tan_cd IS NULL "
                                  "FROM %1 AS S INNER JOIN Zmst ON S.PecNo = Zmst.PecNo "
                                  "LEFT JOIN tan_m ON S.Tanni = tan_m.tan_cd AND S.PecNo = tan_m.PecNo "
                                  "WHERE %2 AND S.Ry = ? ORDER BY S.sort_no")
                       .arg(m_lineTable, keyCondition(QStringLiteral("S"))))) {
        *error = q.lastError().text();
        return false;
    }
    bindAll(q, m_keyValues);
    q.addBindValue(code);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // Ko comes from the last key value, so the owner must be the last key column; valid() ensures
    // there is one.
    const int owner = m_keyValues.last().toInt();
    while (q.next()) {
        auto *r = new RyDataRecord;
        r->Ko = owner;
        r->Code = q.value(0).toInt();
        r->Meal = q.value(1).toInt();
        r->ZaiCode = q.value(2).toString();
        r->PecNo = q.value(3).toInt();
        r->Name = q.value(4).toString();
        r->Syoumi = q.value(5).toDouble();
        r->Junbi = q.value(6).toDouble();
        r->Tanni = q.value(7).toInt();
        r->UnitMissing = q.value(12).toBool();
        r->TanniName = r->UnitMissing ? QString() : q.value(8).toString();
        r->Juuryou = r->UnitMissing ? 0.0 : q.value(9).toDouble();
        r->Haiki = q.value(10).toDouble();
        r->Wca = q.value(11).toDouble();
        lines.Add(r);
    }
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// Reads lines from a view that is keyed like the work table, except that the last key column is
// replaced by Code = owner and the dish is matched by KoRyCode = code. meal narrows the result to
// one slot when given. With keys (a, b), the condition is "a = ? AND Code = ? AND KoRyCode = ?".
bool TKoDishRows::loadViewLines(const QString &lineView, int owner, int code, std::optional<int> meal, TRyData &lines,
                                QString *error) const
{
    if (!valid() || !VTSqlName::isPlain(lineView)) {
        *error = QStringLiteral("the line view cannot be opened");
        return false;
    }
    QSqlQuery q(m_con->db());
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT Code, KoRyCode, Meal, Z_Code, PecNo, Name, Syoumi, Junbi, Tanni, tan, Jyuuryou, Ref, Wca "
                                 "FROM %1 WHERE ").arg(lineView);
    // Every key column but the last; with a single key column, nothing is added.
    for (qsizetype i = 0; i + 1 < m_keyColumns.size(); ++i)
        sql += m_keyColumns[i] + QStringLiteral(" = ? AND ");
    sql += QStringLiteral("Code = ? AND KoRyCode = ?");
    if (meal)
        sql += QStringLiteral(" AND Meal = ?");
    if (!q.prepare(sql + QStringLiteral(" ORDER BY sort_no"))) {
        *error = q.lastError().text();
        return false;
    }
    for (qsizetype i = 0; i + 1 < m_keyValues.size(); ++i)
        q.addBindValue(m_keyValues[i]);
    q.addBindValue(owner);
    q.addBindValue(code);
    if (meal)
        q.addBindValue(*meal);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        auto *r = new RyDataRecord;
        r->Ko = q.value(0).toInt();
        r->Code = q.value(1).toInt();
        r->Meal = q.value(2).toInt();
        r->ZaiCode = q.value(3).toString();
        r->PecNo = q.value(4).toInt();
        r->Name = q.value(5).toString();
        r->Syoumi = q.value(6).toDouble();
        r->Junbi = q.value(7).toDouble();
        r->Tanni = q.value(8).toInt();
        r->TanniName = q.value(9).toString();
        r->Juuryou = q.value(10).toDouble();
        r->Haiki = q.value(11).toDouble();
        r->Wca = q.value(12).toDouble();
        lines.Add(r);
    }
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// Reads the view's first row for dish code: servings from Ninzu, sort_no, memo, kijun when a
// pointer is given, and one value per catalogue column. *found stays false, with true returned,
// when no row carries the code. A missing column or a NULL or non-numeric value fails with the
// column's name in *error, possibly after some fields of dish were already set.
bool TKoDishRows::readDishView(const QString &view, int code, TRyouriFile *dish, int *sortNo, double *kijun, bool *found,
                               QString *error) const
{
    *found = false;
    if (!valid() || !VTSqlName::isPlain(view)) {
        *error = QStringLiteral("the view cannot be opened");
        return false;
    }
    QSqlQuery q(m_con->db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 AND Code = ?").arg(view, keyCondition()))) {
        *error = q.lastError().text();
        return false;
    }
    bindAll(q, m_keyValues);
    q.addBindValue(code);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    if (!q.next() || q.value(QStringLiteral("Code")).toInt() != code)
        return true;
    *found = true;
    const QSqlRecord rec = q.record();
    auto number = [&](const QString &col, double *v) {
        const int i = rec.indexOf(col);
        const QVariant value = i >= 0 ? q.value(i) : QVariant();
        bool ok = false;
        *v = value.toDouble(&ok);
        if (!ok || value.isNull())
            *error = QStringLiteral("the value of %1 cannot be read").arg(col);
        return ok && !value.isNull();
    };
    double v = 0;
    if (!number(QStringLiteral("Ninzu"), &v))
        return false;
    // int() truncates, so 2.7 servings become 2.
    dish->setServings(int(v));
    if (!number(QStringLiteral("sort_no"), &v))
        return false;
    *sortNo = int(v);
    dish->setMemo(q.value(QStringLiteral("Rymemo")).toString());
    if (kijun && !number(QStringLiteral("kijun"), kijun))
        return false;
    for (const QString &c : VTCatalogue::columns()) {
        if (!number(c, &v))
            return false;
        dish->Put(c, v);
    }
    return true;
}

// Fills file with the dish's lines in sort_no order, takes its bytes, then writes the Zmst rows
// (record kind 2) and tan_m units (kind 3) of every food those lines use into the same buffer, and
// saves it to path. Only lines whose food and unit both exist count, because both joins are inner.
bool TKoDishRows::exportDish(int code, TRyExportFile &file, const QString &path, QString *error) const
{
    if (!valid()) {
        *error = QStringLiteral("the work tables cannot be read");
        return false;
    }
    const QString W = m_dishTable, S = m_lineTable;
    QStringList join;
    for (const QString &c : m_keyColumns)
        join << QStringLiteral("W.%1 = S.%1").arg(c);
    // The lines a reader can take back: each with its dish row, its unit and its ingredient.
    const QString lines = QStringLiteral("FROM %1 AS S INNER JOIN %2 AS W ON %3 AND W.Code = S.Ry "
                                         "INNER JOIN Zmst ON S.PecNo = Zmst.PecNo "
                                         "INNER JOIN tan_m ON S.Tanni = tan_m.tan_cd AND S.PecNo = tan_m.PecNo "
                                         "WHERE %4 AND S.Ry = ?")
                              .arg(S, W, join.join(QStringLiteral(" AND ")), keyCondition(QStringLiteral("S")));
    // One bind list serves all three queries, because the used-food subquery carries the same key
    // and Ry placeholders as the line query.
    QVariantList binds = m_keyValues;
    binds << code;
    QSqlQuery q(m_con->db());
    q.setForwardOnly(true);
    auto run = [&](const QString &sql) {
        if (!q.prepare(sql))
            return false;
        bindAll(q, binds);
        return q.exec();
    };
    if (!run(QStringLiteral("SELECT S.sort_no, S.Z_code, S.PecNo, Zmst.Name, S.Syoumi, tan_m.jyuuryou, Zmst.Ref, Zmst.Wca ") + lines
             + QStringLiteral(" ORDER BY S.sort_no"))) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        file.lines.append(TRDataRecord::fromStoredLine(code, q));
    // The bytes are taken only after every line is in file.lines.
    QByteArray bytes = file.toBytes();
    const QString used = QStringLiteral("(SELECT S.PecNo ") + lines + u')';
    // When the query ran but writing the records failed, the query holds no error, so a fixed text
    // names what could not be read.
    if (!run(QStringLiteral("SELECT Zmst.Code, Zmst.PecNo, Zmst.ManCD, Zmst.Name, Zmst.D_S, Zmst.tou_cd, Zmst.zin_cd, "
                            "Zmst.syou_cd, Zmst.Ref, Zmst.Wca, %1 FROM Zmst WHERE Zmst.PecNo IN ")
                 .arg(VTCatalogue::selectList(QStringLiteral("Zmst")))
             + used + QStringLiteral(" ORDER BY Zmst.PecNo"))
        || !TVTFile::WriteZaiRecords(bytes, 2, q)) {
        *error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the ingredients cannot be read");
        return false;
    }
    if (!run(QStringLiteral("SELECT tan_m.Z_Code, tan_m.PecNo, tan_m.tan_cd, tan_m.tan, tan_m.jun, tan_m.jyuuryou FROM tan_m "
                            "WHERE tan_m.PecNo IN ")
             + used + QStringLiteral(" ORDER BY tan_m.PecNo, tan_m.jun, tan_m.tan_cd"))
        || !TVTFile::WriteTanRecords(bytes, 3, q)) {
        *error = q.lastError().isValid() ? q.lastError().text() : QStringLiteral("the units cannot be read");
        return false;
    }
    // Written whole or not at all; a failure names the file and its cause (a full disk, a permission).
    return VTFileError::writeWhole(path, bytes, error);
}

// The fixed log line for a failed saveDish step; ssDishRow, ssCommit and ssNone all give the
// dish-table write line.
QString TKoDishRows::saveFailLine(const QString &kind, SaveStep step, const QString &dishName) const
{
    switch (step) {
    case ssDelete:
        return kind + QStringLiteral(".Save-TKoRyouriFile[") + dishName + QStringLiteral("]-DeleteQueryExeCute-ADOCommandExecute ERR!");
    case ssLinesOpen:
        return kind + QStringLiteral(".Save-[") + m_lineTable + QStringLiteral("]Open-Error");
    case ssLines:
        return kind + QStringLiteral(".Save-[") + m_lineTable + QStringLiteral("]Write-Error");
    default:
        return kind + QStringLiteral(".Save-[") + m_dishTable + QStringLiteral("]Write-Error");
    }
}

// Inserts a copied dish as dish code at sortNo in meal, using the SELECT tails of the clipboard
// entry (rec.Info for the dish row, rec.Data for the lines). It then reads the new row back
// through view, all in one transaction. *failed names the step reached and is psNone only on
// success.
bool TKoDishRows::pasteDish(int code, int sortNo, int meal, const QString &infoColumns, const ClipRecord &rec, const QString &view,
                            Pasted *pasted, PasteStep *failed, QString *error, const QStringList &storedColumns) const
{
    *failed = psUnit;
    // psUnit covers the checks and the start of the transaction; each later stage sets its own
    // value before it runs.
    if (!valid() || !VTSqlName::isPlain(view)) {
        *error = QStringLiteral("the work tables cannot be written");
        return false;
    }
    if (!ClipRecord::isSafeTail(rec.Info) || !ClipRecord::isSafeTail(rec.Data)) {
        *failed = psInsert;
        *error = QStringLiteral("the clipboard entry cannot be pasted");
        return false;
    }
    VTTransaction tx(m_con);
    if (!tx.ok()) {
        *error = tx.error();
        return false;
    }
    QStringList keyAs;
    for (const QString &c : m_keyColumns)
        keyAs << QStringLiteral("? AS %1").arg(c);
    const QString keys = m_keyColumns.join(QStringLiteral(", "));
    QSqlQuery q(m_con->db());
    *failed = psInsert;
    QString insertDish;
    // Without storedColumns, the tail's values go straight into infoColumns, in the order the tail
    // selects them.
    if (storedColumns.isEmpty()) {
        insertDish = QStringLiteral("INSERT INTO %1 (%2, sort_no, Code, Meal, Mk_Date, %3) SELECT %4, ? AS sort_no, ? AS Code, "
                                    "? AS Meal, ? AS Mk_Date,").arg(m_dishTable, keys, infoColumns, keyAs.join(QStringLiteral(", ")))
                     + rec.Info;
    } else {
        // The tail's columns are named by infoColumns, whatever the source calls them.
        QString tail = rec.Info.trimmed();
        // A trailing semicolon would end the CTE's SELECT early.
        if (tail.endsWith(u';'))
            tail.chop(1);
        // storedColumns chooses which of P's columns, which carry infoColumns' names, are written,
        // each into the dish-table column of the same name; the rest are dropped.
        QStringList picked;
        for (const QString &c : storedColumns) {
            if (!VTSqlName::isPlain(c)) {
                *error = QStringLiteral("the clipboard entry cannot be pasted");
                return false;
            }
            picked << QStringLiteral("P.") + c;
        }
        insertDish = QStringLiteral("WITH P(%1) AS (SELECT %2) INSERT INTO %3 (%4, sort_no, Code, Meal, Mk_Date, %5) "
                                    "SELECT %6, ? AS sort_no, ? AS Code, ? AS Meal, ? AS Mk_Date, %7 FROM P")
                         .arg(infoColumns, tail, m_dishTable, keys, storedColumns.join(QStringLiteral(", ")),
                              keyAs.join(QStringLiteral(", ")), picked.join(QStringLiteral(", ")));
    }
    if (!q.prepare(insertDish)) {
        *error = q.lastError().text();
        return false;
    }
    bindAll(q, m_keyValues);
    // These follow the key values in placeholder order; the copy gets the current date as Mk_Date.
    bindAll(q, {sortNo, code, meal, VTDbDate::now()});
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // A source deleted since it was copied yields no row: an empty paste is no copy.
    if (q.numRowsAffected() != 1) {
        *error = QStringLiteral("the copied dish no longer exists");
        return false;
    }
    // After the bound keys, Meal and Ry, the line tail must supply Z_code, PecNo, sort_no, Syoumi,
    // Junbi and Tanni in that order.
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2, Meal, Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) SELECT %3, ? AS Meal, "
                                  "? AS Ry,").arg(m_lineTable, keys, keyAs.join(QStringLiteral(", ")))
                   + rec.Data)) {
        *error = q.lastError().text();
        return false;
    }
    bindAll(q, m_keyValues);
    bindAll(q, {meal, code});
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    // Read back inside the unit: a paste that cannot be read leaves no rows behind.
    *failed = psOpen;
    if (!q.prepare(QStringLiteral("SELECT Code, Name, Mk_Date, Rymemo FROM %1 WHERE %2 AND Code = ?").arg(view, keyCondition()))) {
        *error = q.lastError().text();
        return false;
    }
    bindAll(q, m_keyValues);
    q.addBindValue(code);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    *failed = psRead;
    if (!q.next() || q.value(0).toInt() != code) {
        *error = QStringLiteral("the pasted dish cannot be read back");
        return false;
    }
    pasted->name = q.value(1).toString();
    pasted->mkDate = VTDbDate::parse(q.value(2));
    pasted->memo = q.value(3).toString();
    // Releases the read's result before the commit.
    q.finish();
    *failed = psInsert;
    // A failed commit is reported as psInsert.
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    *failed = psNone;
    return true;
}
