#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>

// Code page 932 (Windows Japanese) conversion through glibc iconv "CP932".
// The mapping is exact: a character without a CP932 code is never approximated; the caller
// decides what stands in its place.
class Cp932Codec
{
public:
    // Bytes to emit for one UTF-16 unit that CP932 cannot represent. Surrogate pairs reach it
    // as two separate units.
    using Substitute = std::function<QByteArray(char16_t unit)>;

    // Converts text; each unmappable unit is replaced by substitute(unit).
    // Never fails; sets *lossless (when given) to false if any unit was substituted.
    static QByteArray encode(QStringView text, const Substitute &substitute, bool *lossless = nullptr);

    // Converts text with a fixed replacement byte sequence for unmappable units.
    static QByteArray encode(QStringView text, QByteArrayView replacement = "?", bool *lossless = nullptr);

    // True when every unit of text has an exact CP932 code.
    static bool canEncode(QStringView text);

    // Converts CP932 bytes to text. Invalid or truncated sequences become U+FFFD, one per byte.
    static QString decode(QByteArrayView bytes);

    // True for a first byte of a double-byte CP932 character.
    static bool isLeadByte(unsigned char b)
    {
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    }

    // Longest prefix of bytes, at most maxBytes long, that does not end inside a double-byte
    // character (used when a text field has a fixed size).
    static qsizetype safePrefixLength(QByteArrayView bytes, qsizetype maxBytes);
};
