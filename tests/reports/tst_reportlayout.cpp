/*
 * Builds small reports with the single-grid document (TVSKPdf) and the item document (TVSKPdfEx)
 * and checks the PDF each one writes into a per-test temporary directory. The checks read the file
 * back in several ways: the page count from the raw /Count entry, page text through PdfReadBack,
 * pixel colours from a 72 dpi rendering, and raw bytes for media boxes and clipping. Every
 * document is built with the fixed clock fixedTime, so its file name and printed date are known in
 * advance. Most tests fill a grid or add items, then call Print, then EndDocument, and only after
 * that read the file. checkedText also runs the qpdf structure check when that tool is installed.
 */
#include "PdfReadBack.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPGridEx.h"
#include "reports/TNPPrintText.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdf.h"
#include "reports/TVSKPdfEx.h"
#include "reports/pdf/TPDFContents.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fixed clock handed to every document, so the file name (05032024070809.pdf) and the header date
// 2024/03/05 are the same on every run.
QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
}

// rows x cols of "r<row>c<col>" texts, the first titleRows rows saying "title".
void fill(TNPGridBase *grid, int rows, int cols, int titleRows)
{
    // The sizes are set before the loops below, which index cells as GetCell(column, row), column
    // first.
    grid->SetColCount(cols);
    grid->SetRowCount(rows);
    grid->SetTitleRows(titleRows);
    for (int c = 0; c < cols; ++c) {
        // Four character squares per column, about 46 points as wideGridIsSlicedWithTitleColumns
        // counts it; tests that need another width set it again after fill.
        grid->GetColumn(c)->SetWidthOfStrLen(4);
        for (int r = 0; r < rows; ++r)
            grid->GetCell(c, r)->Value = r < titleRows ? QStringLiteral("T%1").arg(c) : QStringLiteral("r%1c%2").arg(r).arg(c);
    }
}

// An unreadable file gives an empty array, so a byte check on it fails instead of stopping the
// run.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when a line of the page text starts with the page label.
bool hasPageLabel(const QString &text, const QString &label)
{
    // Matches "\n1\n" or "1 " at the start of a line, but not the 1 inside "r1c0"; the label is
    // escaped, so "1 - 2" is matched as plain text.
    return QRegularExpression(QStringLiteral("(^|\\n)%1( |\\n)").arg(QRegularExpression::escape(label))).match(text).hasMatch();
}

// Occurrences of token as a whole word.
qsizetype countToken(const QString &text, const QString &token)
{
    // The word boundaries keep "r3c1" from being counted inside "r3c10" to "r3c19" in the
    // 30-column test. The token goes into the pattern unescaped, so it must hold no pattern
    // characters.
    return text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(token)));
}

// Takes the first "/Count n" in the raw file as the number of pages; an unreadable file, or one
// with no such entry, gives 0.
int pageCount(const QString &path)
{
    const QByteArray bytes = fileBytes(path);
    const QRegularExpression count(QStringLiteral("/Count (\\d+)"));
    return count.match(QString::fromLatin1(bytes)).captured(1).toInt();
}

} // namespace

// QTest runs each private slot as a test, runs init before each one, and runs a slot that has a
// _data partner once per row of that table.
class TestReportLayout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pageSizes_data();
    void pageSizes();
    void gridOnOnePage();
    void tallGridRepeatsItsTitleRows();
    void wideGridIsSlicedWithTitleColumns();
    void oversizedRowOrColumnStillEnds_data();
    void oversizedRowOrColumnStillEnds();
    void longCellTextIsShortened();
    void mergedCellIsDrawnOnce();
    void fillAndBordersAreDrawn();
    void printItemRectIsClamped();
    void footItemMovesToTheNextPage();
    void itemWaitingForAnUnreachedPageEnds();
    void reprintStartsANewNumberedSection();
    void headerShowsTheDateWhenAsked_data();
    void headerShowsTheDateWhenAsked();
    void reportsOfTheSameSecondKeepTheirFiles();
    void outputDoesNotDependOnTheLocale();

