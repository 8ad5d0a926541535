#pragma once

#include "reports/TVSKPdfDocument.h"

#include <memory>

class TNPGrid;

// The engine of one grid printed over the whole page body. It may be printed several times
// into the same document (the grid refilled in between); each print starts on a new page and
// numbers its pages from 1.
class TVSKPdf : public TVSKPdfDocument
{
public:
    explicit TVSKPdf(TNPPageSize size, const QString &folder = QString(), Clock clock = Clock());
    ~TVSKPdf() override;

    TNPGrid *Grid() const { return FGrid.get(); }

    // Sets the number of subtitle rows and resets every row, old and new, to the defaults.
    void SetSubTitleRows(int count) override;

    void Print();

private:
    std::unique_ptr<TNPGrid> FGrid;
    bool FPrinted = false;
};
