#pragma once

#include "reports/TNPCell.h"
#include "reports/TNPISTypes.h"

// A cell of the intake-status column: drawn as an ordinary cell, then a bar of the intake
// against the nutrient's reference values, with a marker for each value that is set.
class TNPISCell : public TNPCell
{
public:
    TNPISCell(TNPGridBase *owner, int columnNo, int rowNo);

    void Print(TPDFContents *canvas, double left, double top) override;

    // The colour the intake bar takes for these values.
    static TColor StatusColor(const TNPReferenceValues &v, const TNPISColors &colors);
    // Points per unit of the nutrient so that the reference value lies at 80 percent of width.
    static double Scale(const TNPReferenceValues &v, double width);

    TNPReferenceValues Values;
    TNPISColors Colors;
    // Geometry of the last drawing: bar area and marker band.
    double GT = 0, GL = 0, GB = 0, GR = 0;
    double MT = 0, MB = 0, MM = 0, MO = 0;
    double GraphScale = 1;

private:
    void DrawMarker(TPDFContents *canvas, double value, TColor color);
    void DrawGoal(TPDFContents *canvas);
    void DrawBar(TPDFContents *canvas, TColor status);
};
