// setlib: the set-menu library without a window (list, show, new, add, scale, up, down, rename, move,
// copy, delete, mkdir, import, export). A change to the foods of a set menu is made in its work rows,
// as the set-menu editor makes it, and then saved.

#include "CliCommands.h"
#include "CliContext.h"
#include "CliLibrary.h"

#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTClipBord.h"
#include "documents/VTCatalogue.h"
#include "documents/VTDbDate.h"
#include "documents/VTDocumentRules.h"
#include "documents/VTTransaction.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFileImport.h"
#include "menus/TKyoKoFiles.h"
#include "menus/TKyoKoRyouriFile.h"
#include "menus/TKyoKo_RyouriFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

// Must match, position by position, the row built in cmdList's lambda.
const QStringList kListColumns = {QStringLiteral("Code"), QStringLiteral("Parent"), QStringLiteral("Type"),
                                  QStringLiteral("Name"), QStringLiteral("Mk_Date")};
// Must match the row built in saveAndPrintFoods. "position" is the 0-based index that scale, up,
// down, rename and delete take.
const QStringList kFoodColumns = {QStringLiteral("position"), QStringLiteral("sort_no"), QStringLiteral("Code"),
                                  QStringLiteral("Name"), QStringLiteral("Ninzu"), QStringLiteral("kijun")};
// The quantity dialog of the set-menu editor accepts this range.
const int kMinPercent = 30;
// Inclusive. A PERCENT of 30 or 120 is accepted, while 29 or 121 fails with status 2.
const int kMaxPercent = 120;

// The session of one setlib command: the data folder opened, the clipboard and the set-menu library.
struct SetLib
{
    // Created in openSetLib before the library and kept alive for the whole subcommand.
    std::unique_ptr<TVTClipBord> clipboard;
    std::unique_ptr<TKyoKoFiles> library;
};

// Runs once per subcommand, and only after the subcommand name has been recognised.
bool openSetLib(CliContext &ctx, SetLib &lib, QString *error)
{
    if (!ctx.openSession(error))
        return false;
    lib.clipboard = std::make_unique<TVTClipBord>();
    lib.library = std::make_unique<TKyoKoFiles>(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ko_LibTree"),
                                                QStringLiteral("Ko_Lib"));
    if (!lib.library->LoadLibrary()) {
        *error = QStringLiteral("the set-menu library cannot be read: %1").arg(lib.library->lastError());
        return false;
    }
    return true;
}

bool parseInt(const QString &text, int *value)
{
    // QString::toInt leaves 0 in *value when the text is not a whole number, so callers must check
    // the result, not the value.
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

TVTFile *entry(SetLib &lib, const QString &text, QString *error)
{
    return CliLibrary::entry(*lib.library, text, QStringLiteral("set menu"), error);
}

TVTFile *folderArg(SetLib &lib, const QString &text, QString *error)
{
    return CliLibrary::folder(*lib.library, text, QStringLiteral("set menu"), error);
}

// entry() can resolve a folder. GetSetMenu then returns null and the error names the code as "not
// a set menu".
TKyoKoFile *setMenuArg(SetLib &lib, const QString &text, QString *error)
{
    TVTFile *f = entry(lib, text, error);
    if (!f)
        return nullptr;
    TKyoKoFile *set = lib.library->GetSetMenu(f->FileCode());
    if (!set)
        *error = QStringLiteral("%1: not a set menu").arg(f->FileCode());
    return set;
}

// The foods of a set menu as its editor holds them.
std::unique_ptr<TKyoKo_RyouriFiles> foodsOf(TKyoKoFile *set, QString *error)
{
    std::unique_ptr<TKyoKo_RyouriFiles> foods = set->GetRyourifiles();
    if (!foods)
        *error = QStringLiteral("%1: the foods cannot be read: %2").arg(set->FileCode()).arg(set->lastError());
    return foods;
}

// Positions are 0-based. For a set menu with 3 foods, only "0" to "2" are accepted, and "3" fails
// with a message giving the count.
TKyoKoRyouriFile *foodAt(const TKyoKo_RyouriFiles &foods, const QString &text, QString *error)
{
    int pos = -1;
    const QList<TKyoKoRyouriFile *> list = foods.Foods();
    if (!parseInt(text, &pos) || pos < 0 || pos >= list.size()) {
        *error = QStringLiteral("%1: no such position (the set menu has %2 foods)").arg(text).arg(list.size());
        return nullptr;
    }
    return list.at(pos);
}

// Saves the set menu after a change of its foods and prints the foods in their order.
int saveAndPrintFoods(CliContext &ctx, TKyoKoFile *set, const TKyoKo_RyouriFiles &foods)
{
    if (!set->Save())
        return cliFail(QStringLiteral("%1 cannot be saved: %2").arg(set->FileCode()).arg(set->lastError()));
    QList<QVariantList> rows;
    const QList<TKyoKoRyouriFile *> list = foods.Foods();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TKyoKoRyouriFile *f = list.at(i);
        rows.append({int(i), f->SortNo(), f->FileCode(), f->FileName(), f->Servings(), f->BaseWeight});
    }
    ctx.out.printTable(kFoodColumns, rows);
    return 0;
}

