#pragma once

#include "reports/pdf/TPDFObject.h"

class TPDFPages;

// The document catalog; creating it creates the page tree with the writer's page size.
class TPDFCatalog : public TPDFObject
{
public:
    TPDFCatalog(TPDFMaker *owner, int objectId);
    QByteArray GetBodyString() const override;
    TPDFPages *Pages() const { return FPagesObject; }

private:
    TPDFPages *FPagesObject;
};
