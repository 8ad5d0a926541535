/*
 * Draws a framed line graph. Items go into two series, each with a position, and the scale is
 * resolved from the data unless preset. Print then lays out a plot inside the frame and draws
 * three labelled guide lines, the axis, position names from series 1, and each series as a line
 * with square dots. The plot geometry fields are refreshed on each print and read by DrawSeries.
 */
#include "reports/TNPPrintLGraph.h"

#include "reports/pdf/TPDFContents.h"

#include <algorithm>

namespace {

constexpr TColor GuideGrey = RGBColor(187, 187, 187);

TGItem makeItem(const QString &name, double value, int position)
{
    TGItem item;
    // Negative positions are moved to 0.
    item.Index = qMax(0, position);
    item.Name = name;
    item.Val = value;
    return item;
}

QString scaleText(const QString &given, double value)
{
    // An empty label shows the value with up to six significant digits.
    return given.isEmpty() ? QString::number(value, 'g', 6) : given;
}

} // namespace

TNPPrintLGraph::TNPPrintLGraph(TPDFContents *canvas) : TNPPrintItem(canvas) {}

void TNPPrintLGraph::AddItem1(const QString &name, double value, int hLineCnt)
{
    GraphItem1.append(makeItem(name, value, hLineCnt));
}

void TNPPrintLGraph::AddItem2(const QString &name, double value, int hLineCnt)
{
    GraphItem2.append(makeItem(name, value, hLineCnt));
}

TNPRect TNPPrintLGraph::Place(const TNPRect &area) const
{
    TNPRect r = TNPPrintItem::Place(area);
    // Bottom is measured from the area's top, not from the placed top, so Bottom% is the lower
    // edge rather than a height.
    r.Bottom = area.Top - RoundHalfEven((area.Top - area.Bottom) * FPrintRect.Bottom / 100.0);
    return r;
}

void TNPPrintLGraph::ResolveScale()
{
    // MinVal and MaxVal cover both series on every print, even when the scale is preset.
    bool any = false;
    for (const QList<TGItem> *series : {&GraphItem1, &GraphItem2}) {
        for (const TGItem &item : *series) {
            MinVal = any ? std::min(MinVal, item.Val) : item.Val;
            MaxVal = any ? std::max(MaxVal, item.Val) : item.Val;
            any = true;
        }
    }
    // A preset scale, with ScaleMax above ScaleMin, is kept along with its own ScaleMid.
    if (ScaleMax > ScaleMin)
        return;
    // The data scale always includes 0: values 3 to 8 give 0 to 8 with middle 4, while no items or
    // all-zero values give 0 to 1.
    ScaleMin = any ? std::min(0.0, MinVal) : 0;
    ScaleMax = any ? MaxVal : 1;
    if (ScaleMax <= ScaleMin)
        ScaleMax = ScaleMin + 1;
    ScaleMid = (ScaleMin + ScaleMax) / 2;
}

