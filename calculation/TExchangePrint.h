#pragma once

#include "calculation/ExchangeData.h"
#include "calculation/TCalcFlags.h"
#include "reports/TNPTypes.h"
#include "reports/TVSKPdf.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <memory>

struct NutritionProperty;
class TNutritionPropertys;
class VTConnection;

// Common reading, totalling and printing of the diabetes and kidney exchange tables: the days of
// the calculation, each day's lines from an exchange view, the dish, meal and day totals, and the
// printed report.
//
// The grid has a fixed number of group columns, and the views put a food's units into the column of
// its group's position in the classification table; the headings are taken by the same position.
// A classification table with fewer groups leaves the last columns without heading (and without
// units). One with more groups than columns is refused: its last groups have no column, so their
// units would silently be missing from the table. The table is then not read, ok() is false and
// lastError() says why.
//
// Read failures are logged with the fixed lines of the report class; what was read stays, and ok()
// and lastError() tell the caller. Nothing here shows a window.
class TExchangePrint
{
public:
    virtual ~TExchangePrint();
    TExchangePrint(const TExchangePrint &) = delete;
    TExchangePrint &operator=(const TExchangePrint &) = delete;

    int DaysCnt() const { return int(m_data.size()); }
    const QList<ExchangeDay> &Data() const { return m_data; }
    const QList<ExchangeHeading> &Headings() const { return m_headings; }
    int UnitCount() const { return int(m_layout.unitColumns.size()); }
    int ValueCount() const { return int(m_layout.values.size()); }
    const QList<ExchangeValueColumn> &ValueColumns() const { return m_layout.values; }
    // The catalogue entry of value column i (nullptr when the catalogue has none of that name).
    const NutritionProperty *ValueEntry(int i) const;
    // Slots of a total: the units, the values, then the net amount.
    int SlotCount() const { return UnitCount() + ValueCount() + 1; }
    int NetSlot() const { return SlotCount() - 1; }
    const TCalcFlags &CFlag() const { return m_flags; }
    // The food-service form: no meal level, "食品計" and "メニュー計", four subtitle rows.
    bool IsKyo() const { return m_kyo; }
    bool ok() const { return m_ok; }
    QString lastError() const { return m_lastError; }

    virtual QString DefaultTitle() const = 0;

    // Lays the table out and prints it, each day on its own pages, into a new document in folder
    // (empty: the user's temporary folder), and ends the document: the file at its FilePath is
    // complete. Title flags.MainTitle or the default; the creation date when the print-date setting
    // says so. Returns nullptr with lastError() when the table was not read whole (a partial table is
    // never printed as if complete) or the writer failed (no file is left then).
    [[nodiscard]] std::unique_ptr<TVSKPdf> PrintMain(TNPPageSize size, const QString &folder = QString(),
                                                     TVSKPdfDocument::Clock clock = TVSKPdfDocument::Clock());
    // Ingredient rows the last PrintMain printed.
    int PrintedRows() const { return m_printedRows; }

    // The day of a section as the subtitles print it ("yyyy年M月d日"), empty without a day.
    static QString DayText(const ExchangeDay &day);

    // Grid font size and column widths (percent of the page body) of the printed table.
    virtual double PrintFontSize(TNPPageSize size) const = 0;
    virtual double FirstColumnPercent() const = 0;
    virtual double OtherColumnPercent() const = 0;
    // The subtitle rows of a day's pages.
    virtual QList<TNPTitle> SubTitles(const ExchangeDay &day) const = 0;

protected:
    struct Layout
    {
        QString who;               // report class named in the failure lines
        QString view;
        QStringList unitColumns;
        QList<ExchangeValueColumn> values;
    };

    // kyo: the food-service rules (which documents are calculated per day, the printed form).
    TExchangePrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue);

    // Fills the headings of the count group columns in the order the exchange views fill them:
    // groupSql yields code, name and second line of every group of the classification table, in
    // the views' column order (jun, then code). Each heading is taken by its code from listed (the
    // program's classification list), or from the table row when the list lacks the code. Fewer
    // groups leave the last headings empty; more groups, or a table that cannot be read, are
    // remembered as refused (see the class comment).
    void loadHeadings(const QString &groupSql, const QHash<int, ExchangeHeading> &listed, int count,
                      const QString &tableName);
    // Finds the days and reads every day from layout.view.
    void Read(const Layout &layout);
    VTConnection *connection() const { return m_con; }
    TCalcFlags m_flags;

private:
    bool readDay(ExchangeDay &day, const QString &where, const QVariantList &values);
    void total(ExchangeDay &day) const;
    void fail(const QString &logLine, const QString &detail);

    bool m_kyo = false;
    VTConnection *m_con = nullptr;
    const TNutritionPropertys *m_catalogue = nullptr;
    Layout m_layout;
    QList<ExchangeDay> m_data;
    QList<ExchangeHeading> m_headings;
    QString m_refused; // why the classification table cannot be shown (empty: it can)
    bool m_ok = false;
    QString m_lastError;
    int m_printedRows = 0;
};
