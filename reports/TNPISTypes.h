#pragma once

#include "reports/pdf/PdfTypes.h"

// Kind of a tentative dietary goal: Equal and Over mean at least PDG, Under and below less
// than PDG, Between from PDG to PGUL.
enum TValType { Equal, Under, Over, Between, below };

// Intake of one nutrient and its reference values; 0 or less means "not set".
struct TNPReferenceValues
{
    double PIntake = 0;
    double PEAR = 0; // estimated average requirement
    double PRDA = 0; // recommended amount
    double PAI = 0;  // adequate intake
    double PDG = 0;  // tentative dietary goal
    double PGUL = 0; // upper bound of the goal range
    double PUL = 0;  // tolerable upper intake level
    TValType PValType = Equal;
};

// Colours of the intake-status figure.
struct TNPISColors
{
    TColor LightColor = RGBColor(207, 207, 207);
    TColor ShadowColor = RGBColor(64, 65, 63);
    TColor BackColor = RGBColor(208, 208, 208);
    TColor EARMark = RGBColor(255, 158, 158);
    TColor RDAMark = RGBColor(54, 94, 255);
    TColor AIMark = RGBColor(55, 245, 159);
    TColor DGMark = RGBColor(24, 209, 234);
    TColor ULMark = RGBColor(255, 37, 41);
    TColor DownerMark = RGBColor(166, 166, 166);
};
