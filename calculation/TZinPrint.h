#pragma once

#include "calculation/TExchangePrint.h"

class TZinList;

// The kidney exchange table ("腎臓病交換表"): per line the units of the twelve groups of the kidney
// exchange lists, animal and plant protein, potassium, phosphorus, vitamin C, folate and salt
// equivalent, with dish, meal and day totals. One unit is 80 kcal (basis 0, P_zinzou) or 3 g of
// protein (any other basis, P_zinzou_pro). Read at construction on the energy basis.
class TZinPrint : public TExchangePrint
{
public:
    static constexpr int GroupColumns = 12;

    explicit TZinPrint(const TCalcFlags &flags, VTConnection *con = nullptr,
                       const TNutritionPropertys *catalogue = nullptr, const TZinList *groups = nullptr);

    // Switches the unit basis, sets the right-hand heading and reads the table again.
    void DataTypeChg(int dataType);
    int DataType() const { return m_dataType; }

    const QList<ExchangeDay> &ZinData() const { return Data(); }
    static QString defaultTitle() { return QStringLiteral("腎臓病交換表"); }
    QString DefaultTitle() const override { return defaultTitle(); }
    static QString energyBasisText() { return QStringLiteral("1単位 ＝ ｴﾈﾙｷﾞｰ 80kcal"); }
    static QString proteinBasisText() { return QStringLiteral("1単位 ＝ ﾀﾝﾊﾟｸ質 3g"); }

    double PrintFontSize(TNPPageSize size) const override;
    double FirstColumnPercent() const override { return 19.5; }
    double OtherColumnPercent() const override { return 4; }
    // Title1, the day when a diary is printed, and the unit basis at the right.
    QList<TNPTitle> SubTitles(const ExchangeDay &day) const override;

protected:
    TZinPrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue,
              const TZinList *groups);

private:
    void loadGroups(const TZinList *groups);

    int m_dataType = 0;
};
