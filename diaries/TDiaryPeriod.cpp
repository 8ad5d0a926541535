/*
 * Builds the calculation rows for the day menus of a diary whose dates fall within a period, all
 * inside one transaction on the days' connection. The calculation table is emptied first. Each
 * matching day is then queued with its code, its date and the table set to read. All queued days
 * are inserted in one call before the commit.
 */
#include "diaries/TDiaryPeriod.h"

#include "calculation/TCalcTable.h"
#include "diaries/TDiFile.h"
#include "diaries/TDiKoFile.h"
#include "diaries/TDiKoFiles.h"
#include "documents/VTTransaction.h"

bool TDiaryPeriod::Fill(TDiKoFiles &days, const QDate &from, const QDate &to, QList<QDate> *periodDays, QString *error)
{
    QList<QDate> found;
    // Both ends are inclusive: from equal to to makes a one-day period.
    if (!from.isValid() || !to.isValid() || from > to) {
        if (error)
            *error = QStringLiteral("the period must run from a date to the same or a later date");
        return false;
    }
    // One unit: a fill that fails half way leaves no half period behind.
    VTTransaction tx(days.connection());
    if (!tx.ok()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // The table is emptied before any day is added, so a period with no day menus leaves it empty
    // and still returns true.
    if (!TCalcTable::DeleteCalcTable(error))
        return false;
    QList<TCalcTable::DiaryDay> fills;
    for (TDiKoFile *d : days.Days()) {
        if (d->Day < from || d->Day > to)
            continue;
        // An edited day is calculated with its unsaved rows, as the diary window shows it.
        fills.append({d->FileCode(), d->Day, d->pEdited ? TCalcTable::WorkTables : TCalcTable::StoredTables});
        // Two day menus on one date add two fill rows but only one date, so found lists distinct
        // dates in the order of Days().
        if (!found.contains(d->Day))
            found.append(d->Day);
    }
    // With no parent diary the rows carry diary code 0 and an empty name.
    const int diary = days.ParentDiary ? days.ParentDiary->FileCode() : 0;
    const QString name = days.ParentDiary ? days.ParentDiary->FileName() : QString();
    if (!fills.isEmpty() && !TCalcTable::InsertDiaryDays(diary, fills, name, error))
        return false;
    if (!tx.commit()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // periodDays is written only after the commit, so a failure leaves the caller's list
    // untouched.
    if (periodDays)
        *periodDays = found;
    return true;
}
