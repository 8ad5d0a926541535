#pragma once

#include <QString>

// One ingredient line as the food editor holds it: amounts in the line's unit, with the unit's name
// and grams per unit and the ingredient's refuse and cooking ratios.
struct RyDataRecord
{
    int Ko = 0;         // menu code, 0 for a food of the library
    int Meal = 0;
    int Code = 0;       // the food's code
    int PecNo = 0;      // ingredient record number
    QString ZaiCode;    // food number
    QString Name;       // ingredient name
    double Syoumi = 0;  // net amount, in the line's unit
    double Junbi = 0;   // amount to prepare, in the line's unit
    int Tanni = 1;      // unit code (tan_m.tan_cd)
    QString TanniName;
    double Juuryou = 1; // grams per unit
    double Haiki = 0;   // refuse ratio Ref, percent
    double Wca = 0;     // weight change on cooking, percent
    // The stored unit code has no unit row for the ingredient any more: the line keeps its amounts and
    // unit code as stored, counts 0 g until a unit is chosen, and the editor says so.
    bool UnitMissing = false;
};
