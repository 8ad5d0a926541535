#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// What an editor hands to the calculation window and to the report objects: which document was
// calculated, the period, the headings and the page size. A plain value, copied by every receiver.
struct TCalcFlags
{
    // Document type ordinals that take part in the calculation's rules.
    enum FileTypes {
        ftCallender = 2,
        ftMenu = 3,
        ftCook = 4,
        ftKyoMenu = 7,
        ftKyoCook = 8,
        ftPsnlCallender = 9,
        ftPMCallender = 11
    };

    int FileType = 0;        // document type ordinal of the calculated document
    int DCode = 0;           // diary code, 0 when not a diary
    int KCode = 0;           // menu code, 0 when not a menu
    int RCode = 0;           // dish code, 0 when not a dish
    const void *ParsonalData = nullptr; // person record of a personal calculation; none in this edition
    QDateTime CStart;
    QDateTime CEnd;
    QString MainTitle;
    QString Title1;
    QString Title2;
    QString Title3;
    QString HeaderRight;
    int PageSize = 0;        // TNPPageSize ordinal
    bool Flag1 = false;
    bool Flag2 = false;
    // The days of a diary period as its fill found them (every day menu in the period, a day without
    // lines included). Empty: the days are those the calculation table holds.
    QList<QDate> PeriodDays;
};
