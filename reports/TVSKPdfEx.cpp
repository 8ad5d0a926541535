/*
 * Owns a list of print items in the order they were added, each created on the current canvas.
 * Print runs page by page: the header first, then every unfinished main item. Foot items are
 * printed once all of those complete and only where they fit, followed by the footer and the page
 * number. It stops when every item is done or when no further page could change anything.
 */
#include "reports/TVSKPdfEx.h"

#include "reports/TNPGridEx.h"
#include "reports/TNPPrintLGraph.h"
#include "reports/TNPPrintPFC.h"
#include "reports/TNPPrintRader.h"
#include "reports/TNPPrintText.h"
#include "reports/pdf/TPDFContents.h"
#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFMaker.h"

TVSKPdfEx::TVSKPdfEx(TNPPageSize size, const QString &folder, Clock clock) : TVSKPdfDocument(size, folder, std::move(clock))
{
}

TVSKPdfEx::~TVSKPdfEx() = default;

int TVSKPdfEx::Append(std::unique_ptr<TNPPrintItem> item)
{
    FItems.push_back(std::move(item));
    // Items are never removed, so a returned index stays valid.
    return int(FItems.size()) - 1;
}

int TVSKPdfEx::AddGrid()
{
    return Append(std::make_unique<TNPGridEx>(Canvas()));
}

int TVSKPdfEx::AddTextBox()
{
    return Append(std::make_unique<TNPPrintText>(Canvas()));
}

int TVSKPdfEx::AddRader()
{
    return Append(std::make_unique<TNPPrintRader>(Canvas()));
}

int TVSKPdfEx::AddPFC()
{
    return Append(std::make_unique<TNPPrintPFC>(Canvas()));
}

int TVSKPdfEx::AddLGraph()
{
    return Append(std::make_unique<TNPPrintLGraph>(Canvas()));
}

TNPPrintItem *TVSKPdfEx::PrintItem(int index) const
{
    // An index out of range throws; Item<T> returns nullptr only for an item of another type.
    if (index < 0 || index >= PrintItemCount())
        throw TPDFException(QStringLiteral("Internel Error Invalid Index %1").arg(index));
    return FItems[size_t(index)].get();
}

bool TVSKPdfEx::FootItemFits(int index, bool &pushed, TNPPageState &state) const
{
    const TNPRect &foot = FItems[size_t(index)]->PrintRect();
    for (int j = 0; j < PrintItemCount(); ++j) {
        if (j == index)
            continue;
        const TNPRect &other = FItems[size_t(j)]->PrintRect();
        // An item whose Top plus Bottom reaches no lower than the foot item's Top does not share
        // its band and is passed over.
        if (other.Top + other.Bottom <= foot.Top)
            continue;
        // pushed is shared by every foot item of one Print call, so after one push later checks
        // stop here and report a fit: a page pushes foot items only once.
        if (pushed)
            break;
        // Example: another item's Bottom of 60 leaves 40, and a foot item with Bottom 50 does not
        // fit, so it moves on and the page number advances.
        if (100 - other.Bottom < foot.Bottom) {
            pushed = true;
            state.vMore = true;
            return false;
        }
    }
    if (pushed)
        state.vMore = true;
    return true;
}

void TVSKPdfEx::DrawPageNumber()
{
    if (!FState.hMore && !FState.vMore)
        return;
    if (FState.vMore)
        ++FState.VPageCnt;
    if (FState.hMore)
        ++FState.HPageCnt;
    // A horizontal count with a vertical count of 0 shows the vertical count as 1: "1 - 1".
    if (FState.HPageCnt > 0 && FState.VPageCnt == 0)
        FState.VPageCnt = 1;
    QString label = QString::number(FState.VPageCnt);
    if (FState.HPageCnt > 0)
        label += QStringLiteral(" - ") + QString::number(FState.HPageCnt);
    TPDFContents *canvas = Canvas();
    canvas->SetFontSize(10);
    const QByteArray bytes = canvas->Encode(label);
    // Example: if Right were 800, the number would be centred on 420.
    const int centre = RoundHalfEven((PageRect.Right + 40) / 2.0);
    canvas->TextOut(RoundHalfEven(centre - canvas->TextWidth(bytes) / 2), PageRect.Bottom, bytes);
}

void TVSKPdfEx::Print()
{
    // The counters are reset so that a repeated Print numbers its pages afresh.
    FState = TNPPageState();
    bool pushed = false;
    for (;;) {
        DrawHeader(Title.FontSize + 2);
        TPDFContents *canvas = Canvas();
        const TNPRect area{PageRect.Left, int(CurrentY), PageRect.Right, PageRect.Bottom + 15};
        // Items compare their PrintOutPage with this page number, one past the counter.
        const int printPage = FState.VPageCnt + 1;
        bool done = true;
        bool progress = false; // something was drawn, or a foot item moved on
        bool waiting = false;  // an item waits for a later page number
        for (auto &item : FItems)
            item->SetCanv(canvas);

        for (auto &item : FItems) {
            const bool main = item->PrintType == gtDocMain;
            // Foot items wait for the second pass, and finished main items are skipped.
            if (item->PrintType == gtDocFoot || (main && item->PrintEnd))
                continue;
            const bool otherPage = item->PrintOutPage != 0 && item->PrintOutPage != printPage;
            if (main && otherPage && item->PrintOutPage < printPage) {
                item->PrintEnd = true; // its page has passed: it can never print
                continue;
            }
            // A main item bound to a later page counts as waiting; any other main item counts as
            // progress.
            if (main)
                (otherPage ? waiting : progress) = true;
            // Print is called before the && test, so every item draws its share even after another
            // item has reported that it is unfinished.
            done = item->Print(area, FState, printPage) && done;
        }
        if (done) {
            for (int i = 0; i < PrintItemCount(); ++i) {
                TNPPrintItem *item = FItems[size_t(i)].get();
                if (item->PrintType != gtDocFoot || item->PrintEnd)
                    continue;
                const bool wasPushed = pushed;
                if (!FootItemFits(i, pushed, FState)) {
                    done = false;
                    // A push counts as progress only the first time, so a foot item that keeps
                    // failing cannot keep the loop going.
                    progress = progress || !wasPushed;
                    continue;
                }
                // Once a foot item fails to fit, the foot items after it also wait for a later
                // page.
                if (done) {
                    done = item->Print(area, FState, printPage) && done;
                    progress = true;
                }
            }
        }

        canvas->SetFillColor(clBlack);
        canvas->SetFontSize(11);
        if (PrintKirabune) {
            const QByteArray footer = canvas->Encode(FooterText());
            canvas->TextOut(PageRect.Right - canvas->TextWidth(footer), PageRect.Bottom, footer);
        }
        DrawPageNumber();
        if (done)
            break;
        // A page where nothing was drawn stops the loop unless an item waits for a later page
        // number. In that case the number is moved on here, unless DrawPageNumber already raised
        // it.
        if (!progress) {
            if (!waiting)
                break; // nothing left that any further page could change
            if (!FState.vMore)
                ++FState.VPageCnt; // move the page number on towards the waiting item
        }
        AddNewPage();
    }
}
