// report ingredients: printed lists written to a file instead of being shown

#include "CliCommands.h"
#include "CliContext.h"
#include "CmdReportExchange.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "ingredients/GroupLists.h"
#include "reports/TVSKPdf.h"
#include "reports/TZaiPrint.h"
#include "reports/pdf/TPDFException.h"
#include "reports/pdf/TPDFMaker.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <filesystem>
#include <optional>

namespace {

const QString ReportUsage = QStringLiteral(
    "usage: report ingredients --out FILE [--search TEXT] [--group SYOU_CD] [--size A4P|A4L|A3P|A3L|B4P|B4L]");

std::optional<TNPPageSize> pageSizeOf(const QString &text)
{
    static const QList<QPair<QString, TNPPageSize>> sizes = {
        {QStringLiteral("A4P"), psA4tate}, {QStringLiteral("A4L"), psA4yoko}, {QStringLiteral("A3P"), psA3tate},
        {QStringLiteral("A3L"), psA3yoko}, {QStringLiteral("B4P"), psB4tate}, {QStringLiteral("B4L"), psB4yoko}};
    for (const auto &[name, size] : sizes)
        if (text.compare(name, Qt::CaseInsensitive) == 0)
            return size;
    return std::nullopt;
}

// The subtitle the ingredient window prints for the same choice.
QString subTitleOf(const QString &groupName, const QString &search)
{
    if (!groupName.isEmpty())
        return QStringLiteral("食品群:") + groupName
               + (search.isEmpty() ? QString() : QStringLiteral("  検索条件:") + search);
    return search.isEmpty() ? QString() : QStringLiteral("検索条件：") + search;
}

int reportIngredients(CliContext &ctx)
{
    const QString out = ctx.takeOption(QStringLiteral("--out"));
    const QString search = ctx.takeOption(QStringLiteral("--search"));
    const QString groupText = ctx.takeOption(QStringLiteral("--group"));
    const QString sizeText = ctx.takeOption(QStringLiteral("--size"), QStringLiteral("A3L"));
    if (out.isEmpty() || !ctx.args.isEmpty())
        return cliFail(ReportUsage, 2);
    const std::optional<TNPPageSize> size = pageSizeOf(sizeText);
    if (!size)
        return cliFail(QStringLiteral("--size %1: not one of A4P, A4L, A3P, A3L, B4P, B4L").arg(sizeText), 2);
    TZaiPrint::Filter filter;
    filter.Search = search;
    if (!groupText.isEmpty()) {
        bool ok = false;
        filter.SyouCd = groupText.toInt(&ok);
        if (!ok)
            return cliFail(QStringLiteral("--group %1: not a food group code").arg(groupText), 2);
    }

    // The report is written into a private folder beside the target and renamed over it only when
    // complete: a failure leaves neither a half file nor a damaged earlier one.
    const QFileInfo target(out);
    const QString targetPath = target.absoluteFilePath();
    if (target.isDir())
        return cliFail(QStringLiteral("%1: is a folder").arg(QDir::toNativeSeparators(targetPath)));
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.vortana-report-XXXXXX"));
    if (!work.isValid())
        return cliFail(QStringLiteral("%1: cannot write there (%2)").arg(QDir::toNativeSeparators(targetPath), work.errorString()));

    QString err;
    if (!ctx.openSession(&err))
        return cliFail(err);
    QString groupName;
    if (filter.SyouCd) {
        const TGunList groups(ctx.con()->db());
        for (const GunRecord *g : groups)
            if (g->syou_cd == *filter.SyouCd)
                groupName = g->syou_name;
        if (groupName.isEmpty())
            return cliFail(QStringLiteral("--group %1: no such food group").arg(*filter.SyouCd));
    }

    TZaiPrint report(ctx.catalogue());
    if (!report.GetData(filter))
        return cliFail(QStringLiteral("the ingredient master cannot be read: %1").arg(report.lastError()));
    TCalcFlags flags;
    flags.PageSize = *size;
    flags.Title1 = subTitleOf(groupName, search);
    int pages = 0;
    try {
        const std::unique_ptr<TVSKPdf> doc = report.Print(flags, work.path());
        pages = doc->pdfMaker()->Page();
        doc->EndDocument();
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(doc->FilePath).toStdString(),
                                QFile::encodeName(targetPath).toStdString(), ec);
        if (ec)
            return cliFail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(targetPath), QString::fromStdString(ec.message())));
    } catch (const TPDFException &e) {
        return cliFail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(targetPath), e.message()));
    }
    ctx.out.printObject(QJsonObject{{QStringLiteral("file"), QDir::toNativeSeparators(targetPath)},
                                    {QStringLiteral("pages"), pages},
                                    {QStringLiteral("foods"), report.RecCount()}},
                        {QStringLiteral("file"), QStringLiteral("pages"), QStringLiteral("foods")});
    return 0;
}

int cmdReport(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(ReportUsage, 2);
    const QString what = ctx.args.takeFirst();
    if (what == QStringLiteral("ingredients"))
        return reportIngredients(ctx);
    if (what == QStringLiteral("food") || what == QStringLiteral("setmenu"))
        return CmdReportExchange::run(ctx, what);
    return cliFail(ReportUsage + QStringLiteral("\n       ") + CmdReportExchange::usage(), 2);
}

const CliRegistrar registrar{
    {QStringLiteral("report"),
     QStringLiteral("report ingredients --out FILE [--search TEXT] [--group SYOU_CD] [--size A4P|A4L|A3P|A3L|B4P|B4L] | "
                    "food CODE --kind groups | setmenu CODE --kind groups|diabetes|kidney [--basis energy|protein] "
                    "(--out FILE [--force] [--size S])"),
     cmdReport},
};

} // namespace
