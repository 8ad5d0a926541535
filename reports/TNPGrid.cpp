/*
 * Prints the single grid into the page area and writes the page label, keeping the vertical and
 * horizontal page counters in the shared page state.
 */
#include "reports/TNPGrid.h"

#include "reports/pdf/TPDFContents.h"

TNPGrid::TNPGrid(TPDFContents *canvas) : TNPGridBase(canvas) {}

bool TNPGrid::Print(const TNPRect &area, TNPPageState &state, int)
{
    const TNPRect r = GridArea(area);
    FRealRect = Place(r);
    const TNPGridPass pass = PrintCells(FRealRect);
    DrawLegendIfAny(FRealRect.Left, pass.Y, true);

    // HPageCnt counts the slices of a grid wider than the page. It goes up on every page that
    // leaves columns and on the last slice of such a run, so a grid that fits in one slice keeps
    // HPageCnt at 0 and gets a plain label. Example: three slices are labelled 2 - 1, 2 - 2 and 2
    // - 3, and then the vertical count moves to 3.
    if (pass.AllCols) {
        if (state.HPageCnt > 0)
            ++state.HPageCnt;
    } else {
        ++state.HPageCnt;
    }
    QString label = QString::number(state.VPageCnt);
    if (state.HPageCnt >= 1)
        label += QStringLiteral(" - ") + QString::number(state.HPageCnt);
    FCanv->SetFont(fiGothic);
    FCanv->SetFontSize(10);
    FCanv->SetFillColor(clBlack);
    const QByteArray bytes = FCanv->Encode(label);
    const double centre = (area.Right + 40) / 2.0;
    // With a legend, GridArea raised r's bottom by the legend room, so the label lands on area's
    // bottom.
    const double base = GraphCol() >= 1 ? r.Bottom - 45 : r.Bottom - 12;
    FCanv->TextOut(centre - FCanv->TextWidth(bytes) / 2, base, bytes);
    if (pass.AllCols) {
        state.HPageCnt = 0;
        ++state.VPageCnt;
    }
    return Complete();
}
