#pragma once

#include <QList>
#include <QString>

// One person's values while edited, as the person editor and the energy-requirement dialog exchange
// them, and the person's two tables of reference values.
struct PData
{
    int FileCode = 0;
    QString FileName;
    bool UserOriginal = false;
    double Age = 1;
    int Sex = 0;
    bool mens = false;
    int Preg = 0;
    double Tall = 0;
    double Weight = 0;
    int ActivityLevel = 1;
    QString memo;
    bool SetConst = false;
    double GoalWeight = 0;
    bool SetBMS = false;
    double BMS = 0;
    double IncWeight = 0;
    bool SetStoreUp = false;
    double StoreUp = 0;
    double Activity = 0;
    int IBPercent = 100;
    int NutritionType = 0;
    int CalcType = 0;
    QString prtSex, prtAge, prtTall, prtWeight, prtBMI, prtActivity, prtPreg;
};

// One intake-standard entry (NutritionIB): the reference values of one nutrient column.
struct TIBEntry
{
    QString Nutrition;
    double EAR = 0, RDA = 0, AI = 0, UL = 0, DG = 0, GoalUL = 0;
};
using TIBNutrition = QList<TIBEntry>;

// One intake-limit entry (NutritionIS).
struct TISEntry
{
    QString Nutrition;
    double IBase = 0, ILimit = 0;
};
using TISNutrition = QList<TISEntry>;
