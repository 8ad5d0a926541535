#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QSqlQuery;

// Tag 1 of a food or dish export file: one ingredient line, amounts in grams. 104 bytes.
struct TRDataRecord
{
    static constexpr int Size = 104;
    static constexpr int ZCodeField = 6;
    static constexpr int ZNameField = 56;

    qint32 Code = 0;
    qint16 Sort = 0;
    qint32 PecNo = 0;
    QString ZCode;
    QString ZName;
    double Syoumi = 0;
    double Junbi = 0;
    qint16 Tanni = 1;

    QByteArray toBytes() const;
    // *ok false when the bytes are not one record or an amount is not a finite number.
    static TRDataRecord fromBytes(QByteArrayView bytes, bool *ok);

    // A stored line as export files carry it: amounts turned into grams, the amount to prepare from the
    // refuse and cooking ratios. The row's columns are sort_no, Z_code, PecNo, the food's name, Syoumi,
    // tan_m.jyuuryou, Zmst.Ref and Zmst.Wca, in that order.
    static TRDataRecord fromStoredLine(qint32 code, const QSqlQuery &row);
};
