/*
 * Writes and reads the person export file: a header followed by a stream of records, each preceded
 * by one tag byte, with a fixed size for each tag. toBytes() lays the records out in a fixed order
 * from the object's fields. readFile() loads a file and passes its bytes to parse(). parse()
 * resets the object, checks the header and walks every tag. It then decodes each record into the
 * fields and counts persons, personal values and diaries, and finally calls check() for the rules
 * that span records. Every refusal goes through refuse(), which keeps a user message and a detail
 * and returns false.
 */
#include "diaries/TPDataExportFile.h"

#include "core/VTMessages.h"
#include "documents/TVTFileType.h"
#include "documents/VTDocumentRules.h"
#include "documents/VTExportFileReader.h"
#include "documents/VTImportServices.h"
#include "documents/VTRecordReader.h"
#include "documents/VTRecordWriter.h"
#include "menus/VTUtf16Field.h"

#include <QSet>
#include <QtEndian>

#include <cmath>

using namespace TDiaryRecords;

namespace {

// These values are written and read as the tag byte, and parse() maps each one to its record size.
enum Tag : quint8 { tagPerson = 0, tagData = 1, tagIB = 2, tagIS = 3, tagDiary = 4, tagDay = 5, tagDish = 6, tagLine = 7,
                    tagZai = 8, tagTan = 9 };

void putByte(QByteArray &b, int offset, bool v)
{
    // A flag takes one byte, 1 for true and 0 for false; reading treats any nonzero byte as true.
    b[offset] = v ? char(1) : char(0);
}

void putFloat(QByteArray &b, int offset, float v)
{
    // Single precision, little-endian; the age is the only field stored this way.
    qToLittleEndian(v, b.data() + offset);
}

float getFloat(QByteArrayView b, int offset)
{
    return qFromLittleEndian<float>(b.data() + offset);
}

// A code-page-932 field holds its NUL inside; a UTF-16 field a NUL code unit.
bool terminated8(QByteArrayView rec, int offset, int size)
{
    // True when the field lies inside the record and holds at least one NUL byte anywhere within
    // it.
    return rec.size() >= offset + size && rec.sliced(offset, size).contains('\0');
}

bool terminated16(QByteArrayView rec, int offset, int size)
{
    if (rec.size() < offset + size)
        return false;
    // Scans code units in steps of two from offset, so a zero byte pair that straddles two units
    // does not count, and a field of odd size ignores its last byte.
    for (int i = offset; i + 1 < offset + size; i += 2)
        if (rec[i] == 0 && rec[i + 1] == 0)
            return true;
    return false;
}

bool finite(std::initializer_list<double> values)
{
    // Lets check() refuse the personal values when any one of them is not finite.
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

QByteArray TPDataExportFile::personRecord(qint32 code, const QString &name)
{
    VTRecordWriter w(PersonSize);
    w.putInt32(0, code);
    QByteArray b = w.bytes();
    // The name goes into a UTF-16 field of 84 bytes at offset 4, limited to 41 characters.
    VTUtf16Field::put(b, 4, 84, 41, name);
    return b;
}

QByteArray TPDataExportFile::dataRecord(qint32 person, const PData &d)
{
    VTRecordWriter w(DataSize);
    w.putInt32(0, person);
    w.putDouble(16, d.Tall);
    w.putDouble(24, d.Weight);
    w.putInt32(131108, d.NutritionType);
    w.putDouble(131112, d.GoalWeight);
    w.putInt32(131120, d.CalcType);
    w.putDouble(131128, d.BMS);
    w.putDouble(131136, d.IncWeight);
    w.putDouble(131152, d.StoreUp);
    w.putDouble(131160, d.Activity);
    w.putInt32(131168, d.IBPercent);
    // The single bytes and the float are placed into the block after the writer is done, at
    // offsets that none of the writer's calls above touch.
    QByteArray b = w.bytes();
    putByte(b, 4, d.UserOriginal);
    putFloat(b, 8, float(d.Age));
    // Sex, pregnancy and activity level are single unsigned bytes, so only the low eight bits of
    // each value are kept.
    b[12] = char(quint8(d.Sex));
    putByte(b, 13, d.mens);
    b[14] = char(quint8(d.Preg));
    b[32] = char(quint8(d.ActivityLevel));
    // The memo spans offsets 34 to 131105 and holds at most 65535 characters.
    VTUtf16Field::put(b, 34, 131072, 65535, d.memo);
    putByte(b, 131106, d.SetConst);
    putByte(b, 131124, d.SetBMS);
    putByte(b, 131144, d.SetStoreUp);
    return b;
}

QByteArray TPDataExportFile::ibRecord(qint32 person, const TIBEntry &e)
{
    VTRecordWriter w(IBSize);
    w.putInt32(0, person);
    w.putDouble(16, e.EAR);
    w.putDouble(24, e.RDA);
    w.putDouble(32, e.AI);
    w.putDouble(40, e.UL);
    w.putDouble(48, e.DG);
    w.putDouble(56, e.GoalUL);
    QByteArray b = w.bytes();
    // The nutrient name takes 12 bytes at offset 4, at most 5 characters.
    VTUtf16Field::put(b, 4, 12, 5, e.Nutrition);
    return b;
}

QByteArray TPDataExportFile::isRecord(qint32 person, const TISEntry &e)
{
    VTRecordWriter w(ISSize);
    w.putInt32(0, person);
    w.putDouble(16, e.IBase);
    w.putDouble(24, e.ILimit);
    QByteArray b = w.bytes();
    VTUtf16Field::put(b, 4, 12, 5, e.Nutrition);
    return b;
}

QByteArray TPDataExportFile::toBytes() const
{
    // Records follow the header in one fixed order: person, personal values when present, intake
    // standards, intake limits, the diary when present, then day menus, dishes, ingredient lines,
    // ingredients and units.
    QByteArray out = header.toBytes();
    out.append(char(tagPerson));
    out.append(personRecord(Code, Name));
    if (hasData) {
        out.append(char(tagData));
        out.append(dataRecord(Code, data));
    }
    for (const TIBEntry &e : ib) {
        out.append(char(tagIB));
        out.append(ibRecord(Code, e));
    }
    for (const TISEntry &e : is) {
        out.append(char(tagIS));
        out.append(isRecord(Code, e));
    }
    if (hasDiary) {
        out.append(char(tagDiary));
        out.append(diary.toBytes());
    }
    for (const TDKoInfoRecord &d : days) {
        out.append(char(tagDay));
        out.append(d.toBytes());
    }
    for (const TDRInfoRecord &d : dishes) {
        out.append(char(tagDish));
        out.append(d.toBytes());
    }
    for (const TDRDataRecord &l : lines) {
        out.append(char(tagLine));
        out.append(l.toBytes());
    }
    for (const TZaiRecord &z : zai) {
        out.append(char(tagZai));
        out.append(z.toBytes());
    }
    for (const TtanRecord &t : tan) {
        out.append(char(tagTan));
        out.append(t.toBytes());
    }
    return out;
}

bool TPDataExportFile::refuse(const QString &message, const QString &detail)
{
    // message is the text shown to the user and detail says what exactly was refused; both stay
    // set after the call.
    m_message = message;
    m_error = detail;
    return false;
}

bool TPDataExportFile::readFile(const QString &path)
{
    QByteArray bytes;
    QString why;
    // A file that cannot be read is refused with the same message as a file that is not ours, with
    // the read error as the detail.
    if (!VTExportFileReader::readBytes(path, &bytes, &why))
        return refuse(VTMessages::Msg41, why);
    return parse(bytes);
}

bool TPDataExportFile::parse(const QByteArray &bytes)
{
    *this = TPDataExportFile();
    QString why;
    // Older and newer versions each get their own message; any other header problem is reported as
    // not ours.
    switch (VTImportServices::CheckExportHeader(bytes, &header, &why)) {
    case VTImportServices::hcOk:
        break;
    case VTImportServices::hcOlderVersion:
        return refuse(VTMessages::Msg49, why);
    case VTImportServices::hcNewerVersion:
        return refuse(VTMessages::Msg50, why);
    case VTImportServices::hcNotOurs:
        return refuse(VTMessages::Msg41, why);
    }
    const QString bad = VTMessages::Msg41;
    // Only a person document is accepted.
    if (header.type != ftParson)
        return refuse(bad, QStringLiteral("a document of type %1, not a person").arg(header.type));

    // Every byte must be a known tag followed by its whole record: a person file carries nothing else.
    const QMap<quint8, int> sizes{{tagPerson, PersonSize}, {tagData, DataSize},        {tagIB, IBSize},
                                  {tagIS, ISSize},         {tagDiary, TDiaryRecord::Size}, {tagDay, TDKoInfoRecord::Size},
                                  {tagDish, TDRInfoRecord::Size}, {tagLine, TDRDataRecord::Size},
                                  {tagZai, TZaiRecord::Size}, {tagTan, TtanRecord::Size}};
    qsizetype pos = VTExportHeader::Size;
    // Example: a day record whose tag sits at byte p takes that tag plus 16 bytes, so the next tag
    // must sit at p + 17; a tag with fewer bytes left after it than its size is refused as cut
    // short.
    while (pos < bytes.size()) {
        const quint8 tag = quint8(bytes.at(pos));
        if (!sizes.contains(tag))
            return refuse(bad, QStringLiteral("byte %1 is not a record tag (%2)").arg(pos).arg(tag));
        if (bytes.size() - pos - 1 < sizes.value(tag))
            return refuse(bad, QStringLiteral("the record of tag %1 at byte %2 is cut short").arg(tag).arg(pos));
        pos += 1 + sizes.value(tag);
    }
    // The reader is given the same size table, so it splits the records just as the walk above
    // checked them.
    VTExportFileReader reader(sizes);
    if (!reader.parse(bytes))
        return refuse(bad, reader.error());

    // These counts cover the whole file and are judged after the loop, so a repeated record is
    // refused even though it has already overwritten the earlier one.
    int persons = 0, dataRows = 0, diaries = 0;
    for (const VTExportFileReader::Record &r : reader.records()) {
        const QByteArrayView b(r.bytes);
        bool ok = true;
        // Returns refuse()'s false, so each case can return it directly.
        auto unterminated = [&](const char *field) {
            return refuse(bad, QStringLiteral("the %1 of the record at byte %2 has no end").arg(QLatin1String(field)).arg(r.offset - 1));
        };
        switch (r.tag) {
        case tagPerson: {
            // A text field without its terminator refuses the whole file before any value of the
            // record is taken.
            if (!terminated16(b, 4, 84))
                return unterminated("name");
            VTRecordReader rd(b);
            Code = rd.int32(0);
            Name = VTUtf16Field::get(b, 4, 84);
            ++persons;
            break;
        }
        case tagData: {
            if (!terminated16(b, 34, 131072))
                return unterminated("memo");
            VTRecordReader rd(b);
            const qint32 owner = rd.int32(0);
            // Personal values, intake standards and intake limits must name the file's person, and
            // exactly one person record must come before them in the file.
            if (owner != Code || persons != 1)
                return refuse(bad, QStringLiteral("personal values of person %1 in the file of person %2").arg(owner).arg(Code));
            PData &d = data;
            d.UserOriginal = b[4] != 0;
            d.Age = getFloat(b, 8);
            d.Sex = quint8(b[12]);
            d.mens = b[13] != 0;
            d.Preg = quint8(b[14]);
            d.Tall = rd.float64(16);
            d.Weight = rd.float64(24);
            d.ActivityLevel = quint8(b[32]);
            d.memo = VTUtf16Field::get(b, 34, 131072);
            d.SetConst = b[131106] != 0;
            d.NutritionType = rd.int32(131108);
            d.GoalWeight = rd.float64(131112);
            d.CalcType = rd.int32(131120);
            d.SetBMS = b[131124] != 0;
            d.BMS = rd.float64(131128);
            d.IncWeight = rd.float64(131136);
            d.SetStoreUp = b[131144] != 0;
            d.StoreUp = rd.float64(131152);
            d.Activity = rd.float64(131160);
            d.IBPercent = rd.int32(131168);
            // The age is read as a float outside the reader, so its finiteness is checked on its
            // own.
            ok = !rd.failed() && !rd.sawNonFinite() && std::isfinite(d.Age);
            hasData = true;
            ++dataRows;
            break;
        }
        case tagIB: {
            if (!terminated16(b, 4, 12))
                return unterminated("nutrient name");
            VTRecordReader rd(b);
            if (rd.int32(0) != Code || persons != 1)
                return refuse(bad, QStringLiteral("an intake standard of another person"));
            TIBEntry e;
            e.Nutrition = VTUtf16Field::get(b, 4, 12);
            e.EAR = rd.float64(16);
            e.RDA = rd.float64(24);
            e.AI = rd.float64(32);
            e.UL = rd.float64(40);
            e.DG = rd.float64(48);
            e.GoalUL = rd.float64(56);
            ok = !rd.failed() && !rd.sawNonFinite();
            ib.append(e);
            break;
        }
        case tagIS: {
            if (!terminated16(b, 4, 12))
                return unterminated("nutrient name");
            VTRecordReader rd(b);
            if (rd.int32(0) != Code || persons != 1)
                return refuse(bad, QStringLiteral("an intake limit of another person"));
            TISEntry e;
            e.Nutrition = VTUtf16Field::get(b, 4, 12);
            e.IBase = rd.float64(16);
            e.ILimit = rd.float64(24);
            ok = !rd.failed() && !rd.sawNonFinite();
            is.append(e);
            break;
        }
        case tagDiary:
            if (!terminated8(b, 4, 42))
                return unterminated("diary name");
            // The diary's fromBytes sets ok itself; only its name field is checked here for a NUL
            // first.
            diary = TDiaryRecord::fromBytes(b, &ok);
            hasDiary = true;
            ++diaries;
            break;
        case tagDay:
            // A day record holds no text, so it goes straight to fromBytes.
            days.append(TDKoInfoRecord::fromBytes(b, &ok));
            break;
        case tagDish:
            if (!terminated8(b, 20, 44) || !terminated8(b, 68, 65536))
                return unterminated("dish name or memo");
            dishes.append(TDRInfoRecord::fromBytes(b, &ok));
            break;
        case tagLine:
            if (!terminated8(b, 24, 6) || !terminated8(b, 30, 56))
                return unterminated("ingredient code or name");
            lines.append(TDRDataRecord::fromBytes(b, &ok));
            break;
        case tagZai:
            // An ingredient record holds its code in 12 bytes at 0 and its name in 256 bytes at
            // 16.
            if (!terminated8(b, 0, 12) || !terminated8(b, 16, 256))
                return unterminated("ingredient code or name");
            zai.append(TZaiRecord::fromBytes(b, &ok));
            break;
        case tagTan:
            tan.append(TtanRecord::fromBytes(b, &ok));
            break;
        }
        // This one check after the switch covers every tag, since each case has set ok.
        if (!ok)
            return refuse(bad, QStringLiteral("the record of tag %1 at byte %2 holds a value that is not a number")
                                   .arg(r.tag).arg(r.offset - 1));
    }
    // A file must carry exactly one person, at most one set of personal values and at most one
    // diary.
    if (persons != 1)
        return refuse(bad, QStringLiteral("the file carries %1 persons, not one").arg(persons));
    if (dataRows > 1)
        return refuse(bad, QStringLiteral("the file carries %1 sets of personal values").arg(dataRows));
    if (diaries > 1)
        return refuse(bad, QStringLiteral("the file carries %1 diaries").arg(diaries));
    return check();
}

bool TPDataExportFile::check()
{
    const QString bad = VTMessages::Msg41;
    QString why;
    // The name length is counted in UTF-16 units and capped at 41, the same limit the written
    // field uses.
    if (Name.trimmed().isEmpty())
        return refuse(bad, QStringLiteral("the person has no name"));
    if (Name.size() > 41)
        return refuse(bad, QStringLiteral("the person's name is longer than 41 characters"));
    if (hasData) {
        const PData &d = data;
        // Non-finite values are also refused with the negative-number message; the other fields
        // only need to be finite.
        if (!finite({d.Age, d.Tall, d.Weight, d.GoalWeight, d.BMS, d.IncWeight, d.StoreUp, d.Activity}) || d.Age < 0
            || d.Tall < 0 || d.Weight < 0 || d.IBPercent < 0)
            return refuse(bad, QStringLiteral("the personal values hold a negative number"));
    }
    QSet<QString> seen;
    // A nutrient may appear once among the standards and once among the limits, because seen is
    // cleared between the two loops.
    for (const TIBEntry &e : std::as_const(ib)) {
        if (e.Nutrition.isEmpty() || seen.contains(e.Nutrition))
            return refuse(bad, QStringLiteral("intake standard \"%1\" is empty or carried twice").arg(e.Nutrition));
        seen.insert(e.Nutrition);
    }
    seen.clear();
    for (const TISEntry &e : std::as_const(is)) {
        if (e.Nutrition.isEmpty() || seen.contains(e.Nutrition))
            return refuse(bad, QStringLiteral("intake limit \"%1\" is empty or carried twice").arg(e.Nutrition));
        seen.insert(e.Nutrition);
    }
    // Day menus, dishes and lines need the diary record; ingredients and units do not.
    if (!hasDiary && (!days.isEmpty() || !dishes.isEmpty() || !lines.isEmpty()))
        return refuse(bad, QStringLiteral("day menus without their diary"));
    if (hasDiary) {
        VTDocumentRules::Document d;
        d.what = QStringLiteral("diary");
        d.name = diary.Name;
        // An empty diary name skips the name rules.
        if (!diary.Name.isEmpty() && !VTDocumentRules::checkName(d, &why))
            return refuse(bad, why);
    }
    QSet<qint32> dayCodes;
    QSet<qint64> dates;
    for (const TDKoInfoRecord &d : std::as_const(days)) {
        const QDateTime when = fromSerial(d.Day);
        // Each day must belong to the file's diary, have a code of 1 or more that appears once,
        // and carry a date that fromSerial accepts and no other day shares.
        if (d.Code != diary.Code)
            return refuse(bad, QStringLiteral("day menu %1 belongs to diary %2, not to %3").arg(d.Ko).arg(d.Code).arg(diary.Code));
        if (d.Ko < 1 || dayCodes.contains(d.Ko))
            return refuse(bad, QStringLiteral("day menu %1 has no code of its own").arg(d.Ko));
        if (!when.isValid())
            return refuse(bad, QStringLiteral("day menu %1 has no valid date").arg(d.Ko));
        // Dates are compared by Julian day, so two serials on the same date with different times
        // still clash.
        if (dates.contains(when.date().toJulianDay()))
            return refuse(bad, QStringLiteral("the date %1 has two day menus").arg(when.date().toString(Qt::ISODate)));
        dayCodes.insert(d.Ko);
        dates.insert(when.date().toJulianDay());
    }
    QSet<QPair<qint32, qint32>> dishKeys;
    QSet<QString> dishMealKeys;
    for (const TDRInfoRecord &r : std::as_const(dishes)) {
        // A dish must point at a day read above; dish codes are unique within a day, not across
        // the file.
        if (r.Code != diary.Code || !dayCodes.contains(r.Ko))
            return refuse(bad, QStringLiteral("dish %1 belongs to no day menu of the file").arg(r.Ry));
        if (r.Ry < 1 || dishKeys.contains({r.Ko, r.Ry}))
            return refuse(bad, QStringLiteral("dish %1 of day menu %2 has no code of its own").arg(r.Ry).arg(r.Ko));
        if (r.Meal < 1)
            return refuse(bad, QStringLiteral("dish %1 has no meal slot").arg(r.Ry));
        dishKeys.insert({r.Ko, r.Ry});
        // The key joins day, dish and meal: day 3, dish 2, meal 1 gives "3/2/1". Lines are matched
        // against it later, so a line whose meal differs from its dish's meal is refused.
        dishMealKeys.insert(QStringLiteral("%1/%2/%3").arg(r.Ko).arg(r.Ry).arg(r.Meal));
        QList<double> amounts;
        // Every line is scanned for each dish; its amounts are added as Syoumi then Junbi, in
        // pairs, for the document rules.
        for (const TDRDataRecord &l : std::as_const(lines))
            if (l.Ko == r.Ko && l.Ry == r.Ry)
                amounts << l.Syoumi << l.Junbi;
        VTDocumentRules::Document dish;
        dish.what = QStringLiteral("dish");
        dish.name = r.Name;
        dish.servings = r.Ninzu;
        dish.amounts = amounts;
        if (!VTDocumentRules::check(dish, &why))
            return refuse(bad, why);
    }
    QSet<qint32> ingredients;
    // Each ingredient number may appear once; the units and lines below must each name one of
    // them.
    for (const TZaiRecord &z : std::as_const(zai)) {
        if (ingredients.contains(z.PecNo))
            return refuse(bad, QStringLiteral("ingredient %1 is carried twice").arg(z.PecNo));
        ingredients.insert(z.PecNo);
    }
    QSet<QPair<qint32, qint32>> units;
    for (const TtanRecord &t : std::as_const(tan)) {
        if (units.contains({t.PecNo, t.TanCd}))
            return refuse(bad, QStringLiteral("unit %1 of ingredient %2 is carried twice").arg(t.TanCd).arg(t.PecNo));
        if (!ingredients.contains(t.PecNo))
            return refuse(bad, QStringLiteral("unit %1 of ingredient %2, which the file does not carry").arg(t.TanCd).arg(t.PecNo));
        // Written as !(x > 0), so a weight that is not a number is refused along with zero and
        // negative weights.
        if (!(t.jyuuryou > 0))
            return refuse(bad, QStringLiteral("unit %1 of ingredient %2 weighs nothing").arg(t.TanCd).arg(t.PecNo));
        units.insert({t.PecNo, t.TanCd});
    }
    for (const TDRDataRecord &l : std::as_const(lines)) {
        // A line must match the diary code and a dish with the same day, dish and meal, and must
        // name an ingredient the file carries.
        if (l.Code != diary.Code || !dishMealKeys.contains(QStringLiteral("%1/%2/%3").arg(l.Ko).arg(l.Ry).arg(l.Meal)))
            return refuse(bad, QStringLiteral("a line names dish %1 of day menu %2, which the file does not carry").arg(l.Ry).arg(l.Ko));
        if (!ingredients.contains(l.PecNo))
            return refuse(bad, QStringLiteral("a line names ingredient %1, which the file does not carry").arg(l.PecNo));
    }
    return true;
}
