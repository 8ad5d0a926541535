#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Tag 3 of an export file: one unit row of an ingredient written as tag 2. 56 bytes.
struct TtanRecord
{
    static constexpr int Size = 56;

    QString ZCode;   // 12-byte field
    qint32 PecNo = 0;
    qint32 TanCd = 0;
    qint32 jun = 0;
    QString Name;    // 24-byte field
    double jyuuryou = 0;

    QByteArray toBytes() const;
    // *ok false when the bytes are not exactly one record or the weight is not finite.
    static TtanRecord fromBytes(QByteArrayView bytes, bool *ok);
};
