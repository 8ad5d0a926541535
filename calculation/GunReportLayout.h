#pragma once

#include "reports/TNPTypes.h"

class TGunPrint;
class TNPGrid;
class TNutritionPropertys;

// The printed form of the food-group table on the single grid of TVSKPdf: column 0 the group names,
// column 1 the net amount, then one column per visible nutrient of the catalogue.
namespace GunReportLayout {

constexpr int TitleRows = 4;

// Fills grid with the heading, a row per major group followed by its minor groups, and the total
// row. Returns the number of food-group (minor group) rows.
int Build(TNPGrid &grid, const TGunPrint &table, const TNutritionPropertys &catalogue, TNPPageSize size);

} // namespace GunReportLayout
