/*
 * Reads the rows of an exchange view for each day of a diary period, or for one menu, sums them
 * per meal, per dish and per day, and prints them as a PDF. The order of calls is fixed:
 * loadHeadings fixes the group headings and can refuse the table; Read then fills m_data and m_ok;
 * PrintMain prints only after a good read. Figures are rounded to their printed precision as they
 * are read, so that every total adds up to the figures shown. The first failure detail stays in
 * m_lastError, and each log line goes to VTErr.
 */
#include "calculation/TExchangePrint.h"

#include "calculation/ExchangeReportLayout.h"
#include "calculation/TCalc.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTRowReader.h"
#include "reports/TNPGrid.h"
#include "reports/TVSKPdf.h"
#include "reports/pdf/TPDFException.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// These 15 columns take indices 0 to 14 of each row; the figures follow them from kFirstFigure on.
const QString kRecordColumns = QStringLiteral(
    "DCode, DName, KCode, KName, KDay, Sort_no, Meal, MealName, RSort_no, RCode, RName, ZSort_no, Z_Code, Name, Syoumi");
const int kFirstFigure = 15;

// sum must have SlotCount entries. The slots are the units first, then the values, then the net
// weight in the last slot.
void add(QList<double> &sum, const ExchangeRec &r)
{
    int slot = 0;
    for (double u : r.Units)
        sum[slot++] += u;
    for (double v : r.Values)
        sum[slot++] += v;
    // The net amount is added as the table shows it ("0.00"), so that every total is the sum of
    // the figures printed above it.
    sum[slot] += TCalc::formatRound(2, r.Syoumi);
}

} // namespace

TExchangePrint::~TExchangePrint() = default;

TExchangePrint::TExchangePrint(const TCalcFlags &flags, bool kyo, VTConnection *con,
                               const TNutritionPropertys *catalogue)
    : m_flags(flags)
    , m_kyo(kyo)
    , m_con(con)
    , m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
    // A caller that passes no connection reads through the application's read-only connection,
    // when there is one.
    if (!m_con && TVortana::instance())
        m_con = TVortana::instance()->ROCon();
}

void TExchangePrint::loadHeadings(const QString &groupSql, const QHash<int, ExchangeHeading> &listed, int count,
                                  const QString &tableName)
{
    // The refusal is cleared first, so a later call that succeeds lifts an earlier refusal.
    m_refused.clear();
    QList<ExchangeHeading> headings;
    QList<int> codes;
    if (!m_con || !m_con->isOpen()) {
        m_refused = QStringLiteral("no database connection");
    } else {
        QSqlQuery q(m_con->db());
        q.setForwardOnly(true);
        if (!q.exec(groupSql)) {
            m_refused = QStringLiteral("the groups of %1 cannot be read: %2").arg(tableName, q.lastError().text());
        } else {
            while (q.next()) {
                const int code = q.value(0).toInt();
                codes.append(code);
                // The query gives code, name and sub-name in columns 0 to 2. A heading listed for
                // the code takes the place of the one read.
                headings.append(listed.value(code, ExchangeHeading{q.value(1).toString(), q.value(2).toString()}));
            }
            if (q.lastError().isValid())
                m_refused = QStringLiteral("the groups of %1 cannot be read: %2").arg(tableName, q.lastError().text());
        }
    }
    // For example, with 6 columns and 8 groups read, the codes at positions 6 and 7 are named as
    // having no column.
    if (m_refused.isEmpty() && headings.size() > count) {
        QStringList without;
        for (qsizetype i = count; i < codes.size(); ++i)
            without.append(QString::number(codes.at(i)));
        m_refused = QStringLiteral("%1 has %2 groups, but the table has columns for %3: group code %4 has no column")
                        .arg(tableName)
                        .arg(headings.size())
                        .arg(count)
                        .arg(without.join(QStringLiteral(", ")));
    }
    // The result always has exactly count headings: extra groups are cut off, and missing ones, or
    // all of them after a failed read, are padded with empty headings.
    m_headings = headings.mid(0, count);
    while (m_headings.size() < count)
        m_headings.append(ExchangeHeading());
}

