/*
 * Writes the document information dictionary from the writer's metadata, encoding every text entry
 * as a hexadecimal UTF-16 string.
 */
#include "reports/pdf/TPDFInfo.h"

#include "reports/pdf/TPDFMaker.h"

#include <QDateTime>

TPDFInfo::TPDFInfo(TPDFMaker *owner, int objectId) : TPDFObject(owner, objectId) {}

QByteArray TPDFInfo::HexTextString(const QString &text)
{
    if (text.isEmpty())
        return "<>";
    QByteArray utf16;
    utf16.reserve(2 + text.size() * 2);
    // A byte-order mark comes first, then each UTF-16 code unit with its high byte first, so "A"
    // gives "<FEFF0041>".
    utf16.append(char(0xFE)).append(char(0xFF));
    for (QChar c : text)
        utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return '<' + utf16.toHex().toUpper() + '>';
}

QByteArray TPDFInfo::GetBodyString() const
{
    QByteArray s("<<\r\n/CreationDate (D:");
    // The date is the one set by EndDoc before it writes the objects; no time-zone part is added.
    s += FOwner->CreationDate().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    s += ")\r\n/Creator " + HexTextString(FOwner->Creator());
    s += "\r\n/Producer (VesukoPDF10)";
    s += "\r\n/Author " + HexTextString(FOwner->Author());
    s += "\r\n/Title " + HexTextString(FOwner->Title());
    s += "\r\n/Subject " + HexTextString(FOwner->Subject());
    s += "\r\n>>\r\n";
    return s;
}
