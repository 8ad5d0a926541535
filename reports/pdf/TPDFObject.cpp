/*
 * Base of the numbered PDF objects. GetObjectString wraps the subclass body in the object header
 * and trailer, and Reference gives the indirect reference, both with generation 0.
 */
#include "reports/pdf/TPDFObject.h"

#include "reports/pdf/TPDFNumber.h"

TPDFObject::TPDFObject(TPDFMaker *owner, int objectId) : FOwner(owner), FObjectID(objectId) {}

TPDFObject::~TPDFObject() = default;

QByteArray TPDFObject::GetBodyString() const
{
    return {};
}

QByteArray TPDFObject::GetObjectString() const
{
    QByteArray s;
    TPDFNumber::appendInt(s, FObjectID);
    s += " 0 obj\r\n";
    s += GetBodyString();
    s += "endobj\r\n";
    return s;
}

QByteArray TPDFObject::Reference() const
{
    QByteArray s;
    TPDFNumber::appendInt(s, FObjectID);
    s += " 0 R";
    return s;
}
