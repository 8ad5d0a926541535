#pragma once

#include <QByteArray>

#include <array>

// Metrics of a font descriptor, in thousandths of the font size.
struct TPDFFontDescriptorDef
{
    int Ascent = 0;
    int CapHeight = 0;
    int Descent = 0;
    int Flags = 0;
    // Lower-left x, lower-left y, upper-right x, upper-right y.
    std::array<int, 4> FontBBox{};
    QByteArray FontName;
    int ItalicAngle = 0;
    int StemV = 0;
};