bool TNPPrintLGraph::Print(const TNPRect &area, TNPPageState &, int printPage)
{
    if (SkipsPage(printPage))
        return false;
    FRealRect = Place(area);
    ResolveScale();
    FCanv->SetLineWidth(1);
    FCanv->SetStrokeColor(LineColor);
    FCanv->DrawSoftRect(FRealRect.Left, FRealRect.Top, FRealRect.Right, FRealRect.Bottom, false);
    FCanv->SetFont(FDefFont);
    FCanv->SetFontSize(FDefFontSize);
    FCanv->SetFillColor(clBlack);

    const QByteArray minText = FCanv->Encode(scaleText(MinTxt, ScaleMin));
    const QByteArray midText = FCanv->Encode(scaleText(MidTxt, ScaleMid));
    const QByteArray maxText = FCanv->Encode(scaleText(MaxTxt, ScaleMax));
    // The widest scale label sets the left margin so the labels fit left of the axis.
    const double labelWidth =
        std::max({FCanv->TextWidth(minText), FCanv->TextWidth(midText), FCanv->TextWidth(maxText)});
    const double size = FDefFontSize;
    const double left = FRealRect.Left + labelWidth + 8;
    const double right = FRealRect.Right - 10;
    // Two font sizes plus 4 points are kept above for the graph name and below for the position
    // names.
    const double top = FRealRect.Top - size * 2 - 4;
    GraphBottom = FRealRect.Bottom + size * 2 + 4;
    GraphSizeH = std::max(0.0, right - left);
    GraphSizeV = std::max(0.0, top - GraphBottom);
    // ResolveScale leaves ScaleMax above ScaleMin, so this divisor is never zero.
    VScale = GraphSizeV / (ScaleMax - ScaleMin);
    int positions = 0;
    for (const QList<TGItem> *series : {&GraphItem1, &GraphItem2}) {
        for (const TGItem &item : *series)
            positions = std::max(positions, item.Index + 1);
    }
    // Positions run from 0 to the largest index, each a slot HScale wide with its point in the
    // middle; indices 0 to 4 in a 250-point plot give 50 points each.
    HScale = positions > 0 ? GraphSizeH / positions : 0;

    if (!GraphName.isEmpty())
        FCanv->TextOut(FRealRect.Left + 6, FRealRect.Top - size - 4, FCanv->Encode(GraphName));
    const QList<std::pair<double, QByteArray>> guides{{ScaleMin, minText}, {ScaleMid, midText}, {ScaleMax, maxText}};
    for (const auto &[value, text] : guides) {
        const double y = GraphBottom + (value - ScaleMin) * VScale;
        // Only the minimum line uses LineColor; the middle and maximum lines are grey.
        FCanv->SetStrokeColor(value == ScaleMin ? LineColor : GuideGrey);
        FCanv->SetLineWidth(1);
        FCanv->LineTo(left, y, right, y);
        // Labels end 4 points left of the axis, roughly centred on their line.
        FCanv->TextOut(left - 4 - FCanv->TextWidth(text), y - size / 2 + 1, text);
    }
    FCanv->SetStrokeColor(LineColor);
    FCanv->LineTo(left, GraphBottom, left, top);
    for (const TGItem &item : GraphItem1) {
        const QByteArray name = FCanv->Encode(item.Name);
        const double x = left + (item.Index + 0.5) * HScale;
        FCanv->TextOut(x - FCanv->TextWidth(name) / 2, GraphBottom - size - 4, name);
    }
    DrawSeries(GraphItem1, left, GraphLineColor);
    DrawSeries(GraphItem2, left, MaxPercentColor);
    // PrintEnd stays false for page-head items.
    if (PrintType != gtDocHead)
        PrintEnd = true;
    return true;
}

void TNPPrintLGraph::DrawSeries(QList<TGItem> &series, double left, TColor color)
{
    // Sorts the member list in place by position; equal positions keep insertion order, and PX and
    // PY are stored back into the items.
    std::stable_sort(series.begin(), series.end(), [](const TGItem &a, const TGItem &b) { return a.Index < b.Index; });
    for (TGItem &item : series) {
        // Values outside the scale are drawn on its nearest edge.
        const double clamped = std::clamp(item.Val, ScaleMin, ScaleMax);
        item.PX = left + (item.Index + 0.5) * HScale;
        item.PY = GraphBottom + (clamped - ScaleMin) * VScale;
    }
    FCanv->SetStrokeColor(color);
    FCanv->SetLineWidth(2);
    // Consecutive points are joined in position order with 2-point lines; a single item gets only
    // its dot.
    for (qsizetype i = 1; i < series.size(); ++i)
        FCanv->LineTo(series[i - 1].PX, series[i - 1].PY, series[i].PX, series[i].PY);
    FCanv->SetFillColor(color);
    for (const TGItem &item : series)
        FCanv->FillRect(item.PX - 2, item.PY + 2, item.PX + 2, item.PY - 2, false);
    FCanv->SetFillColor(clBlack);
}
