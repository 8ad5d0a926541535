/*
 * Holds a grid row's font, size, alignment, fill, indent and borders, and copies each change to
 * the row's cells. ForCells walks every column of the owner grid and applies the change to this
 * row's cell there. The row keeps its own copy of each value for its getters.
 */
#include "reports/TNPRow.h"

#include "reports/TNPCell.h"
#include "reports/TNPGridBase.h"

// Starts at the owner's default font and size, with exactly the owner's font width for that size
// as its height, without the 3 points SetFontSize adds.
TNPRow::TNPRow(TNPGridBase *owner, int rowNo)
    : FOwner(owner),
      FRowNo(rowNo),
      FRowHeight(owner->GetFontWidth(owner->DefaultFontSize())),
      FRowFontSize(owner->DefaultFontSize()),
      FRowFont(owner->DefaultFont())
{
    // Rows draw no bottom line by default; the top line keeps TNPBorder's default of written.
    FBottom.Write = false;
}

template <typename Apply>
void TNPRow::ForCells(Apply apply)
{
    for (int c = 0; c < FOwner->ColCount(); ++c) {
        // Columns with no cell yet are skipped, so a cell created afterwards does not receive the
        // value.
        if (TNPCell *cell = FOwner->CellOrNull(c, FRowNo))
            apply(*cell);
    }
}

void TNPRow::SetFontSize(double value)
{
    FRowFontSize = value;
    FRowHeight = FOwner->GetFontWidth(value) + 3;
    ForCells([value](TNPCell &c) { c.FontSize = value; });
}

void TNPRow::SetFont(TPDFFontID value)
{
    FRowFont = value;
    ForCells([value](TNPCell &c) { c.Font = value; });
}

void TNPRow::SetAlign(TNPAlign value)
{
    FRowAlign = value;
    ForCells([value](TNPCell &c) { c.Align = value; });
}

void TNPRow::SetFill(bool value)
{
    FRowFill = value;
    ForCells([value](TNPCell &c) { c.Fill = value; });
}

// Each generated setter stores the value in FTop or FBottom and in the matching TopLine or
// BottomLine field of every cell; for example, SetBLineWidth(2) sets FBottom.Width and each cell's
// BottomLine.Width to 2.
#define VT_ROW_BORDER_SETTER(Name, Side, Field, Type)                                              \
    void TNPRow::Name(Type value)                                                                  \
    {                                                                                              \
        F##Side.Field = value;                                                                     \
        ForCells([value](TNPCell &c) { c.Side##Line.Field = value; });                             \
    }

VT_ROW_BORDER_SETTER(SetTLineWrite, Top, Write, bool)
VT_ROW_BORDER_SETTER(SetTLineWidth, Top, Width, double)
VT_ROW_BORDER_SETTER(SetTLineJoinStyle, Top, JoinStyle, TLineJoinStyle)
VT_ROW_BORDER_SETTER(SetTLineCapStyle, Top, CapStyle, TLineCapStyle)
VT_ROW_BORDER_SETTER(SetTLineColor, Top, Color, TColor)
VT_ROW_BORDER_SETTER(SetBLineWrite, Bottom, Write, bool)
VT_ROW_BORDER_SETTER(SetBLineWidth, Bottom, Width, double)
VT_ROW_BORDER_SETTER(SetBLineJoinStyle, Bottom, JoinStyle, TLineJoinStyle)
VT_ROW_BORDER_SETTER(SetBLineCapStyle, Bottom, CapStyle, TLineCapStyle)
VT_ROW_BORDER_SETTER(SetBLineColor, Bottom, Color, TColor)
