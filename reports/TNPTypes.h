#pragma once

#include "reports/pdf/PdfTypes.h"
#include "reports/pdf/TPDFFontID.h"

#include <QString>

// Paper size and orientation (tate: portrait, yoko: landscape).
enum TNPPageSize { psA4tate, psA4yoko, psA3tate, psA3yoko, psB4tate, psB4yoko };

// Horizontal alignment; only alRight and alCenter move text, every other value aligns left.
enum TNPAlign { alNone, alTop, alBottom, alLeft, alRight, alCenter, albyCol };

// Role of a print item in the paging of TVSKPdfEx.
enum TPrintItemType { gtDocHead, gtDocMain, gtDocFoot };

// Page width and height in points.
struct TNPPaper
{
    int Width;
    int Height;
};
TNPPaper PaperOf(TNPPageSize size);

// Integer rectangle with y growing upwards: Top is above Bottom. Print items also keep their
// placement in percent in it (Left offset, Top offset, Right width, Bottom height).
struct TNPRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

struct TNPTitle
{
    QString Value;
    int FontSize = 12;
    TPDFFontID Font = fiGothic;
    TNPAlign Align = alLeft;
};

// One border of a cell, row or column.
struct TNPBorder
{
    bool Write = true;
    double Width = 1;
    TLineJoinStyle JoinStyle = ljMiterJoin;
    TLineCapStyle CapStyle = lcProjectingSquareEnd;
    TColor Color = clBlack;
};

// Page counters and continuation flags shared by the engine and the items it prints.
struct TNPPageState
{
    int HPageCnt = 0;
    int VPageCnt = 0;
    bool hMore = false; // columns remain for a page to the right
    bool vMore = false; // rows remain for a page below
};

// [v]: v rounded to the nearest integer, halves to even.
int RoundHalfEven(double v);
