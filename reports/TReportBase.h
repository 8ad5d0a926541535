#pragma once

#include "calculation/TCalcFlags.h"
#include "reports/ReportFile.h"
#include "reports/TVSKPdfDocument.h"

#include <QString>

#include <memory>

// What every printed report of a document offers its callers (the editors, the calculation window
// and the command line): its data read first, then either a document printed into the temporary
// folder for the viewer (PrintMain) or a finished file where the caller says (WriteFile). Writer
// errors never escape: both return the failure, with the reason in lastError(). A report whose data
// could not be read prints nothing rather than a partial table that looks complete.
class TReportBase
{
public:
    virtual ~TReportBase();

    QString lastError() const { return m_lastError; }
    // Data rows of the last print (ingredient lines, nutrients ... as the report counts them).
    int RowsPrinted() const { return m_rows; }

    // The report printed into a new document in folder (empty: the user's temporary folder), not yet
    // ended: TPDFViewer::ShowPDF ends and shows it. nullptr when the data was not read or the writer
    // failed (lastError()).
    std::unique_ptr<TVSKPdfDocument> PrintMain(const TCalcFlags &flags, const QString &folder = QString(),
                                               TVSKPdfDocument::Clock clock = TVSKPdfDocument::Clock());
    // The finished report at target (written under a private name, then moved into place; an existing
    // file is refused unless replace).
    [[nodiscard]] bool WriteFile(const TCalcFlags &flags, const QString &target, bool replace,
                                 ReportFile::Result *result = nullptr,
                                 TVSKPdfDocument::Clock clock = TVSKPdfDocument::Clock());

protected:
    // True when the data is there to print; otherwise lastError() says why.
    virtual bool Ready() = 0;
    // Lays out and prints; throws TPDFException on a writer failure.
    virtual std::unique_ptr<TVSKPdfDocument> Build(const TCalcFlags &flags, const QString &folder,
                                                   const TVSKPdfDocument::Clock &clock) = 0;
    // Logs logLine and keeps detail (or the line) as lastError(); returns false.
    bool fail(const QString &logLine, const QString &detail = QString());

    QString m_lastError;
    int m_rows = 0;
};
