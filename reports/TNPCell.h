#pragma once

#include "reports/TNPTypes.h"

#include <QPointF>
#include <QString>
#include <QStringList>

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
    // by character, until it fits (the cell keeps the shortened text), unless the cell wraps.
    virtual void Print(TPDFContents *canvas, double left, double top);

    // Makes the text fit a column of room points (the cell's whole width less its indent): first
    // the font is set smaller, down to minSize; text that is still too wide wraps onto further
    // lines and the row grows to hold them, so nothing of the text is ever cut. Returns the lines.
    int FitText(TPDFContents *canvas, double room, double minSize);
    // text broken into lines no wider than room in font and size (at characters; after a blank
    // where one is near). A single character wider than room is a line of its own.
    static QStringList WrapLines(TPDFContents *canvas, TPDFFontID font, double size, const QString &text, double room);
    // Height of a row holding lines of text in size.
    static double WrappedHeight(int lines, double size) { return lines * (size + 2) + 5; }
    // The room text has in a cell of width w with indent d: 2 points from either border.
    static double TextRoom(double w, double d) { return w - d - 4; }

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
    bool WordWrap = false;      // draw text that is too wide on further lines instead of cutting it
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
