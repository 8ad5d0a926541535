#pragma once

#include "reports/TNPTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class CliContext;
class TVSKPdfDocument;

// What every report command shares: --out FILE (written under a temporary name beside it and moved
// into place only when complete), --force to replace an existing file, --size, and the answer
// {file, pages, rows}.
namespace CliReportOutput {

struct Target
{
    QString path;   // absolute
    bool force = false;
    TNPPageSize size = psA3tate;
};

// Takes --out, --force and --size from ctx. The size must be one of allowed (fallback when not
// given). False with the reason in *error (a usage error).
[[nodiscard]] bool takeOptions(CliContext &ctx, TNPPageSize fallback, const QList<TNPPageSize> &allowed, Target *target,
                               QString *error);

// Prints the report into a folder and returns the ended document, with the number of data rows
// printed; nullptr with the reason in *error when the report cannot be printed.
using Printer = std::function<std::unique_ptr<TVSKPdfDocument>(const QString &folder, int *rows, QString *error)>;

// Refuses an existing target unless forced, prints into a private folder beside it and moves the
// finished file into place (a failure leaves no file and an earlier one untouched), then answers
// {file, pages, rows}. Returns the exit status.
int write(CliContext &ctx, const Target &target, const Printer &print);

} // namespace CliReportOutput
