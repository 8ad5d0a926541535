#pragma once

#include "reports/TNPPrintItem.h"

#include <memory>
#include <vector>

class TNPCell;
class TNPColumn;
class TNPRow;

// The grid model shared by both engines: columns, rows and cells (indexed column, then row),
// title rows and columns repeated on every page, and the paging of rows and columns.
// A new grid has one column, one row and one cell. Index errors throw TPDFException
// "Internel Error Invalid Index n".
class TNPGridBase : public TNPPrintItem
{
public:
    explicit TNPGridBase(TPDFContents *canvas);
    ~TNPGridBase() override;

    int ColCount() const { return int(FColumns.size()); }
    int RowCount() const { return int(FRows.size()); }
    // Grow or shrink; new columns and rows take the grid defaults, new cells their column's
    // and row's settings.
    void SetColCount(int value);
    void SetRowCount(int value);
    // Appends one row and returns its index, for reports that fill a grid row by row.
    int AddRow();

    // The intake-status column (-1: none). Its cells below the title rows become
    // intake-status cells; a value not less than ColCount is ignored.
    int GraphCol() const { return FISGraphCol; }
    void SetGraphCol(int value);

    TNPColumn *GetColumn(int index) const;
    TNPRow *GetRow(int index) const;
    TNPCell *GetCell(int col, int row) const;
    TNPCell *CellOrNull(int col, int row) const;

    int TitleRows() const { return FTitleRows; }
    void SetTitleRows(int value) { FTitleRows = qMax(0, value); }
    int TitleCols() const { return FTitleCols; }
    void SetTitleCols(int value) { FTitleCols = qMax(0, value); }
    // Last row and column printed on earlier pages (0 when none).
    int PrintedRow() const { return FNextRow > 0 ? FNextRow - 1 : 0; }
    int PrintedCol() const { return FNextCol > 0 ? FNextCol - 1 : 0; }

    // Width of one "□" plus 4 in the default font at fontSize; leaves that font on the canvas.
    double GetFontWidth(double fontSize);
    // Default font and size for the grid, every column and every row (rows become size + 7 high).
    void SetDefoltFont(TPDFFontID style, double size);
    void SetDefaultFont(TPDFFontID value) override;
    void SetDefaultFontSize(double value) override;

    // The height a cell's text is centred by: the cell's font size.
    virtual double BaselineUnit(TPDFContents *canvas, const TNPCell &cell) const;

protected:
    struct TNPGridPass
    {
        double Y = 0;         // lower edge of the last row drawn
        bool AllRows = true;  // no row remains below this page
        bool AllCols = true;  // no column remains right of this page
    };

    // Draws the rows and columns that fit in rect, after those printed on earlier pages, and
    // advances the paging. A row or column that cannot fit even on an empty page is drawn
    // clipped to rect, so paging always moves on.
    TNPGridPass PrintCells(const TNPRect &rect);
    // The area less the room of the intake-status legend.
    TNPRect GridArea(const TNPRect &area) const;
    // Draws the legend of the intake-status column, when there is one, below y.
    void DrawLegendIfAny(double left, double y, bool singleGridWording);
    bool Complete() const { return FNextRow == 0 && FNextCol == 0; }
    bool RowsRemain() const { return FNextRow > 0; }
    bool ColsRemain() const { return FNextCol > 0; }

private:
    std::unique_ptr<TNPCell> NewCell(int col, int row);
    void ComputeColumnWidths(const TNPRect &rect);
    void DrawCellClipped(TNPCell &cell, double x, double y, const TNPRect &clip);
    void CloseLine(const TNPBorder &border, double x1, double y1, double x2, double y2);

    std::vector<std::unique_ptr<TNPColumn>> FColumns;
    std::vector<std::unique_ptr<TNPRow>> FRows;
    std::vector<std::vector<std::unique_ptr<TNPCell>>> FCells;
    int FISGraphCol = -1;
    int FTitleRows = 0;
    int FTitleCols = 0;
    int FNextRow = 0; // first row after the title rows not yet printed (0: from the start)
    int FNextCol = 0;
};
