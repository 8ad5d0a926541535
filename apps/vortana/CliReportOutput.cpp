/*
 * Reads the options every report command shares and writes a finished report into place without
 * leaving partial files. takeOptions removes --out, --force and --size from ctx.args, leaving the
 * remaining arguments to the command, and resolves the page size against the sizes the report
 * allows. write checks the target, lets the printer fill a temporary folder beside it, moves the
 * finished file into place and prints {file, pages, rows}.
 */
#include "CliReportOutput.h"

#include "CliContext.h"

#include "reports/TVSKPdfDocument.h"
#include "reports/pdf/TPDFMaker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <filesystem>

namespace CliReportOutput {

namespace {

const QList<QPair<QString, TNPPageSize>> &sizeNames()
{
    // This order also sets the order of the names in the --size error message.
    static const QList<QPair<QString, TNPPageSize>> sizes = {
        {QStringLiteral("A4P"), psA4tate}, {QStringLiteral("A4L"), psA4yoko}, {QStringLiteral("A3P"), psA3tate},
        {QStringLiteral("A3L"), psA3yoko}, {QStringLiteral("B4P"), psB4tate}, {QStringLiteral("B4L"), psB4yoko}};
    return sizes;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool takeOptions(CliContext &ctx, TNPPageSize fallback, const QList<TNPPageSize> &allowed, Target *target, QString *error)
{
    const QString out = ctx.takeOption(QStringLiteral("--out"));
    // All three options are taken before any check, so they leave args even when the call fails.
    target->force = ctx.takeFlag(QStringLiteral("--force"));
    const QString sizeText = ctx.takeOption(QStringLiteral("--size"));
    if (out.isEmpty()) {
        *error = QStringLiteral("--out FILE is needed");
        return false;
    }
    // Made absolute so that write can place its temporary folder in the same directory.
    target->path = QFileInfo(out).absoluteFilePath();
    target->size = fallback;
    if (sizeText.isEmpty())
        return true;
    QStringList names;
    // Only sizes in allowed are matched and listed, ignoring case, e.g. "a4l" selects psA4yoko
    // when that size is allowed.
    for (const auto &[name, size] : sizeNames()) {
        if (!allowed.contains(size))
            continue;
        names.append(name);
        if (sizeText.compare(name, Qt::CaseInsensitive) == 0) {
            target->size = size;
            return true;
        }
    }
    *error = QStringLiteral("--size %1: this report prints on %2").arg(sizeText, names.join(QStringLiteral(", ")));
    return false;
}

int write(CliContext &ctx, const Target &target, const Printer &print)
{
    const QFileInfo info(target.path);
    if (info.isDir())
        return cliFail(QStringLiteral("%1: is a folder").arg(native(target.path)));
    // Without --force the rename below refuses an existing file again, since one can appear in the
    // meantime.
    if (info.exists() && !target.force)
        return cliFail(QStringLiteral("%1: exists (give --force to replace it)").arg(native(target.path)));

    // The report is written into a private folder beside the target and moved over it only when
    // complete: a failure leaves neither a half file nor a damaged earlier one.
    QTemporaryDir work(info.absolutePath() + QStringLiteral("/.vortana-report-XXXXXX"));
    if (!work.isValid())
        return cliFail(QStringLiteral("%1: cannot write there (%2)").arg(native(target.path), work.errorString()));

    int rows = 0;
    QString err;
    // When work goes out of scope, QTemporaryDir removes the folder with anything left in it,
    // including after a failed print.
    const std::unique_ptr<TVSKPdfDocument> doc = print(work.path(), &rows, &err);
    if (!doc)
        return cliFail(QStringLiteral("%1: nothing written: %2").arg(native(target.path), err));
    // The page count is read while doc is still owned here, before the file is moved.
    const int pages = doc->pdfMaker()->Page();
    if (target.force) {
        // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do.
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(doc->FilePath).toStdString(),
                                QFile::encodeName(target.path).toStdString(), ec);
        if (ec)
            return cliFail(QStringLiteral("%1: %2").arg(native(target.path), QString::fromStdString(ec.message())));
    } else if (!QFile::rename(doc->FilePath, target.path)) {
        // QFile never replaces a file: one that appeared meanwhile is kept.
        return cliFail(QStringLiteral("%1: cannot be written (it may exist now; give --force to replace it)")
                           .arg(native(target.path)));
    }
    ctx.out.printObject(QJsonObject{{QStringLiteral("file"), native(target.path)},
                                    {QStringLiteral("pages"), pages},
                                    {QStringLiteral("rows"), rows}},
                        {QStringLiteral("file"), QStringLiteral("pages"), QStringLiteral("rows")});
    return 0;
}

} // namespace CliReportOutput
