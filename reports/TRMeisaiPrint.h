#pragma once

#include "reports/MeisaiData.h"
#include "reports/TReportBase.h"

#include <QList>

class MeisaiGrid;
class TNutritionPropertys;
class TVSKPdf;
class VTConnection;

// The dish detail report of the base edition ("料理明細表"): the lines of the calculated dish from
// P_ry_meisai and a "合計" row, every visible nutrient.
class TRMeisaiPrint : public TReportBase
{
public:
    // catalogue: default the program's; not owned.
    explicit TRMeisaiPrint(const TNutritionPropertys *catalogue = nullptr);
    ~TRMeisaiPrint() override;

    // Reads P_ry_meisai (con: default the application's connection). False when it cannot be read:
    // the report then prints nothing.
    [[nodiscard]] bool GetData(VTConnection *con = nullptr);
    const QList<MeisaiRec> &Records() const { return m_data; }

protected:
    bool Ready() override;
    std::unique_ptr<TVSKPdfDocument> Build(const TCalcFlags &flags, const QString &folder,
                                           const TVSKPdfDocument::Clock &clock) override;
    virtual void Fill(TVSKPdf &doc, const TCalcFlags &flags, TNPPageSize size);
    virtual TNPPageSize DefaultSize() const { return psA3yoko; }
    virtual QString DefaultTitle(const TCalcFlags &flags) const;

    const TNutritionPropertys *m_catalogue;
    QList<MeisaiRec> m_data;
    bool m_read = false;
    bool m_readOk = false;
};

// The food detail of the food-service edition ("食品明細表", A4 portrait, the six fixed nutrients): the
// lines with their composition ratio, then "合計", "1食あたり" and "基準量…(g)あたり". Title2 of the
// flags holds the servings and Title3 the reference amount in grams, as decimal text.
//
// The calculation table holds every line per serving already, so the lines and "合計" are per
// serving, and "1食あたり" is that same total: dividing by the servings once more would print a
// figure that many times too small.
class TKyoRMeisaiPrint : public TRMeisaiPrint
{
public:
    using TRMeisaiPrint::TRMeisaiPrint;

protected:
    void Fill(TVSKPdf &doc, const TCalcFlags &flags, TNPPageSize size) override;
    TNPPageSize DefaultSize() const override { return psA4tate; }
    QString DefaultTitle(const TCalcFlags &flags) const override;
    virtual MeisaiData::Columns PrintedColumns() const;
    virtual double GridFontSize(TNPPageSize size) const;
    // Column widths; returns column 0's printed width.
    virtual double SetUpColumns(TVSKPdf &doc, TNPPageSize size);
};

// The same food detail on A3 landscape with every visible nutrient.
class TKyoMeisaiPrintR2 : public TKyoRMeisaiPrint
{
public:
    using TKyoRMeisaiPrint::TKyoRMeisaiPrint;

protected:
    TNPPageSize DefaultSize() const override { return psA3yoko; }
    MeisaiData::Columns PrintedColumns() const override;
    double GridFontSize(TNPPageSize size) const override;
    double SetUpColumns(TVSKPdf &doc, TNPPageSize size) override;
};