private:
    // Validates the ended file with qpdf when available and returns its whole text.
    QString checkedText(const QString &path);
    // Replaced in every init, so each test writes into an empty directory that is removed along
    // with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReportLayout::init()
{
    VT_REQUIRE_TOOL("pdftotext"); // every test reads its document back
    // A fresh directory keeps reportsOfTheSameSecondKeepTheirFiles from meeting files that earlier
    // tests made with the same clock and therefore the same names.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestReportLayout::checkedText(const QString &path)
{
    if (PdfReadBack::available(QStringLiteral("qpdf"))) {
        const auto check = PdfReadBack::check(path);
        if (check.exitCode != 0)
            qWarning("%s%s", check.out.constData(), check.err.constData());
        // QCOMPARE returns from its enclosing function on failure, which a function returning
        // QString cannot do. The lambda gives it a void scope, so a failed check is still recorded
        // and the text is still returned.
        [&] { QCOMPARE(check.exitCode, 0); }();
    }
    return PdfReadBack::text(path);
}

// Media boxes in points; each size's landscape row swaps the width and height of its portrait row.
void TestReportLayout::pageSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("mediaBox");
    QTest::newRow("A4 portrait") << int(psA4tate) << QByteArray("[ 0 0 596 842 ]");
    QTest::newRow("A4 landscape") << int(psA4yoko) << QByteArray("[ 0 0 842 596 ]");
    QTest::newRow("A3 portrait") << int(psA3tate) << QByteArray("[ 0 0 842 1192 ]");
    QTest::newRow("A3 landscape") << int(psA3yoko) << QByteArray("[ 0 0 1192 842 ]");
    QTest::newRow("B4 portrait") << int(psB4tate) << QByteArray("[ 0 0 730 1033 ]");
    QTest::newRow("B4 landscape") << int(psB4yoko) << QByteArray("[ 0 0 1033 730 ]");
}

void TestReportLayout::pageSizes()
{
    QFETCH(int, size);
    QFETCH(QByteArray, mediaBox);
    // The page rect checked below is the paper less 42 points on every side; for the A4 portrait
    // row the expected media box is 596 x 842.
    TVSKPdf doc(TNPPageSize(size), m_dir->path(), fixedTime);
    const TNPPaper paper = PaperOf(TNPPageSize(size));
    QCOMPARE(doc.PageRect.Left, 42);
    QCOMPARE(doc.PageRect.Bottom, 42);
    QCOMPARE(doc.PageRect.Right, paper.Width - 42);
    QCOMPARE(doc.PageRect.Top, paper.Height - 42);
    // The media box is only in the file once EndDocument has written it.
    doc.EndDocument();
    QVERIFY(fileBytes(doc.FilePath).contains("/MediaBox " + mediaBox));
}

void TestReportLayout::gridOnOnePage()
{
    // The single-grid document labels its page with a number, which the item document below does
    // not.
    TVSKPdf single(psA4tate, m_dir->path(), fixedTime);
    single.Title.Value = QStringLiteral("材料一覧表");
    fill(single.Grid(), 5, 3, 1);
    // Ten squares give column 0 room for the eight-character name set in row 1, so it is not
    // shortened the way longCellTextIsShortened shows.
    single.Grid()->GetColumn(0)->SetWidthOfStrLen(10);
    single.Grid()->GetCell(0, 1)->Value = QStringLiteral("こめ［水稲穀粒］");
    single.Print();
    single.EndDocument();
    QCOMPARE(pageCount(single.FilePath), 1);
    const QString text = checkedText(single.FilePath);
    QVERIFY2(text.contains(QStringLiteral("材料一覧表")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("こめ［水稲穀粒］")));
    QVERIFY(text.contains(QStringLiteral("r4c2")));
    QVERIFY(hasPageLabel(text, QStringLiteral("1")));

    TVSKPdfEx multi(psA4tate, m_dir->path(), fixedTime);
    // AddGrid returns an index, and Item<TNPGridEx> turns that index into the grid to fill.
    fill(multi.Item<TNPGridEx>(multi.AddGrid()), 5, 3, 1);
    multi.Print();
    multi.EndDocument();
    QCOMPARE(pageCount(multi.FilePath), 1);
    const QString exText = checkedText(multi.FilePath);
    // The item document prints the shared footer text in place of a "1" label line.
    QVERIFY(exText.contains(TVSKPdfDocument::FooterText()));
    QVERIFY2(!hasPageLabel(exText, QStringLiteral("1")), qPrintable(exText));
}

