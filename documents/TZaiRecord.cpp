/*
 * Turns one ingredient record into its fixed 824-byte layout and back again. Field offsets are
 * fixed: a 12-byte code at 0, an int at 12, a 256-byte name at 16, and four doubles from 272. The
 * 62 nutrient doubles fill 304 to 800, followed by three doubles at 800, 808 and 816.
 */
#include "documents/TZaiRecord.h"

#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"

QByteArray TZaiRecord::toBytes() const
{
    VTRecordWriter w(Size);
    w.putText(0, 12, ZCode);
    w.putInt32(12, PecNo);
    w.putText(16, 256, Name);
    w.putDouble(272, DS);
    w.putDouble(280, tou_cd);
    w.putDouble(288, zin_cd);
    w.putDouble(296, syou_cd);
    for (int i = 0; i < NutritionCount; ++i)
        w.putDouble(304 + 8 * i, Nutrition[size_t(i)]);
    w.putDouble(800, ref);
    w.putDouble(808, wca);
    w.putDouble(816, Mancd);
    return w.bytes();
}

TZaiRecord TZaiRecord::fromBytes(QByteArrayView bytes, bool *ok)
{
    TZaiRecord z;
    VTRecordReader r(bytes);
    z.ZCode = r.text(0, 12);
    z.PecNo = r.int32(12);
    z.Name = r.text(16, 256);
    z.DS = r.float64(272);
    z.tou_cd = r.float64(280);
    z.zin_cd = r.float64(288);
    z.syou_cd = r.float64(296);
    for (int i = 0; i < NutritionCount; ++i)
        z.Nutrition[size_t(i)] = r.float64(304 + 8 * i);
    z.ref = r.float64(800);
    z.wca = r.float64(808);
    z.Mancd = r.float64(816);
    // Every field is read even when ok ends false; ok needs exactly 824 bytes, no failed read and
    // only finite numbers.
    if (ok)
        *ok = bytes.size() == Size && !r.failed() && !r.sawNonFinite();
    return z;
}
