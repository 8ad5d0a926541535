#pragma once

#include "reports/TNPTypes.h"

struct ExchangeDay;
class TExchangePrint;
class TNPCell;
class TNPGrid;
class TPDFContents;

// The printed form of an exchange table on the single grid of TVSKPdf: column 0 the names, column 1
// the net amount, then the group units and the nutrient columns.
namespace ExchangeReportLayout {

constexpr int TitleRows = 4;

// Sets up the columns for the page size and the four heading rows. bodyWidth: the width of the page
// body in points (the column ratios are percentages of it).
void Heading(TNPGrid &grid, const TExchangePrint &table, TNPPageSize size, double bodyWidth);

// Appends the rows of one day below the heading: the dish (and, outside the food-service form, the
// meal) headings, one row per ingredient line, and the totals. Returns the number of ingredient rows.
int AddDay(TNPGrid &grid, const TExchangePrint &table, const ExchangeDay &day);

// What a group cell of an ingredient row shows: the units with one decimal, nothing when they show
// as 0.0.
QString UnitText(double units);

// Sets a name smaller, down to minSize, when it is wider than room at its size; a name still too
// wide wraps onto further lines of its cell and the row grows, so no name is cut.
void FitText(TNPCell &cell, TPDFContents *canvas, double room, double minSize);

} // namespace ExchangeReportLayout
