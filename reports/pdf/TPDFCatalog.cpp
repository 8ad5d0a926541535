/*
 * Writes the document catalog that points at the page tree; the tree is created with the catalog
 * and given the writer's page size at once.
 */
#include "reports/pdf/TPDFCatalog.h"

#include "reports/pdf/TPDFMaker.h"
#include "reports/pdf/TPDFPages.h"

TPDFCatalog::TPDFCatalog(TPDFMaker *owner, int objectId)
    : TPDFObject(owner, objectId), FPagesObject(owner->NewObject<TPDFPages>())
{
    FPagesObject->SetWidth(owner->PageWidth());
    FPagesObject->SetHeight(owner->PageHeight());
}

QByteArray TPDFCatalog::GetBodyString() const
{
    return "<<\r\n/Type /Catalog\r\n/Pages " + FPagesObject->Reference() + "\r\n>>\r\n";
}
