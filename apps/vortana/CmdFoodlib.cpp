// foodlib: the food library without a window (list, show, new, mkdir, rename, move, copy, delete,
// import, export).

#include "CliCommands.h"
#include "CliContext.h"
#include "CliLibrary.h"

#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "dishes/AmountRules.h"
#include "dishes/TKyoRyFileImport.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTClipBord.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTDocumentRules.h"
#include "documents/VTTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace {

// Column names for list rows and for the head of show. listRow fills its values in this same
// order, and cmdShow pairs row[i] with kListColumns[i], so adding a column here needs a matching
// value there.
const QStringList kListColumns = {QStringLiteral("Code"), QStringLiteral("Parent"), QStringLiteral("Type"),
                                  QStringLiteral("Name"), QStringLiteral("Ninzu"), QStringLiteral("kijun"),
                                  QStringLiteral("Mk_Date")};

// The session of one foodlib command: the data folder opened, the clipboard and the food library loaded.
struct FoodLib
{
    // Created in openFoodLib next to the library and held for the whole command.
    std::unique_ptr<TVTClipBord> clipboard;
    // Library tree built on the tables named Ry_LibTree and Ry_Lib. Each subcommand finds its
    // entries through it, so LoadLibrary must succeed before any handler runs.
    std::unique_ptr<TKyoRyouriFiles> library;
};

// Opens the session first because the library is built from ctx.con() and the application's
// database name. When this returns false, error holds the reason and lib may be only partly
// filled; the caller drops it.
bool openFoodLib(CliContext &ctx, FoodLib &lib, QString *error)
{
    if (!ctx.openSession(error))
        return false;
    lib.clipboard = std::make_unique<TVTClipBord>();
    lib.library = std::make_unique<TKyoRyouriFiles>(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ry_LibTree"),
                                                    QStringLiteral("Ry_Lib"));
    // A load failure stops the command before any subcommand touches the library, and the
    // library's lastError is passed on.
    if (!lib.library->LoadLibrary()) {
        *error = QStringLiteral("the food library cannot be read: %1").arg(lib.library->lastError());
        return false;
    }
    return true;
}

// Resolves text to an entry of any kind, folder or food, through CliLibrary::entry, with "food" as
// the kind word. Callers treat null as failure and report error.
TVTFile *entry(FoodLib &lib, const QString &text, QString *error)
{
    return CliLibrary::entry(*lib.library, text, QStringLiteral("food"), error);
}

TVTFile *folderArg(FoodLib &lib, const QString &text, QString *error)
{
    return CliLibrary::folder(*lib.library, text, QStringLiteral("food"), error);
}

// Narrows an entry to a food document. A folder-like entry, or one that is not a TKyoRyouriFile,
// is refused with "CODE: not a food".
TKyoRyouriFile *foodArg(FoodLib &lib, const QString &text, QString *error)
{
    TVTFile *f = entry(lib, text, error);
    if (!f)
        return nullptr;
    auto *food = dynamic_cast<TKyoRyouriFile *>(f);
    if (!food || f->isFolderLike()) {
        *error = QStringLiteral("%1: not a food").arg(f->FileCode());
        return nullptr;
    }
    return food;
}

// Folders and entries that are not foods get 0 servings and 0.0 base weight. Every row then has
// the same seven cells in kListColumns order.
QVariantList listRow(const TVTFile *f)
{
    const auto *food = dynamic_cast<const TKyoRyouriFile *>(f);
    const bool doc = food && !f->isFolderLike();
    return {f->FileCode(), f->FolderCode(), int(f->FileType()), f->FileName(), doc ? food->Servings() : 0,
            doc ? food->BaseWeight : 0.0, VTDbDate::text(f->FileDate())};
}

int cmdList(CliContext &ctx, FoodLib &lib)
{
    return CliLibrary::list(ctx, *lib.library, QStringLiteral("foodlib"), QStringLiteral("food"), kListColumns, listRow);
}

