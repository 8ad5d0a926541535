#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TExchangePrint;
class TGunPrint;
class TNutritionPropertys;

// A table of the calculation window as texts: two header rows, then the data rows and the total
// row, every figure formatted as the window shows it. The window only puts these texts into its
// grids, and the clipboard copy is made from the same texts.
struct TCalcSheet
{
    static constexpr int HeaderRows = 2;

    QList<QStringList> Cells; // every row has the same number of cells
    // Columns holding figures (right-aligned on screen).
    QList<bool> Numeric;

    int RowCount() const { return int(Cells.size()); }
    int ColCount() const { return Cells.isEmpty() ? 0 : int(Cells.first().size()); }
    QString Cell(int row, int col) const { return Cells.value(row).value(col); }

    // The table as text for the clipboard: the rows in order, header rows included; from column
    // firstColumn on every cell followed by a tab, every row ended by CR LF.
    QString ClipboardText(int firstColumn = 0) const;

    // The food-group table: major and minor group, net weight ("0.00") and the visible nutrients of
    // the catalogue in their formats, one row per group and the total row ("合計").
    static TCalcSheet Groups(const TGunPrint &table, const TNutritionPropertys &catalogue);

    // One day (0-based) of an exchange table: meal, dish, ingredient, net weight, the group units
    // ("0.0", blank when they show as 0.0) and the nutrient columns, then the day's total row with
    // every group total shown. dishCaption heads the dish column ("料理名", or "食品名" in the
    // food-service edition). A day the table does not have gives the header rows only.
    static TCalcSheet Exchange(const TExchangePrint &table, int day, const QString &dishCaption);
};
