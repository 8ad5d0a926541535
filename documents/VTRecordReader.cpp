/*
 * Decodes little-endian integers, doubles and code page 932 texts out of one record. Every read
 * goes through fits(), so a bad offset returns a zero value and leaves the failed flag set for the
 * caller to check once all fields are read.
 */
#include "documents/VTRecordReader.h"

#include "core/Cp932Codec.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

bool VTRecordReader::fits(int offset, int length)
{
    // Widening to qsizetype before adding keeps offset + length from overflowing int; offset 10
    // with length 4 on a 12-byte record gives 14 > 12 and fails.
    const bool ok = offset >= 0 && length >= 0 && qsizetype(offset) + length <= m_bytes.size();
    if (!ok)
        m_failed = true;
    return ok;
}

qint16 VTRecordReader::int16(int offset)
{
    return fits(offset, 2) ? qFromLittleEndian<qint16>(m_bytes.data() + offset) : qint16(0);
}

qint32 VTRecordReader::int32(int offset)
{
    return fits(offset, 4) ? qFromLittleEndian<qint32>(m_bytes.data() + offset) : 0;
}

double VTRecordReader::float64(int offset)
{
    if (!fits(offset, 8))
        return 0.0;
    const quint64 bits = qFromLittleEndian<quint64>(m_bytes.data() + offset);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v))
        m_nonFinite = true;
    return v;
}

QString VTRecordReader::text(int offset, int fieldSize)
{
    if (!fits(offset, fieldSize))
        return QString();
    const QByteArrayView field = m_bytes.sliced(offset, fieldSize);
    const qsizetype nul = field.indexOf('\0');
    return Cp932Codec::decode(nul < 0 ? field : field.first(nul));
}
