#pragma once

#include <QString>

struct NutritionProperty;

// The number formats of the printed reports. Every figure goes through the program's rounding
// (half away from zero, VTCommon::Rounding) and never prints as "-0.0"; a figure read back from
// its text is the number a reader of the page sees, which is what the totals add up.
namespace ReportFormat {

// value with decimals places ("0.00" is 2).
QString fixed(double value, int decimals);
// value in the catalogue entry's format.
QString nutrient(const NutritionProperty &item, double value);
// The number the printed text shows.
double printed(double value, int decimals);
double printed(const NutritionProperty &item, double value);
// Decimals of a catalogue entry's format.
int decimalsOf(const NutritionProperty &item);

} // namespace ReportFormat
