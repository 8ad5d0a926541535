#pragma once

#include <QByteArrayView>
#include <QString>

// Reads the fields of one fixed-size record of an export file. Every read is checked against the
// record's bounds; a read outside them yields 0 or an empty text and marks the reader failed.
// Text fields end at their first NUL or at the end of the field, whichever comes first, so a field
// without a terminator is never read past.
class VTRecordReader
{
public:
    explicit VTRecordReader(QByteArrayView record) : m_bytes(record) {}

    qint16 int16(int offset);
    qint32 int32(int offset);
    double float64(int offset);
    QString text(int offset, int fieldSize);

    bool failed() const { return m_failed; }
    // True when any double read so far was NaN or infinite.
    bool sawNonFinite() const { return m_nonFinite; }

private:
    bool fits(int offset, int length);
    QByteArrayView m_bytes;
    bool m_failed = false;
    bool m_nonFinite = false;
};
