/*
 * Writes and reads the 104-byte line record at fixed offsets. It also builds a record from a
 * stored line by turning its amounts into grams.
 */
#include "dishes/TRDataRecord.h"

#include "dishes/AmountRules.h"
#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"

#include <QSqlQuery>

QByteArray TRDataRecord::toBytes() const
{
    // Layout: Code at 0, Sort at 4, PecNo at 8, food number at 12 (6 bytes), name at 18 (56
    // bytes), the two amounts at 80 and 88, and the unit at 96.
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    w.putInt16(4, Sort);
    w.putInt32(8, PecNo);
    w.putText(12, ZCodeField, ZCode);
    w.putText(18, ZNameField, ZName);
    w.putDouble(80, Syoumi);
    w.putDouble(88, Junbi);
    w.putInt16(96, Tanni);
    return w.bytes();
}

TRDataRecord TRDataRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TRDataRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Sort = rd.int16(4);
    r.PecNo = rd.int32(8);
    r.ZCode = rd.text(12, ZCodeField);
    r.ZName = rd.text(18, ZNameField);
    r.Syoumi = rd.float64(80);
    r.Junbi = rd.float64(88);
    r.Tanni = rd.int16(96);
    // ok needs the exact size, a read without failure and finite amounts. The record is returned
    // filled either way.
    if (ok)
        *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}

TRDataRecord TRDataRecord::fromStoredLine(qint32 code, const QSqlQuery &row)
{
    TRDataRecord l;
    l.Code = code;
    l.Sort = qint16(row.value(0).toInt());
    l.ZCode = row.value(1).toString();
    l.PecNo = row.value(2).toInt();
    l.ZName = row.value(3).toString();
    // Example: 2 units of 50 g with Ref 10 and Wca 0 give Syoumi 100 g and Junbi 100 / 0.9 ≈
    // 111.11. Tanni becomes 1 because the amounts are now in grams.
    const double grams = AmountRules::grams(row.value(4).toDouble(), row.value(5).toDouble());
    l.Syoumi = grams;
    l.Junbi = AmountRules::junbi(grams, row.value(6).toDouble(), row.value(7).toDouble());
    l.Tanni = 1;
    return l;
}
