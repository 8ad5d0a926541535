/*
 * Tests the report graphics: the colour and scale rules of TNPISCell, the bars in a grid's graph
 * column, the legend each document type prints, and the radar, PFC and line charts of TVSKPdfEx.
 * Each test builds a document in its own temporary directory with a fixed clock, calls Print and
 * then EndDocument. It then checks the objects' computed geometry against what pdftotext, qpdf or
 * pdftoppm read from the finished file. Positions are PDF points from the bottom-left, converted
 * to image rows or to pdftotext's top-down coordinates.
 */
#include "PdfReadBack.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPGridEx.h"
#include "reports/TNPISCell.h"
#include "reports/TNPPrintLGraph.h"
#include "reports/TNPPrintPFC.h"
#include "reports/TNPPrintRader.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdf.h"
#include "reports/TVSKPdfEx.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TNPReferenceValues)

namespace {

QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
}

// Arguments fill PIntake, PEAR, PRDA, PAI, PDG, PGUL and PUL in that order, then PValType, which
// is Equal unless given.
TNPReferenceValues values(double intake, double ear, double rda, double ai, double dg, double gul, double ul,
                          TValType type = Equal)
{
    TNPReferenceValues v;
    v.PIntake = intake;
    v.PEAR = ear;
    v.PRDA = rda;
    v.PAI = ai;
    v.PDG = dg;
    v.PGUL = gul;
    v.PUL = ul;
    v.PValType = type;
    return v;
}

