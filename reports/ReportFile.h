#pragma once

#include <QString>

#include <functional>
#include <memory>

class TVSKPdfDocument;

// The one way a finished report reaches a file that a person keeps: the document is printed into
// a private folder beside the target and moved into place only when complete, so a failure
// leaves neither a half file nor a damaged earlier one. The command line and the windows share it.
namespace ReportFile {

struct Result
{
    QString File; // the absolute path written
    int Pages = 0;
};

// Prints a document into the folder it is given; throws TPDFException on a writer failure and
// returns nullptr (with *error) when it has nothing to print.
using Builder = std::function<std::unique_ptr<TVSKPdfDocument>(const QString &folder, QString *error)>;

// Builds the report and moves it to target. An existing target is refused unless replace is set
// (then it is replaced in one step). False with the reason in *error; nothing is left behind.
[[nodiscard]] bool Write(const Builder &build, const QString &target, bool replace, Result *result, QString *error);

} // namespace ReportFile
