/*
 * Reads and writes NUL-terminated UTF-16LE text in fixed-size byte fields of a record. put fits
 * the text, zero-fills the whole field and writes one unit per character. get stops at the first
 * zero unit or at the end of the field.
 */
#include "menus/VTUtf16Field.h"

#include <QtEndian>

#include <cstring>

QString VTUtf16Field::fitted(const QString &text, int maxChars)
{
    QString t = text;
    // A NUL inside the text would end it early on reading; it cannot be part of a stored text.
    const qsizetype nul = t.indexOf(QChar(u'\0'));
    if (nul >= 0)
        t.truncate(nul);
    if (maxChars < 0)
        maxChars = 0;
    if (t.size() > maxChars) {
        qsizetype n = maxChars;
        // Cutting between a high and a low surrogate would leave half a pair, so the high one goes
        // too. Example: with maxChars 41 and a pair at indexes 40 and 41, 40 characters are kept.
        if (n > 0 && t.at(n - 1).isHighSurrogate())
            --n;
        t.truncate(n);
    }
    return t;
}

void VTUtf16Field::put(QByteArray &record, int offset, int fieldBytes, int maxChars, const QString &text)
{
    if (offset < 0 || fieldBytes < 2 || qsizetype(offset) + fieldBytes > record.size())
        return;
    // One unit is kept free for the terminator, so an 84-byte field holds at most 41 characters.
    const QString t = fitted(text, qMin(maxChars, fieldBytes / 2 - 1));
    char *field = record.data() + offset;
    std::memset(field, 0, size_t(fieldBytes));
    for (qsizetype i = 0; i < t.size(); ++i)
        qToLittleEndian<quint16>(t.at(i).unicode(), field + 2 * i);
}

QString VTUtf16Field::get(QByteArrayView record, int offset, int fieldBytes)
{
    if (offset < 0 || fieldBytes < 0 || qsizetype(offset) + fieldBytes > record.size())
        return QString();
    const char *field = record.data() + offset;
    QString out;
    // An odd last byte is ignored.
    for (int i = 0; i + 1 < fieldBytes; i += 2) {
        const char16_t u = qFromLittleEndian<quint16>(field + i);
        if (u == 0)
            break;
        out.append(QChar(u));
    }
    return out;
}

bool VTUtf16Field::looksLikeUtf16(QByteArrayView field)
{
    if (field.size() < 4)
        return false;
    auto asciiUnit = [&](qsizetype i) {
        const auto lo = quint8(field[i]);
        return lo != 0 && lo < 0x80 && field[i + 1] == '\0';
    };
    // Only the first two units are checked, and each must be a nonzero ASCII byte followed by a
    // zero byte.
    return asciiUnit(0) && asciiUnit(2);
}
