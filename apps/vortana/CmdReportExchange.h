#pragma once

#include <QString>

class CliContext;

// The reports of a calculation's tables: "report food CODE --kind groups" and "report setmenu CODE
// --kind groups|diabetes|kidney [--basis energy|protein]", each with --out FILE [--force] [--size S].
// Each takes document ("food" or "setmenu") and the code; the rest of the options from ctx.
namespace CmdReportExchange {

int groups(CliContext &ctx, const QString &document, int code);
int diabetes(CliContext &ctx, const QString &document, int code);
int kidney(CliContext &ctx, const QString &document, int code);

// Dispatches "report food|setmenu CODE --kind K" to the functions above.
int run(CliContext &ctx, const QString &document);

QString usage();

} // namespace CmdReportExchange
