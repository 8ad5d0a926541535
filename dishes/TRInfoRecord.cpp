/*
 * Writes and reads the 65600-byte header record: the code at 0, a 42-byte name at 4, servings at
 * 48, the base weight at 56, and a 65536-byte memo from 64 that fills the record to its end.
 */
#include "dishes/TRInfoRecord.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"

QByteArray TRInfoRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    w.putText(4, NameField, Name);
    w.putInt32(48, Ninzu);
    w.putDouble(56, kijun);
    w.putText(64, MemoField, Memo);
    return w.bytes();
}

TRInfoRecord TRInfoRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TRInfoRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Name = rd.text(4, NameField);
    r.Ninzu = rd.int32(48);
    r.kijun = rd.float64(56);
    r.Memo = rd.text(64, MemoField);
    if (ok)
        *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}
