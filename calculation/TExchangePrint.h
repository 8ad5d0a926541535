#pragma once

#include "calculation/ExchangeData.h"
#include "calculation/TCalcFlags.h"

#include <QStringList>
#include <QVariant>

class TNutritionPropertys;
class VTConnection;

// Common reading and totalling of the diabetes and kidney exchange tables: the days of the
// calculation, each day's lines from an exchange view, and the dish, meal and day totals.
//
// The grid has a fixed number of group columns; the headings come from the classification list by
// position. A list with fewer groups leaves the last headings empty, a longer one is cut at the grid.
// Read failures are logged with the fixed lines of the report class; what was read stays.
class TExchangePrint
{
public:
    virtual ~TExchangePrint() = default;
    TExchangePrint(const TExchangePrint &) = delete;
    TExchangePrint &operator=(const TExchangePrint &) = delete;

    int DaysCnt() const { return int(m_data.size()); }
    const QList<ExchangeDay> &Data() const { return m_data; }
    const QList<ExchangeHeading> &Headings() const { return m_headings; }
    int UnitCount() const { return int(m_layout.unitColumns.size()); }
    int ValueCount() const { return int(m_layout.valueColumns.size()); }
    // Slots of a total: the units, the values, then the net amount.
    int SlotCount() const { return UnitCount() + ValueCount() + 1; }
    int NetSlot() const { return SlotCount() - 1; }
    const TCalcFlags &CFlag() const { return m_flags; }
    bool ok() const { return m_ok; }

protected:
    struct Layout
    {
        QString who;               // report class named in the failure lines
        QString view;
        QStringList unitColumns;
        QStringList valueColumns;
        QStringList valueFormats;  // catalogue entry whose Format each value takes
    };

    // kyo: the food-service rule for which documents are calculated per day.
    TExchangePrint(const TCalcFlags &flags, bool kyo, VTConnection *con, const TNutritionPropertys *catalogue);

    // Fills the headings: names (and second lines) by position, cut or padded to count.
    void setHeadings(const QList<ExchangeHeading> &fromList, int count);
    // Finds the days and reads every day from layout.view.
    void Read(const Layout &layout);
    VTConnection *connection() const { return m_con; }

    TCalcFlags m_flags;

private:
    bool readDay(ExchangeDay &day, const QString &where, const QVariantList &values);
    void total(ExchangeDay &day) const;

    bool m_kyo = false;
    VTConnection *m_con = nullptr;
    const TNutritionPropertys *m_catalogue = nullptr;
    Layout m_layout;
    QList<ExchangeDay> m_data;
    QList<ExchangeHeading> m_headings;
    bool m_ok = false;
};
