#pragma once

#include "reports/TNPTypes.h"

class TNPGridBase;

// A grid column. Setting its alignment, fill, font, size or a border also sets it on every
// cell of the column; whichever setter runs last wins for a cell.
class TNPColumn
{
public:
    TNPColumn(TNPGridBase *owner, int colNo);

    TNPGridBase *Owner() const { return FOwner; }
    int colNo() const { return FColNo; }

    double Width() const { return FColWidth; }
    void SetWidth(double value) { FColWidth = value; }
    double FontSize() const { return FColFontSize; }
    void SetFontSize(double value);
    TPDFFontID Font() const { return FColFont; }
    void SetFont(TPDFFontID value);
    TNPAlign Align() const { return FColAlign; }
    void SetAlign(TNPAlign value);
    bool Fill() const { return FColFill; }
    void SetFill(bool value);

    const TNPBorder &LeftLine() const { return FLeft; }
    const TNPBorder &RightLine() const { return FRight; }
    void SetLLineWrite(bool value);
    void SetLLineWidth(double value);
    void SetLLineJoinStyle(TLineJoinStyle value);
    void SetLLineCapStyle(TLineCapStyle value);
    void SetLLineColor(TColor value);
    void SetRLineWrite(bool value);
    void SetRLineWidth(double value);
    void SetRLineJoinStyle(TLineJoinStyle value);
    void SetRLineCapStyle(TLineCapStyle value);
    void SetRLineColor(TColor value);

    // Width in "□" of the column font at print time (0: keep Width).
    int WidthOfStrLen() const { return FWofStrLen; }
    void SetWidthOfStrLen(int value) { FWofStrLen = value; }
    // Width in percent of the printed area at print time (0: none); wins over WidthOfStrLen.
    double WidthOfSizeRatio() const { return FWofSizeRatio; }
    void SetWidthOfSizeRatio(double value) { FWofSizeRatio = value; }

private:
    template <typename Apply>
    void ForCells(Apply apply);

    TNPGridBase *FOwner;
    int FColNo;
    double FColWidth;
    double FColFontSize;
    TPDFFontID FColFont;
    TNPAlign FColAlign = alLeft;
    bool FColFill = false;
    TNPBorder FLeft;
    TNPBorder FRight;
    int FWofStrLen = 0;
    double FWofSizeRatio = 0;
};
