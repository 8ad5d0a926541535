#pragma once

#include "reports/TNPGridBase.h"

// The grid item of TVSKPdfEx: placed in percent of the page body, it prints page after page
// and reports through the page state whether rows or columns remain.
class TNPGridEx : public TNPGridBase
{
public:
    explicit TNPGridEx(TPDFContents *canvas);

    bool Print(const TNPRect &area, TNPPageState &state, int printPage) override;
    // Text is centred on the width of "□" in the cell's font.
    double BaselineUnit(TPDFContents *canvas, const TNPCell &cell) const override;
};
