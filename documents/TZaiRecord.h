#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Tag 2 of an export file: one ingredient used by the exported document, with its nutrient values in
// the order of the nutrient catalogue (entries beyond the catalogue's count are 0). 824 bytes.
struct TZaiRecord
{
    static constexpr int Size = 824;
    static constexpr int NutritionCount = 62;

    QString ZCode;       // 12-byte field
    qint32 PecNo = 0;
    QString Name;        // 256-byte field
    double DS = 0;
    double tou_cd = 0;
    double zin_cd = 0;
    double syou_cd = 0;
    std::array<double, NutritionCount> Nutrition{};
    double ref = 0;
    double wca = 0;
    double Mancd = 0;

    QByteArray toBytes() const;
    // *ok false when the bytes are not exactly one record or hold a number that is not finite.
    static TZaiRecord fromBytes(QByteArrayView bytes, bool *ok);
};
