#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The records of a menu export file (".VTM", type 3). Texts are code page 932, ended by a NUL inside
// their field and zero-filled; numbers little-endian. fromBytes() reads untrusted bytes: a text field
// is never read past its end, and *ok is false when the bytes are not exactly one record or a double
// is not a finite number.

// Tag 0: the menu's code and name. 48 bytes.
struct TKoInfoRecord
{
    static constexpr int Size = 48;
    static constexpr int NameField = 42;

    qint32 Code = 0;
    QString Name;

    QByteArray toBytes() const;
    static TKoInfoRecord fromBytes(QByteArrayView bytes, bool *ok);
};

// Tag 1: one dish of the menu, in its meal slot, with servings and memo. 65600 bytes.
struct TKoRInfoRecord
{
    static constexpr int Size = 65600;
    static constexpr int NameField = 44;
    static constexpr int NameBytes = 41; // the text the name field holds, without its terminator
    static constexpr int MemoField = 65536;

    qint32 Ko = 0;
    qint32 Sort = 0;
    qint32 Code = 0;
    qint32 Meal = 0;
    QString Name;
    qint32 Ninzu = 0;
    QString Memo;

    QByteArray toBytes() const;
    static TKoRInfoRecord fromBytes(QByteArrayView bytes, bool *ok);
};

// Tag 2: one ingredient line of a dish, amounts in grams (unit 1). 112 bytes.
struct TKoDataRecord
{
    static constexpr int Size = 112;
    static constexpr int ZCodeField = 6;
    static constexpr int ZNameField = 56;

    qint32 Ko = 0;
    qint32 Ry = 0;
    qint32 Meal = 0;
    qint16 Sort = 0;
    qint32 PecNo = 0;
    QString ZCode;
    QString ZName;
    double Syoumi = 0;
    double Junbi = 0;
    qint16 Tanni = 1;

    QByteArray toBytes() const;
    static TKoDataRecord fromBytes(QByteArrayView bytes, bool *ok);
};
