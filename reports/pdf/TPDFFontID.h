#pragma once

// The eight fonts the PDF writer can name. Ordinals index the writer's registration flags.
enum TPDFFontID {
    fiCentury,
    fiCenturyBold,
    fiArial,
    fiArialBold,
    fiCourier,
    fiCourierBold,
    fiMincyo,
    fiGothic
};

inline constexpr int TPDFFontIDCount = 8;

// True for the two Japanese fonts, whose text is double-byte code page 932.
constexpr bool IsJapaneseFont(TPDFFontID id) { return id == fiMincyo || id == fiGothic; }
