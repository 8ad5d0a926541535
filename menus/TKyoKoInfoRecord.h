#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Tag 0 of a set-menu export file: the set menu's code and name (UTF-16LE). 88 bytes.
struct TKyoKoInfoRecord
{
    static constexpr int Size = 88;
    static constexpr int NameField = 84;
    static constexpr int NameChars = 41;

    qint32 Code = 0;
    QString Name;

    QByteArray toBytes() const;
    // *ok false when the bytes are not exactly one record.
    static TKyoKoInfoRecord fromBytes(QByteArrayView bytes, bool *ok);
};
