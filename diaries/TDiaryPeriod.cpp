#include "diaries/TDiaryPeriod.h"

#include "calculation/TCalcTable.h"
#include "diaries/TDiKoFile.h"
#include "diaries/TDiKoFiles.h"
#include "documents/VTTransaction.h"

bool TDiaryPeriod::Fill(TDiKoFiles &days, const QDate &from, const QDate &to, QList<QDate> *periodDays, QString *error)
{
    QList<QDate> found;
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
    if (!TCalcTable::DeleteCalcTable(error))
        return false;
    for (TDiKoFile *d : days.Days()) {
        if (d->Day < from || d->Day > to)
            continue;
        if (!d->InsertCalcTableofDiary()) {
            if (error)
                *error = d->lastError();
            return false;
        }
        if (!found.contains(d->Day))
            found.append(d->Day);
    }
    if (!tx.commit()) {
        if (error)
            *error = tx.error();
        return false;
    }
    if (periodDays)
        *periodDays = found;
    return true;
}
