#pragma once

#include "dishes/TRyData.h"
#include "dishes/TTanniList.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSize>
#include <QSqlDatabase>
#include <QString>

// The ingredient lines of a food as its editor shows them: one row per line and, last, the empty row
// for a new line. Owns the lines (lines() is what a food document loads into and saves from) and
// applies the editing rules: a food put into a row, the net and prepare amounts kept in step by the
// refuse and cooking ratios, a unit change that keeps the numbers, totals and composition ratios,
// delete and move. Every change emits linesEdited().
//
// Columns: "*" marker of the current row, food number, name, net amount, amount to prepare, unit,
// share of the net total. Runs its look-ups on db, which must outlive it. The operations return
// false and leave lastError() when they change nothing because of bad input or a failed read.
class TRyLineTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColMark, ColCode, ColName, ColNet, ColPrepare, ColUnit, ColRatio, ColCount };

    TRyLineTable(QSqlDatabase db, int dishCode, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Net and prepare cells take typed text through setNet / setPrepare.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The lines; after filling them from outside (a document's load) call linesReset().
    TRyData &lines() { return m_lines; }
    const TRyData &lines() const { return m_lines; }
    void linesReset();
    // Empties the table for another dish: no lines, the first row current, no error.
    void clearFor(int dishCode);
    int lineCount() const { return m_lines.Count(); }
    int newRow() const { return m_lines.Count(); }
    const RyDataRecord *line(int row) const { return m_lines.Get(row); }

    // The row marked "*".
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);

    // Puts the food pecNo into row: the new row becomes a new line (amounts 0, the food's first unit);
    // an existing line takes the food's number, name and ratios, keeps its amounts, and gets the food's
    // first unit when the food changed.
    [[nodiscard]] bool putFood(int row, int pecNo);
    // A food number typed into row: the food with that number (or the first whose number starts with
    // it) goes in; with no such food, fallbackPecNo does (the food the lookup shows). An empty text
    // changes nothing.
    [[nodiscard]] bool putTypedNumber(int row, const QString &typed, int fallbackPecNo);
    // Several foods at row, in order: the first into row, each further one as a line right after the
    // previous one. Returns the row of the last food put in, -1 when none went in.
    int insertFoods(int row, const QList<int> &pecNos);

    // A typed net amount: empty counts as 0; text that is not a number changes nothing (false); a new
    // value is rounded to two decimals and the amount to prepare follows it.
    [[nodiscard]] bool setNet(int row, const QString &text);
    // A typed amount to prepare, the net amount following it.
    [[nodiscard]] bool setPrepare(int row, const QString &text);
    // The line's unit; the amounts keep their numbers, which now count in the new unit.
    [[nodiscard]] bool setUnit(int row, const TanniRecord &unit);

    static bool canRemove(int row, int lineCount) { return row >= 0 && row < lineCount; }
    static bool canMoveUp(int row, int lineCount) { return row > 0 && row < lineCount; }
    static bool canMoveDown(int row, int lineCount) { return row >= 0 && row + 1 < lineCount; }
    [[nodiscard]] bool removeLine(int row);
    // Moves the line at from to position to (clamped to the last line); the lines between shift by one.
    [[nodiscard]] bool moveLine(int from, int to);

    double netTotal() const;
    double prepareTotal() const;
    // Share of the line in the net total, percent; 0 for the new row and lines of no weight.
    double ratio(int row) const;
    // Lines whose stored unit no longer exists for their ingredient.
    QList<int> unitMissingRows() const;

    static QString amountText(double v);
    QString lastError() const { return m_lastError; }

    // The sizes of the headings as the window measured them in its font and style, one per column,
    // answered as Qt::SizeHintRole so that each new grid need not measure them again; empty: none.
    void setHeadingSizes(const QList<QSize> &sizes);

signals:
    void linesEdited();

private:
    bool fail(const QString &why);
    // Parses typed amount text: empty is 0; false when it is not a number.
    static bool parseAmount(const QString &text, double *value);
    void rowsChanged(int first, int last);
    void everyRowChanged();

    QSqlDatabase m_db;
    int m_dishCode = 0;
    TRyData m_lines;
    QList<QSize> m_headingSizes;
    int m_current = 0;
    QString m_lastError;
};
