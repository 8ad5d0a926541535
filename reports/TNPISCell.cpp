/*
 * Draws an intake-status cell on top of the ordinary cell contents. It computes a scale that puts
 * the main reference value at 80 percent of the width and picks a status colour from where the
 * intake falls among the reference values. It then draws a background, the goal band, a triangle
 * per set value and a shaded intake bar. Print fills GraphScale and the GT to MM geometry that the
 * drawing helpers read, so the helpers only work after Print has set them.
 */
#include "reports/TNPISCell.h"

#include "reports/pdf/TPDFContents.h"

#include <algorithm>
#include <cmath>

namespace {

// Each channel less the shadow's, not below 0.
TColor darken(TColor c, TColor shadow)
{
    return RGBColor(std::max(0, RedOf(c) - RedOf(shadow)), std::max(0, GreenOf(c) - GreenOf(shadow)),
                    std::max(0, BlueOf(c) - BlueOf(shadow)));
}

void line(TPDFContents *canvas, TColor color, double x1, double y1, double x2, double y2)
{
    canvas->SetStrokeColor(color);
    canvas->SetLineWidth(1);
    canvas->LineTo(x1, y1, x2, y2);
}

} // namespace

TNPISCell::TNPISCell(TNPGridBase *owner, int columnNo, int rowNo) : TNPCell(owner, columnNo, rowNo) {}

double TNPISCell::Scale(const TNPReferenceValues &v, double width)
{
    // With no goal set, the first positive of RDA, EAR, AI and UL is the reference; Between uses
    // the larger bound and other kinds use PDG. Width 100 and PDG 50 give 1.6 points per unit; no
    // positive reference gives 1.
    double r = 0;
    if (v.PDG <= 0 && v.PGUL <= 0) {
        for (double candidate : {v.PRDA, v.PEAR, v.PAI, v.PUL}) {
            if (candidate > 0) {
                r = candidate;
                break;
            }
        }
    } else if (v.PValType == Between) {
        r = std::max(v.PDG, v.PGUL);
    } else {
        r = v.PDG;
    }
    return r > 0 ? width * 80 / 100 / r : 1;
}

TColor TNPISCell::StatusColor(const TNPReferenceValues &v, const TNPISColors &colors)
{
    const double intake = v.PIntake;
    // Later checks override earlier ones, so UL beats the goal, which beats RDA, EAR and AI. For
    // example, AI 10, intake 12, no other values and kind Equal give AIMark.
    TColor status = colors.DownerMark;
    if (v.PAI > 0 && v.PAI <= intake)
        status = colors.AIMark;
    if (v.PEAR > 0 && v.PEAR <= intake)
        status = colors.EARMark;
    if (v.PRDA > 0 && v.PRDA <= intake)
        status = colors.RDAMark;
    switch (v.PValType) {
    case Equal:
    case Over:
        if (v.PDG > 0 && v.PDG <= intake)
            status = colors.DGMark;
        break;
    case Under:
    case below:
        if (intake < v.PDG && v.PDG > 0)
            status = colors.DGMark;
        else if (intake > v.PDG)
            status = colors.DownerMark;
        break;
    case Between: {
        const double low = std::min(v.PDG, v.PGUL);
        const double high = std::max(v.PDG, v.PGUL);
        // For Between this always decides, overriding the AI, EAR and RDA colours.
        status = (low <= intake && intake <= high) ? colors.DGMark : colors.DownerMark;
        break;
    }
    }
    if (v.PUL > 0 && v.PUL <= intake)
        status = colors.ULMark;
    return status;
}

void TNPISCell::Print(TPDFContents *canvas, double left, double top)
{
    TNPCell::Print(canvas, left, top);
    if (Marged())
        return;
    const double x = left;
    const double y = top;
    const double w = Width();
    const double h = Height();
    // The bounds are put in order in Values itself, so the change outlives this call.
    if (Values.PValType == Between && Values.PDG > Values.PGUL)
        std::swap(Values.PDG, Values.PGUL);
    GraphScale = Scale(Values, w);
    const TColor status = StatusColor(Values, Colors);

    // Example, top 500 and height 30: the bar runs from GT 497 down to GB 479, the marker band
    // from MT 478 to MB 472, with MO 3 and MM 475.
    GT = y - 3;
    GL = x + 3;
    GB = GT - h * 60 / 100;
    GR = x + w - 3;
    MT = GB - 1;
    MB = y - h + 2;
    MO = (MT - MB) / 2;
    MM = MT - MO;

    canvas->SetFillColor(Colors.BackColor);
    // One fill covers both the bar area and the marker band.
    canvas->FillRect(GL, GT, GR, MT, false);
    DrawGoal(canvas);
    DrawMarker(canvas, Values.PAI, Colors.AIMark);
    DrawMarker(canvas, Values.PEAR, Colors.EARMark);
    DrawMarker(canvas, Values.PRDA, Colors.RDAMark);
    // The UL marker is drawn only when its apex lies left of the bar's right end.
    if (Values.PUL > 0 && Values.PUL * GraphScale + GL < GR)
        DrawMarker(canvas, Values.PUL, Colors.ULMark);
    if (Values.PIntake != 0)
        DrawBar(canvas, status);
    canvas->SetFillColor(clBlack);
}

