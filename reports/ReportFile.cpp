/*
 * Writes a report by building it in a temporary folder created beside the target, then moving the
 * finished file into place. Write checks the target, runs the builder, ends the document and moves
 * the file. Every failure returns false with a message naming the target, and the temporary folder
 * is removed when Write returns.
 */
#include "reports/ReportFile.h"

#include "reports/TVSKPdfDocument.h"
#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace ReportFile {

namespace {

bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Moves from to to without ever replacing a file that appears at to meanwhile.
bool moveNoReplace(const QByteArray &from, const QByteArray &to, QString *reason)
{
    // A hard link fails when the target exists; then the private name is dropped.
    if (::link(from.constData(), to.constData()) != 0) {
        *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::unlink(from.constData());
    return true;
}

} // namespace

bool Write(const Builder &build, const QString &target, bool replace, Result *result, QString *error)
{
    const QFileInfo info(target);
    const QString path = info.absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(path);
    if (info.isDir())
        return failWith(error, QStringLiteral("%1: is a folder").arg(shown));
    if (info.exists() && !replace)
        return failWith(error, QStringLiteral("%1: the file exists (give --force to replace it)").arg(shown));
    // Beside the target, so the final move stays within one file system.
    QTemporaryDir work(info.absolutePath() + QStringLiteral("/.vortana-report-XXXXXX"));
    if (!work.isValid())
        return failWith(error, QStringLiteral("%1: cannot write there (%2)").arg(shown, work.errorString()));
    int pages = 0;
    try {
        QString why;
        const std::unique_ptr<TVSKPdfDocument> doc = build(work.path(), &why);
        if (!doc)
            return failWith(error, why);
        // The page count is read before EndDocument.
        pages = doc->pdfMaker()->Page();
        doc->EndDocument();
        const QByteArray from = QFile::encodeName(doc->FilePath);
        const QByteArray to = QFile::encodeName(path);
        if (replace) {
            std::error_code ec;
            std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
            if (ec)
                return failWith(error, QStringLiteral("%1: %2").arg(shown, QString::fromStdString(ec.message())));
        } else if (QString reason; !moveNoReplace(from, to, &reason)) {
            return failWith(error, QStringLiteral("%1: %2").arg(shown, reason));
        }
    } catch (const TPDFException &e) {
        return failWith(error, QStringLiteral("%1: %2").arg(shown, e.message()));
    }
    // Filled only on success, with the path in native separators.
    if (result) {
        result->File = shown;
        result->Pages = pages;
    }
    return true;
}

} // namespace ReportFile
