/*
 * Display-free helpers: a wait that keeps events running, the temporary folder, key filters that
 * set a swallowed character to 0, decimal rounding, a search of mounted volumes for removable
 * media, a loose numeric test and a greatest common divisor. The functions share no state, and
 * each works only on its arguments and the platform's answers.
 */
#include "core/VTCommon.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>

#include <cmath>

namespace VTCommon {

qint64 Delay(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Events run about once per millisecond slept, so windows keep repainting. With ms at zero or
    // below the loop never runs. The returned time can exceed ms by the last sleep and event pass.
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return timer.elapsed();
}

bool GetTempFolder(QString &path)
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (dir.isEmpty())
        return false;
    // Converted to '/' separators, so callers can append file names with '/' on every platform.
    path = QDir::fromNativeSeparators(dir);
    if (!path.endsWith(u'/'))
        path.append(u'/');
    return true;
}

void NameKeyFilter(char16_t &key)
{
    static const QString forbidden = QStringLiteral("!\"#$%&*+/=?\\^@");
    // A key that is already 0 counts as swallowed and stays 0.
    if (key != 0 && forbidden.contains(QChar(key)))
        key = 0;
}

void DigitKeyFilter(char16_t &key)
{
    // Key codes 8 (backspace) and 13 (return) pass, so editing still works in a digits-only field.
    if (key == 8 || key == 13 || (key >= u'0' && key <= u'9'))
        return;
    key = 0;
}

void DecimalKeyFilter(const QString &currentText, char16_t &key)
{
    // A second point is swallowed when the text already has one. A first point passes without
    // going through the digit filter.
    if (key == u'.') {
        if (currentText.contains(u'.'))
            key = 0;
        return;
    }
    DigitKeyFilter(key);
}

double Rounding(int n, double x)
{
    // With n = 2 and x = 2.675, scaled is about 267.5, and trunc(268.000...) / 100 gives 2.68.
    // With n = 0 and x = -2.5, the negative branch gives -trunc(3.000...) = -3.
    const double scale = std::pow(10.0, n);
    // The small nudge keeps values such as 2.675 (stored as 2.67499999...) rounding up, as a
    // person reading the decimal figure expects.
    // Half away from zero on both sides: -2.5 is -3, as the positive 2.5 is 3 (truncating x + 0.5
    // would make -2.5 into -2 and -2.6 into -2).
    const double scaled = x * scale;
    if (scaled < 0)
        return -std::trunc(-scaled + 0.5 + 1e-9) / scale;
    return std::trunc(scaled + 0.5 + 1e-9) / scale;
}

void RemovableDrive(QString &root)
{
    const auto volumes = QStorageInfo::mountedVolumes();
    // The first matching volume wins, in the order mountedVolumes lists them.
    for (const QStorageInfo &v : volumes) {
        if (!v.isValid() || !v.isReady() || v.isRoot())
            continue;
        const QString path = v.rootPath();
        // Desktop environments mount removable media under /media or /run/media.
        if (path.startsWith(QStringLiteral("/media/")) || path.startsWith(QStringLiteral("/run/media/"))) {
            root = path.endsWith(u'/') ? path : path + u'/';
            return;
        }
    }
}

bool NumericCheck(const QString &text)
{
    // toLongLong accepts a leading sign, so "-12" passes here directly.
    auto isInteger = [](const QString &t) {
        if (t.isEmpty())
            return false;
        bool ok = false;
        t.toLongLong(&ok);
        return ok;
    };
    if (isInteger(text))
        return true;
    // Only the first non-digit is removed. "3.5" becomes "35" and passes. "3.5.1" becomes "35.1"
    // and fails. "-3.5" loses its '-' to give "3.5", which fails.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit()) {
            QString rest = text;
            rest.remove(i, 1);
            return isInteger(rest);
        }
    }
    return false;
}

int Gcd(int a, int b)
{
    // Gcd(12, 18) steps through (18, 12), (12, 6) and (6, 0), and returns 6.
    while (b != 0) {
        const int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace VTCommon
