/*
 * Converts the three records of a menu export to and from their fixed-size byte images at fixed
 * offsets, through VTRecordWriter and VTRecordReader. Each fromBytes reads every field first and
 * only then reports *ok. A short or faulty record therefore still comes back filled, and the
 * caller must test ok rather than the fields.
 */
#include "menus/TKoRecords.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"

QByteArray TKoInfoRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    w.putText(4, NameField, Name);
    return w.bytes();
}

TKoInfoRecord TKoInfoRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TKoInfoRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Name = rd.text(4, NameField);
    // *ok is written only when a pointer is given.
    if (ok)
        *ok = bytes.size() == Size && !rd.failed();
    return r;
}

QByteArray TKoRInfoRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Ko);
    w.putInt32(4, Sort);
    w.putInt32(8, Code);
    w.putInt32(12, Meal);
    // At most 41 bytes of text; the rest of the field stays zero.
    w.putText(16, NameBytes + 1, Name);
    w.putInt32(60, Ninzu);
    w.putText(64, MemoField, Memo);
    return w.bytes();
}

TKoRInfoRecord TKoRInfoRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TKoRInfoRecord r;
    VTRecordReader rd(bytes);
    r.Ko = rd.int32(0);
    r.Sort = rd.int32(4);
    r.Code = rd.int32(8);
    r.Meal = rd.int32(12);
    // The read covers the whole 44-byte field at 16..59, which is more than toBytes writes. Ninzu
    // follows at 60.
    r.Name = rd.text(16, NameField);
    r.Ninzu = rd.int32(60);
    r.Memo = rd.text(64, MemoField);
    if (ok)
        *ok = bytes.size() == Size && !rd.failed();
    return r;
}

QByteArray TKoDataRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Ko);
    w.putInt32(4, Ry);
    w.putInt32(8, Meal);
    // Sort takes only 16 bits at 12. Bytes 14–15 are left unwritten, and PecNo starts at 16.
    w.putInt16(12, Sort);
    w.putInt32(16, PecNo);
    w.putText(20, ZCodeField, ZCode);
    w.putText(26, ZNameField, ZName);
    // The name field ends at 82 (26 + 56), so bytes 82–87 are not written before Syoumi.
    w.putDouble(88, Syoumi);
    w.putDouble(96, Junbi);
    w.putInt16(104, Tanni);
    return w.bytes();
}

TKoDataRecord TKoDataRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TKoDataRecord r;
    VTRecordReader rd(bytes);
    r.Ko = rd.int32(0);
    r.Ry = rd.int32(4);
    r.Meal = rd.int32(8);
    r.Sort = rd.int16(12);
    r.PecNo = rd.int32(16);
    r.ZCode = rd.text(20, ZCodeField);
    r.ZName = rd.text(26, ZNameField);
    r.Syoumi = rd.float64(88);
    r.Junbi = rd.float64(96);
    r.Tanni = rd.int16(104);
    if (ok)
        *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}
