#pragma once

#include <array>

// Single-byte widths, in thousandths of the font size, of the proportional Latin fonts for the
// codes 31 to 255 (WinAnsiEncoding). Generated; see README.md in this folder.
namespace LatinWidthTables {

inline constexpr int FirstCode = 31;
inline constexpr int Count = 225;

extern const std::array<int, Count> Century;
extern const std::array<int, Count> CenturyBold;
extern const std::array<int, Count> Arial;
extern const std::array<int, Count> ArialBold;
extern const std::array<int, Count> Courier;

} // namespace LatinWidthTables
