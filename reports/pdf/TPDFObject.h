#pragma once

#include <QByteArray>

class TPDFMaker;

// A numbered indirect object of the document. Objects are created through
// TPDFMaker::NewObject, which numbers them in creation order and owns them.
class TPDFObject
{
public:
    TPDFObject(TPDFMaker *owner, int objectId);
    virtual ~TPDFObject();
    TPDFObject(const TPDFObject &) = delete;
    TPDFObject &operator=(const TPDFObject &) = delete;

    int ObjectID() const { return FObjectID; }

    // The object's body: the text between "n 0 obj" and "endobj".
    virtual QByteArray GetBodyString() const;

    // "n 0 obj", the body and "endobj", each line ended by CR LF.
    QByteArray GetObjectString() const;

    // "n 0 R"
    QByteArray Reference() const;

protected:
    TPDFMaker *FOwner;
    int FObjectID;
};
