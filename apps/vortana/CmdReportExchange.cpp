// report food|setmenu CODE --kind groups|diabetes|kidney: the food-group and exchange tables of a
// stored food or set menu, printed as the calculation window prints them, into a file.

#include "CmdReportExchange.h"

#include "CliCalcSource.h"
#include "CliContext.h"
#include "CliReportOutput.h"

#include "calculation/TCalcFlags.h"
#include "calculation/TGunPrint.h"
#include "calculation/TKyoTouPrint.h"
#include "calculation/TKyoZinPrint.h"

namespace CmdReportExchange {

namespace {

// Every size is allowed for these tables, so --size accepts any of the six names.
const QList<TNPPageSize> kAllSizes = {psA4tate, psA4yoko, psA3tate, psA3yoko, psB4tate, psB4yoko};

// Takes the output options, fills the calculation table and the flags; the exit status when
// something failed, otherwise -1.
int prepare(CliContext &ctx, const QString &document, int code, TNPPageSize fallback,
            CliReportOutput::Target *target, TCalcFlags *flags)
{
    QString err;
    if (!CliReportOutput::takeOptions(ctx, fallback, kAllSizes, target, &err))
        return cliFail(QStringLiteral("report %1: %2").arg(document, err), 2);
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("report %1: unexpected %2").arg(document, ctx.args.first()), 2);
    if (!CliCalcSource::fill(ctx, document, code, flags, &err))
        return cliFail(QStringLiteral("report %1 %2: %3").arg(document).arg(code).arg(err));
    return -1;
}

// Adapts a table's PrintMain to the writer's callback. Rows are reported even when no document was
// produced, and the table's error is copied out only on failure.
template <typename Table>
std::unique_ptr<TVSKPdfDocument> printed(Table &table, TNPPageSize size, const QString &folder, int *rows,
                                         QString *error)
{
    std::unique_ptr<TVSKPdf> doc = table.PrintMain(size, folder);
    if (!doc)
        *error = table.lastError();
    *rows = table.PrintedRows();
    return doc;
}

} // namespace

// Works for both foods and set menus. The default page size is A3 portrait.
int groups(CliContext &ctx, const QString &document, int code)
{
    CliReportOutput::Target target;
    TCalcFlags flags;
    if (const int status = prepare(ctx, document, code, psA3tate, &target, &flags); status >= 0)
        return status;
    TGunPrint table(flags, false, ctx.con(), ctx.catalogue());
    return CliReportOutput::write(ctx, target, [&](const QString &folder, int *rows, QString *error) {
        return printed(table, target.size, folder, rows, error);
    });
}

// Only set menus have this table. A food fails with status 2 before any option is read.
int diabetes(CliContext &ctx, const QString &document, int code)
{
    if (document != QStringLiteral("setmenu"))
        return cliFail(QStringLiteral("report %1: --kind diabetes is a report of set menus").arg(document), 2);
    CliReportOutput::Target target;
    TCalcFlags flags;
    if (const int status = prepare(ctx, document, code, psA3tate, &target, &flags); status >= 0)
        return status;
    TKyoTouPrint table(flags, ctx.con(), ctx.catalogue());
    return CliReportOutput::write(ctx, target, [&](const QString &folder, int *rows, QString *error) {
        return printed(table, target.size, folder, rows, error);
    });
}

int kidney(CliContext &ctx, const QString &document, int code)
{
    if (document != QStringLiteral("setmenu"))
        return cliFail(QStringLiteral("report %1: --kind kidney is a report of set menus").arg(document), 2);
    // --basis is taken before prepare, so prepare's leftover check does not see it. It defaults to
    // energy.
    const QString basis = ctx.takeOption(QStringLiteral("--basis"), QStringLiteral("energy"));
    if (basis != QStringLiteral("energy") && basis != QStringLiteral("protein"))
        return cliFail(QStringLiteral("report %1: --basis must be energy or protein").arg(document), 2);
    CliReportOutput::Target target;
    TCalcFlags flags;
    // This table defaults to A3 landscape, unlike the other two.
    if (const int status = prepare(ctx, document, code, psA3yoko, &target, &flags); status >= 0)
        return status;
    TKyoZinPrint table(flags, ctx.con(), ctx.catalogue());
    // DataTypeChg(1) switches the table to the protein basis. Energy keeps the table's own
    // setting.
    if (basis == QStringLiteral("protein"))
        table.DataTypeChg(1);
    return CliReportOutput::write(ctx, target, [&](const QString &folder, int *rows, QString *error) {
        return printed(table, target.size, folder, rows, error);
    });
}

QString usage()
{
    return QStringLiteral("report food CODE --kind groups | report setmenu CODE --kind groups|diabetes|kidney "
                          "[--basis energy|protein], with --out FILE [--force] [--size A4P|A4L|A3P|A3L|B4P|B4L]");
}

// The code is taken as the first remaining word before --kind is removed. So "setmenu 12 --kind
// kidney" works, but "setmenu --kind kidney 12" fails as a non-numeric code.
int run(CliContext &ctx, const QString &document)
{
    bool isNumber = false;
    // With no words left, isNumber stays false and the same error is given.
    const int code = ctx.args.isEmpty() ? 0 : ctx.args.takeFirst().toInt(&isNumber);
    if (!isNumber)
        return cliFail(QStringLiteral("report %1: give one numeric code").arg(document), 2);
    const QString kind = ctx.takeOption(QStringLiteral("--kind"));
    if (kind == QStringLiteral("groups"))
        return groups(ctx, document, code);
    if (kind == QStringLiteral("diabetes"))
        return diabetes(ctx, document, code);
    if (kind == QStringLiteral("kidney"))
        return kidney(ctx, document, code);
    return cliFail(QStringLiteral("usage: ") + usage(), 2);
}

} // namespace CmdReportExchange
