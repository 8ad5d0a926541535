#!/usr/bin/env python3
"""Generates reports/pdf/LatinWidthTables.cpp: the single-byte widths (codes 31 to 255,
WinAnsiEncoding) of the four proportional Latin fonts of the PDF writer.

Source metrics: the URW base-35 AFM files of Debian's fonts-urw-base35 package
(/usr/share/fonts/type1/urw-base35): NimbusSans-Regular/-Bold (metric-compatible with
Arial and Arial Bold) and C059-Roman (Century Schoolbook, the nearest free relative of
Century).  Century has no bold face of its own: "Century,Bold" is emboldened by the
viewer from the regular face, so its table is also derived from C059-Roman.

The widths the program has always used are the font advances scaled by 0.958 (the printed
widths of the control code 31, the blank, the punctuation 33 to 46, the digits, "A" and "a"
are pinned below exactly as published).  Codes WinAnsiEncoding leaves unassigned measure
as the missing-glyph width, the same as code 31.  Courier is fixed pitch (575 for every
code) and its table is written out for uniformity.

Usage: tools/pdf_latin_widths.py [AFM_DIR] > reports/pdf/LatinWidthTables.cpp
"""
import math
import os
import sys

AFM_DIR = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/type1/urw-base35"
SCALE = 0.958
BOLD_ALLOWANCE = 0.7  # the emboldening the viewer adds to "Century,Bold", in thousandths

# Glyph names of WinAnsiEncoding, codes 32 to 255 (None: unassigned).
WIN_ANSI = {}
_ascii = ("space exclam quotedbl numbersign dollar percent ampersand quotesingle parenleft "
          "parenright asterisk plus comma hyphen period slash zero one two three four five six "
          "seven eight nine colon semicolon less equal greater question at A B C D E F G H I J K "
          "L M N O P Q R S T U V W X Y Z bracketleft backslash bracketright asciicircum underscore "
          "grave a b c d e f g h i j k l m n o p q r s t u v w x y z braceleft bar braceright "
          "asciitilde").split()
for i, n in enumerate(_ascii):
    WIN_ANSI[32 + i] = n
_high = ("Euro - quotesinglbase florin quotedblbase ellipsis dagger daggerdbl circumflex perthousand "
         "Scaron guilsinglleft OE - Zcaron - - quoteleft quoteright quotedblleft quotedblright "
         "bullet endash emdash tilde trademark scaron guilsinglright oe - zcaron Ydieresis "
         "space exclamdown cent sterling currency yen brokenbar section dieresis copyright "
         "ordfeminine guillemotleft logicalnot hyphen registered macron degree plusminus "
         "twosuperior threesuperior acute mu paragraph periodcentered cedilla onesuperior "
         "ordmasculine guillemotright onequarter onehalf threequarters questiondown Agrave Aacute "
         "Acircumflex Atilde Adieresis Aring AE Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave "
         "Iacute Icircumflex Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis "
         "multiply Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave aacute "
         "acircumflex atilde adieresis aring ae ccedilla egrave eacute ecircumflex edieresis igrave "
         "iacute icircumflex idieresis eth ntilde ograve oacute ocircumflex otilde odieresis divide "
         "oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis").split()
assert len(_high) == 128, len(_high)
WIN_ANSI[127] = None
for i, n in enumerate(_high):
    WIN_ANSI[128 + i] = None if n == "-" else n

# Published widths: codes 31 to 46 of each font, and the digits, "A" and "a".
PINNED = {
    "Century": ([719, 266, 283, 373, 533, 533, 798, 781, 196, 319, 319, 479, 581, 266, 319, 266], 692, 533),
    "CenturyBold": ([719, 267, 284, 374, 533, 533, 799, 781, 196, 320, 320, 480, 581, 267, 320, 267], 693, 533),
    "Arial": ([719, 266, 266, 340, 533, 533, 852, 639, 183, 319, 319, 373, 559, 266, 319, 266], 639, 533),
    "ArialBold": ([719, 266, 319, 454, 533, 533, 852, 692, 228, 319, 319, 373, 559, 266, 319, 266], 692, 533),
}
SOURCES = {
    "Century": ("C059-Roman.afm", 0.0),
    "CenturyBold": ("C059-Roman.afm", BOLD_ALLOWANCE),
    "Arial": ("NimbusSans-Regular.afm", 0.0),
    "ArialBold": ("NimbusSans-Bold.afm", 0.0),
}


def read_afm(path):
    widths = {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = dict(p.strip().split(" ", 1) for p in line.split(";") if p.strip())
            widths[fields["N"]] = int(float(fields["WX"]))
    return widths


def table(name):
    afm, allowance = SOURCES[name]
    glyphs = read_afm(os.path.join(AFM_DIR, afm))
    low, a_upper, a_lower = PINNED[name]
    missing = low[0]
    out = list(low)
    for code in range(47, 256):
        glyph = WIN_ANSI.get(code)
        if glyph is None or glyph not in glyphs:
            out.append(missing)
        else:
            out.append(math.floor(glyphs[glyph] * SCALE + allowance + 0.5))
    for d in range(48, 58):
        out[d - 31] = 533
    out[65 - 31] = a_upper
    out[97 - 31] = a_lower
    assert len(out) == 225
    return out


def main():
    print("// Generated by tools/pdf_latin_widths.py from the URW base-35 AFM metrics")
    print("// (fonts-urw-base35); see reports/pdf/README.md. Do not edit by hand.")
    print('#include "reports/pdf/LatinWidthTables.h"')
    print()
    print("namespace LatinWidthTables {")
    for name in ("Century", "CenturyBold", "Arial", "ArialBold"):
        values = table(name)
        print()
        print(f"const std::array<int, Count> {name} = {{")
        for i in range(0, len(values), 16):
            print("    " + ", ".join(str(v) for v in values[i:i + 16]) + ",")
        print("};")
    print()
    print("// Fixed pitch: the same width for every code, regular and bold.")
    print("const std::array<int, Count> Courier = {")
    for i in range(0, 225, 16):
        print("    " + ", ".join("575" for _ in range(i, min(i + 16, 225))) + ",")
    print("};")
    print()
    print("} // namespace LatinWidthTables")


if __name__ == "__main__":
    main()
