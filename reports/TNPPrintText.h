#pragma once

#include "reports/TNPPrintItem.h"

// A framed text box with rounded corners; the text (Value) is broken into lines that fit.
class TNPPrintText : public TNPPrintItem
{
public:
    explicit TNPPrintText(TPDFContents *canvas);
    bool Print(const TNPRect &area, TNPPageState &state, int printPage) override;
};
