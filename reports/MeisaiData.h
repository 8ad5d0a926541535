#pragma once

#include "reports/TNPTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct NutritionProperty;
class TNPGridBase;
class TNutritionPropertys;
class TPDFContents;
class VTConnection;

// One line of a detail report, as the views P_ko_meisai and P_ry_meisai deliver it.
struct MeisaiRec
{
    QDateTime Date;
    QString Date_Txt;
    int meal_no = 0;
    QString meal_Name;
    int ry_sortNo = 0;
    int RCode = 0;
    QString Ry_Name;
    int Z_sortNo = 0;
    QString Z_Name;           // food number, a blank and the name
    double syoumi = 0;        // net grams
    double Kousei = 0;        // composition ratio, percent
    QList<double> Nutrition;  // one slot per catalogue entry, in catalogue order
};

// Reading and laying out the detail reports and the lists built on the same lines.
namespace MeisaiData {

// Reads view (P_ko_meisai or P_ry_meisai) in its order into rows. False when the connection or the
// view fails: the fixed line of owner ("TMeisaiPrint", "TRMeisaiPrint") is logged and *error says why.
bool Read(VTConnection *con, const QString &view, const TNutritionPropertys &catalogue, QList<MeisaiRec> &rows,
          const QString &owner, QString *error);

// The catalogue entries a report prints, with their slots: the visible ones, or exactly the six
// of the A4 reports ("Ene", "Pro", "Lip", "Car", "Nat", "Esa"), in catalogue order.
struct Columns
{
    QList<const NutritionProperty *> Items;
    QList<int> Slots;
};
Columns visibleColumns(const TNutritionPropertys &catalogue);
Columns sixFixedColumns(const TNutritionPropertys &catalogue);

// Width of the name column in "□" by page size (12, 17, 17, 29, 20, 20).
int NameColumnSquares(TNPPageSize size);
// Grid font size of the food-service reports by page size (8 A4, 11 A3, 10 B4).
double KyoFontSize(TNPPageSize size);
TNPPageSize pageSizeOf(int ordinal, TNPPageSize fallback);

// The smallest size a name is set in before it wraps onto a further line.
constexpr double MinNameSize = 7;
// Grey of the thin line under each ingredient row.
constexpr TColor RowLineGrey = 12500670;

} // namespace MeisaiData
