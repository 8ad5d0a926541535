#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class TVSKPdfDocument;

// Shows a finished report with the desktop's PDF viewer.
class TPDFViewer
{
public:
    // Asks the desktop to open url; true when it accepted the request.
    using Opener = std::function<bool(const QUrl &url)>;
    // Waits the given milliseconds (letting pending events run).
    using Waiter = std::function<void(int milliseconds)>;

    static constexpr int Attempts = 4;
    static constexpr int RetryDelayMs = 3000;

    // Defaults: QDesktopServices::openUrl and a wait that keeps the event loop running.
    explicit TPDFViewer(Opener opener = Opener(), Waiter waiter = Waiter());

    // Ends the document (closing its file) and opens the file: up to four attempts, the later
    // ones each after a 3-second wait. Returns false, with the reason in *error, when no attempt
    // succeeded; the file stays in the temporary folder either way. Writer errors throw
    // TPDFException.
    bool Show(TVSKPdfDocument &document, QString *error = nullptr) const;

    // Show with the defaults.
    static bool ShowPDF(TVSKPdfDocument &document, QString *error = nullptr);

private:
    Opener FOpener;
    Waiter FWaiter;
};
