/*
 * Prints one page of the grid. It skips pages it is not assigned to, places and prints the cells,
 * draws any legend below them, and flags unprinted columns or rows in the page state.
 */
#include "reports/TNPGridEx.h"

#include "reports/TNPCell.h"
#include "reports/pdf/TPDFContents.h"

TNPGridEx::TNPGridEx(TPDFContents *canvas) : TNPGridBase(canvas) {}

double TNPGridEx::BaselineUnit(TPDFContents *canvas, const TNPCell &) const
{
    // The cell argument is ignored; the unit is the width of this fixed encoded string in the
    // canvas's current font.
    return canvas->TextWidth("\x81\xa0");
}

bool TNPGridEx::Print(const TNPRect &area, TNPPageState &state, int printPage)
{
    if (SkipsPage(printPage))
        return false;
    const TNPRect r = GridArea(area);
    FRealRect = Place(r);
    const TNPGridPass pass = PrintCells(FRealRect);
    DrawLegendIfAny(FRealRect.Left, pass.Y, false);
    if (ColsRemain())
        state.hMore = true;
    if (RowsRemain())
        state.vMore = true;
    if (!Complete())
        return false;
    if (PrintType == gtDocMain) {
        PrintEnd = true;
        // Bottom becomes the used share of the area: Top 700, Bottom 100 and a pass ending at Y
        // 400 give 50.
        const double h = r.Top - r.Bottom;
        if (h > 0)
            FPrintRect.Bottom = RoundHalfEven((r.Top - pass.Y) / h * 100);
    }
    return true;
}