void TestReportLayout::tallGridRepeatsItsTitleRows()
{
    TVSKPdf doc(psA4tate, m_dir->path(), fixedTime);
    fill(doc.Grid(), 121, 2, 1); // about two and a half pages
    doc.Print();
    doc.EndDocument();
    // 120 data rows plus the title row need three pages.
    QCOMPARE(pageCount(doc.FilePath), 3);
    checkedText(doc.FilePath);
    // Each page repeats the title row (T0) and carries its own number as its label.
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfReadBack::text(doc.FilePath, page);
        QVERIFY2(text.contains(QStringLiteral("T0")), qPrintable(text));
        QVERIFY(hasPageLabel(text, QString::number(page)));
    }
    const QString all = PdfReadBack::text(doc.FilePath);
    // Each data row appears exactly once in the whole document, so no row is lost or printed twice
    // at a page break.
    for (int r = 1; r < 121; ++r)
        QCOMPARE(countToken(all, QStringLiteral("r%1c0").arg(r)), 1);
}

void TestReportLayout::wideGridIsSlicedWithTitleColumns()
{
    TVSKPdf doc(psA4tate, m_dir->path(), fixedTime);
    TNPGrid *grid = doc.Grid();
    fill(grid, 4, 30, 1); // 30 columns of about 46 points: three slices of an A4 page
    // With one title column, column 0 is printed again at the left of every slice.
    grid->SetTitleCols(1);
    doc.Print();
    doc.EndDocument();
    checkedText(doc.FilePath);
    // The number of slices is left to the layout; the test only needs more than one.
    const int pages = pageCount(doc.FilePath);
    QVERIFY(pages >= 2);
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfReadBack::text(doc.FilePath, page);
        // All four rows fit on one band, so the labels run "1 - 1", "1 - 2" and so on, with only
        // the slice number changing.
        QVERIFY2(hasPageLabel(text, QStringLiteral("1 - %1").arg(page)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("r3c0"))); // the title column on every slice
    }
    const QString all = PdfReadBack::text(doc.FilePath);
    // Every column other than the title column is printed on exactly one slice.
    for (int c = 1; c < 30; ++c)
        QCOMPARE(countToken(all, QStringLiteral("r3c%1").arg(c)), 1);
}

// All four pairings of document kind and oversized dimension.
void TestReportLayout::oversizedRowOrColumnStillEnds_data()
{
    QTest::addColumn<bool>("multiItem");
    QTest::addColumn<bool>("tallRow");
    QTest::newRow("single grid, row taller than a page") << false << true;
    QTest::newRow("single grid, column wider than a page") << false << false;
    QTest::newRow("item grid, row taller than a page") << true << true;
    QTest::newRow("item grid, column wider than a page") << true << false;
}

void TestReportLayout::oversizedRowOrColumnStillEnds()
{
    QFETCH(bool, multiItem);
    QFETCH(bool, tallRow);
    // Held through the common base so that the checks after printing work for either kind; Print
    // itself is called through the concrete type.
    std::unique_ptr<TVSKPdfDocument> doc;
    TNPGridBase *grid = nullptr;
    if (multiItem) {
        auto ex = std::make_unique<TVSKPdfEx>(psA4tate, m_dir->path(), fixedTime);
        grid = ex->Item<TNPGridEx>(ex->AddGrid());
        doc = std::move(ex);
    } else {
        auto single = std::make_unique<TVSKPdf>(psA4tate, m_dir->path(), fixedTime);
        grid = single->Grid();
        doc = std::move(single);
    }
    fill(grid, 6, 3, 1);
    // Row 2 becomes 2000 points tall, more than any page in the size list, or column 1 becomes 400
    // squares wide.
    if (tallRow)
        grid->GetRow(2)->SetHeight(2000);
    else
        grid->GetColumn(1)->SetWidthOfStrLen(400);
    if (multiItem)
        static_cast<TVSKPdfEx *>(doc.get())->Print();
    else
        static_cast<TVSKPdf *>(doc.get())->Print();
    doc->EndDocument();
    const QString text = checkedText(doc->FilePath);
    // The bound shows that an item that can never fit on a page does not keep adding pages.
    QVERIFY(pageCount(doc->FilePath) <= 4);
    // Every other row is printed once; the tall row's text lies in the part cut away.
    for (int r = 1; r < 6; ++r) {
        // The text of row 2 is skipped only in the tall-row case.
        if (!(tallRow && r == 2))
            QCOMPARE(countToken(text, QStringLiteral("r%1c2").arg(r)), 1);
    }
    // The oversized part is cut at the edge of the page body.
    QVERIFY(fileBytes(doc->FilePath).contains("\rW\rn\r"));
}

