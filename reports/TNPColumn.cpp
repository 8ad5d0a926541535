/*
 * Holds one grid column's width, text style and side borders, starting from the grid defaults, and
 * copies every style change down to the cells the column already has. Width by squares and width
 * by ratio are only stored here; the grid turns them into a width when it prints.
 */
#include "reports/TNPColumn.h"

#include "reports/TNPCell.h"
#include "reports/TNPGridBase.h"

TNPColumn::TNPColumn(TNPGridBase *owner, int colNo)
    : FOwner(owner),
      FColNo(colNo),
      FColWidth(owner->DefaultIndentWidth()),
      FColFontSize(owner->DefaultFontSize()),
      FColFont(owner->DefaultFont())
{
    // New columns draw only their left border; a right edge has to be switched on for each column.
    FRight.Write = false;
}

template <typename Apply>
void TNPColumn::ForCells(Apply apply)
{
    // The loop follows the grid's row count but goes through CellOrNull, so a row with no cell in
    // this column is skipped instead of throwing.
    for (int r = 0; r < FOwner->RowCount(); ++r) {
        if (TNPCell *cell = FOwner->CellOrNull(FColNo, r))
            apply(*cell);
    }
}

void TNPColumn::SetFontSize(double value)
{
    FColFontSize = value;
    ForCells([value](TNPCell &c) { c.FontSize = value; });
}

void TNPColumn::SetFont(TPDFFontID value)
{
    FColFont = value;
    ForCells([value](TNPCell &c) { c.Font = value; });
}

void TNPColumn::SetAlign(TNPAlign value)
{
    FColAlign = value;
    ForCells([value](TNPCell &c) { c.Align = value; });
}

void TNPColumn::SetFill(bool value)
{
    FColFill = value;
    ForCells([value](TNPCell &c) { c.Fill = value; });
}

// Each generated setter stores the value in the column's own border, which new cells copy, and
// writes it into the same border of every existing cell of the column.
#define VT_COLUMN_BORDER_SETTER(Name, Side, Field, Type)                                           \
    void TNPColumn::Name(Type value)                                                               \
    {                                                                                              \
        F##Side.Field = value;                                                                     \
        ForCells([value](TNPCell &c) { c.Side##Line.Field = value; });                             \
    }

VT_COLUMN_BORDER_SETTER(SetLLineWrite, Left, Write, bool)
VT_COLUMN_BORDER_SETTER(SetLLineWidth, Left, Width, double)
VT_COLUMN_BORDER_SETTER(SetLLineJoinStyle, Left, JoinStyle, TLineJoinStyle)
VT_COLUMN_BORDER_SETTER(SetLLineCapStyle, Left, CapStyle, TLineCapStyle)
VT_COLUMN_BORDER_SETTER(SetLLineColor, Left, Color, TColor)
VT_COLUMN_BORDER_SETTER(SetRLineWrite, Right, Write, bool)
VT_COLUMN_BORDER_SETTER(SetRLineWidth, Right, Width, double)
VT_COLUMN_BORDER_SETTER(SetRLineJoinStyle, Right, JoinStyle, TLineJoinStyle)
VT_COLUMN_BORDER_SETTER(SetRLineCapStyle, Right, CapStyle, TLineCapStyle)
VT_COLUMN_BORDER_SETTER(SetRLineColor, Right, Color, TColor)
