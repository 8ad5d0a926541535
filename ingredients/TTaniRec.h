#pragma once

#include <QString>

// One unit of measure of a food as the unit dialog and the ingredient editor's unit list hold it.
struct TTaniRec
{
    QString syoku_cd;   // food number (Zmst.Code)
    int PecNo = 0;
    int cd = 0;         // unit code; 0 for a unit not stored yet whose code the store hands out
    QString tan;        // unit name, at most 5 characters
    double jyuuryou = 0; // grams per unit
    int jun = 0;        // display order
};
