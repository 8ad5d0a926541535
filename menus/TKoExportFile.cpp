/*
 * Turns a menu export into bytes and parses such bytes back, refusing any file whose structure or
 * contents an import could not take. toBytes writes the header, then a tag byte before each
 * record: the menu record, the dishes, the lines, and last the ingredient and unit records through
 * the shared base helper. parse resets every field, checks the header for the menu type, cuts the
 * rest into tagged records of fixed sizes through VTExportFileReader and decodes each by its tag.
 * It ends with check, which ties lines to dishes and ingredients and applies the document rules;
 * each rejection goes through refuse, so refusal() and error() describe it.
 */
#include "menus/TKoExportFile.h"

#include "core/VTMessages.h"
#include "documents/TVTFileType.h"
#include "documents/VTDocumentRules.h"
#include "documents/VTExportFileReader.h"
#include "documents/VTImportServices.h"

#include <QSet>

namespace {
// The byte written before each record; changing a value changes the file format that earlier files
// were written in.
enum Tag : quint8 { tagInfo = 0, tagDish = 1, tagLine = 2, tagZai = 3, tagTan = 4 };

// Pairs each tag with the byte size of its record, so the reader can cut the stream into records.
QMap<quint8, int> recordSizes()
{
    return {{tagInfo, TKoInfoRecord::Size}, {tagDish, TKoRInfoRecord::Size}, {tagLine, TKoDataRecord::Size},
            {tagZai, TZaiRecord::Size}, {tagTan, TtanRecord::Size}};
}
} // namespace

QByteArray TKoExportFile::toBytes() const
{
    QByteArray out = header.toBytes();
    // Header, plus one tag byte and the fixed record size per record: for 2 dishes and 5 lines
    // that is 1 + info size, 2 × (1 + dish size) and 5 × (1 + line size), plus ingredients and
    // units, reserved once so the appends need not grow the buffer step by step.
    out.reserve(out.size() + 1 + TKoInfoRecord::Size + dishes.size() * (1 + TKoRInfoRecord::Size)
                + lines.size() * (1 + TKoDataRecord::Size) + zai.size() * (1 + TZaiRecord::Size)
                + tan.size() * (1 + TtanRecord::Size));
    out.append(char(tagInfo));
    out.append(info.toBytes());
    for (const TKoRInfoRecord &d : dishes) {
        out.append(char(tagDish));
        out.append(d.toBytes());
    }
    for (const TKoDataRecord &l : lines) {
        out.append(char(tagLine));
        out.append(l.toBytes());
    }
    // Ingredients and units go last, after the lines that name them.
    appendIngredients(out, zai, tan, char(tagZai), char(tagTan));
    return out;
}

bool TKoExportFile::readFile(const QString &path)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes))
        return false;
    return parse(bytes);
}

bool TKoExportFile::parse(const QByteArray &bytes)
{
    // Everything is reset first, so no record of an earlier parse is kept alongside this file's
    // records.
    clearRefusal();
    hasInfo = false;
    info = TKoInfoRecord();
    dishes.clear();
    lines.clear();
    zai.clear();
    tan.clear();

    if (!checkHeader(bytes, &header, ftMenu, QStringLiteral("a menu")))
        return false;

    VTExportFileReader reader(recordSizes());
    // A stream the reader cannot cut into records is refused with the reader's own detail.
    if (!reader.parse(bytes))
        return refuse(rfNotAMenuFile, reader.error());
    for (const VTExportFileReader::Record &r : reader.records()) {
        bool ok = false;
        switch (r.tag) {
        case tagInfo:
            info = TKoInfoRecord::fromBytes(r.bytes, &ok);
            // A later menu record overwrites an earlier one; hasInfo only records that one was
            // seen.
            hasInfo = true;
            break;
        case tagDish:
            dishes.append(TKoRInfoRecord::fromBytes(r.bytes, &ok));
            break;
        case tagLine:
            lines.append(TKoDataRecord::fromBytes(r.bytes, &ok));
            break;
        case tagZai:
            zai.append(TZaiRecord::fromBytes(r.bytes, &ok));
            break;
        case tagTan:
            tan.append(TtanRecord::fromBytes(r.bytes, &ok));
            break;
        }
        // No case sets ok for a tag outside the switch, so such a record is refused here as well.
        if (!ok)
            return refuse(rfNotAMenuFile, QStringLiteral("record of tag %1 at byte %2 holds a value that is not a number")
                                              .arg(r.tag).arg(r.offset - 1));
    }
    return check();
}

