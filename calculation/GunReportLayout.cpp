/*
 * Builds the printed food-group table on one grid in a single pass. It takes the catalogue's
 * visible entries as nutrient columns and writes four heading rows. It then writes a heading row
 * wherever the major group code changes and one figure row per minor group, and ends with a filled
 * total row from the table's sums. Column widths are counted in squares rather than percentages,
 * so the name width used to fit names is measured with the canvas.
 */
#include "calculation/GunReportLayout.h"

#include "calculation/ExchangeReportLayout.h"
#include "calculation/TCalc.h"
#include "calculation/TGunPrint.h"
#include "core/TNutritionPropertys.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPRow.h"
#include "reports/pdf/TPDFContents.h"

namespace GunReportLayout {

namespace {

constexpr TColor LineGrey = 12500670;
constexpr double MinNameSize = 6;

} // namespace

int Build(TNPGrid &grid, const TGunPrint &table, const TNutritionPropertys &catalogue, TNPPageSize size)
{
    // Figures are read by catalogue position, not by column: both a record's Nutrition and SumRec
    // are indexed the same way as the catalogue.
    QList<int> entries; // catalogue positions of the visible entries
    for (int i = 0; i < catalogue.Count(); ++i)
        if (catalogue.Get(i)->Visible)
            entries.append(i);
    const int cols = 2 + int(entries.size());
    grid.SetColCount(cols);
    grid.SetRowCount(TitleRows);
    grid.SetTitleRows(TitleRows);
    grid.SetTitleCols(1);
    grid.SetDefoltFont(fiGothic, TGunPrint::PrintFontSize(size));
    for (int c = 0; c < cols; ++c) {
        TNPColumn *column = grid.GetColumn(c);
        // Every figure column is four squares wide; the name column's width depends on the page
        // size.
        column->SetWidthOfStrLen(c == 0 ? TGunPrint::NameColumnSquares(size) : 4);
        if (c > 0)
            column->SetAlign(alCenter);
    }
    grid.GetColumn(cols - 1)->SetRLineWrite(true);

    grid.GetRow(0)->SetBLineWrite(false);
    for (int r = 1; r < TitleRows; ++r) {
        grid.GetRow(r)->SetTLineWrite(false);
        grid.GetRow(r)->SetBLineWrite(r == TitleRows - 1);
    }
    grid.GetCell(0, 0)->Value = QStringLiteral("食品群");
    grid.GetCell(1, 0)->Value = QStringLiteral("正味量");
    grid.GetCell(1, 3)->Value = QStringLiteral("(g)");
    for (int v = 0; v < entries.size(); ++v) {
        const NutritionProperty *p = catalogue.Get(entries.at(v));
        const QString lines[TitleRows] = {p->PName1, p->PName2, p->PName3, p->PTanni};
        for (int r = 0; r < TitleRows; ++r)
            grid.GetCell(2 + v, r)->Value = lines[r];
    }

    // The name column's printed width, as the grid computes it from its "□" count; a name keeps 2
    // points from either border.
    TPDFContents *canvas = grid.Canv();
    canvas->SetFont(grid.GetColumn(0)->Font());
    canvas->SetFontSize(grid.GetColumn(0)->FontSize());
    // The canvas must carry the name column's font and size here so that the measured width
    // matches the printed one.
    const double nameWidth =
        canvas->TextWidth(canvas->Encode(QString(TGunPrint::NameColumnSquares(size), u'□'))) + 2;

    auto newRow = [&](bool heading) {
        const int r = grid.AddRow();
        TNPRow *row = grid.GetRow(r);
        if (heading) {
            row->SetAlign(alLeft);
            row->SetBLineWrite(false);
            for (int c = 1; c < cols; ++c)
                grid.GetCell(c, r)->LeftLine.Write = false;
        } else {
            row->SetAlign(alRight);
            // A minor-group row draws a top line only when the row above has no bottom line, which
            // is the case just under a group heading.
            row->SetTLineWrite(!grid.GetRow(r - 1)->BottomLine().Write);
            row->SetBLineWrite(true);
            row->SetBLineColor(LineGrey);
        }
        grid.GetCell(cols - 1, r)->RightLine.Write = true;
        return r;
    };
    auto figures = [&](int r, double net, const QList<double> &values) {
        grid.GetCell(1, r)->Value = TCalc::formatText(2, net);
        for (int v = 0; v < entries.size(); ++v)
            grid.GetCell(2 + v, r)->Value =
                TCalc::formatText(catalogue.Get(entries.at(v)), values.value(entries.at(v)));
    };

    const QList<GunDataRec> &data = table.GunData();
    int rows = 0;
    for (int i = 0; i < data.size(); ++i) {
        const GunDataRec &rec = data.at(i);
        // A heading row is written whenever the major group code differs from the previous
        // record's. Records of one group must therefore be adjacent, or the group is headed again.
        if (i == 0 || rec.Dai_CD != data.at(i - 1).Dai_CD) {
            const int r = newRow(true);
            TNPCell *name = grid.GetCell(0, r);
            name->Value = rec.Dai_Name;
            ExchangeReportLayout::FitText(*name, canvas, nameWidth - 4, MinNameSize);
        }
        const int r = newRow(false);
        TNPCell *name = grid.GetCell(0, r);
        name->Value = rec.Syou_Name;
        name->Align = alLeft;
        name->Indent = 1;
        // Minor group names are one indent in, so their room is one indent width less than a
        // heading's.
        ExchangeReportLayout::FitText(*name, canvas, nameWidth - grid.DefaultIndentWidth() - 4, MinNameSize);
        figures(r, rec.Syoumi, rec.Nutrition);
        ++rows;
    }
    // The last row written, or the last heading row when there is no data, gets the black line
    // above the total.
    grid.GetRow(grid.RowCount() - 1)->SetBLineColor(clBlack);
    grid.GetRow(grid.RowCount() - 1)->SetBLineWrite(true);

    const int r = grid.AddRow();
    TNPRow *total = grid.GetRow(r);
    total->SetAlign(alRight);
    total->SetFill(true);
    total->SetBLineWrite(true);
    total->SetBLineColor(clBlack);
    grid.GetCell(cols - 1, r)->RightLine.Write = true;
    grid.GetCell(0, r)->Value = QStringLiteral("合計");
    // The total's net amount sits at NetSlot of SumRec, and its nutrient figures are read from
    // SumRec by catalogue position like any record.
    figures(r, table.SumRec().value(table.NetSlot()), table.SumRec());
    return rows;
}

} // namespace GunReportLayout
