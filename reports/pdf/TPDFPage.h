#pragma once

#include "reports/pdf/TPDFObject.h"

class TPDFContents;
class TPDFPages;

// One page; its content stream is created with it and takes the next object number.
class TPDFPage : public TPDFObject
{
public:
    TPDFPage(TPDFMaker *owner, int objectId);
    QByteArray GetBodyString() const override;

    TPDFContents *Contents() const { return FContents; }
    void SetParent(TPDFPages *parent) { FParent = parent; }

private:
    TPDFContents *FContents;
    TPDFPages *FParent = nullptr;
};
