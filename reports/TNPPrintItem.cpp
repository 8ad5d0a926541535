/*
 * Holds a print item's canvas, default font settings and placement in percent, and turns that
 * placement into points within a given area.
 */
#include "reports/TNPPrintItem.h"

#include <algorithm>

TNPPrintItem::TNPPrintItem(TPDFContents *canvas) : FCanv(canvas) {}

TNPPrintItem::~TNPPrintItem() = default;

void TNPPrintItem::SetDefaultFont(TPDFFontID value)
{
    FDefFont = value;
}

void TNPPrintItem::SetDefaultFontSize(double value)
{
    FDefFontSize = value;
}

void TNPPrintItem::SetPrintItemRect(int top, int left, int right, int bottom)
{
    FPrintRect.Top = std::max(top, -20);
    FPrintRect.Left = std::max(left, 0);
    FPrintRect.Right = std::min(right, 100);
    FPrintRect.Bottom = std::min(bottom, 100);
}

TNPRect TNPPrintItem::Place(const TNPRect &area) const
{
    // Example, an area 500 wide and 800 high from 0, with top 10 and bottom 50: Top becomes 720
    // and Bottom 320.
    const double h = area.Top - area.Bottom;
    const double w = area.Right - area.Left;
    TNPRect r;
    r.Top = area.Top - RoundHalfEven(h * FPrintRect.Top / 100.0);
    r.Left = area.Left + RoundHalfEven(w * FPrintRect.Left / 100.0);
    r.Right = r.Left + RoundHalfEven(w * FPrintRect.Right / 100.0);
    r.Bottom = r.Top - RoundHalfEven(h * FPrintRect.Bottom / 100.0);
    return r;
}
