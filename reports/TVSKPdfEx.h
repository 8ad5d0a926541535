#pragma once

#include "reports/TVSKPdfDocument.h"

#include <memory>
#include <vector>

class TNPPrintItem;

// The engine of many print items (grids, text boxes, charts) placed in percent of the page
// body and printed page after page until every item is complete.
class TVSKPdfEx : public TVSKPdfDocument
{
public:
    explicit TVSKPdfEx(TNPPageSize size, const QString &folder = QString(), Clock clock = Clock());
    ~TVSKPdfEx() override;

    // Each appends a new item on the current canvas and returns its index in PrintItem.
    int AddGrid();
    int AddTextBox();
    int AddRader();
    int AddPFC();
    int AddLGraph();

    int PrintItemCount() const { return int(FItems.size()); }
    TNPPrintItem *PrintItem(int index) const;
    // The item at index as the type it was added as (nullptr for another type).
    template <typename T>
    T *Item(int index) const
    {
        return dynamic_cast<T *>(PrintItem(index));
    }

    bool PrintKirabune = true; // print the product footer

    // Paginates and draws every item. Ends even when an item waits for a page number the
    // document never reaches.
    void Print();

private:
    int Append(std::unique_ptr<TNPPrintItem> item);
    bool FootItemFits(int index, bool &pushed, TNPPageState &state) const;
    void DrawPageNumber();

    std::vector<std::unique_ptr<TNPPrintItem>> FItems;
};
