#pragma once

#include <QtGlobal>

// Line and text state values of the content-stream operators; the ordinals are what the
// operators write.
enum TLineJoinStyle { ljMiterJoin, ljRoundJoin, ljBevelJoin };
enum TLineCapStyle { lcButtEnd, lcRoundEnd, lcProjectingSquareEnd };
enum TTextRenderingMode {
    trFill,
    trStroke,
    trFillThenStroke,
    trInvisible,
    trFillClipping,
    trStrokeClipping,
    trFillStrokeClipping,
    trClipping
};

struct TPDFPoint
{
    double X = 0;
    double Y = 0;
};

// Red in the low byte, green in the second, blue in the third. The high byte, which once
// selected a system colour, is ignored: this program has no system palette.
using TColor = quint32;

constexpr TColor RGBColor(int r, int g, int b)
{
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int RedOf(TColor c) { return int(c & 0xFF); }
constexpr int GreenOf(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(TColor c) { return int((c >> 16) & 0xFF); }

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
