/*
 * Turns a font definition into PDF font objects. SetFontDef takes ownership of the definition, and
 * Attach creates the objects the definition asks for, recursing into the descendant with a pointer
 * its parent's definition owns. GetBodyString then writes the dictionary with references to those
 * objects.
 */
#include "reports/pdf/TPDFFont.h"

#include "reports/pdf/TPDFFontDef.h"
#include "reports/pdf/TPDFFontDescriptor.h"
#include "reports/pdf/TPDFMaker.h"
#include "reports/pdf/TPDFNumber.h"

TPDFFont::TPDFFont(TPDFMaker *owner, int objectId) : TPDFObject(owner, objectId) {}

TPDFFont::~TPDFFont() = default;

TPDFFontID TPDFFont::FontID() const
{
    // A font without a definition reports fiCentury.
    return FFontDef ? FFontDef->FontID() : fiCentury;
}

void TPDFFont::SetFontDef(std::unique_ptr<TPDFFontDef> def)
{
    FOwnedDef = std::move(def);
    Attach(FOwnedDef.get());
}

void TPDFFont::Attach(const TPDFFontDef *def)
{
    FFontDef = def;
    if (!def)
        return;
    // The order of creation fixes the numbering: for a font numbered n, its descriptor, if any,
    // takes n + 1, the descendant comes next, and the descendant's own objects follow it.
    if (def->FontDescriptor()) {
        FFontDescriptor = FOwner->NewObject<TPDFFontDescriptor>();
        FFontDescriptor->SetFontDescriptorDef(def->FontDescriptor());
    }
    if (def->DescendantFont()) {
        FDescendantFont = FOwner->NewObject<TPDFFont>();
        FDescendantFont->Attach(def->DescendantFont());
    }
}

QByteArray TPDFFont::GetBodyString() const
{
    QByteArray s("<<\r\n/Type /Font\r\n/Name /F");
    TPDFNumber::appendInt(s, FFontName);
    s += "\r\n";
    if (FFontDef)
        s += FFontDef->DetailString();
    if (FFontDescriptor)
        s += "/FontDescriptor " + FFontDescriptor->Reference() + "\r\n";
    if (FDescendantFont)
        s += "/DescendantFonts [" + FDescendantFont->Reference() + "]\r\n";
    s += ">>\r\n";
    return s;
}
