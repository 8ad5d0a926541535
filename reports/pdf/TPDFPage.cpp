#include "reports/pdf/TPDFPage.h"

#include "reports/pdf/TPDFContents.h"
#include "reports/pdf/TPDFMaker.h"
#include "reports/pdf/TPDFPages.h"

TPDFPage::TPDFPage(TPDFMaker *owner, int objectId)
    : TPDFObject(owner, objectId), FContents(owner->NewObject<TPDFContents>())
{
}

QByteArray TPDFPage::GetBodyString() const
{
    QByteArray s("<<\r\n/Type /Page\r\n/Parent ");
    s += FParent ? FParent->Reference() : QByteArray("0 0 R");
    s += "\r\n/Resources <<\r\n/Font <<\r\n";
    // Every page names every font of the document: the list is complete only at the end.
    s += FOwner->FontResources();
    s += ">>\r\n/ProcSet [ /PDF /Text ]\r\n>>\r\n/Contents ";
    s += FContents->Reference();
    s += "\r\n>>\r\n";
    return s;
}
