#include "reports/pdf/TMSMincyoFontDef.h"

#include "reports/pdf/TMSMincyoDFontDef.h"

void TMSMincyoFontDef::LoadFontData()
{
    FFontID = fiMincyo;
    FSubtype = "Type0";
    // The code page 932 bytes of the Japanese face name, as PDF name escapes.
    FBaseFont = "#82#6C#82#72#20#96#BE#92#A9";
    FEncoding = "90msp-RKSJ-H";
    FDescendantFont = Make<TMSMincyoDFontDef>();
}
