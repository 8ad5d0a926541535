#pragma once

#include "reports/MeisaiData.h"
#include "reports/TReportBase.h"

#include <QList>

class TNutritionPropertys;
class VTConnection;

// The nutrient list of one dish ("栄養価一覧表"): every visible nutrient's total and the same per a
// chosen number of grams, in two blocks of 30 side by side. A catalogue with more than 60 visible
// nutrients continues in a further band of rows (on a further page) instead of being cut.
class TREiyouPrint : public TReportBase
{
public:
    // catalogue: default the program's; not owned.
    explicit TREiyouPrint(const TNutritionPropertys *catalogue = nullptr);
    ~TREiyouPrint() override;

    static constexpr double DefaultParGram = 100;
    static constexpr int BlockRows = 30;

    // What the grams dialog accepts: a decimal number above 0 (blank: 100). False with the message to
    // show in *error otherwise.
    [[nodiscard]] static bool ParseParGram(const QString &text, double *grams, QString *error);

    // The rule of the grams dialog when its input is left: blank, not a number, or 1 g or less
    // becomes 100; otherwise the value to two decimals.
    static double ParGramOnLeave(const QString &text);

    // Reads the dish view P_ry_meisai and sums it (con: default the application's connection).
    [[nodiscard]] bool GetData(VTConnection *con = nullptr);
    int RecCount() const { return int(m_data.size()); }
    // One slot per catalogue entry (sums of the figures as printed; entries neither visible nor among
    // the six of the A4 reports stay 0), then the unrounded net total.
    const QList<double> &RySum() const { return m_sum; }

    // The reference weight of the second value column, grams (above 0).
    double parGram = DefaultParGram;

protected:
    bool Ready() override;
    std::unique_ptr<TVSKPdfDocument> Build(const TCalcFlags &flags, const QString &folder,
                                           const TVSKPdfDocument::Clock &clock) override;

private:
    const TNutritionPropertys *m_catalogue;
    QList<MeisaiRec> m_data;
    QList<double> m_sum;
    bool m_read = false;
    bool m_readOk = false;
};
