/*
 * Drives TPDFViewer with injected callbacks for opening a file and for waiting, so the requests
 * and delays can be counted. Each row sets how many open requests are refused. Show must end the
 * document first, retry with 3000 ms waits for at most four requests, and name the file in the
 * error when it gives up.
 */
#include "PdfReadBack.h"
#include "reports/TNPCell.h"
#include "reports/TNPGrid.h"
#include "reports/TVSKPdf.h"
#include "reports/gui/TPDFViewer.h"

#include <QTemporaryDir>
#include <QTest>

class TestPdfViewer : public QObject
{
    Q_OBJECT
private slots:
    void opensTheFinishedFile_data();
    void opensTheFinishedFile();
};

void TestPdfViewer::opensTheFinishedFile_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("requests");
    QTest::newRow("first attempt") << 0 << true << 1;
    QTest::newRow("fourth attempt") << 3 << true << 4;
    QTest::newRow("never") << 10 << false << 4;
}

void TestPdfViewer::opensTheFinishedFile()
{
    QFETCH(int, refusals);
    QFETCH(bool, shown);
    QFETCH(int, requests);
    QTemporaryDir dir;
    TVSKPdf doc(psA4tate, dir.path());
    doc.Print();
    QList<QUrl> asked;
    QList<int> waits;
    TPDFViewer viewer(
        [&](const QUrl &url) {
            asked.append(url);
            // The file must be complete when the viewer is asked to open it.
            if (PdfReadBack::available(QStringLiteral("qpdf")))
                [&] { QCOMPARE(PdfReadBack::check(url.toLocalFile()).exitCode, 0); }();
            // Requests are refused until request number refusals + 1; for example, 3 refusals
            // succeed on the fourth request.
            return asked.size() > refusals;
        },
        [&](int ms) { waits.append(ms); });
    QString error;
    QCOMPARE(viewer.Show(doc, &error), shown);
    QCOMPARE(asked.size(), requests);
    // There is one wait between consecutive requests, so four requests mean three waits.
    QCOMPARE(waits, QList<int>(requests - 1, 3000));
    QCOMPARE(asked.first(), QUrl::fromLocalFile(doc.FilePath));
    QVERIFY(doc.Ended());
    QCOMPARE(error.isEmpty(), shown);
    if (!shown)
        QVERIFY(error.contains(doc.FilePath));
}

QTEST_GUILESS_MAIN(TestPdfViewer)
#include "tst_pdfviewer.moc"
