/*
 * Builds a PDF of a dish's ingredient list. AddPrtZai collects lines into m_zai in the order
 * given, and Build then turns them into a grid with a memo text box beside it on a TVSKPdfEx. The
 * virtual layout() supplies the column widths, borders, widths and font sizes. TKyoRyZaiPrint sums
 * each line's net amount into SyoumiTotal as it is added. Its Composition gives each line's share
 * of that total, while the base version gives 0. Lines added after Build are not printed.
 */
#include "reports/TRyZaiPrint.h"

#include "core/TVortana.h"
#include "reports/MeisaiData.h"
#include "reports/ReportFormat.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGridEx.h"
#include "reports/TNPPrintText.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdfEx.h"

TRyZaiPrint::TRyZaiPrint() = default;
TRyZaiPrint::~TRyZaiPrint() = default;

void TRyZaiPrint::AddPrtZai(const QString &code, const QString &name, double syou, double jun, double syouS,
                            double junS, const QString &tan)
{
    // RyZai's fields run Code, Name, Syou, Jun, Tan, SyouS, JunS, so the unit, last among the
    // parameters, goes fifth here.
    m_zai.append(RyZai{code, name, syou, jun, tan, syouS, junS});
}

void TKyoRyZaiPrint::AddPrtZai(const QString &code, const QString &name, double syou, double jun, double syouS,
                               double junS, const QString &tan)
{
    TRyZaiPrint::AddPrtZai(code, name, syou, jun, syouS, junS, tan);
    // The total keeps growing until Build, so every share is taken against the full recipe: lines
    // of 30 and 70 print 30.00 and 70.00.
    SyoumiTotal += syou;
}

// Example: Syou 25 against a total of 200 gives 12.5, printed as "12.50".
double TKyoRyZaiPrint::Composition(const RyZai &zai) const
{
    // A recipe that weighs nothing has no shares: 0, as the food detail prints.
    return SyoumiTotal > 0 ? zai.Syou * 100 / SyoumiTotal : 0;
}

TRyZaiPrint::Layout TRyZaiPrint::layout() const
{
    Layout l;
    l.DefaultTitle = QStringLiteral("料理材料表");
    l.PerPortion = QStringLiteral("一人当り");
    // Eight widths, one per column: number, name, net, prepare, unit, per-portion net, per-portion
    // prepare, unit. The column count comes from this list's size, so this edition has no
    // composition column.
    l.Ratios = {9, 30, 11, 11, 8, 11, 11, 8};
    // Columns not listed get no right border of their own; the next column's left line separates
    // them, except before columns 4 and 7.
    l.RightBorders = {0, 1, 2, 5, 7};
    l.HeadingRightBorders = {6};
    return l;
}

TRyZaiPrint::Layout TKyoRyZaiPrint::layout() const
{
    Layout l;
    l.DefaultTitle = QStringLiteral("食品材料表");
    l.PerPortion = QStringLiteral("一食当り");
    // A ninth width adds the composition column, and the other columns are narrowed to make room
    // for it.
    l.Ratios = {7, 30, 10, 10, 8, 9, 8, 8, 7};
    l.RightBorders = {0, 1, 2, 5, 7, 8};
    l.HeadingRightBorders = {8};
    l.Composition = true;
    l.TextFontSize = 17;
    l.TextLeft = 52;
    l.TextWidth = 47;
    // The grid covers 52 percent of the page width and the memo starts at 52, where the dish form
    // uses 49 and 50.
    l.GridWidth = 52;
    l.GridFontSize = 12;
    l.ValueFontSize = 14;
    return l;
}