void TestReportLayout::longCellTextIsShortened()
{
    TVSKPdf doc(psA4tate, m_dir->path(), fixedTime);
    TNPGrid *grid = doc.Grid();
    grid->SetColCount(2);
    // Worked case for the step below: 3 x 11 + 2 = 35 points of width.
    grid->GetColumn(0)->SetWidthOfStrLen(3); // three 11-point squares plus 2
    TNPCell *cell = grid->GetCell(0, 0);
    cell->Value = QStringLiteral("栄養計算表示");
    // Print shortens the cell's Value in place. Six full-width characters at 11 points need 66
    // points, but the column is 35, so three characters (33 points) are kept.
    doc.Print();
    QCOMPARE(cell->Value, QStringLiteral("栄養計"));
    doc.EndDocument();
    const QString text = checkedText(doc.FilePath);
    QVERIFY(text.contains(QStringLiteral("栄養計")));
    QVERIFY(!text.contains(QStringLiteral("栄養計算")));
}

void TestReportLayout::mergedCellIsDrawnOnce()
{
    // The pixel checks below need the page rendered.
    VT_REQUIRE_TOOL("pdftoppm");
    TVSKPdfEx doc(psA4tate, m_dir->path(), fixedTime);
    doc.PrintDate = false;
    auto *grid = doc.Item<TNPGridEx>(doc.AddGrid());
    grid->SetColCount(3);
    grid->SetRowCount(2);
    for (int c = 0; c < 3; ++c) {
        grid->GetColumn(c)->SetWidth(100);
        grid->GetColumn(c)->SetRLineWrite(true);
        // Rows 0 and 1 each get a bottom line; column index 2 maps back to row 1, because the grid
        // has only two rows.
        grid->GetRow(c < 2 ? c : 1)->SetBLineWrite(true);
        grid->GetCell(c, 0)->Value = QStringLiteral("m%1").arg(c);
        grid->GetCell(c, 1)->Value = QStringLiteral("u%1").arg(c);
    }
    // Merging cell (0,0) with the next column marks cell (1,0) as merged and makes the first cell
    // span 2 x 100 points.
    grid->GetCell(0, 0)->SetMarge(1, 0);
    QVERIFY(grid->GetCell(1, 0)->Marged());
    QCOMPARE(grid->GetCell(0, 0)->Width(), 200.0);
    doc.Print();
    doc.EndDocument();
    const QString text = checkedText(doc.FilePath);
    QVERIFY(text.contains(QStringLiteral("m0")));
    // m1 belongs to the cell covered by the merge, so it is never drawn.
    QVERIFY(!text.contains(QStringLiteral("m1")));
    QVERIFY(text.contains(QStringLiteral("u1")));

    // At 72 dpi one pixel is one point, and image rows count down from the top, so a PDF height y
    // lands on pixel row 842 - y.
    const QImage page = PdfReadBack::render(doc.FilePath, 1, 72);
    const double rowTop = grid->GetCell(0, 0)->Pos().y();
    // 7 points below the row top lies inside row 0 and 22 points below lies inside row 1. For
    // example, a row top of 700 gives pixel rows 149 and 164.
    const int mergedY = 842 - int(rowTop - 7);
    const int plainY = 842 - int(rowTop - 22);
    const int betweenX = 42 + 100; // the edge between columns 0 and 1
    // Between columns 0 and 1 the right line is drawn in row 1 but not across the merged cell,
    // whose own right edge at x 242 is drawn.
    QCOMPARE(page.pixelColor(betweenX, plainY), QColor(Qt::black));
    QCOMPARE(page.pixelColor(betweenX, mergedY), QColor(Qt::white));
    QCOMPARE(page.pixelColor(42 + 200, mergedY), QColor(Qt::black));
}

