#pragma once

#include "reports/TReportBase.h"

#include <QList>
#include <QString>

class TVSKPdfEx;

// The ingredient list of one dish ("料理材料表"): its lines with the net amount and the amount to
// prepare for the whole recipe and per person, beside a box with the dish's memo. The caller sets
// RyMemo and adds the lines in their order; there is nothing to read.
class TRyZaiPrint : public TReportBase
{
public:
    struct RyZai
    {
        QString Code;     // food number
        QString Name;
        double Syou = 0;  // net amount of the whole recipe
        double Jun = 0;   // amount to prepare for the whole recipe
        QString Tan;      // unit name
        double SyouS = 0; // net amount per portion
        double JunS = 0;  // amount to prepare per portion
    };

    TRyZaiPrint();
    ~TRyZaiPrint() override;

    virtual void AddPrtZai(const QString &code, const QString &name, double syou, double jun, double syouS,
                           double junS, const QString &tan);
    const QList<RyZai> &Zai() const { return m_zai; }

    QString RyMemo;

protected:
    // How the two editions lay the list out.
    struct Layout
    {
        QString DefaultTitle;
        QString PerPortion;           // "一人当り" / "一食当り"
        QList<double> Ratios;         // column widths, percent of the grid
        QList<int> RightBorders;      // columns with a right border in every row
        QList<int> HeadingRightBorders;
        bool Composition = false;
        double TextFontSize = 16;
        int TextLeft = 50, TextWidth = 50;
        int GridWidth = 49;
        double GridFontSize = 14;     // default size of the grid
        double ValueFontSize = 14;    // size of every figure and text of a line
    };
    virtual Layout layout() const;
    virtual double Composition(const RyZai &) const { return 0; }

    bool Ready() override { return true; }
    std::unique_ptr<TVSKPdfDocument> Build(const TCalcFlags &flags, const QString &folder,
                                           const TVSKPdfDocument::Clock &clock) override;

    QList<RyZai> m_zai;
};

// The food-service form ("食品材料表"): a composition column (each line's share of the net total).
class TKyoRyZaiPrint : public TRyZaiPrint
{
public:
    void AddPrtZai(const QString &code, const QString &name, double syou, double jun, double syouS, double junS,
                   const QString &tan) override;
    double SyoumiTotal = 0;

protected:
    Layout layout() const override;
    double Composition(const RyZai &zai) const override;
};
