#pragma once

#include "reports/pdf/TPDFFontDef.h"

// A composite font: the text is mapped through a CMap to the CIDs of its descendant.
class TPDFType0FontDef : public TPDFFontDef
{
public:
    QByteArray DetailString() const override;
    const QByteArray &Encoding() const { return FEncoding; }

protected:
    TPDFType0FontDef() = default;

    QByteArray FEncoding;
};
