/*
 * Builds a Document for each kind of document, with the name limits and the optional values that
 * kind has, and checks it against the rules. checkName tests the name one character at a time
 * against code page 932, then its UTF-16 length, then its encoded byte count. check runs checkName
 * first, then servings, base weight and every line amount, and stops at the first rule broken.
 * Each message starts with the kind and the quoted name, and is written only when an error pointer
 * is given.
 */
#include "documents/VTDocumentRules.h"

#include "core/Cp932Codec.h"

#include <cmath>

namespace {

constexpr int kFoodNameBytes = 41;     // food export: 42-byte field with its terminator
constexpr int kSetMenuNameChars = 41;  // set-menu export: 84 bytes of UTF-16 with the terminator
// Far above any amount of one line (a thousand tonnes in grams), far below the values whose grams,
// nutrients and totals would overflow to infinity and print as "inf".
constexpr double kMaxAmount = 1e9;

// Writes the message only when the caller gave a place for it, and returns false so that a broken
// rule ends its check in one statement.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The head of every message, for example food "Rice".
QString describe(const QString &what, const QString &name)
{
    return QStringLiteral("%1 \"%2\"").arg(what, name);
}

} // namespace

// Servings and base weight are both set here, so check tests both of them for a food.
VTDocumentRules::Document VTDocumentRules::food(const QString &name, qint64 servings, double baseWeight,
                                                const QList<double> &amounts)
{
    Document d;
    d.what = QStringLiteral("food");
    d.name = name;
    d.nameBytes = kFoodNameBytes;
    d.servings = servings;
    d.baseWeight = baseWeight;
    d.amounts = amounts;
    return d;
}

// A set menu has no servings, base weight or amounts, so check tests only its name.
VTDocumentRules::Document VTDocumentRules::setMenu(const QString &name)
{
    Document d;
    d.what = QStringLiteral("set menu");
    d.name = name;
    // The byte limit is twice the character limit, 82, so a name of 41 full-width characters
    // passes both tests.
    d.nameBytes = 2 * kSetMenuNameChars;
    d.nameChars = kSetMenuNameChars;
    return d;
}

// No servings and no base weight, so only the name and any amounts are tested.
VTDocumentRules::Document VTDocumentRules::menu(const QString &name)
{
    Document d;
    d.what = QStringLiteral("menu");
    d.name = name;
    d.nameBytes = kFoodNameBytes;
    return d;
}

// Servings are set and the base weight is left unset, so a dish is never tested for one.
VTDocumentRules::Document VTDocumentRules::menuDish(const QString &name, qint64 servings, const QList<double> &amounts)
{
    Document d;
    d.what = QStringLiteral("dish");
    d.name = name;
    d.nameBytes = kFoodNameBytes;
    d.servings = servings;
    d.amounts = amounts;
    return d;
}

// The same values as a food, with the set-menu name limits in place of the 41-byte field.
VTDocumentRules::Document VTDocumentRules::setMenuFood(const QString &name, qint64 servings, double baseWeight,
                                                       const QList<double> &amounts)
{
    Document d = food(name, servings, baseWeight, amounts);
    d.nameBytes = 2 * kSetMenuNameChars;
    d.nameChars = kSetMenuNameChars;
    return d;
}

bool VTDocumentRules::checkName(const Document &d, QString *error)
{
    // The first character code page 932 cannot hold, named with its code point (a pair of surrogates
    // is one character).
    for (qsizetype i = 0; i < d.name.size(); ++i) {
        // A high surrogate with a character after it is taken together with that character as one
        // pair; a high surrogate at the very end is taken alone.
        const qsizetype len = d.name.at(i).isHighSurrogate() && i + 1 < d.name.size() ? 2 : 1;
        const QString ch = d.name.mid(i, len);
        // A NUL character is refused as well, whatever the codec says about it.
        if (!Cp932Codec::canEncode(ch) || d.name.at(i).unicode() == 0) {
            const char32_t cp = len == 2 ? QChar::surrogateToUcs4(d.name.at(i), d.name.at(i + 1)) : d.name.at(i).unicode();
            // The code point prints in upper-case hex padded to at least four digits: 0xE9 prints
            // as U+00E9, and 0x1F600 prints as U+1F600.
            return fail(error, QStringLiteral("%1: the character \"%2\" (U+%3) cannot be stored in an export file")
                                   .arg(describe(d.what, d.name), ch, QString::number(uint(cp), 16).toUpper().rightJustified(4, u'0')));
        }
        // Steps over the second half of a pair; together with the loop's ++i, the index moves on
        // by len.
        i += len - 1;
    }
    // Only set-menu fields have a character limit, and it counts UTF-16 units, so a surrogate pair
    // counts as two.
    if (d.nameChars >= 0 && d.name.size() > d.nameChars)
        return fail(error, QStringLiteral("%1: the name is longer than %2 characters").arg(describe(d.what, d.name)).arg(d.nameChars));
    // The encoded length is tested last. A full-width character takes 2 bytes, so 21 of them (42
    // bytes) are too long for a 41-byte food field.
    const qsizetype bytes = Cp932Codec::encode(d.name).size();
    if (bytes > d.nameBytes)
        return fail(error, QStringLiteral("%1: the name takes %2 bytes, at most %3 fit (a full-width character takes 2)")
                               .arg(describe(d.what, d.name)).arg(bytes).arg(d.nameBytes));
    return true;
}

bool VTDocumentRules::check(const Document &d, QString *error)
{
    if (!checkName(d, error))
        return false;
    // Each value is tested only when the document has it; servings of 0 or below fail.
    if (d.servings && *d.servings < 1)
        return fail(error, QStringLiteral("%1: %2 servings, a whole number of at least 1 is needed")
                               .arg(describe(d.what, d.name)).arg(*d.servings));
    // The test is written as a negation, so NaN fails along with infinity, 0 and negative weights.
    if (d.baseWeight && !(std::isfinite(*d.baseWeight) && *d.baseWeight > 0))
        return fail(error, QStringLiteral("%1: the base weight %2 is not a number above 0")
                               .arg(describe(d.what, d.name)).arg(*d.baseWeight));
    // The negated range test refuses NaN, negatives and values above 1e9; only the first bad
    // amount is reported.
    for (const double a : d.amounts)
        if (!(a >= 0 && a <= kMaxAmount))
            return fail(error, QStringLiteral("%1: the amount %2 is not a number from 0 to 1000000000")
                                   .arg(describe(d.what, d.name)).arg(a));
    return true;
}
