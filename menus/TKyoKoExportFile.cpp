/*
 * Writes and reads the set-menu export format. After the header, each record is a one-byte tag
 * followed by a body whose fixed size the tag selects. parse clears every field, checks the
 * header, cuts the bytes into records with VTExportFileReader and decodes each by its tag. It then
 * runs check, which ties foods, lines and ingredients together and applies the same document rules
 * as entry. Every failure ends in refuse with a message, and the fields then hold what was read so
 * far.
 */
#include "menus/TKyoKoExportFile.h"

#include "documents/VTDocumentRules.h"

#include "core/VTMessages.h"
#include "documents/TVTFileType.h"
#include "documents/VTExportFileReader.h"
#include "documents/VTImportServices.h"
#include "menus/VTUtf16Field.h"

#include <QSet>

namespace {
enum Tag : quint8 { tagInfo = 0, tagFood = 1, tagLine = 2, tagZai = 3, tagTan = 4 };

// The body size for each tag, which the reader uses to cut the records. toBytes writes bodies of
// these same sizes.
QMap<quint8, int> recordSizes()
{
    return {{tagInfo, TKyoKoInfoRecord::Size}, {tagFood, TKyoKoRInfoRecord::Size}, {tagLine, TKyoSDataRecord::Size},
            {tagZai, TZaiRecord::Size}, {tagTan, TtanRecord::Size}};
}

// Ingredient and unit records are defined in code page 932; a writer that put UTF-16 into every text
// field shows itself in the food number, which begins with a digit.
TZaiRecord zaiFromBytes(QByteArrayView bytes, bool *ok)
{
    TZaiRecord z = TZaiRecord::fromBytes(bytes, ok);
    // Only a full-size record is re-read. When its first 12 bytes, the food number, look like
    // UTF-16, the number is read again from offset 0 and the name from offset 16 of the same
    // bytes.
    if (bytes.size() == TZaiRecord::Size && VTUtf16Field::looksLikeUtf16(bytes.first(12))) {
        z.ZCode = VTUtf16Field::get(bytes, 0, 12);
        z.Name = VTUtf16Field::get(bytes, 16, 256);
    }
    return z;
}

TtanRecord tanFromBytes(QByteArrayView bytes, bool *ok)
{
    TtanRecord t = TtanRecord::fromBytes(bytes, ok);
    // The same for a unit record, whose name is read again from offset 24.
    if (bytes.size() == TtanRecord::Size && VTUtf16Field::looksLikeUtf16(bytes.first(12))) {
        t.ZCode = VTUtf16Field::get(bytes, 0, 12);
        t.Name = VTUtf16Field::get(bytes, 24, 24);
    }
    return t;
}
} // namespace

QByteArray TKyoKoExportFile::toBytes() const
{
    QByteArray out = header.toBytes();
    // Each record costs one tag byte plus its body. The info record is always written, even when
    // hasInfo is false.
    out.reserve(out.size() + 1 + TKyoKoInfoRecord::Size + foods.size() * (1 + TKyoKoRInfoRecord::Size)
                + lines.size() * (1 + TKyoSDataRecord::Size) + zai.size() * (1 + TZaiRecord::Size)
                + tan.size() * (1 + TtanRecord::Size));
    out.append(char(tagInfo));
    out.append(info.toBytes());
    for (const TKyoKoRInfoRecord &f : foods) {
        out.append(char(tagFood));
        out.append(f.toBytes());
    }
    for (const TKyoSDataRecord &l : lines) {
        out.append(char(tagLine));
        out.append(l.toBytes());
    }
    appendIngredients(out, zai, tan, char(tagZai), char(tagTan));
    return out;
}

bool TKyoKoExportFile::readFile(const QString &path)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes))
        return false;
    return parse(bytes);
}

