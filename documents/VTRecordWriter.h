#pragma once

#include <QByteArray>
#include <QString>

// Builds one fixed-size record of an export file: zero-filled, little-endian numbers, text fields in
// code page 932 ended by a NUL inside the field. A value that would not fit its field is cut, never
// written past it: text at a character boundary (never half a double-byte character), with the NUL
// always inside the field. Offsets outside the record are ignored.
class VTRecordWriter
{
public:
    explicit VTRecordWriter(int size);

    void putInt16(int offset, qint16 value);
    void putInt32(int offset, qint32 value);
    void putDouble(int offset, double value);
    // Writes at most fieldSize - 1 bytes of the text and leaves the rest of the field zero.
    void putText(int offset, int fieldSize, const QString &text);

    const QByteArray &bytes() const { return m_bytes; }

    // The bytes a text field of fieldSize holds for text, without the terminator and filler.
    static QByteArray fieldText(const QString &text, int fieldSize);

private:
    bool fits(int offset, int length) const;
    QByteArray m_bytes;
};
