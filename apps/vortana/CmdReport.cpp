// report: printed reports written to a file instead of being shown: the ingredient master list,
// and the reports of a food or a set menu, one table entry per kind.

#include "CliCommands.h"
#include "CliContext.h"
#include "CmdReportExchange.h"
#include "CliReports.h"

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "ingredients/GroupLists.h"
#include "reports/ReportFile.h"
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
    "usage: report ingredients --out FILE [--search TEXT] [--group SYOU_CD] [--size A4P|A4L|A3P|A3L|B4P|B4L] | "
    "report food|setmenu CODE --kind KIND --out FILE [--force] [--size S]");

// The subtitle the ingredient window prints for the same choice.
QString subTitleOf(const QString &groupName, const QString &search)
{
    // The group name comes first and the search follows after two spaces. For example, group "穀類"
    // with search "米" gives "食品群:穀類  検索条件:米". A group with no search gives the group part alone.
    if (!groupName.isEmpty())
        return QStringLiteral("食品群:") + groupName
               + (search.isEmpty() ? QString() : QStringLiteral("  検索条件:") + search);
    // No group chosen: the subtitle is empty unless a search was given.
    return search.isEmpty() ? QString() : QStringLiteral("検索条件：") + search;
}

// Every option is taken out of ctx.args before the check below, so anything still left is a stray
// positional word. The page size defaults to A3 landscape.
int reportIngredients(CliContext &ctx)
{
    const QString out = ctx.takeOption(QStringLiteral("--out"));
    const QString search = ctx.takeOption(QStringLiteral("--search"));
    const QString groupText = ctx.takeOption(QStringLiteral("--group"));
    const QString sizeText = ctx.takeOption(QStringLiteral("--size"), QStringLiteral("A3L"));
    // --out is the only required option. Usage mistakes exit with status 2, while failures further
    // on use cliFail's default status.
    if (out.isEmpty() || !ctx.args.isEmpty())
        return cliFail(ReportUsage, 2);
    // The size name is matched without regard to case, so "a3l" is accepted.
    const std::optional<TNPPageSize> size = CliReports::pageSizeOf(sizeText);
    if (!size)
        return cliFail(QStringLiteral("--size %1: not one of A4P, A4L, A3P, A3L, B4P, B4L").arg(sizeText), 2);
    TZaiPrint::Filter filter;
    filter.Search = search;
    // Without --group, filter.SyouCd stays unset and the list covers every group.
    if (!groupText.isEmpty()) {
        bool ok = false;
        filter.SyouCd = groupText.toInt(&ok);
        if (!ok)
            return cliFail(QStringLiteral("--group %1: not a food group code").arg(groupText), 2);
    }

    QString err;
    // The session is opened only after all arguments have been checked, so a usage error never
    // touches the data folder.
    if (!ctx.openSession(&err))
        return cliFail(err);
    QString groupName;
    // The code must name an existing group. If no row matches, the command fails instead of
    // printing an empty list with a blank subtitle. When several rows match, the last one wins.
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
    // An earlier list of the same name is replaced, in one step, once the new one is complete.
    ReportFile::Result written;
    // ReportFile::Write hands the callback a folder, and report.Print writes the pages there. Its
    // bool return decides success, and the callback's error pointer is left unused. The written
    // file and its page count come back in `written`.
    if (!ReportFile::Write([&](const QString &folder, QString *) { return report.Print(flags, folder); }, out, true,
                           &written, &err))
        return cliFail(err);
    // The key list passed as the second argument fixes the order in which the fields are printed.
    ctx.out.printObject(QJsonObject{{QStringLiteral("file"), written.File},
                                    {QStringLiteral("pages"), written.Pages},
                                    {QStringLiteral("foods"), report.RecCount()}},
                        {QStringLiteral("file"), QStringLiteral("pages"), QStringLiteral("foods")});
    return 0;
}

// The reports of a food or a set menu: (subject, kind) -> the function that prints it.
struct ReportKind
{
    // Compared with the first positional word, "food" or "setmenu".
    const char *Subject;
    // Compared with the value of --kind.
    const char *Kind;
    // Called with the options it has not taken yet still in ctx.args. It must reject leftovers and
    // print the result itself.
    int (*Run)(CliContext &ctx, const CliReports::Request &req);
    bool SizeAllowed;
};

// The exchange kinds (groups, diabetes, kidney) are not listed here. cmdReport sends them to
// CmdReportExchange before this table is consulted.
const ReportKind ReportKinds[] = {
    {"food", "detail", CliReports::foodDetail, true},
    {"food", "detail-a4", CliReports::foodDetailA4, true},
    {"food", "ingredients", CliReports::foodIngredients, true},
    {"food", "nutrients", CliReports::foodNutrients, true},
    {"setmenu", "detail", CliReports::setMenuDetail, true},
    {"setmenu", "detail-a4", CliReports::setMenuDetailA4, true},
};