const NutritionProperty *TExchangePrint::ValueEntry(int i) const
{
    if (!m_catalogue || i < 0 || i >= m_layout.values.size())
        return nullptr;
    // The entry is looked up by its name. A name the catalogue does not have gives whatever
    // NameGet returns for it.
    return m_catalogue->NameGet(m_layout.values.at(i).Entry);
}

void TExchangePrint::fail(const QString &logLine, const QString &detail)
{
    if (!logLine.isEmpty())
        VTErr::log(logLine);
    // Only the first detail is kept, so the cause is not hidden by the failures that follow it. An
    // empty logLine writes no log.
    if (m_lastError.isEmpty())
        m_lastError = detail;
}

QString TExchangePrint::DayText(const ExchangeDay &day)
{
    return day.Day.isValid() ? day.Day.toString(QStringLiteral("yyyy年M月d日")) : QString();
}

void TExchangePrint::Read(const Layout &layout)
{
    m_layout = layout;
    m_data.clear();
    m_ok = false;
    m_lastError.clear();
    // A refusal from loadHeadings stops the read before any query runs; m_data stays empty.
    if (!m_refused.isEmpty()) {
        fail(QString(), m_refused);
        return;
    }
    if (!m_con || !m_con->isOpen()) {
        fail(m_layout.who + QStringLiteral(".GetData-DBConnectionErr!!"), QStringLiteral("no database connection"));
        return;
    }
    bool ok = true;
    const bool perDay = m_kyo ? TCalc::isKyoCalendarType(m_flags.FileType) : TCalc::isCalendarType(m_flags.FileType);
    if (perDay) {
        const QList<QDate> days = TCalc::CheckDays(m_con->db(), &ok);
        // A failure to read the days is recorded, but the days that did come back are still read.
        if (!ok)
            fail(QString(), QStringLiteral("the days of the calculation cannot be read"));
        for (const QDate &d : days) {
            ExchangeDay day;
            day.Day = d;
            // readDay is written before `&& ok`, so a day is read even after an earlier day
            // failed.
            ok = readDay(day, QStringLiteral("DCode = ? AND date(KDay) = ?"),
                         {m_flags.DCode, d.toString(QStringLiteral("yyyy-MM-dd"))})
                && ok;
            // A day is appended even when its read failed, with the rows and totals it got.
            m_data.append(day);
        }
    } else {
        ExchangeDay day;
        ok = readDay(day, QStringLiteral("KCode = ?"), {m_flags.KCode});
        m_data.append(day);
    }
    m_ok = ok;
}

bool TExchangePrint::readDay(ExchangeDay &day, const QString &where, const QVariantList &values)
{
    // Unit columns come first, then value columns, the order the slots of add use.
    QStringList figures = m_layout.unitColumns;
    QList<int> decimals;
    for (int i = 0; i < ValueCount(); ++i) {
        figures.append(m_layout.values.at(i).Column);
        decimals.append(TCalc::decimalsOf(ValueEntry(i)));
    }

    // Sorting by day, meal and dish keeps each meal and each dish in one contiguous run, which
    // total relies on.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY KDay, Meal, RSort_no, RCode, ZSort_no")
                            .arg(kRecordColumns, figures.join(QStringLiteral(", ")), m_layout.view, where);
    VTRowReader q(m_con, sql, values);
    if (!q.isActive()) {
        fail(m_layout.who + QStringLiteral(".GetData-DBOpenErr!!"),
             QStringLiteral("%1 cannot be read: %2").arg(m_layout.view, q.lastError()));
        // The day is totalled even on failure, so SumRec has its full number of slots, all zero.
        total(day);
        return false;
    }
    const int units = UnitCount();
    const int nValues = ValueCount();
    while (q.next()) {
        ExchangeRec r;
        r.DCode = q.toInt(0);
        r.DName = q.toString(1);
        r.KCode = q.toInt(2);
        r.KName = q.toString(3);
        r.KDay = TCalc::parseDay(q.toString(4));
        r.Sort_no = q.toInt(5);
        r.Meal = q.toInt(6);
        r.MealName = q.toString(7);
        r.RSort_no = q.toInt(8);
        r.RCode = q.toInt(9);
        r.RName = q.toString(10);
        r.ZSort_no = q.toInt(11);
        r.Z_Code = q.toString(12);
        r.Name = q.toString(13);
        r.Syoumi = q.toDouble(14);
        r.Units.reserve(units);
        for (int i = 0; i < units; ++i)
            r.Units.append(TCalc::formatRound(1, q.toDouble(kFirstFigure + i)));
        r.Values.reserve(nValues);
        for (int i = 0; i < nValues; ++i) {
            const double v = q.toDouble(kFirstFigure + units + i);
            // A negative decimal count keeps the value unrounded.
            r.Values.append(decimals.at(i) < 0 ? v : TCalc::formatRound(decimals.at(i), v));
        }
        day.Data.append(r);
    }
    bool ok = true;
    if (q.failed()) {
        fail(m_layout.who + QStringLiteral(".GetData-DBReadErr!!"),
             QStringLiteral("%1 cannot be read to the end: %2").arg(m_layout.view, q.lastError()));
        ok = false;
    }
    total(day);
    return ok;
}

