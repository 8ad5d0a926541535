/*
 * Converts the 168-byte tag-2 ingredient line. Ko and Ry are at offsets 0 and 4, Sort is a 16-bit
 * value at 8 and PecNo is at 12. ZCode from 16 and ZName from 28 are UTF-16, Syoumi and Junbi are
 * doubles at 144 and 152, and Tanni is a 16-bit value at 160. Reading sets *ok only for a
 * full-size record with no failed or non-finite reads.
 */
#include "menus/TKyoSDataRecord.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"
#include "menus/VTUtf16Field.h"

QByteArray TKyoSDataRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Ko);
    w.putInt32(4, Ry);
    w.putInt16(8, Sort);
    w.putInt32(12, PecNo);
    w.putDouble(144, Syoumi);
    w.putDouble(152, Junbi);
    w.putInt16(160, Tanni);
    QByteArray b = w.bytes();
    VTUtf16Field::put(b, 16, ZCodeField, ZCodeChars, ZCode);
    VTUtf16Field::put(b, 28, ZNameField, ZNameChars, ZName);
    return b;
}

TKyoSDataRecord TKyoSDataRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TKyoSDataRecord r;
    VTRecordReader rd(bytes);
    r.Ko = rd.int32(0);
    r.Ry = rd.int32(4);
    r.Sort = rd.int16(8);
    r.PecNo = rd.int32(12);
    r.ZCode = VTUtf16Field::get(bytes, 16, ZCodeField);
    r.ZName = VTUtf16Field::get(bytes, 28, ZNameField);
    r.Syoumi = rd.float64(144);
    r.Junbi = rd.float64(152);
    r.Tanni = rd.int16(160);
    if (ok)
        *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}