int cmdShow(CliContext &ctx, FoodLib &lib)
{
    // Usage errors exit with 2. Lookup and read failures use cliFail's default code.
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: foodlib show CODE"), 2);
    QString err;
    TKyoRyouriFile *food = foodArg(lib, ctx.args.first(), &err);
    if (!food)
        return cliFail(err);
    TRyData lines;
    if (!food->LoadLines(lines))
        return cliFail(QStringLiteral("%1: the lines cannot be read: %2").arg(food->FileCode()).arg(food->lastError()));
    const QJsonArray jl = CliLibrary::linesJson(lines);
    QJsonObject nutrients;
    // Adds one value per catalogue column, read from the food with Get, so the nutrient keys
    // follow the catalogue.
    for (const QString &c : VTCatalogue::columns())
        nutrients.insert(c, food->Get(c));
    const QVariantList row = listRow(food);
    QJsonObject o;
    // QJsonObject keeps its keys sorted, so the print order is built separately: list columns,
    // then memo, lines and nutrients.
    QStringList order;
    for (qsizetype i = 0; i < kListColumns.size(); ++i)
        o.insert(kListColumns[i], CliOutput::toJson(row[i]));
    o.insert(QStringLiteral("Rymemo"), food->Memo());
    o.insert(QStringLiteral("lines"), jl);
    o.insert(QStringLiteral("nutrients"), nutrients);
    order << kListColumns << QStringLiteral("Rymemo") << QStringLiteral("lines") << QStringLiteral("nutrients");
    ctx.out.printObject(o, order);
    return 0;
}

// One "--line FOODNUMBER:NET[:UNITCODE]" as the food editor would hold it.
bool parseLine(VTConnection *con, const QString &spec, RyDataRecord *line, QString *error)
{
    // Parses the line spec. "1001:50" gives net 50 with unit 1 by default, and "1001:50:3" gives
    // unit 3. "1001" and specs with four parts are refused.
    const QStringList parts = spec.split(u':');
    bool okNet = false, okUnit = true;
    // Uses the C locale so the decimal separator is always '.'. The net is parsed only when a
    // second part exists.
    const double net = parts.size() >= 2 ? QLocale::c().toDouble(parts[1], &okNet) : 0.0;
    const int unit = parts.size() >= 3 ? parts[2].toInt(&okUnit) : 1;
    // All checks run after parsing, so one message covers every malformed form. The net must be
    // finite and not negative; zero passes.
    if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty() || !okNet || !okUnit || !std::isfinite(net) || net < 0) {
        *error = QStringLiteral("--line %1: expected FOODNUMBER:NET[:UNITCODE]").arg(spec);
        return false;
    }
    QSqlQuery q(con->db());
    // Food numbers are unique among the standard foods; an imported namesake counts after them.
    q.prepare(QStringLiteral("SELECT PecNo, Code, Name, Ref, Wca FROM Zmst WHERE Code = ? AND Name <> ? ORDER BY PecNo LIMIT 1"));
    // Matches on the code text. Rows named by the marker bound next are skipped, and ORDER BY
    // PecNo with LIMIT 1 takes the lowest PecNo that remains.
    q.addBindValue(parts[0]);
    q.addBindValue(QStringLiteral("（欠番）"));
    if (!q.exec() || !q.next()) {
        *error = QStringLiteral("--line %1: no food number %2").arg(spec, parts[0]);
        return false;
    }
    // Copies the master fields into the line; Ref goes into Haiki.
    line->PecNo = q.value(0).toInt();
    line->ZaiCode = q.value(1).toString();
    line->Name = q.value(2).toString();
    line->Haiki = q.value(3).toDouble();
    line->Wca = q.value(4).toDouble();
    // The unit must exist for this PecNo. tan gives the unit's name and jyuuryou its weight.
    q.prepare(QStringLiteral("SELECT tan, jyuuryou FROM tan_m WHERE PecNo = ? AND tan_cd = ?"));
    q.addBindValue(line->PecNo);
    q.addBindValue(unit);
    if (!q.exec() || !q.next()) {
        *error = QStringLiteral("--line %1: food %2 has no unit %3").arg(spec, parts[0]).arg(unit);
        return false;
    }
    line->Tanni = unit;
    line->TanniName = q.value(0).toString();
    line->Juuryou = q.value(1).toDouble();
    line->Syoumi = net;
    // Net goes into Syoumi, and Junbi is derived by AmountRules::junbi from the net, Haiki and
    // Wca.
    line->Junbi = AmountRules::junbi(net, line->Haiki, line->Wca);
    return true;
}

