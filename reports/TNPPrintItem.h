#pragma once

#include "reports/TNPTypes.h"

#include <QString>

class TPDFContents;

// Something TVSKPdfEx places on its pages: a grid, a text box or a figure. Its place is kept
// in percent of the area the document hands it; the document points Canv at the current
// page before every print.
class TNPPrintItem
{
public:
    explicit TNPPrintItem(TPDFContents *canvas);
    virtual ~TNPPrintItem();
    TNPPrintItem(const TNPPrintItem &) = delete;
    TNPPrintItem &operator=(const TNPPrintItem &) = delete;

    TPDFContents *Canv() const { return FCanv; }
    void SetCanv(TPDFContents *canvas) { FCanv = canvas; }

    double DefaultIndentWidth() const { return FDefWidth; }
    TPDFFontID DefaultFont() const { return FDefFont; }
    virtual void SetDefaultFont(TPDFFontID value);
    double DefaultFontSize() const { return FDefFontSize; }
    virtual void SetDefaultFontSize(double value);

    // Percent of the area: top offset (at least -20), left offset (at least 0), width and
    // height (each at most 100).
    void SetPrintItemRect(int top, int left, int right, int bottom);
    const TNPRect &PrintRect() const { return FPrintRect; }
    // Where the item was last placed, in points.
    const TNPRect &RealRect() const { return FRealRect; }

    TPrintItemType PrintType = gtDocMain;
    int PrintOutPage = 0; // 0: every page; otherwise the only page the item prints on
    bool PrintEnd = false;
    QString Value;

    // Prints what the page can hold within area and reports in state whether more pages are
    // needed. Returns true when the item is complete.
    virtual bool Print(const TNPRect &area, TNPPageState &state, int printPage) = 0;

protected:
    // The placement of grids and text boxes: offsets and size in percent of area.
    virtual TNPRect Place(const TNPRect &area) const;
    // True when the item waits for another page (PrintOutPage).
    bool SkipsPage(int printPage) const { return PrintOutPage != 0 && PrintOutPage != printPage; }

    TPDFContents *FCanv;
    double FDefWidth = 10;
    TPDFFontID FDefFont = fiGothic;
    double FDefFontSize = 11;
    TNPRect FPrintRect{0, 0, 100, 100};
    TNPRect FRealRect;
};
