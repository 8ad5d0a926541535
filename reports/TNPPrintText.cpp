/*
 * Prints Value as text in a frame: on a page it does not skip, the item is placed in the area,
 * framed in black 1-point lines with DrawSoftRect, and written inside in its default font and
 * size.
 */
#include "reports/TNPPrintText.h"

#include "reports/pdf/TPDFContents.h"

#include <cmath>

TNPPrintText::TNPPrintText(TPDFContents *canvas) : TNPPrintItem(canvas) {}

bool TNPPrintText::Print(const TNPRect &area, TNPPageState &, int printPage)
{
    if (SkipsPage(printPage))
        return false;
    FRealRect = Place(area);
    FCanv->SetFontSize(FDefFontSize);
    FCanv->SetFont(FDefFont);
    FCanv->SetFillColor(clBlack);
    FCanv->SetStrokeColor(clBlack);
    FCanv->SetLineWidth(1);
    FCanv->DrawSoftRect(FRealRect.Left, FRealRect.Top, FRealRect.Right, FRealRect.Bottom, false);
    const double e = std::trunc(FCanv->TextWidth(FCanv->Encode(QStringLiteral("■"))));
    FCanv->TextOutRect(FRealRect.Top - e - 3, FRealRect.Left + 3, FRealRect.Right - 5, FRealRect.Bottom + 3,
                       FCanv->Encode(Value));
    // Any item other than a document head is marked ended after this one print.
    if (PrintType != gtDocHead)
        PrintEnd = true;
    return true;
}
