/*
 * Converts the diary records of the export file to and from fixed-size byte blocks, and converts
 * dates to and from day serials. Each toBytes() creates a writer of the record's Size and puts
 * each field at a fixed offset. The matching fromBytes() reads the same offsets back. It then sets
 * *ok only when the block is exactly Size bytes long, the reader reported no failure and it read
 * no non-finite double.
 */
#include "diaries/TDiaryRecords.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"

#include <cmath>

namespace TDiaryRecords {

namespace {
// Day 0 of the serial scale; toSerial and fromSerial both count from it.
const QDate kEpoch(1899, 12, 30);
}

double toSerial(const QDateTime &when)
{
    // An invalid date-time maps to 0, which is the same serial as 30 December 1899 at midnight.
    if (!when.isValid())
        return 0;
    // Example: 1 January 1900 at 06:00 is 2 days after the epoch with a fraction of 0.25, giving
    // 2.25.
    const qint64 days = kEpoch.daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + fraction;
}

QDateTime fromSerial(double serial)
{
    // Years 1..9999: what a date field of the database holds.
    if (!std::isfinite(serial) || serial < -693593.0 || serial > 2958466.0)
        return QDateTime();
    // Floor, not truncation, keeps the fraction positive for negative serials: -0.25 becomes day
    // -1 at 18:00, that is 29 December 1899.
    const double whole = std::floor(serial);
    const QDate d = kEpoch.addDays(qint64(whole));
    const int msecs = int(std::llround((serial - whole) * 86400000.0));
    QDateTime t(d, QTime(0, 0));
    // A fraction that rounds up to a whole day, such as 5.9999999999, is held at 23:59:59 of the
    // same day instead of rolling over into the next.
    return t.addMSecs(qMin(msecs, 86400000 - 1000));
}

QByteArray TDiaryRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    // Name fills 42 bytes from offset 4, so the double starts at 48 and the record ends at 56, its
    // Size.
    w.putText(4, 42, Name);
    w.putDouble(48, SelectDay);
    return w.bytes();
}

TDiaryRecord TDiaryRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TDiaryRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Name = rd.text(4, 42);
    r.SelectDay = rd.float64(48);
    *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}

QByteArray TDKoInfoRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    w.putInt32(4, Ko);
    w.putDouble(8, Day);
    return w.bytes();
}

TDKoInfoRecord TDKoInfoRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TDKoInfoRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Ko = rd.int32(4);
    r.Day = rd.float64(8);
    *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}

QByteArray TDRInfoRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    w.putInt32(4, Ko);
    w.putInt32(8, Sort);
    w.putInt32(12, Ry);
    w.putInt32(16, Meal);
    w.putText(20, 42, Name);
    w.putInt32(64, Ninzu);
    // The memo fills 65536 bytes from 68, which brings the record to 65604 bytes.
    w.putText(68, 65536, memo);
    return w.bytes();
}

TDRInfoRecord TDRInfoRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TDRInfoRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Ko = rd.int32(4);
    r.Sort = rd.int32(8);
    r.Ry = rd.int32(12);
    r.Meal = rd.int32(16);
    r.Name = rd.text(20, 44);
    r.Ninzu = rd.int32(64);
    r.memo = rd.text(68, 65536);
    *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}

QByteArray TDRDataRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putInt32(0, Code);
    w.putInt32(4, Ko);
    w.putInt32(8, Ry);
    w.putInt32(12, Meal);
    // Sort is 16-bit at 16; bytes 18 and 19 are left as the writer holds them, and PecNo starts at
    // 20.
    w.putInt16(16, Sort);
    w.putInt32(20, PecNo);
    w.putText(24, 6, ZCode);
    w.putText(30, 56, ZName);
    w.putDouble(88, Syoumi);
    w.putDouble(96, Junbi);
    // Tanni is 16-bit at 104; the bytes after it, up to Size 112, are not written.
    w.putInt16(104, Tanni);
    return w.bytes();
}

TDRDataRecord TDRDataRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TDRDataRecord r;
    VTRecordReader rd(bytes);
    r.Code = rd.int32(0);
    r.Ko = rd.int32(4);
    r.Ry = rd.int32(8);
    r.Meal = rd.int32(12);
    r.Sort = rd.int16(16);
    r.PecNo = rd.int32(20);
    r.ZCode = rd.text(24, 6);
    r.ZName = rd.text(30, 56);
    r.Syoumi = rd.float64(88);
    r.Junbi = rd.float64(96);
    r.Tanni = rd.int16(104);
    *ok = bytes.size() == Size && !rd.failed() && !rd.sawNonFinite();
    return r;
}

} // namespace TDiaryRecords
