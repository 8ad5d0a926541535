#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// The diary records of the person export file: text in code page 932 ended by a NUL inside its
// field, integers little-endian, dates as day serials (days since 30 December 1899, the time as the
// fraction). fromBytes() reads untrusted bytes: *ok is false when the record is short or a number is
// not finite.
namespace TDiaryRecords {

// Day serial of a date-time and back; an invalid date-time for a serial that is not finite or lies
// outside the years 1..9999.
double toSerial(const QDateTime &when);
QDateTime fromSerial(double serial);

// Tag 4: the diary.
struct TDiaryRecord
{
    static constexpr int Size = 56;
    qint32 Code = 0;
    QString Name;          // at most 41 bytes
    double SelectDay = 0;  // day serial
    QByteArray toBytes() const;
    static TDiaryRecord fromBytes(QByteArrayView bytes, bool *ok);
};

// Tag 5: one day menu.
struct TDKoInfoRecord
{
    static constexpr int Size = 16;
    qint32 Code = 0; // diary
    qint32 Ko = 0;   // day menu
    double Day = 0;  // day serial
    QByteArray toBytes() const;
    static TDKoInfoRecord fromBytes(QByteArrayView bytes, bool *ok);
};

// Tag 6: one dish of a day menu.
struct TDRInfoRecord
{
    static constexpr int Size = 65604;
    qint32 Code = 0; // diary
    qint32 Ko = 0;
    qint32 Sort = 0;
    qint32 Ry = 0;   // dish code
    qint32 Meal = 0;
    QString Name;    // at most 41 bytes
    qint32 Ninzu = 0;
    QString memo;    // at most 65535 bytes
    QByteArray toBytes() const;
    static TDRInfoRecord fromBytes(QByteArrayView bytes, bool *ok);
};

// Tag 7: one ingredient line, in grams.
struct TDRDataRecord
{
    static constexpr int Size = 112;
    qint32 Code = 0; // diary
    qint32 Ko = 0;
    qint32 Ry = 0;
    qint32 Meal = 0;
    qint16 Sort = 0;
    qint32 PecNo = 0;
    QString ZCode; // at most 5 bytes
    QString ZName; // at most 55 bytes
    double Syoumi = 0;
    double Junbi = 0;
    qint16 Tanni = 1;
    QByteArray toBytes() const;
    static TDRDataRecord fromBytes(QByteArrayView bytes, bool *ok);
};

} // namespace TDiaryRecords