int cmdNew(CliContext &ctx, FoodLib &lib)
{
    // Without options, servings defaults to "1" and base to "100". The texts are kept, because
    // SaveLines takes them as given.
    const QString servingsText = ctx.takeOption(QStringLiteral("--servings"), QStringLiteral("1"));
    const QString baseText = ctx.takeOption(QStringLiteral("--base"), QStringLiteral("100"));
    const QString folderText = ctx.takeOption(QStringLiteral("--folder"));
    const QString memo = ctx.takeOption(QStringLiteral("--memo"));
    const QStringList lineSpecs = ctx.takeOptions(QStringLiteral("--line"));
    if (ctx.args.size() != 1 || ctx.args.first().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: foodlib new NAME --servings N --base G --line FOODNUMBER:NET[:UNITCODE] ..."), 2);
    bool ok = false;
    // Only whether the text parses is checked here. The values go on to VTDocumentRules::check
    // together with the name and the amounts.
    const int servings = servingsText.toInt(&ok);
    if (!ok)
        return cliFail(QStringLiteral("--servings %1: a whole number of at least 1").arg(servingsText), 2);
    const double base = QLocale::c().toDouble(baseText, &ok);
    if (!ok)
        return cliFail(QStringLiteral("--base %1: a number above 0").arg(baseText), 2);
    QString err;
    // With no --folder, the new food goes into the library's root.
    TVTFile *folder = folderText.isEmpty() ? lib.library->Root() : folderArg(lib, folderText, &err);
    if (!folder)
        return cliFail(err);
    TRyData lines;
    // Each record stays in a unique_ptr until parseLine succeeds, so a record that fails to parse
    // is freed. Only then does it pass into lines.
    for (const QString &spec : lineSpecs) {
        auto line = std::make_unique<RyDataRecord>();
        if (!parseLine(ctx.con(), spec, line.get(), &err))
            return cliFail(err, 2);
        lines.Add(line.release());
    }
    // Holds each line's net and then its preparation amount. For two lines the list is [net1,
    // junbi1, net2, junbi2].
    QList<double> amounts;
    for (const RyDataRecord *l : lines)
        amounts << l->Syoumi << l->Junbi;
    // Validation runs before CreateNewItem, so rejected input leaves the library untouched.
    if (!VTDocumentRules::check(VTDocumentRules::food(ctx.args.first(), servings, base, amounts), &err))
        return cliFail(err, 2);
    auto *food = dynamic_cast<TKyoRyouriFile *>(lib.library->CreateNewItem(folder));
    if (!food)
        return cliFail(QStringLiteral("the food library cannot make a new food"));
    food->AssignName(ctx.args.first());
    food->setMemo(memo);
    // Each line is stamped with the new food's code before it is saved.
    for (RyDataRecord *l : lines)
        l->Code = food->FileCode();
    // The error is read before Discard, so the message does not depend on food after it is
    // discarded.
    if (!food->SaveLines(lines, servingsText, baseText)) {
        err = food->lastError();
        lib.library->Discard(food);
        return cliFail(QStringLiteral("the food cannot be saved: %1").arg(err));
    }
    QJsonObject o;
    o.insert(QStringLiteral("Code"), food->FileCode());
    ctx.out.printObject(o, {QStringLiteral("Code")});
    return 0;
}

int cmdMkdir(CliContext &ctx, FoodLib &lib)
{
    return CliLibrary::mkdir(ctx, *lib.library, QStringLiteral("foodlib"), QStringLiteral("food"));
}

int cmdRename(CliContext &ctx, FoodLib &lib)
{
    if (ctx.args.size() != 2 || ctx.args[1].trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: foodlib rename CODE NAME"), 2);
    QString err;
    TVTFile *f = entry(lib, ctx.args[0], &err);
    // Code 0 is treated as the library's root and cannot be renamed.
    if (!f || f->FileCode() == 0)
        return cliFail(f ? QStringLiteral("the library's root cannot be renamed") : err);
    // Only entries typed above ftFolder are checked against food name rules. Servings 1 and base
    // 100 are placeholders, so only the name is judged.
    if (f->FileType() > ftFolder && !VTDocumentRules::checkName(VTDocumentRules::food(ctx.args[1], 1, 100), &err))
        return cliFail(err, 2);
    if (!f->setFileName(ctx.args[1]))
        return cliFail(QStringLiteral("%1 cannot be renamed: %2").arg(f->FileCode()).arg(f->lastError()));
    QJsonObject o;
    o.insert(QStringLiteral("Code"), f->FileCode());
    o.insert(QStringLiteral("Name"), f->FileName());
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name")});
    return 0;
}

int cmdMove(CliContext &ctx, FoodLib &lib)
{
    return CliLibrary::move(ctx, *lib.library, QStringLiteral("foodlib"), QStringLiteral("food"));
}

int cmdCopy(CliContext &ctx, FoodLib &lib)
{
    // The resolver passed in is foodArg, which refuses folders and entries that are not foods.
    return CliLibrary::copy(ctx, *lib.library, QStringLiteral("foodlib"), QStringLiteral("food"),
                            [&lib](const QString &code, QString *error) -> TVTFile * { return foodArg(lib, code, error); });
}

int cmdDelete(CliContext &ctx, FoodLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: foodlib delete CODE"), 2);
    // Deletes exactly one code per call.
    return CliLibrary::remove(ctx, *lib.library, ctx.args[0], QStringLiteral("food"));
}

int cmdImport(CliContext &ctx, FoodLib &lib)
{
    TVortana *app = ctx.app();
    // New food numbers come from app->NewPecNo. The importer lives on this stack frame, and the
    // lambda below captures it by reference until importFiles returns.
    TKyoRyFileImport importer(lib.library.get(), [app] { return app->NewPecNo(); });
    return CliLibrary::importFiles(ctx, *lib.library, QStringLiteral("foodlib"), QStringLiteral("food"),
                                   [&importer](const QString &path, TVTFile *folder, QString *error) {
                                       // Loads the file into the target folder. A null result
                                       // carries the importer's lastError out through error.
                                       TVTFile *food = importer.LoadFile(path, folder);
                                       if (!food)
                                           *error = importer.lastError();
                                       return food;
                                   });
}

int cmdExport(CliContext &ctx, FoodLib &lib)
{
    // Resolves each code with foodArg, as copy does.
    return CliLibrary::exportDocuments(ctx, QStringLiteral("foodlib"),
                                       [&lib](const QString &code, QString *error) -> TVTFile * { return foodArg(lib, code, error); });
}

int cmdFoodlib(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: foodlib list|show|new|mkdir|rename|move|copy|delete|import|export ..."), 2);
    // The subcommand is taken off args, so each handler sees only its own arguments.
    const QString sub = ctx.args.takeFirst();
    using Handler = int (*)(CliContext &, FoodLib &);
    const QList<QPair<QString, Handler>> handlers = {
        {QStringLiteral("list"), cmdList},     {QStringLiteral("show"), cmdShow},
        {QStringLiteral("new"), cmdNew},       {QStringLiteral("mkdir"), cmdMkdir},
        {QStringLiteral("rename"), cmdRename}, {QStringLiteral("move"), cmdMove},
        {QStringLiteral("copy"), cmdCopy},     {QStringLiteral("delete"), cmdDelete},
        {QStringLiteral("import"), cmdImport}, {QStringLiteral("export"), cmdExport},
    };
    // The library is opened only after a name matches, so an unknown subcommand exits with 2
    // without opening a session.
    for (const auto &[name, handler] : handlers) {
        if (name != sub)
            continue;
        // The session's clipboard and library are freed when this scope ends after the handler
        // returns.
        FoodLib lib;
        QString err;
        if (!openFoodLib(ctx, lib, &err))
            return cliFail(err);
        return handler(ctx, lib);
    }
    return cliFail(QStringLiteral("foodlib: unknown subcommand %1").arg(sub), 2);
}

// Built during static initialization of this translation unit. It pairs the name "foodlib" and its
// usage text with cmdFoodlib.
const CliRegistrar registrar{
    {QStringLiteral("foodlib"),
     QStringLiteral("foodlib list [--folder CODE] [--all] | show CODE | new NAME --servings N --base G "
                    "--line FOODNUMBER:NET[:UNITCODE]... [--folder CODE] [--memo TEXT] | mkdir [--parent CODE] | "
                    "rename CODE NAME | move CODE FOLDER | copy CODE [--to FOLDER] | delete CODE | "
                    "import FILE... [--folder CODE] | export CODE... --to DIR"),
     cmdFoodlib},
};

} // namespace