bool TKyoKoExportFile::parse(const QByteArray &bytes)
{
    // Every field is reset first, so a failed parse never leaves records of an earlier file mixed
    // in.
    clearRefusal();
    hasInfo = false;
    info = TKyoKoInfoRecord();
    foods.clear();
    lines.clear();
    zai.clear();
    tan.clear();

    if (!checkHeader(bytes, &header, ftKyoMenu, QStringLiteral("a set menu")))
        return false;

    VTExportFileReader reader(recordSizes());
    if (!reader.parse(bytes))
        return refuse(rfNotASetMenuFile, reader.error());
    for (const VTExportFileReader::Record &r : reader.records()) {
        bool ok = false;
        switch (r.tag) {
        case tagInfo:
            info = TKyoKoInfoRecord::fromBytes(r.bytes, &ok);
            hasInfo = true;
            break;
        case tagFood:
            foods.append(TKyoKoRInfoRecord::fromBytes(r.bytes, &ok));
            break;
        case tagLine:
            lines.append(TKyoSDataRecord::fromBytes(r.bytes, &ok));
            break;
        case tagZai:
            zai.append(zaiFromBytes(r.bytes, &ok));
            break;
        case tagTan:
            tan.append(tanFromBytes(r.bytes, &ok));
            break;
        }
        if (!ok)
            return refuse(rfNotASetMenuFile, QStringLiteral("record of tag %1 at byte %2 holds a value that is not a number")
                                                 .arg(r.tag).arg(r.offset - 1));
    }
    return check();
}

bool TKyoKoExportFile::check()
{
    // A food or line of another set menu, or a line of no food, would silently drop out of the paste.
    const qint32 setMenu = hasInfo ? info.Code : (foods.isEmpty() ? 0 : foods.first().Ko);
    QSet<QPair<qint32, qint32>> foodKeys;
    for (const TKyoKoRInfoRecord &f : std::as_const(foods)) {
        if (f.Ko != setMenu)
            return refuse(rfNotASetMenuFile,
                          QStringLiteral("food %1 belongs to set menu %2, not to %3").arg(f.Code).arg(f.Ko).arg(setMenu));
        // Code 0 is the root of the set menu's foods: such a food could never be shown.
        if (f.Code < 1)
            return refuse(rfNotASetMenuFile, QStringLiteral("a food has the code %1").arg(f.Code));
        // The keys are Ko and code pairs, although every Ko equals the owner by this point. The
        // lines are looked up by the same pair.
        if (foodKeys.contains({f.Ko, f.Code}))
            return refuse(rfNotASetMenuFile, QStringLiteral("food %1 is carried twice").arg(f.Code));
        foodKeys.insert({f.Ko, f.Code});
    }
    QSet<qint32> ingredients;
    QString why;
    // Besides checking the ingredient and unit records, this fills the set of PecNo values that
    // the lines may name.
    if (!VTImportServices::CheckIngredientRecords(zai, tan, &ingredients, &why))
        return refuse(rfNotASetMenuFile, why);
    for (const TKyoSDataRecord &l : std::as_const(lines)) {
        if (!foodKeys.contains({l.Ko, l.Ry}))
            return refuse(rfNotASetMenuFile, QStringLiteral("a line names food %1 of set menu %2, which the file does not carry")
                                                 .arg(l.Ry).arg(l.Ko));
        if (!ingredients.contains(l.PecNo))
            return refuse(rfNotASetMenuFile, QStringLiteral("a line names ingredient %1, which the file does not carry").arg(l.PecNo));
    }
    // What entry refuses is refused here too.
    if (hasInfo && !VTDocumentRules::check(VTDocumentRules::setMenu(info.Name), &why))
        return refuse(rfNotASetMenuFile, why);
    // A food's amounts are the Syoumi and Junbi of its lines, added in pairs. Lines are matched by
    // Ry alone because each line's Ko was already tied to a food of the owner.
    for (const TKyoKoRInfoRecord &f : std::as_const(foods)) {
        QList<double> amounts;
        for (const TKyoSDataRecord &l : std::as_const(lines))
            if (l.Ry == f.Code)
                amounts << l.Syoumi << l.Junbi;
        if (!VTDocumentRules::check(VTDocumentRules::setMenuFood(f.Name, f.Ninzu, f.kijun, amounts), &why))
            return refuse(rfNotASetMenuFile, why);
    }
    return true;
}