// CliLibrary handles the listing options; the lambda only turns each entry into a row in
// kListColumns order.
int cmdList(CliContext &ctx, SetLib &lib)
{
    return CliLibrary::list(ctx, *lib.library, QStringLiteral("setlib"), QStringLiteral("set menu"), kListColumns, [](const TVTFile *f) {
        return QVariantList{f->FileCode(), f->FolderCode(), int(f->FileType()), f->FileName(), VTDbDate::text(f->FileDate())};
    });
}

// On failure it returns an empty object. That is unambiguous, because a success always inserts
// these keys, and cmdShow treats an empty object as the error.
QJsonObject foodObject(TKyoKoRyouriFile *food, QString *error)
{
    TRyData lines;
    if (!food->LoadLines(lines)) {
        *error = QStringLiteral("food %1: the lines cannot be read: %2").arg(food->FileCode()).arg(food->lastError());
        return QJsonObject();
    }
    const QJsonArray jl = CliLibrary::linesJson(lines);
    QJsonObject nutrients;
    // One value per catalogue column, taken from the food itself.
    for (const QString &c : VTCatalogue::columns())
        nutrients.insert(c, food->Get(c));
    QJsonObject o;
    o.insert(QStringLiteral("sort_no"), food->SortNo());
    o.insert(QStringLiteral("Code"), food->FileCode());
    o.insert(QStringLiteral("Name"), food->FileName());
    o.insert(QStringLiteral("Ninzu"), food->Servings());
    o.insert(QStringLiteral("kijun"), food->BaseWeight);
    o.insert(QStringLiteral("Rymemo"), food->Memo());
    o.insert(QStringLiteral("lines"), jl);
    o.insert(QStringLiteral("nutrients"), nutrients);
    return o;
}

// Each lookup step runs only when the previous one succeeded, and err holds the message of
// whichever step failed.
int cmdShow(CliContext &ctx, SetLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: setlib show CODE"), 2);
    QString err;
    TKyoKoFile *set = setMenuArg(lib, ctx.args.first(), &err);
    std::unique_ptr<TKyoKo_RyouriFiles> foods = set ? foodsOf(set, &err) : nullptr;
    if (!foods)
        return cliFail(err);
    const QStringList cols = VTCatalogue::columns();
    // Running sums, one per catalogue column, in the same order as cols.
    QList<double> totals(cols.size(), 0.0);
    QJsonArray jf;
    for (TKyoKoRyouriFile *food : foods->Foods()) {
        const QJsonObject o = foodObject(food, &err);
        if (o.isEmpty())
            return cliFail(err);
        jf.append(o);
        // One serving of every food is what one person eats of the set menu.
        for (qsizetype i = 0; i < cols.size(); ++i)
            totals[i] += food->Get(cols[i]);
    }
    QJsonObject nutrients;
    for (qsizetype i = 0; i < cols.size(); ++i)
        nutrients.insert(cols[i], totals[i]);
    QJsonObject o;
    o.insert(QStringLiteral("Code"), set->FileCode());
    o.insert(QStringLiteral("Name"), set->FileName());
    o.insert(QStringLiteral("Mk_Date"), VTDbDate::text(set->FileDate()));
    o.insert(QStringLiteral("foods"), jf);
    o.insert(QStringLiteral("nutrients"), nutrients);
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Mk_Date"), QStringLiteral("foods"),
                            QStringLiteral("nutrients")});
    return 0;
}

