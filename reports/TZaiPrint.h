#pragma once

#include "calculation/TCalcFlags.h"
#include "reports/TNPTypes.h"
#include "reports/TVSKPdfDocument.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class NutritionProperty;
class TNutritionPropertys;
class TVSKPdf;
class VTConnection;

// The ingredient master list ("材料一覧表"): one row per food of the master that matches a filter,
// with the visible nutrients of the catalogue, the refuse ratio and the weight-change ratio, printed
// as one grid over as many pages as it needs (the name column repeated on every page).
//
// The foods are chosen by a filter the report turns into SQL with bound values; no SQL text is ever
// taken from the caller. Placeholder rows of unused food numbers ("（欠番）") are never listed.
//
// Published markers: where the tables print "Tr", "(Tr)", "-" or "(0)" instead of a number, and the
// stored value is still 0, the list shows the marker; an estimated value is shown in brackets as the
// tables print it. Every other value is shown in its catalogue format. A name longer than its
// column is set smaller (down to 7 points) and then wraps onto further lines of a taller row.
//
// Read failures are written to the error log with the fixed lines and leave the rows read so far;
// ok() and lastError() tell the caller. Nothing here shows a window.
class TZaiPrint
{
public:
    struct DataRec
    {
        QString Z_Code;           // not filled: the food number is part of Z_Name
        QString Z_Name;           // food number, a blank and the name
        QList<double> Nutrition;  // one per catalogue entry, in catalogue order (NULL reads 0)
        QList<QString> Marks;     // the published marker of each visible entry (the slots of
                                  // hidden entries and numbers without a marker stay empty)
        double Ref = 0;           // refuse ratio, percent
        double Wca = 0;           // weight-change ratio, percent
    };

    struct Filter
    {
        QString Search;             // part of the food number or the name, taken literally; empty: all
        std::optional<int> SyouCd;  // food group (bun_m.syou_cd); none: every group
        // What the ingredient windows choose besides: the name only (not the food number) searched,
        // the minor groups of a major group, a diabetes or kidney exchange group (0: any group above 0).
        bool SearchNameOnly = false;
        QList<int> SyouCds;         // empty: no condition
        std::optional<int> TouCd;
        std::optional<int> ZinCd;
    };

    // catalogue: default the program's (TNutritionPropertys::instance()); not owned.
    explicit TZaiPrint(const TNutritionPropertys *catalogue = nullptr);
    ~TZaiPrint();

    // Reads the matching foods in food-number order, replacing what was read before.
    // con: the connection to read; default a new read-only connection of the application.
    // False when the connection, the query or the reading failed (logged; rows read so far stay).
    bool GetData(const Filter &filter, VTConnection *con = nullptr);

    int RecCount() const { return int(m_data.size()); }
    const QList<DataRec> &RecData() const { return m_data; }
    bool ok() const { return m_ok; }
    QString lastError() const { return m_lastError; }

    // Lays out the rows read and prints them into a new document in folder (empty: the user's
    // temporary folder): title flags.MainTitle or "材料一覧表", subtitle flags.Title1, page size
    // flags.PageSize (a TNPPageSize ordinal), the creation date when the print-date setting says so.
    // The returned document is printed but not ended: the caller ends it (TPDFViewer::ShowPDF does)
    // or frees it, which removes the unfinished file. Writer failures throw TPDFException.
    std::unique_ptr<TVSKPdf> Print(const TCalcFlags &flags, const QString &folder = QString(),
                                   TVSKPdfDocument::Clock clock = TVSKPdfDocument::Clock()) const;

    // GetData, then Print.
    std::unique_ptr<TVSKPdf> PrintMain(const TCalcFlags &flags, const Filter &filter, VTConnection *con = nullptr,
                                       const QString &folder = QString(),
                                       TVSKPdfDocument::Clock clock = TVSKPdfDocument::Clock());

    // What a nutrient cell shows: the value in the entry's format, or the published marker.
    static QString CellText(const NutritionProperty &item, double value, const QString &mark);
    // Width of the name column in "□" for a page size.
    static int NameColumnSquares(TNPPageSize size);

    static constexpr int TitleRowCount = 4;

private:
    void fail(const QString &logLine, const QString &detail);
    void ReadMarks(VTConnection &con, const Filter &filter, const QHash<int, int> &rowOfPecNo);

    const TNutritionPropertys *m_catalogue;
    QList<DataRec> m_data;
    bool m_ok = false;
    QString m_lastError;
};
