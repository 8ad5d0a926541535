#pragma once

#include <QString>

// One axis of a radar or PFC chart, or one point of a line graph.
struct TGItem
{
    int Index = 0;
    QString Name;
    double Angle = 0; // radians
    double Val = 0;   // the value to plot (percent for the charts)
    double PX = 0;    // where it was last plotted
    double PY = 0;
};