void TestReportLayout::fillAndBordersAreDrawn()
{
    VT_REQUIRE_TOOL("pdftoppm");
    TVSKPdf doc(psA4tate, m_dir->path(), fixedTime);
    TNPGrid *grid = doc.Grid();
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->GetColumn(0)->SetWidth(120);
    grid->GetColumn(1)->SetWidth(120);
    // Row 1 is filled and 30 points tall, with a 3-point blue bottom line.
    grid->GetRow(1)->SetFill(true);
    grid->GetRow(1)->SetHeight(30);
    grid->GetRow(1)->SetBLineWrite(true);
    grid->GetRow(1)->SetBLineWidth(3);
    grid->GetRow(1)->SetBLineColor(RGBColor(0, 0, 255));
    doc.Print();
    doc.EndDocument();
    const QImage page = PdfReadBack::render(doc.FilePath, 1, 72);
    // Treated below as the cell's top-left corner in PDF points.
    const QPointF filled = grid->GetCell(1, 1)->Pos();
    // Grey 190 is written as 0.75 (two decimals), which renders as 191.
    QCOMPARE(page.pixelColor(int(filled.x()) + 60, 842 - int(filled.y()) + 15), QColor(191, 191, 191));
    // Sampled 60 points in, the middle of the 120-point column. 30 points below the top is the
    // row's bottom edge, where the blue line lies, and 40 points below is the white page under it.
    QCOMPARE(page.pixelColor(int(filled.x()) + 60, 842 - int(filled.y() - 30)), QColor(0, 0, 255));
    QCOMPARE(page.pixelColor(int(filled.x()) + 60, 842 - int(filled.y() - 40)), QColor(255, 255, 255));
    QCOMPARE(page.pixelColor(int(filled.x()), 842 - int(filled.y()) + 15), QColor(0, 0, 0)); // left border
}

void TestReportLayout::printItemRectIsClamped()
{
    TVSKPdfEx doc(psA4tate, m_dir->path(), fixedTime);
    // The item's index from AddTextBox gives back its print item.
    TNPPrintItem *item = doc.PrintItem(doc.AddTextBox());
    // The arguments reach below 0 and above 100; the comparisons fix what each edge is stored as
    // afterwards.
    item->SetPrintItemRect(-30, -5, 150, 120);
    QCOMPARE(item->PrintRect().Top, -20);
    QCOMPARE(item->PrintRect().Left, 0);
    QCOMPARE(item->PrintRect().Right, 100);
    QCOMPARE(item->PrintRect().Bottom, 100);
}

void TestReportLayout::footItemMovesToTheNextPage()
{
    TVSKPdfEx doc(psA4tate, m_dir->path(), fixedTime);
    auto *grid = doc.Item<TNPGridEx>(doc.AddGrid());
    fill(grid, 40, 2, 1); // most of the page
    auto *memo = doc.Item<TNPPrintText>(doc.AddTextBox());
    // A document-foot item comes after the grid, and the 40-row grid leaves too little of page 1
    // for the box, so it moves to page 2.
    memo->PrintType = gtDocFoot;
    memo->SetPrintItemRect(60, 0, 100, 40);
    // The CR LF pair splits the memo into two lines; page 2 is checked for the second one.
    memo->Value = QStringLiteral("メモ:\r\n朝食の量を控える");
    doc.Print();
    doc.EndDocument();
    QCOMPARE(pageCount(doc.FilePath), 2);
    checkedText(doc.FilePath);
    const QString second = PdfReadBack::text(doc.FilePath, 2);
    QVERIFY2(second.contains(QStringLiteral("朝食の量を控える")), qPrintable(second));
    // A lone "2" line is page 2's label.
    QVERIFY(QRegularExpression(QStringLiteral("(^|\\n)2\\n")).match(second).hasMatch());
    QVERIFY(!PdfReadBack::text(doc.FilePath, 1).contains(QStringLiteral("メモ")));
}

void TestReportLayout::itemWaitingForAnUnreachedPageEnds()
{
    TVSKPdfEx doc(psA4tate, m_dir->path(), fixedTime);
    auto *box = doc.Item<TNPPrintText>(doc.AddTextBox());
    // Only this box asks for page 3 and nothing fills pages 1 and 2. Print must still reach page
    // 3, print the box and stop, giving exactly three pages.
    box->PrintOutPage = 3;
    box->SetPrintItemRect(0, 0, 50, 20);
    box->Value = QStringLiteral("third page");
    doc.Print();
    doc.EndDocument();
    QCOMPARE(pageCount(doc.FilePath), 3);
    QVERIFY(PdfReadBack::text(doc.FilePath, 3).contains(QStringLiteral("third page")));
}

