/*
 * Prints a report into a PDF document under a wait cursor, then hands the document to a TPDFViewer
 * built on one opener shared by the whole process. A print that produces no document, and a viewer
 * that fails or throws a TPDFException, each end in a warning box carrying the report's or the
 * viewer's error text, and in a false result.
 */
#include "ui/core/VTShowReport.h"

#include "calculation/TCalcFlags.h"
#include "core/VTCommon.h"
#include "reports/TReportBase.h"
#include "reports/TVSKPdfDocument.h"
#include "reports/pdf/TPDFException.h"
#include "ui/core/VTMessageBox.h"

#include <QApplication>
#include <QCursor>

namespace VTShowReport {

namespace {

TPDFViewer::Opener &opener()
{
    // A function-local static: every Show call uses this one opener, and setOpener replaces it.
    static TPDFViewer::Opener o;
    return o;
}

} // namespace

bool Show(TReportBase &report, const TCalcFlags &flags, QWidget *parent)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TVSKPdfDocument> doc = report.PrintMain(flags);
    // The cursor is restored before any message box, so the warning does not appear under a wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!doc) {
        VTMessageBox::warning(QStringLiteral("印刷できませんでした。\r") + report.lastError(), VTMessageBox::OK,
                              VTCommon::mrOK, parent);
        return false;
    }
    QString error;
    bool shown = false;
    try {
        // The viewer's error text arrives either through the out parameter or, when the viewer
        // throws, from the exception below.
        shown = TPDFViewer(opener()).Show(*doc, &error);
    } catch (const TPDFException &e) {
        error = e.message();
    }
    if (!shown)
        VTMessageBox::warning(QStringLiteral("印刷したファイルを開けませんでした。\r") + error, VTMessageBox::OK,
                              VTCommon::mrOK, parent);
    return shown;
}

void setOpener(TPDFViewer::Opener o)
{
    opener() = std::move(o);
}

} // namespace VTShowReport
