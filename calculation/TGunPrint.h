#pragma once

#include "calculation/TCalcFlags.h"
#include "reports/TNPTypes.h"
#include "reports/TVSKPdf.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

class TNutritionPropertys;
class VTConnection;

// One food group of the food-group table.
struct GunDataRec
{
    int jun = 0;
    int Dai_CD = 0;
    QString Dai_Name;
    int Syou_CD = 0;
    QString Syou_Name;
    double SyokuSu = 0;      // not filled by this table
    double Syoumi = 0;       // net grams per day
    double Syoumi_Sum = 0;   // meal-provider form only
    QList<double> Nutrition; // one slot per catalogue entry, in catalogue order, plus one
};

// The food-group table ("群別集計表") of the current calculation: net amount and every nutrient of
// the catalogue, summed per food group and divided by the number of days. Each line's values are
// rounded to their display format before they are summed, and each group's figure is rounded again
// after the division, so the table adds up as printed: the total row is the sum of the group rows.
// There is one row for every group of bun_m in jun order, groups without lines included.
//
// The figures exist from construction on. Read failures are logged with the fixed lines; the table
// then holds what was read (at worst every group at 0), and ok() and lastError() tell the caller.
class TGunPrint
{
public:
    // con: the connection to read (default: the application's); catalogue: default the program's.
    explicit TGunPrint(const TCalcFlags &flags, bool mealProvider = false, VTConnection *con = nullptr,
                       const TNutritionPropertys *catalogue = nullptr);

    int RecCount() const { return int(m_data.size()); }
    const QList<GunDataRec> &GunData() const { return m_data; }
    // One slot per catalogue entry (sums of the group figures), then the net amount.
    const QList<double> &SumRec() const { return m_sum; }
    int NetSlot() const { return int(m_sum.size()) - 1; }
    int DaysCnt() const { return m_daysCnt; }
    const QList<QDate> &Days() const { return m_days; }
    const TCalcFlags &CFlag() const { return m_flags; }
    // Net grams per day of lines whose food group is in no row of bun_m (they appear in no row).
    double UngroupedSyoumi() const { return m_ungrouped; }
    bool ok() const { return m_ok; }
    QString lastError() const { return m_lastError; }

    static QString defaultTitle() { return QStringLiteral("群別集計表"); }

    // Lays the table out and prints it into a new document in folder (empty: the user's temporary
    // folder) and ends the document: the file at its FilePath is complete. Title flags.MainTitle or
    // "群別集計表", subtitles Title1 to Title3, the visible nutrients of the catalogue. Returns
    // nullptr with lastError() when the table was not read whole (a partial table is never printed as
    // if complete) or the writer failed (no file is left then). May be called more than once.
    [[nodiscard]] std::unique_ptr<TVSKPdf> PrintMain(TNPPageSize size, const QString &folder = QString(),
                                                     TVSKPdfDocument::Clock clock = TVSKPdfDocument::Clock());
    // Food-group rows the last PrintMain printed.
    int PrintedRows() const { return m_printedRows; }

    // Grid font size and the width of the name column in "□" by page size.
    static double PrintFontSize(TNPPageSize size);
    static int NameColumnSquares(TNPPageSize size);

private:
    void fail(const QString &logLine, const QString &detail);
    void CheckDays(VTConnection &con);
    void GetData(VTConnection &con);

    TCalcFlags m_flags;
    bool m_mealProvider = false;
    const TNutritionPropertys *m_catalogue = nullptr;
    QList<GunDataRec> m_data;
    QList<double> m_sum;
    int m_daysCnt = 1;
    QList<QDate> m_days;
    double m_ungrouped = 0;
    bool m_ok = false;
    QString m_lastError;
    int m_printedRows = 0;
};
