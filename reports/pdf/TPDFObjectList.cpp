/*
 * Stores object pointers in order and writes them as an array of indirect references.
 */
#include "reports/pdf/TPDFObjectList.h"

#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFObject.h"

int TPDFObjectList::AddItem(TPDFObject *item)
{
    if (!item)
        return -1;
    FItems.append(item);
    return int(FItems.size()) - 1;
}

TPDFObject *TPDFObjectList::GetItem(int index) const
{
    if (index < 0 || index >= FItems.size())
        throw TPDFException(QStringLiteral("Internel Error Invalid Index %1").arg(index));
    return FItems.at(index);
}

QByteArray TPDFObjectList::GetArrayString() const
{
    QByteArray s("[");
    // Every reference gets a trailing blank: items 3 and 5 give "[3 0 R 5 0 R ]", and no items
    // give "[]".
    for (const TPDFObject *item : FItems)
        s += item->Reference() + ' ';
    s += ']';
    return s;
}
