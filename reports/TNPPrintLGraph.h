#pragma once

#include "reports/TGItem.h"
#include "reports/TNPPrintItem.h"

#include <QList>

// Line graph of two series over the same horizontal positions, with a scale of three
// horizontal lines (minimum, middle, maximum).
class TNPPrintLGraph : public TNPPrintItem
{
public:
    explicit TNPPrintLGraph(TPDFContents *canvas);

    // hLineCnt is the item's position on the horizontal axis, from 0; the names of series 1
    // label the positions.
    void AddItem1(const QString &name, double value, int hLineCnt);
    void AddItem2(const QString &name, double value, int hLineCnt);

    bool Print(const TNPRect &area, TNPPageState &state, int printPage) override;

    QList<TGItem> GraphItem1;
    QList<TGItem> GraphItem2;
    // The scale; when ScaleMax is not above ScaleMin it is taken from the data at print time.
    double MaxVal = 0;
    double MinVal = 0;
    double ScaleMin = 0;
    double ScaleMid = 0;
    double ScaleMax = 0;
    // Scale labels; empty ones are the scale values.
    QString MinTxt;
    QString MidTxt;
    QString MaxTxt;
    // Plot geometry of the last print, in points.
    double GraphSizeH = 0;
    double GraphBottom = 0;
    double GraphSizeV = 0;
    double HScale = 0; // points per position
    double VScale = 0; // points per unit
    QString GraphName;
    TColor GraphLineColor = clBlue;
    TColor LineColor = clBlack;
    TColor MaxPercentColor = clRed;

protected:
    // Bottom% is the lower edge measured from the top of the area.
    TNPRect Place(const TNPRect &area) const override;

private:
    void ResolveScale();
    void DrawSeries(QList<TGItem> &series, double left, TColor color);
};
