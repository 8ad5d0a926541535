#pragma once

#include "reports/TNPTypes.h"

class TNPGridBase;

// A grid row. Setting its alignment, fill, font, size or a border also sets it on every cell
// of the row; setting its font size also makes it that size plus 7 points high.
class TNPRow
{
public:
    TNPRow(TNPGridBase *owner, int rowNo);

    TNPGridBase *Owner() const { return FOwner; }
    int RowNo() const { return FRowNo; }

    double Height() const { return FRowHeight; }
    void SetHeight(double value) { FRowHeight = value; }
    double FontSize() const { return FRowFontSize; }
    void SetFontSize(double value);
    TPDFFontID Font() const { return FRowFont; }
    void SetFont(TPDFFontID value);
    TNPAlign Align() const { return FRowAlign; }
    void SetAlign(TNPAlign value);
    bool Fill() const { return FRowFill; }
    void SetFill(bool value);
    int Indent() const { return FRowIndent; }
    void SetIndent(int value) { FRowIndent = value; }

    const TNPBorder &TopLine() const { return FTop; }
    const TNPBorder &BottomLine() const { return FBottom; }
    void SetTLineWrite(bool value);
    void SetTLineWidth(double value);
    void SetTLineJoinStyle(TLineJoinStyle value);
    void SetTLineCapStyle(TLineCapStyle value);
    void SetTLineColor(TColor value);
    void SetBLineWrite(bool value);
    void SetBLineWidth(double value);
    void SetBLineJoinStyle(TLineJoinStyle value);
    void SetBLineCapStyle(TLineCapStyle value);
    void SetBLineColor(TColor value);

private:
    template <typename Apply>
    void ForCells(Apply apply);

    TNPGridBase *FOwner;
    int FRowNo;
    double FRowHeight;
    double FRowFontSize;
    TPDFFontID FRowFont;
    TNPAlign FRowAlign = alLeft;
    int FRowIndent = 0;
    bool FRowFill = false;
    TNPBorder FTop;
    TNPBorder FBottom;
};
