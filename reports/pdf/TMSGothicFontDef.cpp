#include "reports/pdf/TMSGothicFontDef.h"

#include "reports/pdf/TMSGothicDFontDef.h"

void TMSGothicFontDef::LoadFontData()
{
    FFontID = fiGothic;
    FSubtype = "Type0";
    // The code page 932 bytes of the Japanese face name, as PDF name escapes.
    FBaseFont = "#82#6C#82#72#20#83#53#83#56#83#62#83#4E";
    FEncoding = "90msp-RKSJ-H";
    FDescendantFont = Make<TMSGothicDFontDef>();
}
