/*
 * Turns one unit record into its fixed 56-byte layout and back. It holds a 12-byte code, three
 * ints at 12, 16 and 20, a 24-byte name at 24, and a double at 48.
 */
#include "documents/TtanRecord.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"

QByteArray TtanRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putText(0, 12, ZCode);
    w.putInt32(12, PecNo);
    w.putInt32(16, TanCd);
    w.putInt32(20, jun);
    w.putText(24, 24, Name);
    w.putDouble(48, jyuuryou);
    return w.bytes();
}

TtanRecord TtanRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TtanRecord t;
    VTRecordReader r(bytes);
    t.ZCode = r.text(0, 12);
    t.PecNo = r.int32(12);
    t.TanCd = r.int32(16);
    t.jun = r.int32(20);
    t.Name = r.text(24, 24);
    t.jyuuryou = r.float64(48);
    if (ok)
        *ok = bytes.size() == Size && !r.failed() && !r.sawNonFinite();
    return t;
}
