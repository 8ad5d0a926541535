#pragma once

#include <QByteArray>

// Number operands of the PDF file. Independent of the locale: the decimal separator is always
// "." and no digit grouping is ever written.
class TPDFNumber
{
public:
    // Real operand: two decimals at most, rounded by adding 0.5 to the hundredfold value and
    // truncating towards zero (so -1.234 gives -1.22), trailing zeros dropped ("12.5", "10").
    static void appendReal(QByteArray &out, double value);
    static QByteArray real(double value);

    // Plain decimal integer.
    static void appendInt(QByteArray &out, qint64 value);

    // Colour channel 0..255 as a fraction of 255, formatted as a real operand.
    static void appendChannel(QByteArray &out, int channel);
};
