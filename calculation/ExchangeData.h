#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The records of the exchange tables: what the calculation window and the printed reports lay out.

// One ingredient line of an exchange table. Units and values are rounded as the table shows them:
// units to one decimal, nutrients to their catalogue format. The net amount is not rounded.
struct ExchangeRec
{
    int DCode = 0;
    QString DName;
    int KCode = 0;
    QString KName;
    QDateTime KDay;
    int Sort_no = 0;
    int Meal = 0;
    QString MealName;
    int RSort_no = 0;
    int RCode = 0;
    QString RName;
    int ZSort_no = 0;
    QString Z_Code;
    QString Name;          // food number, a blank and the food name
    double Syoumi = 0;     // net grams per person
    QList<double> Units;   // one per exchange group column
    QList<double> Values;  // the nutrient columns of the table
};

// A run of lines of one dish (or one meal) within a day, with its totals (slots as SumRec).
struct ExchangeRun
{
    int First = 0;
    int Last = 0;
    QList<double> Sum;
};

// One day of an exchange table: its lines in print order and its totals. SumRec holds the units,
// then the values, then the net amount; units and values are sums of the rounded line figures.
struct ExchangeDay
{
    QDate Day; // null for documents that are not calculated per day
    QList<ExchangeRec> Data;
    QList<double> SumRec;
    QList<ExchangeRun> Meals;
    QList<ExchangeRun> Dishes;
    int RecCount() const { return int(Data.size()); }
};

// Heading of one exchange group column: the group's name and its second heading line.
struct ExchangeHeading
{
    QString Name;
    QString SubName;
};

// One nutrient column of an exchange table after the groups: the view column it reads and the
// catalogue entry that gives its format and headings. The two protein columns of the kidney table
// share the entry "Pro" and carry captions of their own.
struct ExchangeValueColumn
{
    QString Column;       // column of the exchange view
    QString Entry;        // catalogue FieldName: format and headings
    QString Caption;      // screen heading instead of the entry's Name (empty: Name)
    QString PrintCaption; // printed first heading line, the entry's PName1, PName2 and PTanni below it
                          // (empty: PName1, PName2, PName3 and PTanni)
};
