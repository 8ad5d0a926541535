#pragma once

#include "reports/TNPPrintRader.h"
#include "reports/TPFCItem.h"

// PFC balance chart: protein, fat and carbohydrate, each plotted as its share in percent of
// the recommended share.
class TNPPrintPFC : public TNPPrintRader
{
public:
    explicit TNPPrintPFC(TPDFContents *canvas);

    void SetP(double value, double maxValue) { SetShare(0, value, maxValue); }
    void SetF(double value, double maxValue) { SetShare(1, value, maxValue); }
    void SetC(double value, double maxValue) { SetShare(2, value, maxValue); }

    bool Print(const TNPRect &area, TNPPageState &state, int printPage) override;

    QList<TPFCItem> Items; // protein, fat, carbohydrate
    TPDFFontID Font = fiGothic;
    TPFCRate PFCValue;

protected:
    // Right% is the right edge measured from the left of the area.
    TNPRect Place(const TNPRect &area) const override;

private:
    void SetShare(int index, double value, double maxValue);
};
