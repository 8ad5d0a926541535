/*
 * Writes a font descriptor dictionary from the metrics of the definition it points to, which it
 * does not own.
 */
#include "reports/pdf/TPDFFontDescriptor.h"

#include "reports/pdf/TPDFFontDescriptorDef.h"
#include "reports/pdf/TPDFNumber.h"

TPDFFontDescriptor::TPDFFontDescriptor(TPDFMaker *owner, int objectId) : TPDFObject(owner, objectId) {}

QByteArray TPDFFontDescriptor::GetBodyString() const
{
    // Without metrics, only the type entry is written.
    if (!FFontDescriptorDef)
        return "<<\r\n/Type /FontDescriptor\r\n>>\r\n";
    const TPDFFontDescriptorDef &d = *FFontDescriptorDef;
    auto line = [](QByteArray &s, const char *key, int value) {
        s += key;
        TPDFNumber::appendInt(s, value);
        s += "\r\n";
    };
    QByteArray s("<<\r\n/Type /FontDescriptor\r\n/FontName /");
    s += d.FontName + "\r\n";
    line(s, "/Flags ", d.Flags);
    // The four box values are written in definition order, each followed by a space, e.g.
    // "/FontBBox [ 0 -200 1000 900 ]".
    s += "/FontBBox [ ";
    for (int v : d.FontBBox) {
        TPDFNumber::appendInt(s, v);
        s += ' ';
    }
    s += "]\r\n";
    line(s, "/StemV ", d.StemV);
    line(s, "/Ascent ", d.Ascent);
    line(s, "/CapHeight ", d.CapHeight);
    line(s, "/Descent ", d.Descent);
    line(s, "/ItalicAngle ", d.ItalicAngle);
    s += ">>\r\n";
    return s;
}
