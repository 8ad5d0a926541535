#pragma once

#include "reports/MeisaiData.h"
#include "reports/TReportBase.h"

#include <QList>

class MeisaiGrid;
class TNutritionPropertys;
class TVSKPdf;
class VTConnection;

// The menu detail report ("献立明細表") of the base edition: the lines of the calculated menus or diary
// days from P_ko_meisai, day → meal → dish → ingredient, with dish ("料理計"), meal ("食事計") and day
// ("日計") totals and every visible nutrient. Each day starts on a new page with its own page numbers.
class TMeisaiPrint : public TReportBase
{
public:
    // catalogue: default the program's; not owned.
    explicit TMeisaiPrint(const TNutritionPropertys *catalogue = nullptr);
    ~TMeisaiPrint() override;

    // Reads P_ko_meisai (con: default the application's connection). False when it cannot be read:
    // the report then prints nothing.
    [[nodiscard]] bool GetData(VTConnection *con = nullptr);
    const QList<MeisaiRec> &Records() const { return m_data; }

    // The lines as tab-separated text with CR LF line ends, for the clipboard: a heading line, then
    // one line per ingredient line (date, meal, dish, ingredient, net and every visible nutrient).
    QString ClipBordOut() const;

protected:
    bool Ready() override;
    std::unique_ptr<TVSKPdfDocument> Build(const TCalcFlags &flags, const QString &folder,
                                           const TVSKPdfDocument::Clock &clock) override;
    // The document with title and subtitles.
    std::unique_ptr<TVSKPdf> NewDocument(const TCalcFlags &flags, TNPPageSize size, const QString &folder,
                                         const TVSKPdfDocument::Clock &clock) const;
    // The grid of one day (records [from, to)) into doc's grid.
    virtual void FillDay(TVSKPdf &doc, TNPPageSize size, qsizetype from, qsizetype to);
    virtual TNPPageSize DefaultSize() const { return psA3yoko; }
    // Printed width of column 0 and its set-up.
    double SetNameColumnBySquares(TVSKPdf &doc, int squares, double fontSize);

    const TNutritionPropertys *m_catalogue;
    QList<MeisaiRec> m_data;
    bool m_read = false;
    bool m_readOk = false;
};

// The food-service set-menu detail ("献立明細表", A3 landscape): dish → ingredient with "食品計" per dish
// and "メニュー計" per day, the composition column, every visible nutrient.
class TKyoMeisaiPrint : public TMeisaiPrint
{
public:
    using TMeisaiPrint::TMeisaiPrint;

protected:
    void FillDay(TVSKPdf &doc, TNPPageSize size, qsizetype from, qsizetype to) override;
    virtual MeisaiData::Columns PrintedColumns() const;
    // Font size and column widths of the grid; returns column 0's printed width.
    virtual double SetUpColumns(TVSKPdf &doc, TNPPageSize size, MeisaiGrid &grid);
};

// The same report on A4 portrait with the six fixed nutrients.
class TKyoMeisaiPrint2 : public TKyoMeisaiPrint
{
public:
    using TKyoMeisaiPrint::TKyoMeisaiPrint;

protected:
    TNPPageSize DefaultSize() const override { return psA4tate; }
    MeisaiData::Columns PrintedColumns() const override;
    double SetUpColumns(TVSKPdf &doc, TNPPageSize size, MeisaiGrid &grid) override;
};
