#pragma once

#include "reports/TNPISTypes.h"

class TPDFContents;

// The two legend lines under a grid with an intake-status column: the reference markers and
// the status colours. The wording of the two engines differs slightly.
class TNPISLegend
{
public:
    // Draws the legend below y (the lower edge of the grid), starting at left, in MS Gothic 11.
    static void Draw(TPDFContents *canvas, double left, double y, const TNPISColors &colors, bool singleGridWording);
};
