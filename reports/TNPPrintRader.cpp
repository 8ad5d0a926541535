/*
 * Draws a radar chart inside a framed area, with one spoke per GraphItem spaced evenly clockwise
 * from the top. It adds three rings, at 50 percent, 100 percent and FLimitValue percent, the
 * values as a thick closed polygon, and each name past the end of its spoke. Print sizes the
 * radius from the width and GraphSize. DrawChart needs GraphR and FLimitValue set first and stores
 * angles and points in the items.
 */
#include "reports/TNPPrintRader.h"

#include "reports/pdf/TPDFContents.h"

#include <QtMath>

#include <cmath>

namespace {

const QString Diamond = QStringLiteral("◆");
constexpr TColor SpokeGrey = RGBColor(187, 187, 187);

} // namespace

TNPPrintRader::TNPPrintRader(TPDFContents *canvas) : TNPPrintItem(canvas) {}

void TNPPrintRader::AddItem(const QString &name, double percent)
{
    TGItem item;
    // Indices follow insertion order.
    item.Index = int(GraphItem.size());
    item.Name = name;
    item.Val = percent;
    GraphItem.append(item);
}

TNPRect TNPPrintRader::Place(const TNPRect &area) const
{
    TNPRect r = TNPPrintItem::Place(area);
    // Bottom is measured from the area's top, so Bottom% is the lower edge rather than a height.
    r.Bottom = area.Top - RoundHalfEven((area.Top - area.Bottom) * FPrintRect.Bottom / 100.0);
    return r;
}

void TNPPrintRader::DrawFrame()
{
    FCanv->SetLineWidth(1);
    FCanv->SetStrokeColor(LineColor);
    FCanv->DrawSoftRect(FRealRect.Left, FRealRect.Top, FRealRect.Right, FRealRect.Bottom, false);
}

bool TNPPrintRader::Print(const TNPRect &area, TNPPageState &, int printPage)
{
    if (SkipsPage(printPage))
        return false;
    FRealRect = Place(area);
    DrawFrame();
    WriteWidth = FRealRect.Right - FRealRect.Left;
    // Width 200 and GraphSize 70 give a radius of 70 points.
    GraphR = WriteWidth * GraphSize / 100 / 2;
    DrawChart((FRealRect.Left + FRealRect.Right) / 2.0, (FRealRect.Top + FRealRect.Bottom) / 2.0);
    if (PrintType != gtDocHead)
        PrintEnd = true;
    return true;
}

void TNPPrintRader::Polygon(double cx, double cy, double radius, bool rounded, TColor color, double width)
{
    const qsizetype n = GraphItem.size();
    // Fewer than two items make no polygon; otherwise the last point joins back to the first.
    if (n < 2)
        return;
    FCanv->SetStrokeColor(color);
    FCanv->SetLineWidth(width);
    auto point = [&](qsizetype i) {
        double dx = radius * std::cos(GraphItem[i].Angle);
        double dy = radius * std::sin(GraphItem[i].Angle);
        if (rounded) {
            dx = std::round(dx);
            dy = std::round(dy);
        }
        return TPDFPoint{cx + dx, cy + dy};
    };
    for (qsizetype i = 0; i < n; ++i) {
        const TPDFPoint a = point(i);
        const TPDFPoint b = point((i + 1) % n);
        FCanv->LineTo(a.X, a.Y, b.X, b.Y);
    }
}

