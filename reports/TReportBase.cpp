/*
 * Shared print flow of the reports: PrintMain and WriteFile both check Ready first and then run
 * Build. PrintMain catches TPDFException itself, while WriteFile hands Build to ReportFile::Write
 * and keeps its error message.
 */
#include "reports/TReportBase.h"

#include "core/VTErr.h"
#include "reports/pdf/TPDFException.h"

TReportBase::~TReportBase() = default;

bool TReportBase::fail(const QString &logLine, const QString &detail)
{
    VTErr::log(logLine);
    m_lastError = detail.isEmpty() ? logLine : detail;
    return false;
}

std::unique_ptr<TVSKPdfDocument> TReportBase::PrintMain(const TCalcFlags &flags, const QString &folder,
                                                        TVSKPdfDocument::Clock clock)
{
    if (!Ready())
        return nullptr;
    try {
        return Build(flags, folder, clock);
    } catch (const TPDFException &e) {
        // The writer's message is both logged and kept.
        fail(e.message());
        return nullptr;
    }
}

bool TReportBase::WriteFile(const TCalcFlags &flags, const QString &target, bool replace, ReportFile::Result *result,
                            TVSKPdfDocument::Clock clock)
{
    if (!Ready())
        return false;
    QString error;
    const bool ok = ReportFile::Write(
        [&](const QString &folder, QString *) { return Build(flags, folder, clock); }, target, replace, result, &error);
    if (!ok)
        m_lastError = error;
    return ok;
}
