/*
 * Converts a tag-1 food record. Ko, Sort and Code are integers at offsets 0, 4 and 8, servings are
 * at 96, the base weight is a double at 104, and the name at 12 and memo at 112 are UTF-16 fields.
 * Reading sets *ok only for a full-size record with no failed or non-finite reads.
 */
#include "menus/TKyoKoRInfoRecord.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"
#include "menus/VTUtf16Field.h"

QByteArray TKyoKoRInfoRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Ko);
    w.putInt32(4, Sort);
    w.putInt32(8, Code);
    w.putInt32(96, Ninzu);
    w.putDouble(104, kijun);
    QByteArray b = w.bytes();
    VTUtf16Field::put(b, 12, NameField, NameChars, Name);
    VTUtf16Field::put(b, 112, MemoField, MemoChars, Memo);
    return b;
}

TKyoKoRInfoRecord TKyoKoRInfoRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TKyoKoRInfoRecord r;
    VTRecordReader rd(bytes);
    r.Ko = rd.int32(0);
    r.Sort = rd.int32(4);
    r.Code = rd.int32(8);
    r.Name = VTUtf16Field::get(bytes, 12, NameField);
    r.Ninzu = rd.int32(96);
    r.kijun = rd.float64(104);
    r.Memo = VTUtf16Field::get(bytes, 112, MemoField);
    if (ok)
        *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}
