#pragma once

#include "ui/calculation/TVTCalc.h"

// The calculation window of the food-service edition, the one the food and set-menu editors open:
// a food shows the food-group table only, a set menu also the diabetes and kidney exchange tables.
// The exchange grids read "食品名" for the dish column, keep the meal column out of sight and out of
// the copy, and take their figures from TKyoTouPrint and TKyoZinPrint.
class TKyoVTCalc : public TVTCalc
{
    Q_OBJECT
public:
    TKyoVTCalc(QWidget *owner, const TCalcFlags &flags, QWidget *parent = nullptr);

    // What an editor's "栄養価集計" does once it has filled w_CalcData: frees the calculation window
    // this editor opened before, if it still exists, and opens a new one for flags (FileType
    // TCalcFlags::ftKyoCook with RCode for a food, ftKyoMenu with KCode for a set menu; Title1 the
    // name), captioned with the editor's caption + " > 栄養価集計", inside the main window when there
    // is one. A table that cannot be read is reported in a message; the window opens all the same.
    // The window is deleted when it is closed or when ownerEditor is destroyed.
    static TKyoVTCalc *ShowFor(QWidget *ownerEditor, const TCalcFlags &flags);

    // The caption of a window opened from owner.
    static QString CaptionFor(const QWidget *owner);

protected:
    std::unique_ptr<TTouPrint> CreateTouPrint() const override;
    std::unique_ptr<TZinPrint> CreateZinPrint() const override;
    bool HasExchangeTables() const override;
    QString DishCaption() const override { return QStringLiteral("食品名"); }
    int ExchangeCopyFirstColumn() const override { return 1; }
    bool ShowsMealColumn() const override { return false; }
};