void TNPISCell::DrawMarker(TPDFContents *canvas, double value, TColor color)
{
    if (value <= 0)
        return;
    const double apex = value * GraphScale + GL;
    canvas->SetFillColor(color);
    // An upward triangle with its apex at MT and a base 2*MO wide at MB; a light left edge and
    // darkened right and base edges give a raised look.
    canvas->FillPoliygon({{apex, MT}, {apex - MO, MB}, {apex + MO, MB}});
    const TColor shade = darken(color, Colors.ShadowColor);
    line(canvas, Colors.LightColor, apex - MO, MB, apex, MT);
    line(canvas, shade, apex, MT, apex + MO, MB);
    line(canvas, shade, apex - MO, MB, apex + MO, MB);
}

void TNPISCell::DrawGoal(TPDFContents *canvas)
{
    if (Values.PDG <= 0)
        return;
    // Equal goals are a single marker. Other kinds are a six-sided band with pointed ends at MM:
    // Under and below run from GL to PDG, Over from PDG to GR, and Between from PDG to PGUL.
    if (Values.PValType == Equal) {
        DrawMarker(canvas, Values.PDG, Colors.DGMark);
        return;
    }
    double x1 = GL;
    double x2 = GR;
    const double dg = Values.PDG * GraphScale + GL;
    if (Values.PValType == Under || Values.PValType == below) {
        x2 = dg;
    } else if (Values.PValType == Over) {
        x1 = dg;
    } else {
        x1 = dg;
        x2 = Values.PGUL * GraphScale + GL;
    }
    double e = MO;
    // Narrow bands shrink the inset of the pointed ends: MO 3 and a span of 4 give e = round(1) =
    // 1.
    if (x2 - x1 < 2 * MO)
        e = std::round((2 * MO - (x2 - x1)) / 2);
    canvas->SetFillColor(Colors.DGMark);
    canvas->FillPoliygon({{x1, MM}, {x1 + e, MT}, {x2 - e, MT}, {x2, MM}, {x2 - e, MB}, {x1 + e, MB}});
}

void TNPISCell::DrawBar(TPDFContents *canvas, TColor status)
{
    // Capped at GR so an intake past the scale stays inside the cell.
    const double right = std::min(Values.PIntake * GraphScale + GL, GR);
    auto scaled = [](TColor c, double f) {
        return RGBColor(std::min(255, int(RedOf(c) * f)), std::min(255, int(GreenOf(c) * f)),
                        std::min(255, int(BlueOf(c) * f)));
    };
    // Example: status (24,209,234) gives light (36,255,255), capped at 255, and shade
    // (18,161,180).
    const TColor light = scaled(status, 1.5);
    const TColor shade = RGBColor(int(std::lround(RedOf(status) / 1.3)), int(std::lround(GreenOf(status) / 1.3)),
                                  int(std::lround(BlueOf(status) / 1.3)));
    // This overwrites the cell's ShadowColor, so the edge below and the markers of any later print
    // of this cell are darkened by this shade.
    Colors.ShadowColor = shade;
    const int bottom = int(std::lround(GB));
    const int top = int(std::lround(GT));
    const int span = std::max(1, int(std::lround(GT - GB)));
    // Where the light channel is at least the shade channel, each channel runs from shade at the
    // bottom line to light at the top; for example, 18 to 36 across a span of 18 climbs one per
    // line.
    auto channel = [&](int l, int s, int step) {
        const int diff = l < s ? l : l - s;
        return s + diff * step / span;
    };
    for (int yy = bottom; yy <= top; ++yy) {
        const int step = yy - bottom;
        const TColor c = RGBColor(channel(RedOf(light), RedOf(shade), step), channel(GreenOf(light), GreenOf(shade), step),
                                  channel(BlueOf(light), BlueOf(shade), step));
        line(canvas, c, GL, yy, right, yy);
    }
    // With the example shade the edge is (6,48,54).
    const TColor edge = darken(status, Colors.ShadowColor);
    line(canvas, Colors.LightColor, GL, GB, GL, GT);
    line(canvas, Colors.LightColor, GL, GT, right, GT);
    line(canvas, edge, right, GT, right, GB);
    line(canvas, edge, GL, GB, right, GB);
}
