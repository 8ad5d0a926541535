#pragma once

#include "reports/pdf/TPDFObject.h"

// The document information dictionary.
class TPDFInfo : public TPDFObject
{
public:
    TPDFInfo(TPDFMaker *owner, int objectId);
    QByteArray GetBodyString() const override;

    // A text string as a hexadecimal string: UTF-16BE with its byte-order mark, so any
    // character survives; an empty text gives "<>".
    static QByteArray HexTextString(const QString &text);
};
