/*
 * Writes the subtype, base font and encoding as name entries, each line ended by CR LF.
 */
#include "reports/pdf/TPDFType0FontDef.h"

QByteArray TPDFType0FontDef::DetailString() const
{
    QByteArray s;
    s += "/Subtype /" + FSubtype + "\r\n";
    s += "/BaseFont /" + FBaseFont + "\r\n";
    s += "/Encoding /" + FEncoding + "\r\n";
    return s;
}
