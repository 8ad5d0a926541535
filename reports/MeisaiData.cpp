/*
 * Reads the rows of the detail views into MeisaiRec lists and supplies the column choices and
 * page-size figures the detail reports use. Read puts four fixed columns first, or twelve for the
 * menu view, and then one column per catalogue entry in order. Each row's Nutrition list therefore
 * lines up with the catalogue indices that visibleColumns and sixFixedColumns return in their
 * Slots.
 */
#include "reports/MeisaiData.h"

#include "core/NutrientColumns.h"
#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace MeisaiData {

bool Read(VTConnection *con, const QString &view, const TNutritionPropertys &catalogue, QList<MeisaiRec> &rows,
          const QString &owner, QString *error)
{
    rows.clear();
    // The fixed line is logged, then the database message when there is one; the caller's error
    // gets that message, or the fixed line when there is none.
    auto failed = [&](const QString &line, const QString &detail) {
        VTErr::log(line);
        if (!detail.isEmpty())
            VTErr::log(QStringLiteral("Massage:") + detail);
        if (error)
            *error = detail.isEmpty() ? line : detail;
        return false;
    };
    if (!con || !con->isOpen())
        return failed(owner + QStringLiteral(".GetData-ADOConnection ERR!"), QString());
    // Only the menu view has the date, meal, dish and composition columns; any other view reads
    // the four food columns alone.
    const bool menu = view == QStringLiteral("P_ko_meisai");
    QStringList select = {QStringLiteral("Z_sortNo"), QStringLiteral("Z_Code"), QStringLiteral("Z_Name"),
                          QStringLiteral("syoumi")};
    if (menu)
        select << QStringLiteral("Date") << QStringLiteral("date_Txt") << QStringLiteral("meal_no")
               << QStringLiteral("meal_Name") << QStringLiteral("ry_sortNo") << QStringLiteral("RCode")
               << QStringLiteral("Ry_Name") << QStringLiteral("Kousei");
    const int first = int(select.size());
    const int n = catalogue.Count();
    // Only the columns a report can print (the visible entries and the six of the A4 reports), and
    // only known ones, go into the statement: the view then computes no other; the rest read as 0.
    const Columns six = sixFixedColumns(catalogue);
    for (int i = 0; i < n; ++i) {
        const NutritionProperty *item = catalogue.Get(i);
        const bool printable = item->Visible || six.Slots.contains(i);
        // Every catalogue entry gets exactly one column, a literal 0 when skipped, so column first
        // + i always holds slot i.
        select.append(printable && NutrientColumns::isKnown(item->FieldName) ? item->FieldName : QStringLiteral("0"));
    }
    const QString readingErr = owner + QStringLiteral(".GetData-ADODataSet[%1]Reading ERR!").arg(view);
    QSqlQuery q(con->db());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + view))
        return failed(readingErr, q.lastError().text());
    while (q.next()) {
        MeisaiRec r;
        r.Z_sortNo = q.value(0).toInt();
        // Column 1 is the food number and column 2 the name, joined by one blank.
        r.Z_Name = q.value(1).toString() + u' ' + q.value(2).toString();
        r.syoumi = q.value(3).toDouble();
        if (menu) {
            const QString day = q.value(4).toString();
            // A full timestamp is tried first, then the first ten characters as a date at
            // midnight; when both fail Date stays invalid.
            r.Date = QDateTime::fromString(day, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!r.Date.isValid())
                r.Date = QDateTime(QDate::fromString(day.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
            r.Date_Txt = q.value(5).toString();
            r.meal_no = q.value(6).toInt();
            r.meal_Name = q.value(7).toString();
            r.ry_sortNo = q.value(8).toInt();
            r.RCode = q.value(9).toInt();
            r.Ry_Name = q.value(10).toString();
            r.Kousei = q.value(11).toDouble();
        }
        r.Nutrition.resize(n);
        for (int i = 0; i < n; ++i)
            r.Nutrition[i] = q.value(first + i).toDouble();
        rows.append(std::move(r));
    }
    // An error met while stepping through the rows drops everything read so far; an empty view
    // gives true with no rows.
    if (q.lastError().isValid()) {
        rows.clear();
        return failed(readingErr, q.lastError().text());
    }
    return true;
}

// Slots hold catalogue indices, not positions among the visible entries: with entries 0 to 4 and
// only 1 and 3 visible, Slots is {1, 3}.
Columns visibleColumns(const TNutritionPropertys &catalogue)
{
    Columns c;
    for (int i = 0; i < catalogue.Count(); ++i) {
        if (catalogue.Get(i)->Visible) {
            c.Items.append(catalogue.Get(i));
            c.Slots.append(i);
        }
    }
    return c;
}

// Follows catalogue order, not the order of the list below; a name missing from the catalogue
// leaves fewer than six columns.
Columns sixFixedColumns(const TNutritionPropertys &catalogue)
{
    static const QStringList six = {QStringLiteral("Ene"), QStringLiteral("Pro"), QStringLiteral("Lip"),
                                    QStringLiteral("Car"), QStringLiteral("Nat"), QStringLiteral("Esa")};
    Columns c;
    for (int i = 0; i < catalogue.Count(); ++i) {
        if (six.contains(catalogue.Get(i)->FieldName)) {
            c.Items.append(catalogue.Get(i));
            c.Slots.append(i);
        }
    }
    return c;
}

int NameColumnSquares(TNPPageSize size)
{
    switch (size) {
    case psA4tate:
        return 12;
    case psA4yoko:
    case psA3tate:
        return 17;
    case psA3yoko:
        return 29;
    case psB4tate:
    case psB4yoko:
        return 20;
    }
    // A value outside the listed cases gets 29, the A3 landscape width.
    return 29;
}

double KyoFontSize(TNPPageSize size)
{
    switch (size) {
    case psA4tate:
    case psA4yoko:
        return 8;
    case psA3tate:
    case psA3yoko:
        return 11;
    case psB4tate:
    case psB4yoko:
        return 10;
    }
    return 11;
}

TNPPageSize pageSizeOf(int ordinal, TNPPageSize fallback)
{
    // Ordinals from psA4tate to psB4yoko inclusive map to that size; any other number, such as -1,
    // gives fallback.
    return ordinal >= psA4tate && ordinal <= psB4yoko ? TNPPageSize(ordinal) : fallback;
}

} // namespace MeisaiData