QColor colorOf(TColor c)
{
    // Splits a TColor into red, green and blue for comparison with rendered pixels.
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

class TestReportGraphs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void statusColor_data();
    void statusColor();
    void scale_data();
    void scale();
    void intakeBarIsCutAtTheBarArea();
    void legendFollowsTheEngine_data();
    void legendFollowsTheEngine();
    void radarPlacesNamesAroundTheChart();
    void pfcChartPlotsTheShares();
    void lineGraphDrawsBothSeries();

private:
    // Rebuilt by init for each test, so files never collide between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestReportGraphs::init()
{
    VT_REQUIRE_TOOL("pdftotext"); // every test reads its document back
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestReportGraphs::statusColor_data()
{
    // The default colours, the same set statusColor passes to StatusColor.
    const TNPISColors c;
    QTest::addColumn<TNPReferenceValues>("v");
    QTest::addColumn<TColor>("color");
    // The rows fix the rule order. An intake above a non-zero UL wins over everything. An intake
    // equal to the RDA gets RDAMark; one between EAR and RDA gets EARMark. A goal type decides
    // before the AI, so 9 against a "less than 7.5" goal is DownerMark despite the AI of 8. A
    // range given upside down, 65 then 50, still contains 60.
    QTest::newRow("intake equal to the RDA") << values(90, 70, 90, 0, 0, 0, 0) << c.RDAMark;
    QTest::newRow("between EAR and RDA") << values(80, 70, 90, 0, 0, 0, 0) << c.EARMark;
    QTest::newRow("below everything") << values(10, 70, 90, 0, 0, 0, 0) << c.DownerMark;
    QTest::newRow("above the UL whatever else") << values(500, 70, 90, 0, 60, 0, 400) << c.ULMark;
    QTest::newRow("adequate intake reached") << values(8, 0, 0, 8, 0, 0, 0) << c.AIMark;
    QTest::newRow("goal of at least") << values(30, 0, 10, 0, 20, 0, 0, Over) << c.DGMark;
    QTest::newRow("goal of less than, kept") << values(5, 0, 0, 0, 7.5, 0, 0, below) << c.DGMark;
    QTest::newRow("goal of less than, exceeded") << values(9, 0, 0, 8, 7.5, 0, 0, Under) << c.DownerMark;
    QTest::newRow("goal range, inside") << values(60, 0, 0, 0, 50, 65, 0, Between) << c.DGMark;
    QTest::newRow("goal range given upside down") << values(60, 0, 0, 0, 65, 50, 0, Between) << c.DGMark;
    QTest::newRow("goal range, outside") << values(70, 0, 0, 0, 50, 65, 0, Between) << c.DownerMark;
}

void TestReportGraphs::statusColor()
{
    QFETCH(TNPReferenceValues, v);
    QFETCH(TColor, color);
    QCOMPARE(TNPISCell::StatusColor(v, TNPISColors()), color);
}

void TestReportGraphs::scale_data()
{
    QTest::addColumn<TNPReferenceValues>("v");
    QTest::addColumn<double>("reference");
    // The reference is the AI when that is all there is, the RDA in preference to the EAR, the
    // goal for an "at least" goal, and the larger end of a range. Scale maps the reference to 80
    // percent of the width; for an AI of 8, 200 × 0.8 / 8 = 20 per unit. With no reference at all,
    // the scale is 1.
    QTest::newRow("only an AI") << values(5, 0, 0, 8, 0, 0, 0) << 8.0;
    QTest::newRow("RDA before EAR") << values(5, 70, 90, 0, 0, 0, 0) << 90.0;
    QTest::newRow("goal") << values(5, 70, 90, 0, 20, 0, 0, Over) << 20.0;
    QTest::newRow("goal range upside down") << values(5, 0, 0, 0, 65, 50, 0, Between) << 65.0;
}

void TestReportGraphs::scale()
{
    QFETCH(TNPReferenceValues, v);
    QFETCH(double, reference);
    QCOMPARE(TNPISCell::Scale(v, 200) * reference, 160.0); // 80 percent of the width
    QCOMPARE(TNPISCell::Scale(values(5, 0, 0, 0, 0, 0, 0), 200), 1.0);
}

void TestReportGraphs::intakeBarIsCutAtTheBarArea()
{
    VT_REQUIRE_TOOL("pdftoppm");
    TVSKPdf doc(psA4tate, m_dir->path(), fixedTime);
    doc.PrintDate = false;
    TNPGrid *grid = doc.Grid();
    // There are two columns of 100 and 200 points, one title row and two 40-point body rows. After
    // SetGraphCol, the body cells of column 1 are TNPISCell objects.
    grid->SetColCount(2);
    grid->SetRowCount(3);
    grid->SetTitleRows(1);
    grid->GetColumn(0)->SetWidth(100);
    grid->GetColumn(1)->SetWidth(200);
    for (int r = 1; r < 3; ++r)
        grid->GetRow(r)->SetHeight(40);
    grid->SetGraphCol(1);
    auto *twiceTheAI = dynamic_cast<TNPISCell *>(grid->GetCell(1, 1));
    auto *upsideDown = dynamic_cast<TNPISCell *>(grid->GetCell(1, 2));
    QVERIFY(twiceTheAI);
    QVERIFY(upsideDown);
    QVERIFY(!dynamic_cast<TNPISCell *>(grid->GetCell(1, 0))); // title rows stay ordinary
    twiceTheAI->Values = values(16, 0, 0, 8, 0, 0, 0);
    upsideDown->Values = values(60, 0, 0, 0, 65, 50, 0, Between);
    // Print puts the upside-down range in order in place, swapping PDG and PGUL.
    doc.Print();
    doc.EndDocument();
    QCOMPARE(upsideDown->Values.PDG, 50.0);
    QCOMPARE(upsideDown->Values.PGUL, 65.0);
    // The bar area is 194 points wide, yet the scale is 20 per unit. An intake of 16 would need 16
    // × 20 = 320 points, so the bar has to be cut at GR.
    QCOMPARE(twiceTheAI->GR - twiceTheAI->GL, 194.0);
    QCOMPARE(twiceTheAI->GraphScale * 8, 160.0);

    const auto check = PdfReadBack::check(doc.FilePath);
    QVERIFY2(check.exitCode == 0, check.out + check.err);
    const QImage page = PdfReadBack::render(doc.FilePath, 1, 72);
    // GT and GB count from the page bottom, so the bar's middle is converted to an image row of
    // the 842-point A4 portrait page. The pixels 2 points either side of GR are then compared.
    const int barY = 842 - int((twiceTheAI->GT + twiceTheAI->GB) / 2);
    const QColor atEnd = page.pixelColor(int(twiceTheAI->GR) - 2, barY);
    const QColor pastEnd = page.pixelColor(int(twiceTheAI->GR) + 2, barY);
    // The bar is drawn in shades of the AI colour up to the edge of the bar area, and no further.
    QVERIFY2(atEnd.green() > atEnd.red() && atEnd.green() > atEnd.blue(), qPrintable(atEnd.name()));
    // Beyond the bar, equal red and green show that no green-dominant shade of the bar is there.
    QVERIFY2(pastEnd.green() == pastEnd.red(), qPrintable(pastEnd.name()));
}

void TestReportGraphs::legendFollowsTheEngine_data()
{
    QTest::addColumn<bool>("singleGrid");
    QTest::addColumn<QString>("upperLimit");
    QTest::addColumn<QString>("outsideTheReference");
    // The two document types print different wording for the upper limit and for values outside
    // the reference; both show the mark and colour headings.
    QTest::newRow("single grid") << true << QStringLiteral("耐用上限量") << QStringLiteral("不足の心配あり");
    QTest::newRow("item grid") << false << QStringLiteral("耐容上限量") << QStringLiteral("摂取基準外");
}

void TestReportGraphs::legendFollowsTheEngine()
{
    QFETCH(bool, singleGrid);
    QFETCH(QString, upperLimit);
    QFETCH(QString, outsideTheReference);
    std::unique_ptr<TVSKPdfDocument> doc;
    TNPGridBase *grid = nullptr;
    if (singleGrid) {
        auto single = std::make_unique<TVSKPdf>(psA4yoko, m_dir->path(), fixedTime);
        grid = single->Grid();
        doc = std::move(single);
    } else {
        auto ex = std::make_unique<TVSKPdfEx>(psA4yoko, m_dir->path(), fixedTime);
        grid = ex->Item<TNPGridEx>(ex->AddGrid());
        doc = std::move(ex);
    }
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetTitleRows(1);
    grid->GetColumn(1)->SetWidth(150);
    grid->SetGraphCol(1);
    if (singleGrid)
        static_cast<TVSKPdf *>(doc.get())->Print();
    else
        static_cast<TVSKPdfEx *>(doc.get())->Print();
    doc->EndDocument();
    const QString text = PdfReadBack::text(doc->FilePath);
    QVERIFY2(text.contains(QStringLiteral("グラフマーク:")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("グラフカラー:")));
    QVERIFY(text.contains(upperLimit));
    QVERIFY(text.contains(outsideTheReference));
}

void TestReportGraphs::radarPlacesNamesAroundTheChart()
{
    TVSKPdfEx doc(psA4tate, m_dir->path(), fixedTime);
    auto *radar = doc.Item<TNPPrintRader>(doc.AddRader());
    radar->SetPrintItemRect(0, 10, 80, 60);
    const QStringList names{QStringLiteral("エネルギー"), QStringLiteral("たんぱく質"), QStringLiteral("脂質"),
                            QStringLiteral("炭水化物"), QStringLiteral("食塩"), QStringLiteral("カルシウム")};
    for (const QString &name : names)
        radar->AddItem(name, 100);
    doc.Print();
    doc.EndDocument();
    const auto check = PdfReadBack::check(doc.FilePath);
    QVERIFY2(check.exitCode == 0, check.out + check.err);
    const TNPRect frame = radar->RealRect();
    const double cx = (frame.Left + frame.Right) / 2.0;
    // pdftotext word boxes count down from the top of the page, so the frame centre is converted
    // the same way.
    const double cyFromTop = 842 - (frame.Top + frame.Bottom) / 2.0;
    QHash<QString, PdfReadBack::Word> found;
    for (const auto &w : PdfReadBack::words(doc.FilePath, 1))
        found.insert(w.Text, w);
    // With six names, item 0 sits on top, item 3 at the bottom, item 1 on the right and item 4 on
    // the left.
    QVERIFY(found.contains(names[0]) && found.contains(names[3]) && found.contains(names[1]) && found.contains(names[4]));
    const auto top = found.value(names[0]);
    const auto bottom = found.value(names[3]);
    // The top and bottom names are centred on the axis to within a point. The top one lies wholly
    // above the circle, and the bottom one starts no more than 12 points above the circle's lowest
    // point.
    QVERIFY(qAbs((top.XMin + top.XMax) / 2 - cx) < 1);
    QVERIFY(qAbs((bottom.XMin + bottom.XMax) / 2 - cx) < 1);
    QVERIFY(top.YMax < cyFromTop - radar->GraphR);
    QVERIFY(bottom.YMin > cyFromTop + radar->GraphR - 12);
    QVERIFY(found.value(names[1]).XMin > cx + radar->GraphR * 0.8); // right of the chart: starts at its axis
    QVERIFY(found.value(names[4]).XMax < cx - radar->GraphR * 0.8); // left of the chart: ends at its axis
    // 100 percent of a 150 percent limit lies two thirds of the way out.
    QCOMPARE(radar->MaxValLength, radar->GraphR * 100 / 150);
    // PY counts up from the bottom, so item 0 at 100 percent, straight above the centre, sits the
    // rounded MaxValLength above the frame's middle.
    QCOMPARE(radar->GraphItem[0].PY - (frame.Top + frame.Bottom) / 2.0, std::round(radar->MaxValLength));
}

void TestReportGraphs::pfcChartPlotsTheShares()
{
    TVSKPdfEx doc(psA4tate, m_dir->path(), fixedTime);
    auto *pfc = doc.Item<TNPPrintPFC>(doc.AddPFC());
    pfc->SetPrintItemRect(0, 0, 60, 40);
    // SetP(15, 20) gives a share of 15 / 20 = 75 percent, and SetF(30, 25) gives 120.
    pfc->SetP(15, 20);
    pfc->SetF(30, 25);
    doc.Print();
    doc.EndDocument();
    QCOMPARE(pfc->GraphItem.size(), 3);
    QCOMPARE(pfc->GraphItem[0].Val, 75.0);
    QCOMPARE(pfc->GraphItem[1].Val, 120.0);
    QCOMPARE(pfc->GraphItem[2].Val, 100.0); // untouched: 1 of 1
    // The 60 in the item rectangle becomes 0.6 of the page width less 84, offset by 42: (596 − 84)
    // × 0.6 = 307.2, rounded half to even to 307, so Right is 349.
    QCOMPARE(pfc->RealRect().Right, 42 + RoundHalfEven((596 - 84) * 0.6));
    QVERIFY(pfc->PrintEnd);
    const QString text = PdfReadBack::text(doc.FilePath);
    for (const QString &name : {QStringLiteral("タンパク質（P）"), QStringLiteral("脂質（F）"), QStringLiteral("炭水化物（C）")})
        QVERIFY2(text.contains(name), qPrintable(text));
}

void TestReportGraphs::lineGraphDrawsBothSeries()
{
    VT_REQUIRE_TOOL("pdftoppm");
    TVSKPdfEx doc(psA4yoko, m_dir->path(), fixedTime);
    auto *graph = doc.Item<TNPPrintLGraph>(doc.AddLGraph());
    graph->SetPrintItemRect(0, 0, 100, 80);
    graph->GraphName = QStringLiteral("エネルギー摂取量の推移");
    // The second series is flat at 2000, so ScaleMax equals the first series' peak of 2300.
    const double first[] = {1800, 2100, 1950, 2300};
    const double second[] = {2000, 2000, 2000, 2000};
    for (int i = 0; i < 4; ++i) {
        graph->AddItem1(QStringLiteral("%1日").arg(i + 1), first[i], i);
        graph->AddItem2(QString(), second[i], i);
    }
    doc.Print();
    doc.EndDocument();
    const QString text = PdfReadBack::text(doc.FilePath);
    QVERIFY2(text.contains(QStringLiteral("エネルギー摂取量の推移")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("4日")));
    QCOMPARE(graph->ScaleMax, 2300.0);
    // PY grows upward: 2300 on day 4 lies above 1800 on day 1.
    QVERIFY(graph->GraphItem1[3].PY > graph->GraphItem1[0].PY);
    const QImage page = PdfReadBack::render(doc.FilePath, 1, 72);
    // The landscape page is 596 points tall, so PY becomes image row 596 minus PY, with one pixel
    // per point at 72 dpi.
    auto pixel = [&](const TGItem &item) { return page.pixelColor(int(item.PX), 596 - int(item.PY)); };
    // A point of the first series must show GraphLineColor, and one of the second series
    // MaxPercentColor.
    QCOMPARE(pixel(graph->GraphItem1[1]), colorOf(graph->GraphLineColor));
    QCOMPARE(pixel(graph->GraphItem2[2]), colorOf(graph->MaxPercentColor));
}

QTEST_GUILESS_MAIN(TestReportGraphs)
#include "tst_reportgraphs.moc"