void TExchangePrint::total(ExchangeDay &day) const
{
    const QList<double> zero(SlotCount(), 0.0);
    day.SumRec = zero;
    for (int i = 0; i < day.Data.size(); ++i) {
        const ExchangeRec &r = day.Data.at(i);
        // For example, meals 1, 1, 2 with dish code 5 on every row give the meal runs 0–1 and 2–2,
        // and the same two dish runs.
        const bool newMeal = i == 0 || r.Meal != day.Data.at(i - 1).Meal;
        // A meal ends a dish run even when the next meal starts with the same dish code.
        if (newMeal)
            day.Meals.append(ExchangeRun{i, i, zero});
        if (newMeal || r.RCode != day.Data.at(i - 1).RCode)
            day.Dishes.append(ExchangeRun{i, i, zero});
        day.Meals.last().Last = i;
        day.Dishes.last().Last = i;
        add(day.Meals.last().Sum, r);
        add(day.Dishes.last().Sum, r);
        add(day.SumRec, r);
    }
}

std::unique_ptr<TVSKPdf> TExchangePrint::PrintMain(TNPPageSize size, const QString &folder, TVSKPdfDocument::Clock clock)
{
    // The count is reset first and set only after a finished document, so it stays 0 on any
    // failure.
    m_printedRows = 0;
    if (!m_ok) {
        if (m_lastError.isEmpty())
            m_lastError = QStringLiteral("the table could not be read");
        return nullptr;
    }
    try {
        auto doc = std::make_unique<TVSKPdf>(size, folder, std::move(clock));
        doc->Title.Value = m_flags.MainTitle.isEmpty() ? DefaultTitle() : m_flags.MainTitle;
        // Without an application object the print date is shown.
        doc->PrintDate = TVortana::instance() ? TVortana::instance()->PrintDate() : true;
        TNPGrid *grid = doc->Grid();
        ExchangeReportLayout::Heading(*grid, *this, size, doc->PageRect.Right - doc->PageRect.Left);
        // A calculation without any day still prints its heading and a total of zeros.
        const QList<ExchangeDay> days = m_data.isEmpty() ? QList<ExchangeDay>{ExchangeDay()} : m_data;
        int rows = 0;
        for (const ExchangeDay &day : days) {
            const QList<TNPTitle> subTitles = SubTitles(day);
            doc->SetSubTitleRows(int(subTitles.size()));
            for (int i = 0; i < subTitles.size(); ++i)
                doc->SubTitle[i] = subTitles.at(i);
            // Each day adds its rows to the grid under its own subtitles before Print; AddDay's
            // counts add up to the printed rows.
            rows += ExchangeReportLayout::AddDay(*grid, *this, day);
            doc->Print();
        }
        doc->EndDocument();
        m_printedRows = rows;
        return doc;
    } catch (const TPDFException &e) {
        // The unfinished document goes with its file.
        m_lastError = e.message();
        return nullptr;
    }
}
