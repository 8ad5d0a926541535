#pragma once

#include "reports/TNPTypes.h"

#include <QPointF>
#include <QString>

class TNPColumn;
class TNPGridBase;
class TNPRow;
class TPDFContents;

// One grid cell: text, style and four borders. A new cell takes its font, size, alignment and
// side borders from its column and its top and bottom borders from its row.
class TNPCell
{
public:
    TNPCell(TNPGridBase *owner, int columnNo, int rowNo);
    virtual ~TNPCell();
    TNPCell(const TNPCell &) = delete;
    TNPCell &operator=(const TNPCell &) = delete;

    TNPGridBase *Owner() const { return FOwner; }
    int ColumnNo() const { return FColumnNo; }
    int RowNo() const { return FRowNo; }
    TNPColumn *Column() const;
    TNPRow *Row() const;

    // Covers the cells up to column margeCol and row margeRow (inclusive) with this one;
    // both 0 undoes nothing and merges nothing.
    void SetMarge(int margeCol, int margeRow);
    bool Marged() const { return FMarged; }
    int MargeCol() const { return FMargeCol; }
    int MargeRow() const { return FMargeRow; }

    // Width and height, over the merged columns and rows.
    double Width() const;
    double Height() const;
    // Top-left corner where the cell was last drawn.
    QPointF Pos() const { return {CLeft, CTop}; }

    // Draws the cell with its top-left corner at (left, top). The text is shortened, character
    // by character, until it fits; the cell keeps the shortened text.
    virtual void Print(TPDFContents *canvas, double left, double top);

    QString Value;
    double FontSize;
    TPDFFontID Font;
    TColor FontColor = clBlack;
    TNPAlign Align;
    int Indent = 0;
    bool Fill = false;
    TNPBorder TopLine;
    TNPBorder LeftLine;
    TNPBorder BottomLine;
    TNPBorder RightLine;
    bool WriteVertical = false; // kept for callers; the layout writes text horizontally
    double CTop = 0;
    double CLeft = 0;

private:
    friend class TNPGridBase;
    void DrawBorder(TPDFContents *canvas, const TNPBorder &border, double x1, double y1, double x2, double y2);
    void DrawText(TPDFContents *canvas, double x, double y, double w, double h, double d);

    TNPGridBase *FOwner;
    int FColumnNo;
    int FRowNo;
    bool FMarged = false;
    int FMargeCol = 0;
    int FMargeRow = 0;
};
