#pragma once

// The printed reports of a food or a set menu on the command line: "report food|setmenu CODE --kind K".
// Each kind is one entry of the table in CmdReport.cpp and one function of its own.

#include "reports/TNPTypes.h"

#include <QString>

#include <optional>

class CliContext;
class TReportBase;
struct TCalcFlags;

namespace CliReports {

// What every kind is given: the document's code and where the file goes.
struct Request
{
    int Code = 0;
    QString Out;
    bool Force = false;                // replace an existing file
    std::optional<TNPPageSize> Size;   // --size, when given
};

std::optional<TNPPageSize> pageSizeOf(const QString &text);

// Fills the calculation table with the stored food and puts its name, servings and base weight
// into flags (Title1, Title2, Title3). False with the reason in *error.
bool calculateFood(CliContext &ctx, int code, TCalcFlags &flags, QString *error);
// Fills the calculation table with the set menu as its editor does; its name into flags.Title1.
bool calculateSetMenu(CliContext &ctx, int code, TCalcFlags &flags, QString *error);

// Writes report to req.Out and prints {file, pages, rows}; the exit code.
int writeReport(CliContext &ctx, TReportBase &report, const TCalcFlags &flags, const Request &req);

// The kinds (each in its own file).
int foodDetail(CliContext &ctx, const Request &req);        // A3 landscape, visible nutrients
int foodDetailA4(CliContext &ctx, const Request &req);      // A4 portrait, six nutrients
int foodIngredients(CliContext &ctx, const Request &req);   // ingredient list with the memo
int foodNutrients(CliContext &ctx, const Request &req);     // nutrient list (--grams G)
int setMenuDetail(CliContext &ctx, const Request &req);     // A3 landscape, visible nutrients
int setMenuDetailA4(CliContext &ctx, const Request &req);   // A4 portrait, six nutrients

} // namespace CliReports
