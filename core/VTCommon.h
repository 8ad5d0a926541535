#pragma once

#include <QString>

// Small helpers shared by many windows and model classes. Message boxes live with the windows
// (ui/core); everything here works without a display.
namespace VTCommon {

// Button results of the message boxes, as every caller compares them.
enum MessageResult { mrOK = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// Waits at least ms milliseconds while pending events run; returns the milliseconds waited.
qint64 Delay(int ms);

// The user's temporary folder with a trailing "/"; false when there is none.
bool GetTempFolder(QString &path);

// Key filters for typed input: the filtered character (or key code) becomes 0 when it is swallowed.
void NameKeyFilter(char16_t &key);
void DigitKeyFilter(char16_t &key);
void DecimalKeyFilter(const QString &currentText, char16_t &key);

// Half-up rounding to n decimals: trunc(x * 10^n + 0.5) / 10^n.
double Rounding(int n, double x);

// First mounted removable volume's root (with trailing "/"); root is left unchanged when there is none.
void RemovableDrive(QString &root);

// True for an integer text, or one that becomes an integer after removing its first non-digit once
// (so one decimal point, or one stray character, is accepted).
bool NumericCheck(const QString &text);

template <typename T>
T Choose(bool condition, const T &ifTrue, const T &ifFalse)
{
    return condition ? ifTrue : ifFalse;
}

// Euclid's algorithm on non-zero integers.
int Gcd(int a, int b);

} // namespace VTCommon
