#pragma once

#include <QString>

// One ingredient line as an editor holds it, for a calculation of lines that are not stored (yet).
struct TCalcLine
{
    int RCode = 0;     // code of the food the line belongs to
    int PecNo = 0;     // ingredient record number
    QString Z_Code;    // food number shown with it
    double Grams = 0;  // net amount of the whole recipe line in grams (amount x grams per unit)
};
