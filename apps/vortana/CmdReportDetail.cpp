// The reports of a food and of a set menu, as their editors print them, written to a file.

#include "CliContext.h"
#include "CliReports.h"

#include "calculation/TCalcTable.h"
#include "core/TVortana.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "dishes/TRyData.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"
#include "reports/ReportFormat.h"
#include "reports/TMeisaiPrint.h"
#include "reports/TREiyouPrint.h"
#include "reports/TRMeisaiPrint.h"
#include "reports/TRyZaiPrint.h"

#include <QJsonObject>

namespace CliReports {

namespace {

// A number as a person writes it: "250", "62.5".
QString plainNumber(double v)
{
    // 12 significant digits hide binary round-off. For example, 0.1+0.2 prints as "0.3", and whole
    // values lose their ".0".
    return QString::number(v, 'g', 12);
}

// Food is obtained from Library, so the library is kept in the same struct and lives as long as
// the pointer is used.
struct FoodSession
{
    std::unique_ptr<TKyoRyouriFiles> Library;
    TKyoRyouriFile *Food = nullptr;
};

// Opens the session, loads the food library and resolves the code. Codes that name a folder, or an
// item that is not a food, are reported as "no such food".
bool openFood(CliContext &ctx, int code, FoodSession &s, QString *error)
{
    if (!ctx.openSession(error))
        return false;
    s.Library = std::make_unique<TKyoRyouriFiles>(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ry_LibTree"),
                                                  QStringLiteral("Ry_Lib"));
    if (!s.Library->LoadLibrary()) {
        *error = QStringLiteral("the food library cannot be read: %1").arg(s.Library->lastError());
        return false;
    }
    TVTFile *f = s.Library->GetItem(code);
    s.Food = f && !f->isFolderLike() ? dynamic_cast<TKyoRyouriFile *>(f) : nullptr;
    if (!s.Food) {
        *error = QStringLiteral("report food %1: no such food").arg(code);
        return false;
    }
    return true;
}

// Fills the title flags from the food: its name, its servings and its base weight. Servings are
// clamped to at least 1, so a food stored with 0 servings prints as 1.
void foodFlags(const TKyoRyouriFile &food, TCalcFlags &flags)
{
    flags.FileType = int(food.FileType());
    flags.RCode = food.FileCode();
    flags.Title1 = food.FileName();
    flags.Title2 = QString::number(qMax(1, food.Servings()));
    flags.Title3 = plainNumber(food.BaseWeight);
}

// A --size given by the user wins. Otherwise the report's own default is used.
void applySize(TCalcFlags &flags, const Request &req, TNPPageSize fallback)
{
    flags.PageSize = req.Size.value_or(fallback);
}

// Returns 0 when nothing is left. Otherwise it returns exit status 2 after naming every leftover
// word, which is why callers use it as `if (const int rc = ...)`.
int noExtraArguments(CliContext &ctx)
{
    return ctx.args.isEmpty() ? 0 : cliFail(QStringLiteral("report: unexpected %1").arg(ctx.args.join(u' ')), 2);
}

// The order matters. Leftover arguments are rejected before any work, calculateFood fills the
// calculation table, and only then does the report's GetData read that table through the
// connection.
template <typename Report>
int foodDetailWith(CliContext &ctx, const Request &req, TNPPageSize size)
{
    if (const int rc = noExtraArguments(ctx))
        return rc;
    TCalcFlags flags;
    QString err;
    if (!calculateFood(ctx, req.Code, flags, &err))
        return cliFail(err);
    applySize(flags, req, size);
    Report report(ctx.catalogue());
    if (!report.GetData(ctx.con()))
        return cliFail(QStringLiteral("report food %1: the calculation cannot be read: %2").arg(req.Code).arg(report.lastError()));
    return writeReport(ctx, report, flags, req);
}

// The set-menu counterpart of foodDetailWith. calculateSetMenu fills the same calculation table
// before GetData reads it.
template <typename Report>
int setMenuDetailWith(CliContext &ctx, const Request &req, TNPPageSize size)
{
    if (const int rc = noExtraArguments(ctx))
        return rc;
    TCalcFlags flags;
    QString err;
    if (!calculateSetMenu(ctx, req.Code, flags, &err))
        return cliFail(err);
    applySize(flags, req, size);
    Report report(ctx.catalogue());
    if (!report.GetData(ctx.con()))
        return cliFail(QStringLiteral("report setmenu %1: the calculation cannot be read: %2").arg(req.Code).arg(report.lastError()));
    return writeReport(ctx, report, flags, req);
}

} // namespace

// P maps to the portrait (tate) size and L to the landscape (yoko) size. Names match
// case-insensitively, so "b4l" gives psB4yoko. Anything else gives nullopt.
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

// Sets the title flags from the stored food, then has TCalcTable fill the calculation table for
// the code. The FoodSession is released on return; only the flags and the table contents are kept.
bool calculateFood(CliContext &ctx, int code, TCalcFlags &flags, QString *error)
{
    FoodSession s;
    if (!openFood(ctx, code, s, error))
        return false;
    foodFlags(*s.Food, flags);
    QString err;
    if (!TCalcTable::InsertFood(code, &err)) {
        *error = QStringLiteral("report food %1: the calculation table cannot be filled: %2").arg(code).arg(err);
        return false;
    }
    return true;
}

// Unlike a food, a set menu sets KCode instead of RCode and sets only Title1 of the titles.
bool calculateSetMenu(CliContext &ctx, int code, TCalcFlags &flags, QString *error)
{
    if (!ctx.openSession(error))
        return false;
    TKyoKoFiles sets(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
    if (!sets.LoadLibrary()) {
        *error = QStringLiteral("report setmenu %1: the library cannot be read").arg(code);
        return false;
    }
    TKyoKoFile *set = sets.GetSetMenu(code);
    if (!set) {
        *error = QStringLiteral("report setmenu %1: no such set menu").arg(code);
        return false;
    }
    flags.FileType = int(set->FileType());
    flags.KCode = code;
    flags.Title1 = set->FileName();
    // The work rows are reloaded first. Because of the short-circuit, a failed reload leaves the
    // calculation table unfilled, and both failures report set->lastError().
    if (!set->ReloadWorks() || !set->InsertCalcTable()) {
        *error = QStringLiteral("report setmenu %1: the calculation table cannot be filled: %2").arg(code).arg(set->lastError());
        return false;
    }
    return true;
}

// Shared by every detail kind. The report's WriteFile receives the page size in flags and the
// --force choice, and on success the file, page count and printed rows are printed in that order.
int writeReport(CliContext &ctx, TReportBase &report, const TCalcFlags &flags, const Request &req)
{
    ReportFile::Result written;
    if (!report.WriteFile(flags, req.Out, req.Force, &written))
        return cliFail(report.lastError());
    ctx.out.printObject(QJsonObject{{QStringLiteral("file"), written.File},
                                    {QStringLiteral("pages"), written.Pages},
                                    {QStringLiteral("rows"), report.RowsPrinted()}},
                        {QStringLiteral("file"), QStringLiteral("pages"), QStringLiteral("rows")});
    return 0;
}

// The four detail runners differ only in the report class and its default page size: A3 landscape
// for "detail" and A4 portrait for "detail-a4".
int foodDetail(CliContext &ctx, const Request &req)
{
    return foodDetailWith<TKyoMeisaiPrintR2>(ctx, req, psA3yoko);
}

int foodDetailA4(CliContext &ctx, const Request &req)
{
    return foodDetailWith<TKyoRMeisaiPrint>(ctx, req, psA4tate);
}

int setMenuDetail(CliContext &ctx, const Request &req)
{
    return setMenuDetailWith<TKyoMeisaiPrint>(ctx, req, psA3yoko);
}

int setMenuDetailA4(CliContext &ctx, const Request &req)
{
    return setMenuDetailWith<TKyoMeisaiPrint2>(ctx, req, psA4tate);
}

int foodNutrients(CliContext &ctx, const Request &req)
{
    // ParseParGram decides from the text whether the default stays. It fails with exit status 2
    // for anything that is not a gram amount above 0.
    double grams = TREiyouPrint::DefaultParGram;
    QString err;
    // --grams is taken before noExtraArguments runs, so it is not reported as a leftover.
    const QString gramsText = ctx.takeOption(QStringLiteral("--grams"));
    if (!TREiyouPrint::ParseParGram(gramsText, &grams, &err))
        return cliFail(QStringLiteral("--grams %1: give a number of grams above 0").arg(gramsText), 2);
    if (const int rc = noExtraArguments(ctx))
        return rc;
    TCalcFlags flags;
    if (!calculateFood(ctx, req.Code, flags, &err))
        return cliFail(err);
    applySize(flags, req, psA3tate);
    TREiyouPrint report(ctx.catalogue());
    // The grams basis must be set before GetData so that the nutrient table is read against it.
    report.parGram = grams;
    if (!report.GetData(ctx.con()))
        return cliFail(QStringLiteral("report food %1: the calculation cannot be read: %2").arg(req.Code).arg(report.lastError()));
    return writeReport(ctx, report, flags, req);
}

// Unlike the other food kinds, this one does not fill the calculation table. It prints the food's
// stored lines directly.
int foodIngredients(CliContext &ctx, const Request &req)
{
    if (const int rc = noExtraArguments(ctx))
        return rc;
    FoodSession s;
    QString err;
    if (!openFood(ctx, req.Code, s, &err))
        return cliFail(err);
    TRyData lines;
    if (!s.Food->LoadLines(lines))
        return cliFail(QStringLiteral("report food %1: the lines cannot be read: %2").arg(req.Code).arg(s.Food->lastError()));
    TCalcFlags flags;
    foodFlags(*s.Food, flags);
    // Clamped to at least 1 so the per-serving division never divides by zero. For example, a line
    // of 300 with 4 servings prints 75 per serving.
    const int servings = qMax(1, s.Food->Servings());
    // Replaces the plain number set by foodFlags with the "N食分" form, for example "4食分".
    flags.Title2 = QStringLiteral("%1食分").arg(servings);
    applySize(flags, req, psA3yoko);
    TKyoRyZaiPrint report;
    report.RyMemo = s.Food->Memo();
    // Each line is printed with its whole-recipe amounts and, beside them, the amounts for one
    // serving.
    for (int i = 0; i < lines.Count(); ++i) {
        const RyDataRecord *l = lines.Get(i);
        report.AddPrtZai(l->ZaiCode, l->Name, l->Syoumi, l->Junbi, l->Syoumi / servings, l->Junbi / servings,
                         l->TanniName);
    }
    return writeReport(ctx, report, flags, req);
}

} // namespace CliReports