// --folder is taken before the word count is checked. Without it the new set menu goes in the
// library root.
int cmdNew(CliContext &ctx, SetLib &lib)
{
    const QString folderText = ctx.takeOption(QStringLiteral("--folder"));
    if (ctx.args.size() != 1 || ctx.args.first().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: setlib new NAME [--folder CODE]"), 2);
    QString err;
    TVTFile *folder = folderText.isEmpty() ? lib.library->Root() : folderArg(lib, folderText, &err);
    if (!folder)
        return cliFail(err);
    // The name is checked before anything is created, so a bad name leaves the library unchanged.
    if (!VTDocumentRules::check(VTDocumentRules::setMenu(ctx.args.first()), &err))
        return cliFail(err, 2);
    auto *set = dynamic_cast<TKyoKoFile *>(lib.library->CreateNewItem(folder));
    if (!set)
        return cliFail(QStringLiteral("the set-menu library cannot make a new set menu"));
    set->AssignName(ctx.args.first());
    if (!set->Save()) {
        err = set->lastError();
        // Removes the unsaved item from the loaded library so it does not linger there.
        lib.library->Discard(set);
        return cliFail(QStringLiteral("the set menu cannot be saved: %1").arg(err));
    }
    QJsonObject o;
    o.insert(QStringLiteral("Code"), set->FileCode());
    ctx.out.printObject(o, {QStringLiteral("Code")});
    return 0;
}

// Every food code is resolved before the set menu's foods are touched. A single bad code fails the
// command before anything is added.
int cmdAdd(CliContext &ctx, SetLib &lib)
{
    if (ctx.args.size() < 2)
        return cliFail(QStringLiteral("usage: setlib add SETCODE FOODCODE..."), 2);
    QString err;
    TKyoKoFile *set = setMenuArg(lib, ctx.args.first(), &err);
    if (!set)
        return cliFail(err);
    TKyoRyouriFiles foodLib(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    if (!foodLib.LoadLibrary())
        return cliFail(QStringLiteral("the food library cannot be read: %1").arg(foodLib.lastError()));
    QList<TKyoRyouriFile *> sources;
    for (const QString &text : ctx.args.mid(1)) {
        int code = 0;
        auto *food = parseInt(text, &code) ? dynamic_cast<TKyoRyouriFile *>(foodLib.GetItem(code)) : nullptr;
        // Code 0 is refused, the same code that rename treats as the library's root, as are
        // folders and codes that are not numbers.
        if (!food || food->isFolderLike() || code == 0)
            return cliFail(QStringLiteral("%1: no such food").arg(text));
        sources.append(food);
    }
    std::unique_ptr<TKyoKo_RyouriFiles> foods = foodsOf(set, &err);
    if (!foods)
        return cliFail(err);
    for (TKyoRyouriFile *source : std::as_const(sources)) {
        // Each food is handed over as a clipboard record and received into the list's root, in the
        // order given.
        const std::unique_ptr<ClipRecord> rec = source->SendData();
        if (!rec || !foods->Receive(foods->Root(), *rec))
            return cliFail(QStringLiteral("food %1 cannot be added: %2").arg(source->FileCode()).arg(foods->lastError()));
    }
    return saveAndPrintFoods(ctx, set, *foods);
}

// scale, up, down: one food of a set menu, by position.
int cmdFoodChange(CliContext &ctx, SetLib &lib, const QString &what)
{
    const bool scale = what == QStringLiteral("scale");
    if (ctx.args.size() != (scale ? 3 : 2))
        return cliFail(scale ? QStringLiteral("usage: setlib scale SETCODE POSITION PERCENT")
                             : QStringLiteral("usage: setlib %1 SETCODE POSITION").arg(what),
                       2);
    int percent = 0;
    // The percentage is checked before the library is used, so an out-of-range value fails with
    // status 2 right away.
    if (scale && (!parseInt(ctx.args[2], &percent) || percent < kMinPercent || percent > kMaxPercent))
        return cliFail(QStringLiteral("%1: the percentage must be a whole number from %2 to %3")
                           .arg(ctx.args[2]).arg(kMinPercent).arg(kMaxPercent),
                       2);
    QString err;
    TKyoKoFile *set = setMenuArg(lib, ctx.args[0], &err);
    std::unique_ptr<TKyoKo_RyouriFiles> foods = set ? foodsOf(set, &err) : nullptr;
    TKyoKoRyouriFile *food = foods ? foodAt(*foods, ctx.args[1], &err) : nullptr;
    if (!food)
        return cliFail(err);
    if (scale) {
        if (!food->ChangeTheQuantity(percent))
            return cliFail(QStringLiteral("%1 cannot be scaled: %2").arg(food->FileName(), food->lastError()));
    } else {
        // A move refused without an error message is not treated as a failure. The set menu is
        // then saved and printed as it stands.
        const bool moved = what == QStringLiteral("up") ? foods->SortNoUp(food) : foods->SortNoDown(food);
        if (!moved && !foods->lastError().isEmpty())
            return cliFail(QStringLiteral("%1 cannot be moved: %2").arg(food->FileName(), foods->lastError()));
    }
    return saveAndPrintFoods(ctx, set, *foods);
}

int cmdScale(CliContext &ctx, SetLib &lib) { return cmdFoodChange(ctx, lib, QStringLiteral("scale")); }
int cmdUp(CliContext &ctx, SetLib &lib) { return cmdFoodChange(ctx, lib, QStringLiteral("up")); }
int cmdDown(CliContext &ctx, SetLib &lib) { return cmdFoodChange(ctx, lib, QStringLiteral("down")); }

int cmdMkdir(CliContext &ctx, SetLib &lib)
{
    return CliLibrary::mkdir(ctx, *lib.library, QStringLiteral("setlib"), QStringLiteral("set menu"));
}

// rename CODE NAME: a set menu or folder; rename SETCODE POSITION NAME: a food of a set menu.
int cmdRename(CliContext &ctx, SetLib &lib)
{
    // Two words rename a library entry, while three rename a food by its position. In both forms
    // the last word is the new name and must not be blank.
    if ((ctx.args.size() != 2 && ctx.args.size() != 3) || ctx.args.last().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: setlib rename CODE NAME | rename SETCODE POSITION NAME"), 2);
    QString err;
    if (ctx.args.size() == 3) {
        TKyoKoFile *set = setMenuArg(lib, ctx.args[0], &err);
        std::unique_ptr<TKyoKo_RyouriFiles> foods = set ? foodsOf(set, &err) : nullptr;
        TKyoKoRyouriFile *food = foods ? foodAt(*foods, ctx.args[1], &err) : nullptr;
        if (!food)
            return cliFail(err);
        if (!VTDocumentRules::checkName(VTDocumentRules::setMenuFood(ctx.args[2], 1, 100), &err))
            return cliFail(err, 2);
        if (!food->setFileName(ctx.args[2]))
            return cliFail(QStringLiteral("%1 cannot be renamed: %2").arg(food->FileName(), food->lastError()));
        return saveAndPrintFoods(ctx, set, *foods);
    }
    TVTFile *f = entry(lib, ctx.args[0], &err);
    // Code 0 is the library's root, which cannot be renamed.
    if (!f || f->FileCode() == 0)
        return cliFail(f ? QStringLiteral("the library's root cannot be renamed") : err);
    // Only set menus are held to the set-menu naming rules; folders are renamed without that
    // check.
    if (f->FileType() > ftFolder && !VTDocumentRules::checkName(VTDocumentRules::setMenu(ctx.args[1]), &err))
        return cliFail(err, 2);
    if (!f->setFileName(ctx.args[1]))
        return cliFail(QStringLiteral("%1 cannot be renamed: %2").arg(f->FileCode()).arg(f->lastError()));
    QJsonObject o;
    o.insert(QStringLiteral("Code"), f->FileCode());
    o.insert(QStringLiteral("Name"), f->FileName());
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name")});
    return 0;
}

int cmdMove(CliContext &ctx, SetLib &lib)
{
    return CliLibrary::move(ctx, *lib.library, QStringLiteral("setlib"), QStringLiteral("set menu"));
}

// The callback resolves the source code as a set menu, so a folder code fails with "not a set
// menu".
int cmdCopy(CliContext &ctx, SetLib &lib)
{
    return CliLibrary::copy(ctx, *lib.library, QStringLiteral("setlib"), QStringLiteral("set menu"),
                            [&lib](const QString &code, QString *error) -> TVTFile * { return setMenuArg(lib, code, error); });
}

// delete CODE: a set menu or a folder with everything in it; delete SETCODE POSITION: a food.
int cmdDelete(CliContext &ctx, SetLib &lib)
{
    // One word deletes a library entry, while two delete a food at a position in a set menu.
    if (ctx.args.size() != 1 && ctx.args.size() != 2)
        return cliFail(QStringLiteral("usage: setlib delete CODE | delete SETCODE POSITION"), 2);
    QString err;
    if (ctx.args.size() == 2) {
        TKyoKoFile *set = setMenuArg(lib, ctx.args[0], &err);
        std::unique_ptr<TKyoKo_RyouriFiles> foods = set ? foodsOf(set, &err) : nullptr;
        TKyoKoRyouriFile *food = foods ? foodAt(*foods, ctx.args[1], &err) : nullptr;
        if (!food)
            return cliFail(err);
        const int code = food->FileCode();
        foods->Delete(food);
        // Success is confirmed by looking the food's code up again after Delete. A food still
        // present is reported with the list's last error.
        if (foods->GetItem(code))
            return cliFail(QStringLiteral("food %1 was not deleted: %2").arg(code).arg(foods->lastError()));
        return saveAndPrintFoods(ctx, set, *foods);
    }
    return CliLibrary::remove(ctx, *lib.library, ctx.args[0], QStringLiteral("set menu"));
}

int cmdImport(CliContext &ctx, SetLib &lib)
{
    TVortana *app = ctx.app();
    // New numbers for imported set menus come from the application through this callback.
    TKyoKoFileImport importer(lib.library.get(), [app] { return app->NewPecNo(); });
    return CliLibrary::importFiles(ctx, *lib.library, QStringLiteral("setlib"), QStringLiteral("set menu"),
                                   [&importer](const QString &path, TVTFile *folder, QString *error) {
                                       TVTFile *set = importer.LoadFile(path, folder);
                                       if (!set)
                                           *error = importer.lastError();
                                       return set;
                                   });
}

int cmdExport(CliContext &ctx, SetLib &lib)
{
    return CliLibrary::exportDocuments(ctx, QStringLiteral("setlib"),
                                       [&lib](const QString &code, QString *error) -> TVTFile * { return setMenuArg(lib, code, error); });
}

int cmdSetlib(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: setlib list|show|new|add|scale|up|down|rename|move|copy|delete|mkdir|import|export ..."),
                       2);
    // The subcommand word is removed, so handlers see only their own arguments.
    const QString sub = ctx.args.takeFirst();
    using Handler = int (*)(CliContext &, SetLib &);
    const QList<QPair<QString, Handler>> handlers = {
        {QStringLiteral("list"), cmdList},     {QStringLiteral("show"), cmdShow},     {QStringLiteral("new"), cmdNew},
        {QStringLiteral("add"), cmdAdd},       {QStringLiteral("scale"), cmdScale},   {QStringLiteral("up"), cmdUp},
        {QStringLiteral("down"), cmdDown},     {QStringLiteral("rename"), cmdRename}, {QStringLiteral("move"), cmdMove},
        {QStringLiteral("copy"), cmdCopy},     {QStringLiteral("delete"), cmdDelete}, {QStringLiteral("mkdir"), cmdMkdir},
        {QStringLiteral("import"), cmdImport}, {QStringLiteral("export"), cmdExport},
    };
    // The library is opened only for a known subcommand. An unknown one fails with status 2
    // without opening the data folder.
    for (const auto &[name, handler] : handlers) {
        if (name != sub)
            continue;
        SetLib lib;
        QString err;
        if (!openSetLib(ctx, lib, &err))
            return cliFail(err);
        return handler(ctx, lib);
    }
    return cliFail(QStringLiteral("setlib: unknown subcommand %1").arg(sub), 2);
}

// Registers "setlib" with the command table during static initialisation, together with its help
// text.
const CliRegistrar registrar{
    {QStringLiteral("setlib"),
     QStringLiteral("setlib list [--folder CODE] [--all] | show CODE | new NAME [--folder CODE] | add SETCODE FOODCODE... | "
                    "scale SETCODE POSITION PERCENT | up|down SETCODE POSITION | rename CODE NAME | "
                    "rename SETCODE POSITION NAME | move CODE FOLDER | copy CODE [--to FOLDER] | delete CODE | "
                    "delete SETCODE POSITION | mkdir [--parent CODE] | import FILE... [--folder CODE] | export CODE... --to DIR"),
     cmdSetlib},
};

} // namespace
