#pragma once

#include <QDate>
#include <QList>
#include <QString>

class TDiKoFiles;

// The calculation of a diary over a period: the calculation table emptied, then every day menu
// whose date lies in the period appended (as the diary window does). The days counted are the dates
// of those day menus, a day whose menu has no lines included: a period figure divided by its days
// divides by them. Days are counted by date, so a day menu is never counted twice.
class TDiaryPeriod
{
public:
    // Fills w_CalcData; *days gets the dates of the period's day menus in order. False with *error
    // when a fill fails (the table is then left empty).
    [[nodiscard]] static bool Fill(TDiKoFiles &days, const QDate &from, const QDate &to, QList<QDate> *periodDays,
                                   QString *error);
};
