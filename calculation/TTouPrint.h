#pragma once

#include "calculation/TExchangePrint.h"

class TTouList;

// The diabetes exchange table ("糖尿病交換表"): per line the units of the nine groups of the
// exchange lists (one unit = 80 kcal, in the food's group), energy and salt equivalent, with dish,
// meal and day totals. Read from P_Tounyou at construction.
class TTouPrint : public TExchangePrint
{
public:
    static constexpr int GroupColumns = 9;

    // groups: the diabetes groups for the headings (default: the program's list; the table's own
    // rows where the list has none).
    explicit TTouPrint(const TCalcFlags &flags, VTConnection *con = nullptr,
                       const TNutritionPropertys *catalogue = nullptr, const TTouList *groups = nullptr);

    const QList<ExchangeDay> &TouData() const { return Data(); }
    static QString defaultTitle() { return QStringLiteral("糖尿病交換表"); }
    QString DefaultTitle() const override { return defaultTitle(); }

    double PrintFontSize(TNPPageSize size) const override;
    double FirstColumnPercent() const override { return 27; }
    double OtherColumnPercent() const override { return 6; }
    // Title1, and the day when a diary is printed.
    QList<TNPTitle> SubTitles(const ExchangeDay &day) const override;

protected:
    TTouPrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue,
              const TTouList *groups);

private:
    void loadGroups(const TTouList *groups);
};