// Builds the "|"-joined list of kinds used in messages. For "food" it gives
// "detail|detail-a4|ingredients|nutrients|groups". For "setmenu" it gives
// "detail|detail-a4|groups|diabetes|kidney".
QString kindsOf(const QString &subject)
{
    QStringList kinds;
    for (const ReportKind &k : ReportKinds)
        if (subject == QLatin1String(k.Subject))
            kinds.append(QString::fromLatin1(k.Kind));
    kinds.append(subject == QStringLiteral("food") ? QStringLiteral("groups") : QStringLiteral("groups|diabetes|kidney"));
    return kinds.join(u'|');
}

int reportDocument(CliContext &ctx, const QString &subject)
{
    const QString usage = QStringLiteral("usage: report %1 CODE --kind %2 --out FILE [--force] [--size A4P|A4L|A3P|A3L|B4P|B4L]")
                              .arg(subject, kindsOf(subject));
    const QString kind = ctx.takeOption(QStringLiteral("--kind"));
    CliReports::Request req;
    req.Out = ctx.takeOption(QStringLiteral("--out"));
    req.Force = ctx.takeFlag(QStringLiteral("--force"));
    const QString sizeText = ctx.takeOption(QStringLiteral("--size"));
    // The entry stays null when the kind is unknown or belongs only to the other subject, such as
    // "ingredients" for a set menu.
    const ReportKind *entry = nullptr;
    for (const ReportKind &k : ReportKinds)
        if (subject == QLatin1String(k.Subject) && kind == QLatin1String(k.Kind))
            entry = &k;
    if (!entry)
        return cliFail(kind.isEmpty() ? usage : QStringLiteral("--kind %1: not one of %2").arg(kind, kindsOf(subject)), 2);
    // Without --size, req.Size stays empty and each kind applies its own default page size through
    // applySize.
    if (!sizeText.isEmpty()) {
        req.Size = CliReports::pageSizeOf(sizeText);
        if (!req.Size)
            return cliFail(QStringLiteral("--size %1: not one of A4P, A4L, A3P, A3L, B4P, B4L").arg(sizeText), 2);
        if (!entry->SizeAllowed)
            return cliFail(QStringLiteral("--size: the %1 report has one page size").arg(kind), 2);
    }
    // This check comes after the options are taken, so the code may stand before or after them.
    if (ctx.args.isEmpty() || req.Out.isEmpty())
        return cliFail(usage, 2);
    bool isNumber = false;
    // Only the first remaining word is taken as the code. Anything else is left for the kind's
    // runner, which rejects it.
    req.Code = ctx.args.takeFirst().toInt(&isNumber);
    if (!isNumber)
        return cliFail(QStringLiteral("report %1: give one numeric code").arg(subject), 2);
    // The kind takes its own options; whatever is left is a mistake.
    return entry->Run(ctx, req);
}

int cmdReport(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(ReportUsage, 2);
    const QString what = ctx.args.takeFirst();
    if (what == QStringLiteral("ingredients"))
        return reportIngredients(ctx);
    if (what == QStringLiteral("food") || what == QStringLiteral("setmenu")) {
        // The calculation's tables have their own option set (--basis); the other kinds share one.
        const qsizetype k = ctx.args.indexOf(QStringLiteral("--kind"));
        // A trailing --kind with no value counts as no kind. reportDocument then prints its usage.
        const QString kind = k >= 0 && k + 1 < ctx.args.size() ? ctx.args.at(k + 1) : QString();
        if (kind == QStringLiteral("groups") || kind == QStringLiteral("diabetes") || kind == QStringLiteral("kidney"))
            return CmdReportExchange::run(ctx, what);
        return reportDocument(ctx, what);
    }
    return cliFail(ReportUsage + QStringLiteral("\n       ") + CmdReportExchange::usage(), 2);
}

// Registers "report" with the command table during static initialisation, together with the help
// text shown for it.
const CliRegistrar registrar{
    {QStringLiteral("report"),
     QStringLiteral("report ingredients --out FILE [--search TEXT] [--group SYOU_CD] [--size A4P|A4L|A3P|A3L|B4P|B4L] | "
                    "report food CODE --kind detail|detail-a4|ingredients|nutrients [--grams G] --out FILE [--force] [--size S] | "
                    "report setmenu CODE --kind detail|detail-a4 --out FILE [--force] [--size S] | "
                    "report food CODE --kind groups | setmenu CODE --kind groups|diabetes|kidney [--basis energy|protein] "
                    "(--out FILE [--force] [--size S])   printed reports as PDF files"),
     cmdReport},
};

} // namespace
