#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Tag 2 of a set-menu export file: one ingredient line of a food, amounts in grams (unit 1), texts
// UTF-16LE. 168 bytes.
struct TKyoSDataRecord
{
    static constexpr int Size = 168;
    static constexpr int ZCodeField = 12;
    static constexpr int ZCodeChars = 5;
    static constexpr int ZNameField = 116;
    static constexpr int ZNameChars = 55;

    qint32 Ko = 0;
    qint32 Ry = 0;
    qint16 Sort = 0;
    qint32 PecNo = 0;
    QString ZCode;
    QString ZName;
    double Syoumi = 0;
    double Junbi = 0;
    qint16 Tanni = 1;

    QByteArray toBytes() const;
    // *ok false when the bytes are not one record or an amount is not a finite number.
    static TKyoSDataRecord fromBytes(QByteArrayView bytes, bool *ok);
};
