#pragma once

#include <QByteArray>
#include <QList>

class TPDFObject;

// An ordered list of objects that it does not own.
class TPDFObjectList
{
public:
    // Appends item and returns its index; a null item is not appended and gives -1.
    int AddItem(TPDFObject *item);

    // Throws TPDFException "Internel Error Invalid Index n" when index is out of range.
    TPDFObject *GetItem(int index) const;

    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

    // "[", "n 0 R " for each item, "]".
    QByteArray GetArrayString() const;

private:
    QList<TPDFObject *> FItems;
};