bool TKoExportFile::check()
{
    // A dish or line of another menu, or a line of no dish, would silently drop out of the paste.
    const qint32 menu = hasInfo ? info.Code : (dishes.isEmpty() ? 0 : dishes.first().Ko);
    QSet<QPair<qint32, qint32>> dishKeys;
    // A line must match menu, dish and slot at once: a line whose Meal differs from its dish's
    // slot is refused even though the dish exists.
    QSet<QPair<QPair<qint32, qint32>, qint32>> dishSlots;
    for (const TKoRInfoRecord &d : std::as_const(dishes)) {
        if (d.Ko != menu)
            return refuse(rfNotAMenuFile, QStringLiteral("dish %1 belongs to menu %2, not to %3").arg(d.Code).arg(d.Ko).arg(menu));
        // Code 0 is the root of the menu's dishes, slot 0 no meal: such a dish could never be shown.
        if (d.Code < 1)
            return refuse(rfNotAMenuFile, QStringLiteral("a dish has the code %1").arg(d.Code));
        if (d.Meal == 0)
            return refuse(rfNotAMenuFile, QStringLiteral("dish %1 is in no meal slot").arg(d.Code));
        // Duplicates are found on (menu, code) only, so one code used in two slots is refused as
        // carried twice.
        if (dishKeys.contains({d.Ko, d.Code}))
            return refuse(rfNotAMenuFile, QStringLiteral("dish %1 is carried twice").arg(d.Code));
        dishKeys.insert({d.Ko, d.Code});
        dishSlots.insert({{d.Ko, d.Code}, d.Meal});
    }
    QSet<qint32> ingredients;
    QString why;
    // Collects the ingredient numbers the file carries, for the line check below, or yields the
    // reason the ingredient and unit records are refused.
    if (!VTImportServices::CheckIngredientRecords(zai, tan, &ingredients, &why))
        return refuse(rfNotAMenuFile, why);
    for (const TKoDataRecord &l : std::as_const(lines)) {
        if (!dishSlots.contains({{l.Ko, l.Ry}, l.Meal}))
            return refuse(rfNotAMenuFile, QStringLiteral("a line names dish %1 in meal slot %2 of menu %3, which the file does not carry")
                                              .arg(l.Ry).arg(l.Meal).arg(l.Ko));
        if (!ingredients.contains(l.PecNo))
            return refuse(rfNotAMenuFile, QStringLiteral("a line names ingredient %1, which the file does not carry").arg(l.PecNo));
    }
    // What entry refuses is refused here too.
    if (hasInfo && !VTDocumentRules::check(VTDocumentRules::menu(info.Name), &why))
        return refuse(rfNotAMenuFile, why);
    // For each dish, both amounts of each of its lines (Syoumi, then Junbi) are gathered in line
    // order and checked with its name and servings; matching on Ry alone suffices because every
    // line was tied to a dish of this menu above.
    for (const TKoRInfoRecord &d : std::as_const(dishes)) {
        QList<double> amounts;
        for (const TKoDataRecord &l : std::as_const(lines))
            if (l.Ry == d.Code)
                amounts << l.Syoumi << l.Junbi;
        if (!VTDocumentRules::check(VTDocumentRules::menuDish(d.Name, d.Ninzu, amounts), &why))
            return refuse(rfNotAMenuFile, why);
    }
    return true;
}
