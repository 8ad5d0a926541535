// menu: the menu library without a window (list, show, new, add, move, up, down, rename, delete,
// copy, meals, import, export). A change to the dishes of a menu is made in its work rows, as the
// menu editor makes it, and then saved. Dishes are named by their code within the menu.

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
#include "menus/TKoDishRows.h"
#include "menus/TKoFile.h"
#include "menus/TKoFileImport.h"
#include "menus/TKoFiles.h"
#include "menus/TKoRyouriFile.h"
#include "menus/TKo_RyouriFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

// Columns of `menu list`, in the same order as the values the row lambda in cmdList gives for each
// entry.
const QStringList kListColumns = {QStringLiteral("Code"), QStringLiteral("Parent"), QStringLiteral("Type"),
                                  QStringLiteral("Name"), QStringLiteral("Mk_Date")};
// Columns printed after each change to a menu's dishes, in the order saveAndPrintDishes fills a
// row: Meal and MealName come from the meal slot, and the other four come from the dish.
const QStringList kDishColumns = {QStringLiteral("Meal"), QStringLiteral("MealName"), QStringLiteral("sort_no"),
                                  QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Ninzu")};

// The session of one menu command: the data folder opened, the clipboard and the menu library.
struct MenuLib
{
    // Created by openMenuLib ahead of the library, and kept for as long as the session struct
    // lives.
    std::unique_ptr<TVTClipBord> clipboard;
    // The menu library over the Ko_LibTree and Ko_Lib tables. Every subcommand finds its menus and
    // folders through it.
    std::unique_ptr<TKoFiles> library;
};

// Opens the session first, then builds the clipboard and the library and loads the library. It
// returns false with *error set when either step fails; a failed load leaves lib holding a library
// that did not load.
bool openMenuLib(CliContext &ctx, MenuLib &lib, QString *error)
{
    if (!ctx.openSession(error))
        return false;
    lib.clipboard = std::make_unique<TVTClipBord>();
    lib.library = std::make_unique<TKoFiles>(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
    // A load failure is reported with the library's own lastError after the fixed text.
    if (!lib.library->LoadLibrary()) {
        *error = QStringLiteral("the menu library cannot be read: %1").arg(lib.library->lastError());
        return false;
    }
    return true;
}

// Turns the text of a --folder option into a folder of the menu library through
// CliLibrary::folder, and passes on its result and error.
TVTFile *folderArg(MenuLib &lib, const QString &text, QString *error)
{
    return CliLibrary::folder(*lib.library, text, QStringLiteral("menu"), error);
}

// Text that does not parse as a code, and a code with no menu, both give null with "TEXT: no such
// menu". For example, "abc" fails this way, and so does "999" when there is no menu 999.
TKoFile *menuArg(MenuLib &lib, const QString &text, QString *error)
{
    int code = 0;
    TKoFile *menu = CliLibrary::parseCode(text, &code) ? lib.library->GetMenu(code) : nullptr;
    if (!menu)
        *error = QStringLiteral("%1: no such menu").arg(text);
    return menu;
}

// The caller owns the returned work rows of the menu's dishes. Every change below is made in them
// and then saved through menu->Save() in saveAndPrintDishes. A null result sets *error from the
// menu's lastError.
std::unique_ptr<TKo_RyouriFiles> dishesOf(TKoFile *menu, QString *error)
{
    std::unique_ptr<TKo_RyouriFiles> dishes = menu->GetRyourifiles();
    if (!dishes)
        *error = QStringLiteral("%1: the dishes cannot be read: %2").arg(menu->FileCode()).arg(menu->lastError());
    return dishes;
}

// On failure the message lists every slot of the menu as "code name", joined with ", ", or "none"
// when there are no slots. For example: "7: no such meal slot (the slots are: 1 X, 2 Y)".
TVTFile *slotArg(const TKo_RyouriFiles &dishes, const QString &text, QString *error)
{
    int code = 0;
    TVTFile *slot = CliLibrary::parseCode(text, &code) ? dishes.MealSlot(code) : nullptr;
    if (!slot) {
        QStringList known;
        for (const TVTFile *s : dishes.MealSlots())
            known << QStringLiteral("%1 %2").arg(s->FileCode()).arg(s->FileName());
        *error = QStringLiteral("%1: no such meal slot (the slots are: %2)")
                     .arg(text, known.isEmpty() ? QStringLiteral("none") : known.join(QStringLiteral(", ")));
    }
    return slot;
}

// Scans the sorted items for the code. When several items carry the code, the last one decides,
// and a matching item that is not a TKoRyouriFile gives null.
TKoRyouriFile *dishArg(const TKo_RyouriFiles &dishes, const QString &text, QString *error)
{
    int code = 0;
    TKoRyouriFile *dish = nullptr;
    if (CliLibrary::parseCode(text, &code))
        for (TVTFile *f : dishes.SortedItems())
            if (f->FileCode() == code)
                dish = dynamic_cast<TKoRyouriFile *>(f);
    if (!dish)
        *error = QStringLiteral("%1: no such dish in the menu").arg(text);
    return dish;
}

// Saves the menu after a change of its dishes and prints the dishes slot by slot in their order.
int saveAndPrintDishes(CliContext &ctx, TKoFile *menu, const TKo_RyouriFiles &dishes)
{
    // The save comes first. If it fails, nothing is printed and the changes stay only in the work
    // rows.
    if (!menu->Save())
        return cliFail(QStringLiteral("%1 cannot be saved: %2").arg(menu->FileCode()).arg(menu->lastError()));
    QList<QVariantList> rows;
    // Rows go slot by slot in MealSlots order and, within a slot, in DishesOf order, so the table
    // shows the order that add, move, up and down produced.
    for (const TVTFile *slot : dishes.MealSlots())
        for (const TVTFile *f : dishes.DishesOf(slot)) {
            const auto *d = dynamic_cast<const TKoRyouriFile *>(f);
            rows.append({slot->FileCode(), slot->FileName(), d->SortNo(), d->FileCode(), d->FileName(), d->Servings()});
        }
    ctx.out.printTable(kDishColumns, rows);
    return 0;
}

// list: delegates to CliLibrary::list, giving it the column names, the row maker and the filter
// below.
int cmdList(CliContext &ctx, MenuLib &lib)
{
    return CliLibrary::list(
        ctx, *lib.library, QStringLiteral("menu"), QStringLiteral("menu"), kListColumns,
        [](const TVTFile *f) {
            return QVariantList{f->FileCode(), f->FolderCode(), int(f->FileType()), f->FileName(), VTDbDate::text(f->FileDate())};
        },
        // Set menus share the library's tables and folders; they are listed by setlib.
        [](const TVTFile *f) { return f->FileType() == ftMenu || f->isFolderLike(); });
}

// Builds one dish object for show. It returns an empty object with *error set when the dish's
// lines cannot be loaded, and cmdShow takes an empty object as that failure. The nutrients object
// holds one value per VTCatalogue column, each read from the dish by its column name.
QJsonObject dishObject(TKoRyouriFile *dish, QString *error)
{
    TRyData lines;
    if (!dish->LoadLines(lines)) {
        *error = QStringLiteral("dish %1: the lines cannot be read: %2").arg(dish->FileCode()).arg(dish->lastError());
        return QJsonObject();
    }
    const QJsonArray jl = CliLibrary::linesJson(lines);
    QJsonObject nutrients;
    for (const QString &c : VTCatalogue::columns())
        nutrients.insert(c, dish->Get(c));
    QJsonObject o;
    o.insert(QStringLiteral("Meal"), dish->FolderCode());
    o.insert(QStringLiteral("sort_no"), dish->SortNo());
    o.insert(QStringLiteral("Code"), dish->FileCode());
    o.insert(QStringLiteral("Name"), dish->FileName());
    o.insert(QStringLiteral("Ninzu"), dish->Servings());
    o.insert(QStringLiteral("Rymemo"), dish->Memo());
    o.insert(QStringLiteral("lines"), jl);
    o.insert(QStringLiteral("nutrients"), nutrients);
    return o;
}

// show CODE: prints the menu with its slots in order, and each slot with its dishes, their lines
// and their nutrients. The first dish that cannot be read ends the command with nothing printed.
int cmdShow(CliContext &ctx, MenuLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: menu show CODE"), 2);
    QString err;
    TKoFile *menu = menuArg(lib, ctx.args.first(), &err);
    // The dishes are read only when the menu was found, so err always holds the message of the
    // first step that failed.
    std::unique_ptr<TKo_RyouriFiles> dishes = menu ? dishesOf(menu, &err) : nullptr;
    if (!dishes)
        return cliFail(err);
    QJsonArray meals;
    for (const TVTFile *slot : dishes->MealSlots()) {
        QJsonArray jd;
        for (TVTFile *f : dishes->DishesOf(slot)) {
            const QJsonObject o = dishObject(dynamic_cast<TKoRyouriFile *>(f), &err);
            if (o.isEmpty())
                return cliFail(err);
            jd.append(o);
        }
        QJsonObject s;
        s.insert(QStringLiteral("Meal"), slot->FileCode());
        s.insert(QStringLiteral("Name"), slot->FileName());
        s.insert(QStringLiteral("dishes"), jd);
        meals.append(s);
    }
    QJsonObject o;
    o.insert(QStringLiteral("Code"), menu->FileCode());
    o.insert(QStringLiteral("Name"), menu->FileName());
    o.insert(QStringLiteral("Mk_Date"), VTDbDate::text(menu->FileDate()));
    o.insert(QStringLiteral("meals"), meals);
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Mk_Date"), QStringLiteral("meals")});
    return 0;
}

// new NAME [--folder CODE]: makes an empty menu in the given folder, or in the library root
// without --folder, and prints only its new code.
int cmdNew(CliContext &ctx, MenuLib &lib)
{
    // The option is taken out before the argument count is checked, so NAME should be the only
    // argument left.
    const QString folderText = ctx.takeOption(QStringLiteral("--folder"));
    if (ctx.args.size() != 1 || ctx.args.first().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: menu new NAME [--folder CODE]"), 2);
    QString err;
    TVTFile *folder = folderText.isEmpty() ? lib.library->Root() : folderArg(lib, folderText, &err);
    if (!folder)
        return cliFail(err);
    // The name rules are checked before CreateNewItem, so nothing is created for a refused name,
    // which exits with code 2.
    if (!VTDocumentRules::check(VTDocumentRules::menu(ctx.args.first()), &err))
        return cliFail(err, 2);
    auto *menu = dynamic_cast<TKoFile *>(lib.library->CreateNewItem(folder));
    if (!menu)
        return cliFail(QStringLiteral("the menu library cannot make a new menu"));
    menu->AssignName(ctx.args.first());
    if (!menu->Save()) {
        // The error text is read before Discard, because the menu is not used after it has been
        // discarded.
        err = menu->lastError();
        lib.library->Discard(menu);
        return cliFail(QStringLiteral("the menu cannot be saved: %1").arg(err));
    }
    QJsonObject o;
    o.insert(QStringLiteral("Code"), menu->FileCode());
    ctx.out.printObject(o, {QStringLiteral("Code")});
    return 0;
}

// add MENU MEAL FOODCODE...: copies of library foods at the end of a meal slot.
int cmdAdd(CliContext &ctx, MenuLib &lib)
{
    // add needs at least MENU, MEAL and one food code; any further arguments are more food codes.
    if (ctx.args.size() < 3)
        return cliFail(QStringLiteral("usage: menu add MENU MEAL FOODCODE..."), 2);
    QString err;
    TKoFile *menu = menuArg(lib, ctx.args[0], &err);
    if (!menu)
        return cliFail(err);
    // The food library is opened only for this subcommand and lives on the stack until the command
    // returns.
    TKyoRyouriFiles foodLib(ctx.con(), ctx.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    if (!foodLib.LoadLibrary())
        return cliFail(QStringLiteral("the food library cannot be read: %1").arg(foodLib.lastError()));
    QList<TRyouriFile *> sources;
    // Every food code is resolved before any dish is added, so one bad code adds nothing. Folders
    // and code 0 are refused with the same message as unknown codes.
    for (const QString &text : ctx.args.mid(2)) {
        int code = 0;
        auto *food = CliLibrary::parseCode(text, &code) ? dynamic_cast<TRyouriFile *>(foodLib.GetItem(code)) : nullptr;
        if (!food || food->isFolderLike() || code == 0)
            return cliFail(QStringLiteral("%1: no such food").arg(text));
        sources.append(food);
    }
    // The menu's dishes and the slot are looked up only after all the foods are known; a null from
    // dishesOf leaves its message in err.
    std::unique_ptr<TKo_RyouriFiles> dishes = dishesOf(menu, &err);
    TVTFile *slot = dishes ? slotArg(*dishes, ctx.args[1], &err) : nullptr;
    if (!slot)
        return cliFail(err);
    // Each food is sent as a clip record and received at the named slot, in argument order. The
    // first failure returns before Save, so foods received earlier stay unsaved in the work rows.
    for (TRyouriFile *source : std::as_const(sources)) {
        const std::unique_ptr<ClipRecord> rec = source->SendData();
        if (!rec || !dishes->Receive(slot, *rec))
            return cliFail(QStringLiteral("food %1 cannot be added: %2").arg(source->FileCode()).arg(dishes->lastError()));
    }
    return saveAndPrintDishes(ctx, menu, *dishes);
}

// move MENU DISH MEAL: a dish into another meal slot, at its end.
int cmdMove(CliContext &ctx, MenuLib &lib)
{
    // move needs exactly MENU, DISH and MEAL.
    if (ctx.args.size() != 3)
        return cliFail(QStringLiteral("usage: menu move MENU DISH MEAL"), 2);
    QString err;
    TKoFile *menu = menuArg(lib, ctx.args[0], &err);
    // Each lookup runs only when the one before it found its object, so err holds the message of
    // the first failure.
    std::unique_ptr<TKo_RyouriFiles> dishes = menu ? dishesOf(menu, &err) : nullptr;
    TKoRyouriFile *dish = dishes ? dishArg(*dishes, ctx.args[1], &err) : nullptr;
    TVTFile *slot = dish ? slotArg(*dishes, ctx.args[2], &err) : nullptr;
    if (!slot)
        return cliFail(err);
    // Naming the slot the dish is already in skips setFolder, and the menu is still saved and
    // printed.
    if (slot != dish->Folder() && !dish->setFolder(slot))
        return cliFail(QStringLiteral("%1 cannot be moved: %2").arg(dish->FileName(), dish->lastError()));
    return saveAndPrintDishes(ctx, menu, *dishes);
}

// up|down MENU DISH: within its meal slot.
int cmdUpDown(CliContext &ctx, MenuLib &lib, bool up)
{
    // up or down needs exactly MENU and DISH. The usage text names whichever of the two was
    // called.
    if (ctx.args.size() != 2)
        return cliFail(QStringLiteral("usage: menu %1 MENU DISH").arg(up ? QStringLiteral("up") : QStringLiteral("down")), 2);
    QString err;
    TKoFile *menu = menuArg(lib, ctx.args[0], &err);
    std::unique_ptr<TKo_RyouriFiles> dishes = menu ? dishesOf(menu, &err) : nullptr;
    TKoRyouriFile *dish = dishes ? dishArg(*dishes, ctx.args[1], &err) : nullptr;
    if (!dish)
        return cliFail(err);
    // A false result with an empty lastError is taken as no move, not as an error. The menu is
    // then still saved and its dishes printed.
    const bool moved = up ? dishes->SortNoUp(dish) : dishes->SortNoDown(dish);
    if (!moved && !dishes->lastError().isEmpty())
        return cliFail(QStringLiteral("%1 cannot be moved: %2").arg(dish->FileName(), dishes->lastError()));
    return saveAndPrintDishes(ctx, menu, *dishes);
}

// These wrappers give cmdUpDown the handler signature used by the table in cmdMenu.
int cmdUp(CliContext &ctx, MenuLib &lib) { return cmdUpDown(ctx, lib, true); }
int cmdDown(CliContext &ctx, MenuLib &lib) { return cmdUpDown(ctx, lib, false); }

// rename CODE NAME: a menu or folder; rename MENU DISH NAME: a dish of a menu.
int cmdRename(CliContext &ctx, MenuLib &lib)
{
    // rename takes two or three arguments, and the last one, the new name, must not be blank.
    if ((ctx.args.size() != 2 && ctx.args.size() != 3) || ctx.args.last().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: menu rename CODE NAME | rename MENU DISH NAME"), 2);
    QString err;
    if (ctx.args.size() == 3) {
        TKoFile *menu = menuArg(lib, ctx.args[0], &err);
        std::unique_ptr<TKo_RyouriFiles> dishes = menu ? dishesOf(menu, &err) : nullptr;
        TKoRyouriFile *dish = dishes ? dishArg(*dishes, ctx.args[1], &err) : nullptr;
        if (!dish)
            return cliFail(err);
        // A dish's new name is checked by the menuDish rule before setFileName; a refused name
        // exits with code 2.
        if (!VTDocumentRules::checkName(VTDocumentRules::menuDish(ctx.args[2], 1), &err))
            return cliFail(err, 2);
        if (!dish->setFileName(ctx.args[2]))
            return cliFail(QStringLiteral("%1 cannot be renamed: %2").arg(dish->FileName(), dish->lastError()));
        return saveAndPrintDishes(ctx, menu, *dishes);
    }
    // With two arguments, the code may name a menu or a folder of the library. Code 0, and entries
    // of any other type, are refused.
    TVTFile *f = CliLibrary::entry(*lib.library, ctx.args[0], QStringLiteral("menu"), &err);
    if (!f || f->FileCode() == 0 || (f->FileType() != ftMenu && !f->isFolderLike()))
        return cliFail(f ? QStringLiteral("%1: not a menu or folder").arg(ctx.args[0]) : err);
    // Only a menu's new name is checked against the menu rules; a folder's new name goes to
    // setFileName as given.
    if (f->FileType() == ftMenu && !VTDocumentRules::checkName(VTDocumentRules::menu(ctx.args[1]), &err))
        return cliFail(err, 2);
    if (!f->setFileName(ctx.args[1]))
        return cliFail(QStringLiteral("%1 cannot be renamed: %2").arg(f->FileCode()).arg(f->lastError()));
    QJsonObject o;
    o.insert(QStringLiteral("Code"), f->FileCode());
    o.insert(QStringLiteral("Name"), f->FileName());
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name")});
    return 0;
}

// copy: delegated to CliLibrary::copy with menuArg as the resolver, so only codes of menus are
// accepted as the source.
int cmdCopy(CliContext &ctx, MenuLib &lib)
{
    return CliLibrary::copy(ctx, *lib.library, QStringLiteral("menu"), QStringLiteral("menu"),
                            [&lib](const QString &code, QString *error) -> TVTFile * { return menuArg(lib, code, error); });
}

// delete CODE: a menu or a folder with everything in it; delete MENU DISH: a dish of a menu.
int cmdDelete(CliContext &ctx, MenuLib &lib)
{
    // delete takes one argument for a menu or folder, or two arguments for a dish of a menu.
    if (ctx.args.size() != 1 && ctx.args.size() != 2)
        return cliFail(QStringLiteral("usage: menu delete CODE | delete MENU DISH"), 2);
    QString err;
    if (ctx.args.size() == 2) {
        TKoFile *menu = menuArg(lib, ctx.args[0], &err);
        std::unique_ptr<TKo_RyouriFiles> dishes = menu ? dishesOf(menu, &err) : nullptr;
        TKoRyouriFile *dish = dishes ? dishArg(*dishes, ctx.args[1], &err) : nullptr;
        if (!dish)
            return cliFail(err);
        // The code is kept before Delete, so the check and the message below do not need the
        // dish's own fields afterwards.
        const int code = dish->FileCode();
        dishes->Delete(dish);
        // The deletion counts as failed only when the dish is still found in the list and its code
        // still maps to that same pointer.
        if (dishes->SerchItem(dish) && dishes->GetItem(code) == dish)
            return cliFail(QStringLiteral("dish %1 was not deleted: %2").arg(code).arg(dishes->lastError()));
        return saveAndPrintDishes(ctx, menu, *dishes);
    }
    // A found entry of another type is refused here. Text that does not parse, or a code with no
    // entry, is passed on to CliLibrary::remove along with the rest.
    int code = 0;
    TVTFile *f = CliLibrary::parseCode(ctx.args[0], &code) ? lib.library->GetItem(code) : nullptr;
    if (f && f->FileType() != ftMenu && !f->isFolderLike())
        return cliFail(QStringLiteral("%1: not a menu or folder").arg(ctx.args[0]));
    return CliLibrary::remove(ctx, *lib.library, ctx.args[0], QStringLiteral("menu"));
}

int cmdMeals(CliContext &ctx, MenuLib &lib)
{
    // The meal slots are read through the connection, not the library, so lib goes unused here
    // even though cmdMenu has opened it.
    Q_UNUSED(lib);
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: menu meals"), 2);
    QList<QPair<int, QString>> meals;
    QString err;
    if (!TKoDishRows::mealSlots(ctx.con(), &meals, &err))
        return cliFail(QStringLiteral("the meal slots cannot be read: %1").arg(err));
    QList<QVariantList> rows;
    // The rows keep the order in which mealSlots returned the slots.
    for (const auto &[code, name] : std::as_const(meals))
        rows.append({code, name});
    ctx.out.printTable({QStringLiteral("Code"), QStringLiteral("Name")}, rows);
    return 0;
}

// import: the importer takes new numbers from app->NewPecNo. CliLibrary::importFiles calls the
// lambda once per file with the target folder, and a null menu hands the importer's lastError
// back.
int cmdImport(CliContext &ctx, MenuLib &lib)
{
    TVortana *app = ctx.app();
    TKoFileImport importer(lib.library.get(), [app] { return app->NewPecNo(); });
    return CliLibrary::importFiles(ctx, *lib.library, QStringLiteral("menu"), QStringLiteral("menu"),
                                   [&importer](const QString &path, TVTFile *folder, QString *error) {
                                       TVTFile *menu = importer.LoadFile(path, folder);
                                       if (!menu)
                                           *error = importer.lastError();
                                       return menu;
                                   });
}

// export: delegated to CliLibrary::exportDocuments with menuArg as the resolver, so every code
// must name a menu.
int cmdExport(CliContext &ctx, MenuLib &lib)
{
    return CliLibrary::exportDocuments(ctx, QStringLiteral("menu"),
                                       [&lib](const QString &code, QString *error) -> TVTFile * { return menuArg(lib, code, error); });
}

// Dispatches the subcommand named by the first argument. With no arguments it prints the usage and
// returns 2.
int cmdMenu(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: menu list|show|new|add|move|up|down|rename|copy|delete|meals|import|export ..."), 2);
    // The subcommand name is removed, so each handler sees only its own arguments.
    const QString sub = ctx.args.takeFirst();
    using Handler = int (*)(CliContext &, MenuLib &);
    const QList<QPair<QString, Handler>> handlers = {
        {QStringLiteral("list"), cmdList},     {QStringLiteral("show"), cmdShow},     {QStringLiteral("new"), cmdNew},
        {QStringLiteral("add"), cmdAdd},       {QStringLiteral("move"), cmdMove},     {QStringLiteral("up"), cmdUp},
        {QStringLiteral("down"), cmdDown},     {QStringLiteral("rename"), cmdRename}, {QStringLiteral("copy"), cmdCopy},
        {QStringLiteral("delete"), cmdDelete}, {QStringLiteral("meals"), cmdMeals},   {QStringLiteral("import"), cmdImport},
        {QStringLiteral("export"), cmdExport},
    };
    // Linear search of the table. The library is opened only when a name matches, so an unknown
    // subcommand opens no session and returns 2.
    for (const auto &[name, handler] : handlers) {
        if (name != sub)
            continue;
        MenuLib lib;
        QString err;
        if (!openMenuLib(ctx, lib, &err))
            return cliFail(err);
        return handler(ctx, lib);
    }
    return cliFail(QStringLiteral("menu: unknown subcommand %1").arg(sub), 2);
}

// A namespace-scope object that pairs the command name "menu" with its usage text and cmdMenu.
const CliRegistrar registrar{
    {QStringLiteral("menu"),
     QStringLiteral("menu list [--folder CODE] [--all] | show CODE | new NAME [--folder CODE] | add MENU MEAL FOODCODE... | "
                    "move MENU DISH MEAL | up|down MENU DISH | rename CODE NAME | rename MENU DISH NAME | "
                    "copy CODE [--to FOLDER] | delete CODE | delete MENU DISH | meals | import FILE... [--folder CODE] | "
                    "export CODE... --to DIR"),
     cmdMenu},
};

} // namespace