void TNPPrintRader::DrawChart(double cx, double cy)
{
    const qsizetype n = GraphItem.size();
    if (n == 0)
        return;
    for (qsizetype i = 0; i < n; ++i)
        GraphItem[i].Angle = M_PI / 2 - double(i) * 2 * M_PI / double(n);
    LimValLength = GraphR;
    // The outer ring stands for FLimitValue percent. With GraphR 70 and a limit of 150, the 100
    // percent ring has radius 46.67 and the 50 percent ring 23.33.
    MaxValLength = GraphR * 100 / FLimitValue;
    HrfValLength = MaxValLength / 2;

    FCanv->SetFont(FDefFont);
    FCanv->SetFontSize(FDefFontSize);
    const double diamond = FCanv->TextWidth(FCanv->Encode(Diamond));
    FCanv->SetLineWidth(1);
    // Grey spokes reach a diamond's width past the outer ring; the second pass redraws the part
    // inside the ring in LineColor.
    for (const TGItem &item : GraphItem) {
        FCanv->SetStrokeColor(SpokeGrey);
        const double outer = GraphR + diamond;
        FCanv->LineTo(cx, cy, cx + outer * std::cos(item.Angle), cy + outer * std::sin(item.Angle));
    }
    for (const TGItem &item : GraphItem) {
        FCanv->SetStrokeColor(LineColor);
        FCanv->LineTo(cx, cy, cx + GraphR * std::cos(item.Angle), cy + GraphR * std::sin(item.Angle));
    }
    Polygon(cx, cy, LimValLength, false, LineColor, 1);
    Polygon(cx, cy, MaxValLength, false, MaxPercentColor, 2);
    Polygon(cx, cy, HrfValLength, true, LineColor, 1);

    for (TGItem &item : GraphItem) {
        // Values are not clamped, so one above FLimitValue plots outside the outer ring; 75 in the
        // example gives 35 points.
        const double d = GraphR * item.Val / FLimitValue;
        item.PX = cx + std::round(d * std::cos(item.Angle));
        item.PY = cy + std::round(d * std::sin(item.Angle));
    }
    FCanv->SetStrokeColor(GraphLineColor);
    FCanv->SetLineWidth(3);
    for (qsizetype i = 0; n > 1 && i < n; ++i) {
        const TGItem &a = GraphItem[i];
        const TGItem &b = GraphItem[(i + 1) % n];
        FCanv->LineTo(a.PX, a.PY, b.PX, b.PY);
    }
    // Names are laid out around a centre half a diamond's width lower.
    DrawNames(cx, cy - diamond / 2);

    FCanv->SetFont(FDefFont);
    FCanv->SetFontSize(FDefFontSize);
    FCanv->SetFillColor(clBlack);
    const QList<std::pair<QString, double>> scale{{QStringLiteral("50"), HrfValLength},
                                                  {QStringLiteral("100"), MaxValLength},
                                                  {QString::number(std::round(FLimitValue), 'f', 0), LimValLength}};
    // Each label sits 5 points above where its ring crosses the downward axis, and 2 points to the
    // right of it.
    for (const auto &[text, radius] : scale)
        FCanv->TextOut(cx + 2, cy - radius + 5, FCanv->Encode(text));
}

void TNPPrintRader::DrawNames(double cx, double cy)
{
    FCanv->SetFont(FDefFont);
    FCanv->SetFontSize(FDefFontSize);
    const double radius = GraphR + FCanv->TextWidth(FCanv->Encode(Diamond)) + 3;
    for (const TGItem &item : GraphItem) {
        const QByteArray name = FCanv->Encode(item.Name);
        const double width = FCanv->TextWidth(name);
        const double px = cx + radius * std::cos(item.Angle);
        const double py = cy + radius * std::sin(item.Angle);
        // o turns the angle so the top item gives 2*pi and the bottom one pi, and names within
        // about 0.157 radians of either are centred. For example, -30 degrees gives o = 4*pi/3,
        // right of the axis.
        const double o = item.Angle + 3 * M_PI / 2;
        double x = px; // right of the axis: the name starts at the point
        if (o > 6.1261 || o < 0.1571 || (o > 2.9845 && o < 3.2987))
            x = px - width / 2; // near the top or the bottom: centred
        else if (o < M_PI)
            x = px - width; // left of the axis: the name ends at the point
        FCanv->SetFillColor(clWhite);
        // A white box, 1 point wider on each side and reaching from 2 below the baseline to one
        // font size above, clears the spokes under the name.
        FCanv->FillRect(x - 1, py + FDefFontSize, x + width + 1, py - 2, false);
        FCanv->SetFillColor(clBlack);
        FCanv->TextOut(x, py, name);
    }
}
