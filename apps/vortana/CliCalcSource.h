#pragma once

#include <QString>

class CliContext;
struct TCalcFlags;

// The calculation of a stored document as its editor starts it: the work table w_CalcData filled
// from a food of the food library or a set menu of the set-menu library, and the flags the editor
// hands to the calculation window and the reports.
namespace CliCalcSource {

// document: "food" or "setmenu". Opens the session when it is not open yet. On failure returns false
// with the reason in *error ("no such food", "the library cannot be read", ...).
[[nodiscard]] bool fill(CliContext &ctx, const QString &document, int code, TCalcFlags *flags, QString *error);

} // namespace CliCalcSource
