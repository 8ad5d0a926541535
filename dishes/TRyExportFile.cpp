/*
 * Builds and reads food and dish export files: a header, then tagged fixed-size records holding
 * the information, the lines, the ingredients and the units. Reading checks the header and splits
 * the records by the size of each tag. It then decodes every record and checks that each line's
 * ingredient is carried and that the food passes the rules entry applies. The first problem
 * refuses the file with a detail and a user message.
 */
#include "dishes/TRyExportFile.h"

#include "documents/VTDocumentRules.h"

#include "core/VTMessages.h"
#include "documents/TVTFileType.h"
#include "documents/VTExportFileReader.h"
#include "documents/VTImportServices.h"

#include <QSet>

#include <cmath>

namespace {
enum Tag : quint8 { tagInfo = 0, tagLine = 1, tagZai = 2, tagTan = 3 };

// Each tag's record length, so the reader can step from one tag byte to the next record.
QMap<quint8, int> recordSizes()
{
    return {{tagInfo, TRInfoRecord::Size}, {tagLine, TRDataRecord::Size}, {tagZai, TZaiRecord::Size},
            {tagTan, TtanRecord::Size}};
}
} // namespace

QByteArray TRyExportFile::toBytes() const
{
    QByteArray out = header.toBytes();
    // Each record costs one tag byte plus its size. Reserving the total up front avoids regrowing
    // the array for large files.
    out.reserve(out.size() + 1 + TRInfoRecord::Size + lines.size() * (1 + TRDataRecord::Size)
                + zai.size() * (1 + TZaiRecord::Size) + tan.size() * (1 + TtanRecord::Size));
    out.append(char(tagInfo));
    out.append(info.toBytes());
    for (const TRDataRecord &l : lines) {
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

// Older and newer versions have their own messages, and every other refusal reads as "not a food
// file".
QString TRyExportFile::refusalMessage() const
{
    switch (m_refusal) {
    case rfNone: return QString();
    case rfOlderVersion: return VTMessages::Msg49;
    case rfNewerVersion: return VTMessages::Msg50;
    case rfNotAFoodFile: break;
    }
    return VTMessages::Msg41;
}

bool TRyExportFile::refuse(Refusal why, const QString &detail)
{
    m_refusal = why;
    m_error = detail;
    return false;
}

bool TRyExportFile::readFile(const QString &path)
{
    QByteArray bytes;
    QString why;
    if (!VTExportFileReader::readBytes(path, &bytes, &why))
        return refuse(rfNotAFoodFile, why);
    return parse(bytes);
}

bool TRyExportFile::parse(const QByteArray &bytes)
{
    // Everything is reset first, so a second parse on the same object never mixes in records of
    // the previous file.
    m_refusal = rfNone;
    m_error.clear();
    hasInfo = false;
    info = TRInfoRecord();
    lines.clear();
    zai.clear();
    tan.clear();

    QString why;
    switch (VTImportServices::CheckExportHeader(bytes, &header, &why)) {
    case VTImportServices::hcOk:
        break;
    case VTImportServices::hcOlderVersion:
        return refuse(rfOlderVersion, why);
    case VTImportServices::hcNewerVersion:
        return refuse(rfNewerVersion, why);
    case VTImportServices::hcNotOurs:
        return refuse(rfNotAFoodFile, why);
    }
    // Only foods and dishes are accepted; a header of any other type is refused before any record
    // is read.
    if (header.type != ftKyoCook && header.type != ftCook)
        return refuse(rfNotAFoodFile, QStringLiteral("a document of type %1, not a food").arg(header.type));

    VTExportFileReader reader(recordSizes());
    if (!reader.parse(bytes))
        return refuse(rfNotAFoodFile, reader.error());
    for (const VTExportFileReader::Record &r : reader.records()) {
        bool ok = false;
        switch (r.tag) {
        case tagInfo:
            info = TRInfoRecord::fromBytes(r.bytes, &ok);
            // A repeated information record replaces the earlier one.
            hasInfo = true;
            break;
        case tagLine:
            lines.append(TRDataRecord::fromBytes(r.bytes, &ok));
            break;
        case tagZai:
            zai.append(TZaiRecord::fromBytes(r.bytes, &ok));
            break;
        case tagTan:
            tan.append(TtanRecord::fromBytes(r.bytes, &ok));
            break;
        }
        if (!ok)
            return refuse(rfNotAFoodFile, QStringLiteral("record of tag %1 at byte %2 holds a value that is not a number")
                                              .arg(r.tag).arg(r.offset - 1));
    }
    return check();
}

bool TRyExportFile::check()
{
    QSet<qint32> ingredients;
    QString why;
    if (!VTImportServices::CheckIngredientRecords(zai, tan, &ingredients, &why))
        return refuse(rfNotAFoodFile, why);
    QList<double> amounts;
    for (const TRDataRecord &l : std::as_const(lines)) {
        // Example: a line naming PecNo 7, when the ingredient records carry only 3 and 5, refuses
        // the whole file.
        if (!ingredients.contains(l.PecNo))
            return refuse(rfNotAFoodFile, QStringLiteral("a line names ingredient %1, which the file does not carry").arg(l.PecNo));
        // Both amounts of every line go to the document rules, together with the name, servings
        // and base weight.
        amounts << l.Syoumi << l.Junbi;
    }
    // What entry refuses is refused here too (a file without its information record has no servings).
    if (!VTDocumentRules::check(VTDocumentRules::food(info.Name, info.Ninzu, info.kijun, amounts), &why))
        return refuse(rfNotAFoodFile, why);
    return true;
}
