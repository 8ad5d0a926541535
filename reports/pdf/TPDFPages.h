#pragma once

#include "reports/pdf/TPDFObject.h"
#include "reports/pdf/TPDFObjectList.h"

class TPDFPage;

// The page tree: every page of the document, and the media box they share.
class TPDFPages : public TPDFObject
{
public:
    TPDFPages(TPDFMaker *owner, int objectId);
    QByteArray GetBodyString() const override;

    // Creates a page (with its content stream) at the end of the kids.
    TPDFPage *AddPage();

    TPDFPage *GetKids(int index) const;
    int KidsCount() const { return FKids.Count(); }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Values of 0 or less are ignored.
    void SetWidth(int value);
    void SetHeight(int value);

private:
    TPDFObjectList FKids;
    int FWidth = 0;
    int FHeight = 0;
};
