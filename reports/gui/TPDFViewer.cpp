/*
 * Opens a finished PDF report in the desktop's viewer and retries a refused request. An empty
 * Opener or Waiter becomes the desktop default. Show ends the document so the file is complete,
 * then calls the opener up to Attempts times, waiting RetryDelayMs before each retry.
 */
#include "reports/gui/TPDFViewer.h"

#include "reports/TVSKPdfDocument.h"

#include <QDesktopServices>
#include <QEventLoop>
#include <QTimer>

TPDFViewer::TPDFViewer(Opener opener, Waiter waiter)
    : FOpener(opener ? std::move(opener) : Opener([](const QUrl &url) { return QDesktopServices::openUrl(url); })),
      FWaiter(waiter ? std::move(waiter) : Waiter([](int ms) {
          QEventLoop loop;
          // A local event loop keeps events running during the wait until the timer quits it.
          QTimer::singleShot(ms, &loop, &QEventLoop::quit);
          loop.exec();
      }))
{
}

bool TPDFViewer::Show(TVSKPdfDocument &document, QString *error) const
{
    document.EndDocument();
    const QUrl url = QUrl::fromLocalFile(document.FilePath);
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        if (attempt > 1)
            FWaiter(RetryDelayMs); // a viewer that is still starting may accept a later request
        if (FOpener(url))
            return true;
    }
    if (error)
        *error = QStringLiteral("The desktop did not open %1 after %2 attempts").arg(document.FilePath).arg(Attempts);
    return false;
}

bool TPDFViewer::ShowPDF(TVSKPdfDocument &document, QString *error)
{
    return TPDFViewer().Show(document, error);
}
