/*
 * Converts the 88-byte tag-0 record. Code is a 32-bit integer at offset 0, and Name is UTF-16 in
 * 84 bytes from offset 4, cut to at most 41 characters on writing.
 */
#include "menus/TKyoKoInfoRecord.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"
#include "menus/VTUtf16Field.h"

QByteArray TKyoKoInfoRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    QByteArray b = w.bytes();
    VTUtf16Field::put(b, 4, NameField, NameChars, Name);
    return b;
}

TKyoKoInfoRecord TKyoKoInfoRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TKyoKoInfoRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Name = VTUtf16Field::get(bytes, 4, NameField);
    if (ok)
        *ok = bytes.size() == Size && !rd.failed();
    return r;
}
