#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Tag 0 of a food or dish export file: the food's header. 65600 bytes.
struct TRInfoRecord
{
    static constexpr int Size = 65600;
    static constexpr int NameField = 42;
    static constexpr int MemoField = 65536;

    qint32 Code = 0;
    QString Name;
    qint32 Ninzu = 0;
    double kijun = 0;
    QString Memo;

    QByteArray toBytes() const;
    // *ok false when the bytes are not one record or the base weight is not a finite number.
    static TRInfoRecord fromBytes(QByteArrayView bytes, bool *ok);
};
