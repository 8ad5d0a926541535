#pragma once

#include "reports/TNPGridBase.h"

// The single grid of TVSKPdf. It is printed into the whole page body and labels every page
// with its number ("2" or, for a grid wider than the page, "2 - 1", "2 - 2" ...).
class TNPGrid : public TNPGridBase
{
public:
    explicit TNPGrid(TPDFContents *canvas);

    // printPage is not used: the grid prints on every page until it is complete.
    bool Print(const TNPRect &area, TNPPageState &state, int printPage) override;
};