void TestReportLayout::reprintStartsANewNumberedSection()
{
    TVSKPdf doc(psA4tate, m_dir->path(), fixedTime);
    // Four subtitle rows; the last one, index 3, carries each run's date.
    doc.SetSubTitleRows(4);
    for (int day = 1; day <= 3; ++day) {
        doc.SubTitle[3].Value = QStringLiteral("2024/03/0%1").arg(day);
        // The same grid is refilled for each run, and each Print call starts its own section on a
        // new page.
        fill(doc.Grid(), 3, 2, 1);
        doc.Print();
    }
    doc.EndDocument();
    QCOMPARE(pageCount(doc.FilePath), 3);
    checkedText(doc.FilePath);
    for (int page = 1; page <= 3; ++page) {
        const QString text = PdfReadBack::text(doc.FilePath, page);
        QVERIFY(text.contains(QStringLiteral("2024/03/0%1").arg(page)));
        // Each section numbers its page from 1 again.
        QVERIFY2(hasPageLabel(text, QStringLiteral("1")), qPrintable(text));
    }
}

void TestReportLayout::headerShowsTheDateWhenAsked_data()
{
    QTest::addColumn<bool>("printDate");
    QTest::newRow("with date") << true;
    QTest::newRow("without date") << false;
}

void TestReportLayout::headerShowsTheDateWhenAsked()
{
    QFETCH(bool, printDate);
    TVSKPdf doc(psA4yoko, m_dir->path(), fixedTime);
    doc.PrintDate = printDate;
    doc.Print();
    doc.EndDocument();
    // The expected date is the fixed clock's day, 2024-03-05.
    QCOMPARE(checkedText(doc.FilePath).contains(QStringLiteral("作成日:2024/03/05")), printDate);
}

void TestReportLayout::reportsOfTheSameSecondKeepTheirFiles()
{
    TVSKPdf first(psA4tate, m_dir->path(), fixedTime);
    TVSKPdf second(psA4tate, m_dir->path(), fixedTime);
    // The name is the clock written as day, month, year, hours, minutes, seconds: 5 March 2024
    // 07:08:09 gives 05032024070809. A second document from the same second gets the suffix _2.
    QCOMPARE(QFileInfo(first.FilePath).fileName(), QStringLiteral("05032024070809.pdf"));
    QCOMPARE(QFileInfo(second.FilePath).fileName(), QStringLiteral("05032024070809_2.pdf"));
    first.Grid()->GetColumn(0)->SetWidth(100);
    second.Grid()->GetColumn(0)->SetWidth(100);
    first.Grid()->GetCell(0, 0)->Value = QStringLiteral("first");
    second.Grid()->GetCell(0, 0)->Value = QStringLiteral("second");
    // Both are printed and ended separately; the text checks show that neither file overwrote the
    // other.
    first.Print();
    second.Print();
    first.EndDocument();
    second.EndDocument();
    QVERIFY(PdfReadBack::text(first.FilePath).contains(QStringLiteral("first")));
    QVERIFY(PdfReadBack::text(second.FilePath).contains(QStringLiteral("second")));

    QString abandoned;
    {
        // The file exists as soon as the document is constructed; leaving the block destroys the
        // document without EndDocument.
        TVSKPdf third(psA4tate, m_dir->path(), fixedTime);
        abandoned = third.FilePath;
        QVERIFY(QFileInfo::exists(abandoned));
    }
    QVERIFY(!QFileInfo::exists(abandoned)); // never ended: no empty file left behind
}

void TestReportLayout::outputDoesNotDependOnTheLocale()
{
    // Writes the same B4 report under the given default locale, then sets the default back to C
    // before returning the bytes.
    auto write = [&](const QLocale &locale) {
        QLocale::setDefault(locale);
        QTemporaryDir dir;
        // Separate directories with one clock give both files the same name, so only their
        // contents can differ.
        TVSKPdf doc(psB4yoko, dir.path(), fixedTime);
        fill(doc.Grid(), 80, 6, 2);
        // A width ratio of 12.5 puts fractional numbers into the page content, where a German
        // locale would write a comma.
        doc.Grid()->GetColumn(1)->SetWidthOfSizeRatio(12.5);
        doc.Print();
        doc.EndDocument();
        QByteArray bytes = fileBytes(doc.FilePath);
        QLocale::setDefault(QLocale::c());
        return bytes;
    };
    const QByteArray c = write(QLocale::c());
    const QByteArray german = write(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(c.contains(".5 ")); // fractional operands are there to be formatted
    // The output is identical byte for byte, so no number was formatted through the default
    // locale.
    QCOMPARE(german, c);
}

QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
