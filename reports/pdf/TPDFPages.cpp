/*
 * Builds the page tree: AddPage creates each page through the owner, records it as a kid and links
 * it back, and the body lists the kids, their count and one shared media box.
 */
#include "reports/pdf/TPDFPages.h"

#include "reports/pdf/TPDFMaker.h"
#include "reports/pdf/TPDFNumber.h"
#include "reports/pdf/TPDFPage.h"

TPDFPages::TPDFPages(TPDFMaker *owner, int objectId) : TPDFObject(owner, objectId) {}

QByteArray TPDFPages::GetBodyString() const
{
    QByteArray s("<<\r\n/Kids ");
    s += FKids.GetArrayString();
    s += "\r\n/Count ";
    TPDFNumber::appendInt(s, FKids.Count());
    s += "\r\n/Type /Pages\r\n/MediaBox [ 0 0 ";
    TPDFNumber::appendInt(s, FWidth);
    s += ' ';
    TPDFNumber::appendInt(s, FHeight);
    s += " ]\r\n>>\r\n";
    return s;
}

TPDFPage *TPDFPages::AddPage()
{
    TPDFPage *page = FOwner->NewObject<TPDFPage>();
    FKids.AddItem(page);
    page->SetParent(this);
    return page;
}

TPDFPage *TPDFPages::GetKids(int index) const
{
    // The cast holds because only AddPage fills the kids, always with a TPDFPage; a bad index
    // throws from GetItem.
    return static_cast<TPDFPage *>(FKids.GetItem(index));
}

void TPDFPages::SetWidth(int value)
{
    if (value > 0)
        FWidth = value;
}

void TPDFPages::SetHeight(int value)
{
    if (value > 0)
        FHeight = value;
}
