/*
 * Prints a single TNPGrid over the page body, one page after another, each page with the header
 * and the footer. A repeated Print call starts on a new page and restarts the page number.
 */
#include "reports/TVSKPdf.h"

#include "reports/TNPGrid.h"
#include "reports/pdf/TPDFContents.h"

TVSKPdf::TVSKPdf(TNPPageSize size, const QString &folder, Clock clock)
    : TVSKPdfDocument(size, folder, std::move(clock)), FGrid(std::make_unique<TNPGrid>(Canvas()))
{
}

TVSKPdf::~TVSKPdf() = default;

void TVSKPdf::SetSubTitleRows(int count)
{
    // Clearing first means every row, kept or added, returns to the defaults; the base version
    // keeps the existing rows.
    SubTitle.clear();
    TVSKPdfDocument::SetSubTitleRows(count);
}

void TVSKPdf::Print()
{
    if (FPrinted)
        AddNewPage();
    FPrinted = true;
    FState.VPageCnt = 1;
    FState.HPageCnt = 0;
    for (;;) {
        // A 20-point title takes 36 points above the subtitles.
        DrawHeader(2.0 * Title.FontSize - 4);
        TPDFContents *canvas = Canvas();
        const TNPRect area{PageRect.Left, int(CurrentY), PageRect.Right, PageRect.Bottom - 10};
        FGrid->SetCanv(canvas);
        // When the grid reports that it is incomplete, the loop adds a page and continues.
        const bool complete = FGrid->Print(area, FState, 0);
        canvas->SetFillColor(clBlack);
        const QByteArray footer = canvas->Encode(FooterText());
        canvas->TextOut(PageRect.Right - canvas->TextWidth(footer), PageRect.Bottom - 22, footer);
        if (complete)
            break;
        AddNewPage();
    }
}
