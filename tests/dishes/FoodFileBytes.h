/*
 * Builds a food export file as bytes for import tests: FoodFile::bytes() writes the program tag
 * and four version bytes, then the food's record, then every line, ingredient and unit record in
 * list order, each behind its one-byte tag. Each record starts as a zero-filled buffer of fixed
 * size, and the put helpers overwrite fields at fixed offsets, so any field left unset, and the
 * tail of a short string, reads as zero. The helpers never grow a buffer, so each value must fit
 * before the next field's offset.
 */
#pragma once

// Food export files built byte by byte from the published layout (the 7-byte header, then tagged
// records: 0 the food, 1 a line, 2 an ingredient, 3 a unit), for tests that feed files to an import.

#include "core/Cp932Codec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace {

// ---- writer of the published layout ----------------------------------------------------------

void putI16(QByteArray &b, int off, qint16 v) { qToLittleEndian<qint16>(v, b.data() + off); }
void putI32(QByteArray &b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }
// The double's bits pass through an integer so they can be stored little-endian like the integer
// fields.
void putF64(QByteArray &b, int off, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    qToLittleEndian<quint64>(bits, b.data() + off);
}
// Writes the CP932 bytes with no terminator or length; the zero fill behind them ends the string.
void putStr(QByteArray &b, int off, const QString &s)
{
    const QByteArray e = Cp932Codec::encode(s);
    std::memcpy(b.data() + off, e.constData(), size_t(e.size()));
}

struct Ingredient
{
    QString code;
    qint32 pecNo;
    QString name;
    double ref, wca;
    QList<double> values; // catalogue order
};

struct Unit
{
    QString code;
    qint32 pecNo, cd, jun;
    QString name;
    double grams;
};

struct Line
{
    qint16 sort;
    qint32 pecNo;
    QString code, name;
    double net, prepare;
};

struct FoodFile
{
    QByteArray program = "VTB";
    quint8 major = 3, minor = 1, revision = 1, type = 8;
    qint32 code = 77;
    QString name, memo;
    qint32 servings = 1;
    double base = 100;
    QList<Line> lines;
    QList<Ingredient> ingredients;
    QList<Unit> units;

    // For one line, one ingredient and one unit the result is 8 + 65600 + 105 + 825 + 57 = 66595
    // bytes, each record counted with its tag.
    QByteArray bytes() const
    {
        QByteArray out = program;
        out.append(char(major)).append(char(minor)).append(char(revision)).append(char(type));
        QByteArray info(65600, '\0');
        putI32(info, 0, code);
        putStr(info, 4, name);
        putI32(info, 48, servings);
        putF64(info, 56, base);
        putStr(info, 64, memo);
        out.append(char(0)).append(info);
        for (const Line &l : lines) {
            QByteArray r(104, '\0');
            // Each line record takes the food's own code, so every line carries the same code as
            // the food record.
            putI32(r, 0, code);
            putI16(r, 4, l.sort);
            putI32(r, 8, l.pecNo);
            putStr(r, 12, l.code);
            putStr(r, 18, l.name);
            putF64(r, 80, l.net);
            putF64(r, 88, l.prepare);
            putI16(r, 96, 1);
            out.append(char(1)).append(r);
        }
        for (const Ingredient &z : ingredients) {
            QByteArray r(824, '\0');
            putStr(r, 0, z.code);
            putI32(r, 12, z.pecNo);
            putStr(r, 16, z.name);
            putF64(r, 272, 2);
            putF64(r, 280, 1);
            putF64(r, 288, 1);
            putF64(r, 296, 1);
            // Value i goes at 304 + 8i, so 61 values end at byte 792, before ref at 800.
            for (int i = 0; i < z.values.size(); ++i)
                putF64(r, 304 + 8 * i, z.values[i]);
            putF64(r, 800, z.ref);
            putF64(r, 808, z.wca);
            out.append(char(2)).append(r);
        }
        for (const Unit &u : units) {
            QByteArray r(56, '\0');
            putStr(r, 0, u.code);
            putI32(r, 12, u.pecNo);
            putI32(r, 16, u.cd);
            putI32(r, 20, u.jun);
            putStr(r, 24, u.name);
            putF64(r, 48, u.grams);
            out.append(char(3)).append(r);
        }
        return out;
    }
};

} // namespace