std::unique_ptr<TVSKPdfDocument> TRyZaiPrint::Build(const TCalcFlags &flags, const QString &folder,
                                                    const TVSKPdfDocument::Clock &clock)
{
    const Layout l = layout();
    const TNPPageSize size = MeisaiData::pageSizeOf(flags.PageSize, psA3yoko);
    auto doc = std::make_unique<TVSKPdfEx>(size, folder, clock);
    // An empty main title falls back to the edition's own title.
    doc->Title.Value = flags.MainTitle.isEmpty() ? l.DefaultTitle : flags.MainTitle;
    // Without an application instance the creation date is printed.
    doc->PrintDate = TVortana::instance() ? TVortana::instance()->PrintDate() : true;
    doc->SetSubTitleRows(2);
    doc->SubTitle[0].Value = flags.Title1;
    doc->SubTitle[1].Value = flags.Title2;
    for (TNPTitle &t : doc->SubTitle)
        t.FontSize = 14;

    auto *memo = doc->Item<TNPPrintText>(doc->AddTextBox());
    memo->PrintType = gtDocMain;
    memo->SetPrintItemRect(2, l.TextLeft, l.TextWidth, 98);
    memo->SetDefaultFontSize(l.TextFontSize);
    // Line breaks are first collapsed to "\n" so existing "\r\n" pairs are not doubled, then all
    // become "\r\n": "a\r\nb\nc" becomes "a\r\nb\r\nc".
    memo->Value = QStringLiteral("メモ:\r\n") + QString(RyMemo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                                     .replace(u'\n', QStringLiteral("\r\n"));

    auto *grid = doc->Item<TNPGridEx>(doc->AddGrid());
    grid->PrintType = gtDocMain;
    // Same top and height as the memo; the grid starts at the left edge, and the memo starts at
    // TextLeft to its right.
    grid->SetPrintItemRect(2, 0, l.GridWidth, 98);
    grid->SetDefoltFont(fiGothic, l.GridFontSize);
    const int cols = int(l.Ratios.size());
    grid->SetColCount(cols);
    // Two heading rows, then one row per added line.
    grid->SetRowCount(2 + int(m_zai.size()));
    grid->SetTitleRows(2);
    grid->SetTitleCols(0);
    // Nine entries cover the composition column; with eight columns the last one is never read.
    const TNPAlign aligns[] = {alCenter, alLeft, alRight, alRight, alLeft, alRight, alRight, alLeft, alRight};
    for (int c = 0; c < cols; ++c) {
        TNPColumn *col = grid->GetColumn(c);
        col->SetWidthOfSizeRatio(l.Ratios[c]);
        col->SetAlign(aligns[c]);
        // An amount to prepare and its unit read as one field: no line between them.
        col->SetLLineWrite(c != 4 && c != 7);
        col->SetRLineWrite(l.RightBorders.contains(c));
    }
    // Heading.
    const QString top[] = {QStringLiteral("食品"), QStringLiteral("材料名"), QStringLiteral("正味量"),
                           QStringLiteral("準備量"), QString(), l.PerPortion, l.PerPortion, QString(),
                           QStringLiteral("構成比")};
    const QString bottom[] = {QStringLiteral("番号"), QString(), QString(), QString(), QString(),
                              QStringLiteral("正味量"), QStringLiteral("準備量"), QString(), QStringLiteral("(%)")};
    grid->GetRow(0)->SetBLineWrite(false);
    grid->GetRow(1)->SetTLineWrite(false);
    grid->GetRow(1)->SetBLineWrite(true);
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < 2; ++r) {
            TNPCell *cell = grid->GetCell(c, r);
            cell->Value = r == 0 ? top[c] : bottom[c];
            // The number column and every figure column are centred in the heading, and the name
            // is left-aligned.
            cell->Align = c >= 2 || c == 0 ? alCenter : alLeft;
            if (l.HeadingRightBorders.contains(c))
                cell->RightLine.Write = true;
        }
    }
    // Each amount heading spans its unit column: "準備量" covers columns 3–4 and the per-portion
    // preparation heading covers 6–7.
    grid->GetCell(3, 0)->SetMarge(4, 0);
    grid->GetCell(3, 1)->SetMarge(4, 1);
    grid->GetCell(6, 0)->SetMarge(7, 0);
    grid->GetCell(6, 1)->SetMarge(7, 1);
    // The merged heading cells draw the right border of the last column they cover.
    for (int r = 0; r < 2; ++r) {
        grid->GetCell(3, r)->RightLine.Write = true;
        grid->GetCell(6, r)->RightLine.Write = l.RightBorders.contains(7);
    }

    // The name column's printed width, as the grid will compute it.
    const double gridWidth = (doc->PageRect.Right - doc->PageRect.Left) * l.GridWidth / 100.0;
    const double nameRoom = TNPCell::TextRoom(gridWidth * l.Ratios[1] / 100.0, 0);
    for (qsizetype i = 0; i < m_zai.size(); ++i) {
        const RyZai &z = m_zai[i];
        const int r = 2 + int(i);
        TNPRow *row = grid->GetRow(r);
        row->SetFontSize(l.ValueFontSize);
        row->SetHeight(30);
        row->SetTLineWrite(false);
        row->SetBLineWrite(true);
        // Each unit is repeated after the whole-recipe and the per-portion preparation amounts.
        // The ninth value is read only when the layout has nine columns.
        const QString values[] = {z.Code,
                                  z.Name,
                                  ReportFormat::fixed(z.Syou, 2),
                                  ReportFormat::fixed(z.Jun, 2),
                                  z.Tan,
                                  ReportFormat::fixed(z.SyouS, 2),
                                  ReportFormat::fixed(z.JunS, 2),
                                  z.Tan,
                                  ReportFormat::fixed(Composition(z), 2)};
        for (int c = 0; c < cols; ++c)
            grid->GetCell(c, r)->Value = values[c];
        // Rows of 30 points hold two lines of 10 points: a long name wraps before it gets hard to read.
        grid->GetCell(1, r)->FitText(doc->Canvas(), nameRoom, 10);
    }
    // m_rows records how many lines this build put in the grid.
    m_rows = int(m_zai.size());
    // The document is returned after printing without EndDocument being called here.
    doc->Print();
    return doc;
}
