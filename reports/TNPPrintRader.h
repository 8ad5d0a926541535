#pragma once

#include "reports/TGItem.h"
#include "reports/TNPPrintItem.h"

#include <QList>

// Radar chart of nutrients in percent of their standard: rings at 50 and 100 percent and at
// LimitValue (the outer ring), one axis per item clockwise from the top.
class TNPPrintRader : public TNPPrintItem
{
public:
    explicit TNPPrintRader(TPDFContents *canvas);

    void AddItem(const QString &name, double percent);
    bool Print(const TNPRect &area, TNPPageState &state, int printPage) override;

    double LimitValue() const { return FLimitValue; }
    void SetLimitValue(double value) { FLimitValue = value > 0 ? value : FLimitValue; }

    QList<TGItem> GraphItem;
    double WriteWidth = 0;
    double GraphR = 0;
    double MaxValLength = 0;
    double LimValLength = 0;
    double HrfValLength = 0;
    double GraphSize = 60; // percent of the frame used by the chart
    TColor GraphLineColor = clBlue;
    TColor LineColor = clBlack;
    TColor MaxPercentColor = clRed;

protected:
    // Bottom% is the lower edge measured from the top of the area.
    TNPRect Place(const TNPRect &area) const override;
    void DrawFrame();
    // Axes, rings, the data polygon, the axis names and the scale, around (cx, cy).
    void DrawChart(double cx, double cy);

    double FLimitValue = 150;

private:
    void Polygon(double cx, double cy, double radius, bool rounded, TColor color, double width);
    void DrawNames(double cx, double cy);
};
