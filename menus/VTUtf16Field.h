#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text fields of the set-menu export file: UTF-16LE code units, ended by a NUL unit inside the
// field and zero-filled after it. Writing cuts a text that is too long at a character boundary (a
// surrogate pair is never split) and never writes past the field; reading stops at the first NUL
// unit or at the end of the field, whichever comes first.
class VTUtf16Field
{
public:
    // Writes at most maxChars code units of text (and never more than the field holds with its
    // NUL) into record at offset; the rest of the field becomes zero. Offsets outside the record
    // are ignored.
    static void put(QByteArray &record, int offset, int fieldBytes, int maxChars, const QString &text);
    // The text of a field; an empty text when the field lies outside the record.
    static QString get(QByteArrayView record, int offset, int fieldBytes);
    // The code units put() would keep of text for a field of maxChars characters.
    static QString fitted(const QString &text, int maxChars);
    // True when a field defined in code page 932 was written as UTF-16LE instead: its first two code
    // units are characters of the ASCII range (a food number is five digits), so its second and
    // fourth bytes are 0 where code page 932 text of two or more characters has none.
    static bool looksLikeUtf16(QByteArrayView field);
};
