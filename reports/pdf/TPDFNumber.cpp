/*
 * Formats integers and reals of at most two decimals for the PDF file, with no locale rules.
 */
#include "reports/pdf/TPDFNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

void TPDFNumber::appendInt(QByteArray &out, qint64 value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr - buf);
}

void TPDFNumber::appendReal(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        // A broken coordinate must not break the file's syntax.
        out.append('0');
        return;
    }
    // For example, 10.5 gives 1050.5 and then 1050, written "10.5"; -0.004 gives 0.1 and then 0,
    // written "0" with no sign.
    const double scaled = std::trunc(value * 100.0 + 0.5);
    // Clamping keeps huge values inside the qint64 range before the conversion.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    const qint64 hundredths = qint64(std::clamp(scaled, -limit, limit));
    qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    if (hundredths < 0)
        out.append('-');
    appendInt(out, magnitude / 100);
    const int frac = int(magnitude % 100);
    if (frac != 0) {
        out.append('.');
        out.append(char('0' + frac / 10));
        if (frac % 10 != 0)
            out.append(char('0' + frac % 10));
    }
}

QByteArray TPDFNumber::real(double value)
{
    QByteArray out;
    appendReal(out, value);
    return out;
}

void TPDFNumber::appendChannel(QByteArray &out, int channel)
{
    // Only the low byte counts: 128 gives 0.50196..., written "0.5", and 255 gives "1".
    appendReal(out, double(channel & 0xFF) / 255.0);
}
