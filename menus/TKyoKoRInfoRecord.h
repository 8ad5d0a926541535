#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Tag 1 of a set-menu export file: one food of the set menu with its servings, base weight and
// memo (texts UTF-16LE). 131184 bytes.
struct TKyoKoRInfoRecord
{
    static constexpr int Size = 131184;
    static constexpr int NameField = 84;
    static constexpr int NameChars = 41;
    static constexpr int MemoField = 131072;
    static constexpr int MemoChars = 65535;

    qint32 Ko = 0;
    qint32 Sort = 0;
    qint32 Code = 0;
    QString Name;
    qint32 Ninzu = 0;
    double kijun = 0;
    QString Memo;

    QByteArray toBytes() const;
    // *ok false when the bytes are not one record or the base weight is not a finite number.
    static TKyoKoRInfoRecord fromBytes(QByteArrayView bytes, bool *ok);
};
