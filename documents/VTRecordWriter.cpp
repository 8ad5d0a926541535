/*
 * Fills a zeroed buffer of fixed size field by field. Each put checks fits() and skips a write
 * outside the buffer without a trace, and texts go through fieldText(), which encodes them, cuts
 * them before any NUL and shortens them to leave room for the terminator.
 */
#include "documents/VTRecordWriter.h"

#include "core/Cp932Codec.h"

#include <QtEndian>

#include <cstring>

// A negative size gives an empty buffer, so every later put is skipped.
VTRecordWriter::VTRecordWriter(int size) : m_bytes(qMax(0, size), '\0') {}

bool VTRecordWriter::fits(int offset, int length) const
{
    return offset >= 0 && length >= 0 && qsizetype(offset) + length <= m_bytes.size();
}

void VTRecordWriter::putInt16(int offset, qint16 value)
{
    if (fits(offset, 2))
        qToLittleEndian<qint16>(value, m_bytes.data() + offset);
}

void VTRecordWriter::putInt32(int offset, qint32 value)
{
    if (fits(offset, 4))
        qToLittleEndian<qint32>(value, m_bytes.data() + offset);
}

void VTRecordWriter::putDouble(int offset, double value)
{
    if (!fits(offset, 8))
        return;
    quint64 bits;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian<quint64>(bits, m_bytes.data() + offset);
}

QByteArray VTRecordWriter::fieldText(const QString &text, int fieldSize)
{
    if (fieldSize <= 1)
        return QByteArray();
    QByteArray encoded = Cp932Codec::encode(text);
    // A NUL inside the text would end it early on reading; it cannot be part of a stored text.
    const qsizetype nul = encoded.indexOf('\0');
    if (nul >= 0)
        encoded.truncate(nul);
    // The cut falls at a character boundary within fieldSize - 1 bytes; with fieldSize 10 at most
    // 9 bytes remain, so the field's last byte stays zero.
    encoded.truncate(Cp932Codec::safePrefixLength(encoded, fieldSize - 1));
    return encoded;
}

void VTRecordWriter::putText(int offset, int fieldSize, const QString &text)
{
    if (!fits(offset, fieldSize))
        return;
    const QByteArray t = fieldText(text, fieldSize);
    std::memset(m_bytes.data() + offset, 0, size_t(fieldSize));
    std::memcpy(m_bytes.data() + offset, t.constData(), size_t(t.size()));
}
