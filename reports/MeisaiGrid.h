#pragma once

#include "reports/MeisaiData.h"

#include <QList>
#include <QString>

class TNPGridBase;
class TPDFContents;

// The grid of a detail report: names, net amount, the printed nutrients and, in the food-service
// reports, the composition ratio; four heading rows; rows appended one by one. Every figure is
// written in its format and the running totals add the figures as printed, so a total row always
// equals the sum of the rows above it.
class MeisaiGrid
{
public:
    // The running totals of one level (dish, meal, day): one slot per printed column, and the net.
    struct Sums
    {
        QList<double> Values;
        double Net = 0;
        void reset(qsizetype n)
        {
            Values.fill(0.0, n);
            Net = 0;
        }
        void add(const Sums &other);
    };

    MeisaiGrid(TNPGridBase *grid, TPDFContents *canvas, const MeisaiData::Columns &columns, bool composition);

    int NetCol() const { return 1; }
    int FirstValueCol() const { return 2; }
    int CompositionCol() const { return m_composition ? 2 + int(m_columns.Items.size()) : -1; }
    int LastCol() const { return m_colCount - 1; }
    static constexpr int HeadingRows = 4;

    // Cuts the grid back to the heading and writes it: labels of column 0 for the four rows, and
    // how column 0 is drawn (indentStep: row r indented r steps with its top border, as the menu
    // detail separates its three labels; otherwise only labelTopBorderRow keeps a top border).
    void SetHeading(const QString (&labels)[HeadingRows], bool indentStep, int labelTopBorderRow, int labelIndent,
                    bool centreNetHeading);

    // A meal or dish heading: the name, the other cells empty and without left borders.
    void AddHeadingRow(const QString &name, int indent);
    // An ingredient line: the figures are formatted and added to sums.
    void AddLineRow(const MeisaiRec &rec, int indent, double composition, QList<Sums *> sums);
    // A total row (filled, black line under it) of figures taken as they are.
    void AddTotalRow(const QString &label, int indent, const Sums &sums, bool topBorder = false);
    // A total row from raw figures: each is rounded to its format as printed.
    void AddFigureRow(const QString &label, double net, const QList<double> &values);
    // A black line under the last row.
    void CloseWithBlackLine();

    // Sets the names that do not fit smaller and wraps those that still do not; call once the
    // widths are set. nameWidth: column 0's printed width in points.
    void FitNames(double nameWidth);

    int LineRows() const { return m_lineRows; }
    qsizetype ValueCount() const { return m_columns.Items.size(); }

private:
    void StyleDataRow(int row, int indent);

    TNPGridBase *m_grid;
    TPDFContents *m_canvas;
    MeisaiData::Columns m_columns;
    bool m_composition;
    int m_colCount;
    int m_lineRows = 0;
};
