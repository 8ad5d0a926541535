#pragma once

#include "calculation/TCalcLine.h"

#include <QDate>
#include <QList>
#include <QString>

class VTConnection;

// The calculation work table w_CalcData: emptying it and filling it from a food, a set menu (or a
// menu), a day menu of a diary or the lines of an editor. Every fill reduces the amounts to grams per
// person; the views over the table (w_CalcData_Nutrition, P_Tounyou, P_zinzou ...) turn them into
// nutrients and exchange units.
//
// All operations run on the application's read-write connection. A fill empties the table and
// inserts in one transaction (a savepoint when the caller has one open), so a failure leaves the
// table as it was before; only the diary-day fill appends. On failure the operation returns false,
// writes its fixed failure line to the error log and puts the detail into *error.
//
// Servings: a food's servings below 1 (0, NULL) count as 1, so that no amount is divided by zero and
// the figures agree with the food library's per-serving values.
class TCalcTable
{
public:
    // Which pair of tables a document's rows come from: the work tables hold a document being
    // edited (with unsaved changes), the stored tables what was last saved.
    enum Source { WorkTables, StoredTables };

    static bool DeleteCalcTable(QString *error = nullptr);

    // A food of the food library from its stored lines (Ry_Lib, Ry_Lib_s).
    static bool InsertFood(int code, QString *error = nullptr);

    // The lines of a food editor in their order: Syoumi = grams / servings, 0 for every line when the
    // lines weigh nothing in total. editorClass and forPrint choose the failure lines of the editor
    // that asks ("TKyoEditRyouri", "TEditRyouri"; the calculation or a print command).
    static bool InsertLines(const QList<TCalcLine> &lines, double servings, QString *error = nullptr,
                            const QString &editorClass = QStringLiteral("TKyoEditRyouri"), bool forPrint = false);

    // A menu: its dishes that sit under a meal slot of Meal.
    static bool InsertMenu(int ko, Source source, QString *error = nullptr);
    // A set menu: the menu rows and then the foods without a meal slot (Meal 0 for them).
    static bool InsertSetMenu(int ko, Source source, QString *error = nullptr);

    // One day menu of a diary (emptying the table first). DName is a blank for a day being edited
    // (work tables) and the diary name otherwise.
    static bool InsertDayMenu(int diary, int ko, const QDate &day, const QString &diaryName, Source source,
                              QString *error = nullptr);
    // Appends one day of a diary period with amounts to prepare and unit amounts; the table is not
    // emptied. Lines whose ingredient is missing from the master are left out.
    static bool InsertDiaryDay(int diary, int ko, const QDate &day, const QString &diaryName, Source source,
                               QString *error = nullptr);

    // One day of a diary period: its day menu code, date and where its rows are.
    struct DiaryDay
    {
        int ko = 0;
        QDate day;
        Source source = StoredTables;
    };
    // InsertDiaryDay for every day given, in one transaction and with one prepared statement per
    // source: a period of a year appends as fast as the bare statements would.
    static bool InsertDiaryDays(int diary, const QList<DiaryDay> &days, const QString &diaryName, QString *error = nullptr);

    // KDay of a day: the date at midnight, as the diary tables store their days.
    static QString dayText(const QDate &day);

private:
    // The append of one diary day over the dish table w and the line table s.
    static QString diaryDaySql(const QString &w, const QString &s);
    static VTConnection *connection(QString *error);
    static bool emptyTable(VTConnection &con, const QString &failureLine, QString *error);
    static bool insertMenuRows(VTConnection &con, int ko, Source source, bool setMenu, QString *error);
};
