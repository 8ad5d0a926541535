/*
 * Sets up the radar base as a three-axis PFC chart with a 70 percent graph size and a 150 percent
 * outer ring, and converts each share to percent of its recommended share before drawing.
 */
#include "reports/TNPPrintPFC.h"

#include <cmath>

TNPPrintPFC::TNPPrintPFC(TPDFContents *canvas) : TNPPrintRader(canvas)
{
    GraphSize = 70;
    FLimitValue = 150;
    Items = {{QStringLiteral("タンパク質（P）"), 1, 1},
             {QStringLiteral("脂質（F）"), 1, 1},
             {QStringLiteral("炭水化物（C）"), 1, 1}};
}

void TNPPrintPFC::SetShare(int index, double value, double maxValue)
{
    Items[index].Percent = value;
    Items[index].MaxParcent = maxValue;
}

TNPRect TNPPrintPFC::Place(const TNPRect &area) const
{
    TNPRect r = TNPPrintItem::Place(area);
    // Right is measured from the area's left, so Right% is the right edge rather than a width.
    r.Right = area.Left + RoundHalfEven((area.Right - area.Left) * FPrintRect.Right / 100.0);
    return r;
}

bool TNPPrintPFC::Print(const TNPRect &area, TNPPageState &, int printPage)
{
    if (SkipsPage(printPage))
        return false;
    FRealRect = Place(area);
    DrawFrame();
    // Here the radius comes from the frame's height: 200 points give GraphR 70.
    WriteWidth = FRealRect.Top - FRealRect.Bottom;
    GraphR = RoundHalfEven(WriteWidth * GraphSize / 100 / 2);
    // Rebuilt on every print so repeated prints do not add items; a zero recommended share plots
    // as 0.
    GraphItem.clear();
    for (const TPFCItem &share : Items)
        AddItem(share.Name, share.MaxParcent != 0 ? share.Percent / share.MaxParcent * 100 : 0);
    const TPDFFontID saved = FDefFont;
    // DrawChart reads FDefFont, so the chart font is swapped in and then restored.
    FDefFont = Font;
    DrawChart((FRealRect.Left + FRealRect.Right) / 2.0, (FRealRect.Top + FRealRect.Bottom) / 2.0);
    FDefFont = saved;
    if (PrintType != gtDocHead)
        PrintEnd = true;
    return true;
}
