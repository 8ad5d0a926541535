// diary: the diary library without a window (list, show, new, add, copy, delete, paste, scale, move,
// up, down, rename, calc, report). A change to a day is made in its work rows, as the day-menu window
// would make it, and then the diary is saved with every changed day in one transaction. Days are
// named by their date, dishes by their code within the day.

#include "CliCalcTables.h"
#include "CliCommands.h"
#include "CliContext.h"
#include "CliLibrary.h"
#include "CliReports.h"

#include "calculation/TCalcFlags.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TDiKoFile.h"
#include "diaries/TDiKoFiles.h"
#include "diaries/TDiRyouriFile.h"
#include "diaries/TDi_RyouriFiles.h"
#include "diaries/TDiaryPeriod.h"
#include "documents/TVTClipBord.h"
#include "documents/VTDbDate.h"
#include "documents/VTDocumentRules.h"
#include "reports/TMeisaiPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace {

// The header of diary list, in the same order as the values each row of cmdList supplies.
const QStringList kListColumns = {QStringLiteral("Code"), QStringLiteral("Parent"), QStringLiteral("Type"),
                                  QStringLiteral("Name"), QStringLiteral("Mk_Date"), QStringLiteral("SelectDay")};

// cmdDiary makes one empty for each subcommand and openLib fills it; it owns both objects until
// the handler returns.
struct DiaryLib
{
    std::unique_ptr<TVTClipBord> clipboard;
    std::unique_ptr<TDiFiles> library;
};

// The session is opened first, since the library is built on ctx.con(); if the library fails to
// load, the subcommand is not run.
bool openLib(CliContext &ctx, DiaryLib &lib, QString *error)
{
    if (!ctx.openSession(error))
        return false;
    lib.clipboard = std::make_unique<TVTClipBord>();
    lib.library = std::make_unique<TDiFiles>(ctx.con(), ctx.app()->DBName());
    if (!lib.library->LoadLibrary()) {
        *error = QStringLiteral("the diary library cannot be read: %1").arg(lib.library->lastError());
        return false;
    }
    return true;
}

// CliLibrary::entry resolves the text and sets *error when nothing is found; an entry that is
// found but is not a diary, or is folder-like, is refused with its own message.
TDiFile *diaryArg(DiaryLib &lib, const QString &text, QString *error)
{
    TVTFile *f = CliLibrary::entry(*lib.library, text, QStringLiteral("diary"), error);
    auto *d = dynamic_cast<TDiFile *>(f);
    if (f && (!d || d->isFolderLike())) {
        *error = QStringLiteral("%1 is a folder, not a diary").arg(text);
        return nullptr;
    }
    return d;
}

// ISO dates only: "2026-02-30" or "3/4" are refused, not guessed.
bool parseDate(const QString &text, QDate *date, QString *error)
{
    *date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // A date of the wrong shape and one that does not exist both leave the QDate invalid.
    if (!date->isValid()) {
        *error = QStringLiteral("%1: not a date (yyyy-MM-dd)").arg(text);
        return false;
    }
    return true;
}

// The rule record that checkName tests a diary name against; new and rename call it before
// changing anything.
VTDocumentRules::Document diaryDocument(const QString &name)
{
    VTDocumentRules::Document d;
    d.what = QStringLiteral("diary");
    d.name = name;
    d.nameBytes = 41;
    return d;
}

// Each call makes a new collection of the diary's days, owned by the caller; it returns null with
// *error when the days cannot be loaded.
std::unique_ptr<TDiKoFiles> daysOf(CliContext &ctx, TDiFile *diary, QString *error)
{
    auto days = std::make_unique<TDiKoFiles>(ctx.con(), ctx.app()->DBName(), diary);
    if (!days->LoadDays()) {
        *error = QStringLiteral("the days of diary %1 cannot be read: %2").arg(diary->FileCode()).arg(days->lastError());
        return nullptr;
    }
    return days;
}

int cmdList(CliContext &ctx, DiaryLib &lib)
{
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("diary list: unexpected %1").arg(ctx.args.first()), 2);
    QList<QVariantList> rows;
    for (const TVTFile *f : *lib.library->Items()) {
        const auto *d = dynamic_cast<const TDiFile *>(f);
        // Only diaries are listed: entries that are not TDiFile, and the entry with code 0, are
        // skipped.
        if (!d || d->FileCode() == 0)
            continue;
        // An unset SelectDay prints as an empty string rather than a date.
        rows.append({d->FileCode(), d->FolderCode(), int(d->FileType()), d->FileName(), VTDbDate::text(d->FileDate()),
                     d->SelectDay.isValid() ? VTDbDate::text(d->SelectDay) : QString()});
    }
    ctx.out.printTable(kListColumns, rows);
    return 0;
}

// Builds, for each day of the diary, its dishes with their ingredient lines. The two statements
// are prepared once and run again for each day and dish; values are bound by position before each
// exec, so the order of addBindValue must match the ? marks.
bool daysObject(CliContext &ctx, TDiFile *diary, QJsonArray *out, QString *error)
{
    std::unique_ptr<TDiKoFiles> days = daysOf(ctx, diary, error);
    if (!days)
        return false;
    QSqlQuery dishes(ctx.con()->db());
    QSqlQuery lines(ctx.con()->db());
    dishes.prepare(QStringLiteral("SELECT Code, Meal, sort_no, Name, Ninzu, Rymemo FROM D_Ry WHERE Diary = ? AND Ko = ? "
                                  "ORDER BY Meal, sort_no, Code"));
    lines.prepare(QStringLiteral("SELECT sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM D_Ry_s "
                                 "WHERE Diary = ? AND Ko = ? AND Ry = ? AND Meal = ? ORDER BY sort_no"));
    // Dishes come ordered by meal, sort_no and code; days come in the order Days() gives them.
    for (TDiKoFile *day : days->Days()) {
        dishes.addBindValue(diary->FileCode());
        dishes.addBindValue(day->FileCode());
        if (!dishes.exec()) {
            *error = dishes.lastError().text();
            return false;
        }
        QJsonArray jd;
        while (dishes.next()) {
            QJsonObject dish{{QStringLiteral("Code"), dishes.value(0).toInt()},
                             {QStringLiteral("Meal"), dishes.value(1).toInt()},
                             {QStringLiteral("sort_no"), dishes.value(2).toInt()},
                             {QStringLiteral("Name"), dishes.value(3).toString()},
                             {QStringLiteral("Ninzu"), dishes.value(4).toInt()},
                             {QStringLiteral("Rymemo"), dishes.value(5).toString()}};
            // The four values follow the ? order of the lines query: the diary code, the day code,
            // then the dish's code and meal from the current dish row.
            for (const QVariant &v : QVariantList{diary->FileCode(), day->FileCode(), dishes.value(0), dishes.value(1)})
                lines.addBindValue(v);
            // Any failed query stops the whole listing; days already gathered in *out stay there,
            // but the caller prints nothing.
            if (!lines.exec()) {
                *error = lines.lastError().text();
                return false;
            }
            QJsonArray jl;
            while (lines.next())
                jl.append(QJsonObject{{QStringLiteral("sort_no"), lines.value(0).toInt()},
                                      {QStringLiteral("Z_Code"), lines.value(1).toString()},
                                      {QStringLiteral("PecNo"), lines.value(2).toInt()},
                                      {QStringLiteral("Syoumi"), lines.value(3).toDouble()},
                                      {QStringLiteral("Junbi"), lines.value(4).toDouble()},
                                      {QStringLiteral("Tanni"), lines.value(5).toInt()}});
            dish.insert(QStringLiteral("lines"), jl);
            jd.append(dish);
        }
        out->append(QJsonObject{{QStringLiteral("Code"), day->FileCode()},
                                {QStringLiteral("Day"), day->Day.toString(Qt::ISODate)},
                                {QStringLiteral("dishes"), jd}});
    }
    return true;
}

int cmdShow(CliContext &ctx, DiaryLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: diary show DIARY"), 2);
    QString err;
    // err is filled by whichever of diaryArg or daysObject failed.
    TDiFile *diary = diaryArg(lib, ctx.args.first(), &err);
    QJsonArray days;
    if (!diary || !daysObject(ctx, diary, &days, &err))
        return cliFail(err);
    QJsonObject o{{QStringLiteral("Code"), diary->FileCode()},
                  {QStringLiteral("Name"), diary->FileName()},
                  {QStringLiteral("Type"), int(diary->FileType())},
                  {QStringLiteral("Mk_Date"), VTDbDate::text(diary->FileDate())},
                  {QStringLiteral("days"), days}};
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Mk_Date"),
                            QStringLiteral("days")});
    return 0;
}

int cmdNew(CliContext &ctx, DiaryLib &lib)
{
    // --folder is removed first so it is not counted as a second argument.
    const QString folderText = ctx.takeOption(QStringLiteral("--folder"));
    if (ctx.args.size() != 1 || ctx.args.first().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: diary new NAME [--folder CODE]"), 2);
    QString err;
    // Without --folder, the diary goes at the root of the library.
    TVTFile *folder = folderText.isEmpty() ? lib.library->Root()
                                           : CliLibrary::folder(*lib.library, folderText, QStringLiteral("diary"), &err);
    if (!folder)
        return cliFail(err);
    // The name is checked before an item is created, so a bad name leaves the library untouched
    // and exits 2.
    if (!VTDocumentRules::checkName(diaryDocument(ctx.args.first()), &err))
        return cliFail(err, 2);
    auto *diary = dynamic_cast<TDiFile *>(lib.library->CreateNewItem(folder));
    if (!diary)
        return cliFail(QStringLiteral("the diary library cannot make a new diary"));
    diary->AssignName(ctx.args.first());
    if (!diary->Save()) {
        // The error text is read before Discard, which is the last use of the new item and takes
        // it back out of the library.
        err = diary->lastError();
        lib.library->Discard(diary);
        return cliFail(QStringLiteral("the diary cannot be saved: %1").arg(err));
    }
    ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), diary->FileCode()}}, {QStringLiteral("Code")});
    return 0;
}

int cmdAdd(CliContext &ctx, DiaryLib &lib)
{
    // Everything is checked before any day is touched: the date, the meal code, the diary, that
    // the meal exists, and every food code in turn.
    if (ctx.args.size() < 4)
        return cliFail(QStringLiteral("usage: diary add DIARY DATE MEAL FOODCODE..."), 2);
    QString err;
    QDate day;
    if (!parseDate(ctx.args[1], &day, &err))
        return cliFail(err, 2);
    int meal = 0;
    // Meal 0 is refused, as is text that is not a code.
    if (!CliLibrary::parseCode(ctx.args[2], &meal) || meal == 0)
        return cliFail(QStringLiteral("%1: not a meal slot code").arg(ctx.args[2]), 2);
    TDiFile *diary = diaryArg(lib, ctx.args[0], &err);
    if (!diary)
        return cliFail(err);
    QSqlQuery q(ctx.con()->db());
    q.prepare(QStringLiteral("SELECT Name FROM Meal WHERE Code = ?"));
    q.addBindValue(meal);
    if (!q.exec() || !q.next())
        return cliFail(QStringLiteral("%1: no such meal slot").arg(meal), 2);
    QList<int> foods;
    for (const QString &text : ctx.args.mid(3)) {
        int code = 0;
        if (!CliLibrary::parseCode(text, &code) || code == 0)
            return cliFail(QStringLiteral("%1: no such food").arg(text));
        QSqlQuery f(ctx.con()->db());
        f.prepare(QStringLiteral("SELECT Type FROM Ry_Lib WHERE Code = ?"));
        f.addBindValue(code);
        // A food must be a row of Ry_Lib whose Type is not folder-like; missing rows and folders
        // get the same message.
        if (!f.exec() || !f.next() || VTFileTypes::isFolderLike(f.value(0).toInt()))
            return cliFail(QStringLiteral("%1: no such food").arg(text));
        foods.append(code);
    }
    std::unique_ptr<TDiKoFiles> days = daysOf(ctx, diary, &err);
    if (!days)
        return cliFail(err);
    // The day of that date is used if it exists; otherwise a new day is made at the root of the
    // days.
    TDiKoFile *target = days->SerchDateItem(day);
    if (!target)
        target = days->CreateNewDiKoItem(days->Root(), day);
    // Foods go in command-line order; if one fails, the command returns before Save, so the diary
    // is not saved with part of the list.
    for (int code : std::as_const(foods))
        if (!target->Injection(TDiKoFile::LibraryDish(code), meal))
            return cliFail(QStringLiteral("food %1 cannot be added: %2").arg(code).arg(target->lastError()));
    // One Save with the days collection writes the diary and its changed day together.
    if (!diary->Save(days.get()))
        return cliFail(QStringLiteral("the diary cannot be saved: %1").arg(diary->lastError()));
    ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), target->FileCode()}, {QStringLiteral("Day"), day.toString(Qt::ISODate)}},
                        {QStringLiteral("Code"), QStringLiteral("Day")});
    return 0;
}

int cmdCopy(CliContext &ctx, DiaryLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: diary copy DIARY"), 2);
    QString err;
    TDiFile *diary = diaryArg(lib, ctx.args[0], &err);
    if (!diary)
        return cliFail(err);
    // The copy is made through a clip record sent by the diary and received by the library, into
    // the diary's own folder or, when it has none, the root.
    const std::unique_ptr<ClipRecord> rec = diary->SendData();
    TVTFile *target = diary->Folder() ? diary->Folder() : lib.library->Root();
    TVTFile *copy = rec ? lib.library->Receive(target, *rec) : nullptr;
    // A null record and a refused Receive share one message, with the library's lastError.
    if (!copy)
        return cliFail(QStringLiteral("%1 cannot be copied: %2").arg(diary->FileCode()).arg(lib.library->lastError()));
    ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), copy->FileCode()}}, {QStringLiteral("Code")});
    return 0;
}

// One day of a diary named on the command line, with the collection of the diary's days it lives in.
struct DayArg
{
    TDiFile *diary = nullptr;
    std::unique_ptr<TDiKoFiles> days;
    TDiKoFile *day = nullptr;
    QDate date;
    // Filled only by dayDishesArg; dayArg leaves it null.
    std::unique_ptr<TDi_RyouriFiles> dishes;
};

// Refusals of the arguments (a bad date) are usage errors (exit 2); the rest exit 1.
int dayArg(CliContext &ctx, DiaryLib &lib, const QString &diaryText, const QString &dateText, DayArg *out)
{
    QString err;
    if (!parseDate(dateText, &out->date, &err))
        return cliFail(err, 2);
    out->diary = diaryArg(lib, diaryText, &err);
    if (!out->diary)
        return cliFail(err);
    out->days = daysOf(ctx, out->diary, &err);
    if (!out->days)
        return cliFail(err);
    // The date is only looked up: unlike add, a missing day is not created here.
    out->day = out->days->SerchDateItem(out->date);
    if (!out->day)
        return cliFail(QStringLiteral("diary %1 has no day %2").arg(out->diary->FileCode()).arg(dateText));
    return 0;
}

// The day of DIARY DATE with its dishes.
int dayDishesArg(CliContext &ctx, DiaryLib &lib, const QString &diaryText, const QString &dateText, DayArg *out)
{
    if (const int rc = dayArg(ctx, lib, diaryText, dateText, out))
        return rc;
    // GetRyourifiles hands back a new dishes collection; a null one is reported with the day's
    // lastError.
    out->dishes = out->day->GetRyourifiles();
    if (!out->dishes)
        return cliFail(QStringLiteral("the dishes of %1 cannot be read: %2").arg(dateText, out->day->lastError()));
    return 0;
}

TVTFile *slotArg(const TDi_RyouriFiles &dishes, const QString &text, QString *error)
{
    int code = 0;
    // A code that does not parse and a code with no slot among the day's dishes both give the same
    // message.
    TVTFile *slot = CliLibrary::parseCode(text, &code) ? dishes.MealSlot(code) : nullptr;
    if (!slot)
        *error = QStringLiteral("%1: no such meal slot").arg(text);
    return slot;
}

// The dish of DIARY DATE DISH, with its day and the day's dishes.
int dishArg(CliContext &ctx, DiaryLib &lib, const QStringList &args, DayArg *out, TDiRyouriFile **dish)
{
    if (const int rc = dayDishesArg(ctx, lib, args[0], args[1], out))
        return rc;
    int code = 0;
    *dish = nullptr;
    // Scans the day's dishes in sorted order for the code; an entry that is not a dish leaves
    // *dish null, and with no match the command exits 1.
    if (CliLibrary::parseCode(args[2], &code))
        for (TVTFile *f : out->dishes->SortedItems())
            if (f->FileCode() == code)
                *dish = dynamic_cast<TDiRyouriFile *>(f);
    if (!*dish)
        return cliFail(QStringLiteral("%1: no such dish on that day").arg(args[2]));
    return 0;
}

// Saves the diary with the changed day and prints the day's dishes slot by slot in their order.
int saveAndPrintDishes(CliContext &ctx, DayArg &d)
{
    const TDi_RyouriFiles &dishes = *d.dishes;
    // The diary is saved before printing, so a failed save prints no table.
    if (!d.diary->Save(d.days.get()))
        return cliFail(QStringLiteral("the diary cannot be saved: %1").arg(d.diary->lastError()));
    QList<QVariantList> rows;
    // Rows follow MealSlots() order, and within each slot the DishesOf order.
    for (const TVTFile *slot : dishes.MealSlots())
        for (const TVTFile *f : dishes.DishesOf(slot)) {
            const auto *dish = dynamic_cast<const TDiRyouriFile *>(f);
            rows.append({slot->FileCode(), slot->FileName(), dish->SortNo(), dish->FileCode(), dish->FileName(), dish->Servings()});
        }
    ctx.out.printTable({QStringLiteral("Meal"), QStringLiteral("MealName"), QStringLiteral("sort_no"), QStringLiteral("Code"),
                        QStringLiteral("Name"), QStringLiteral("Ninzu")},
                       rows);
    return 0;
}

int printDay(CliContext &ctx, const TDiKoFile *day)
{
    ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), day->FileCode()}, {QStringLiteral("Day"), day->Day.toString(Qt::ISODate)}},
                        {QStringLiteral("Code"), QStringLiteral("Day")});
    return 0;
}

// delete DIARY: the diary; delete DIARY DATE: one day; delete DIARY DATE DISH: a dish of a day.
int cmdDelete(CliContext &ctx, DiaryLib &lib)
{
    if (ctx.args.isEmpty() || ctx.args.size() > 3)
        return cliFail(QStringLiteral("usage: diary delete DIARY | delete DIARY DATE | delete DIARY DATE DISH"), 2);
    // With one argument the whole diary is deleted through the shared library helper.
    if (ctx.args.size() == 1)
        return CliLibrary::remove(ctx, *lib.library, ctx.args[0], QStringLiteral("diary"));
    DayArg d;
    if (ctx.args.size() == 2) {
        if (const int rc = dayArg(ctx, lib, ctx.args[0], ctx.args[1], &d))
            return rc;
        // The code is kept before Delete so the reply can still name the day.
        const int code = d.day->FileCode();
        if (!d.day->Delete())
            return cliFail(QStringLiteral("%1 cannot be deleted: %2").arg(ctx.args[1], d.day->lastError()));
        // The removal is written by saving the diary with its days collection.
        if (!d.diary->Save(d.days.get()))
            return cliFail(QStringLiteral("the diary cannot be saved: %1").arg(d.diary->lastError()));
        ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), code}, {QStringLiteral("Day"), d.date.toString(Qt::ISODate)}},
                            {QStringLiteral("Code"), QStringLiteral("Day")});
        return 0;
    }
    TDiRyouriFile *dish = nullptr;
    if (const int rc = dishArg(ctx, lib, ctx.args, &d, &dish))
        return rc;
    TDi_RyouriFiles *dishes = d.dishes.get();
    const int code = dish->FileCode();
    TVTFile *slot = dish->Folder();
    // Delete reports nothing itself; success is judged by whether GetItem still finds the code
    // afterwards.
    dishes->Delete(dish);
    if (dishes->GetItem(code))
        return cliFail(QStringLiteral("dish %1 was not deleted: %2").arg(code).arg(dishes->lastError()));
    // The slot the dish was in is renumbered so its sort numbers stay without a gap.
    if (slot && !dishes->CloseGaps(slot))
        return cliFail(QStringLiteral("the dishes of meal %1 cannot be renumbered: %2").arg(slot->FileCode()).arg(dishes->lastError()));
    return saveAndPrintDishes(ctx, d);
}

// paste DIARY DATE NEWDATE [--into DIARY] [--force]: a copy of a day onto another date (of the same or
// another diary). A date that has a day already is replaced only with --force.
int cmdPaste(CliContext &ctx, DiaryLib &lib)
{
    // Both options are taken out before the three positional arguments are counted.
    const QString intoText = ctx.takeOption(QStringLiteral("--into"));
    const bool force = ctx.takeFlag(QStringLiteral("--force"));
    if (ctx.args.size() != 3)
        return cliFail(QStringLiteral("usage: diary paste DIARY DATE NEWDATE [--into DIARY] [--force]"), 2);
    QString err;
    QDate to;
    if (!parseDate(ctx.args[2], &to, &err))
        return cliFail(err, 2);
    DayArg src;
    if (const int rc = dayArg(ctx, lib, ctx.args[0], ctx.args[1], &src))
        return rc;
    // Without --into, the copy stays in the source diary and uses its days, which are already
    // loaded.
    TDiFile *target = intoText.isEmpty() ? src.diary : diaryArg(lib, intoText, &err);
    if (!target)
        return cliFail(err);
    std::unique_ptr<TDiKoFiles> otherDays;
    TDiKoFiles *days = src.days.get();
    // Another diary loads its own days; otherDays owns them, and days points at whichever
    // collection receives the copy.
    if (target != src.diary) {
        otherDays = daysOf(ctx, target, &err);
        if (!otherDays)
            return cliFail(err);
        days = otherDays.get();
    }
    // Pasting a day onto its own date in its own diary is a usage error, exit 2.
    if (days == src.days.get() && to == src.date)
        return cliFail(QStringLiteral("%1 is the day itself").arg(ctx.args[2]), 2);
    const std::unique_ptr<ClipRecord> rec = src.day->SendData();
    if (!rec)
        return cliFail(QStringLiteral("%1 cannot be copied").arg(ctx.args[1]));
    QString asked;
    // When the date already has a day, Receive asks through this callback; the question is kept,
    // and the answer is whether --force was given.
    TDiKoFile *pasted = days->Receive(days->Root(), *rec, to, [&](const QString &question) {
        asked = question;
        return force;
    });
    if (!pasted) {
        // A recorded question without --force means the existing day caused the refusal; newlines
        // in the question are flattened to fit one error line.
        if (!asked.isEmpty() && !force)
            return cliFail(QString(asked).replace(u'\n', u' ') + QStringLiteral(" (give --force to replace it)"));
        return cliFail(QStringLiteral("%1 cannot be pasted onto %2: %3").arg(ctx.args[1], ctx.args[2], days->lastError()));
    }
    // The target diary, not the source, is saved with the collection that received the day.
    if (!target->Save(days))
        return cliFail(QStringLiteral("the diary cannot be saved: %1").arg(target->lastError()));
    return printDay(ctx, pasted);
}

// scale DIARY DATE MEAL PERCENT: the amounts of one meal of a day.
int cmdScale(CliContext &ctx, DiaryLib &lib)
{
    if (ctx.args.size() != 4)
        return cliFail(QStringLiteral("usage: diary scale DIARY DATE MEAL PERCENT"), 2);
    bool ok = false;
    const double percent = ctx.args[3].toDouble(&ok);
    if (!ok || !std::isfinite(percent) || percent < 0)
        return cliFail(QStringLiteral("%1: not a percentage of at least 0").arg(ctx.args[3]), 2);
    DayArg d;
    if (const int rc = dayDishesArg(ctx, lib, ctx.args[0], ctx.args[1], &d))
        return rc;
    QString err;
    TVTFile *slot = slotArg(*d.dishes, ctx.args[2], &err);
    if (!slot)
        return cliFail(err);
    // A refusal carries the dishes' lastError, and the diary is not saved.
    if (!d.dishes->ChangeTheQuantity(slot, percent))
        return cliFail(QStringLiteral("meal %1 cannot be scaled: %2").arg(ctx.args[2], d.dishes->lastError()));
    return saveAndPrintDishes(ctx, d);
}

// move DIARY DATE DISH MEAL: a dish into another meal slot of its day, at its end.
int cmdMove(CliContext &ctx, DiaryLib &lib)
{
    if (ctx.args.size() != 4)
        return cliFail(QStringLiteral("usage: diary move DIARY DATE DISH MEAL"), 2);
    DayArg d;
    TDiRyouriFile *dish = nullptr;
    if (const int rc = dishArg(ctx, lib, ctx.args, &d, &dish))
        return rc;
    QString err;
    // The MEAL argument comes fourth here, after DISH.
    TVTFile *slot = slotArg(*d.dishes, ctx.args[3], &err);
    if (!slot)
        return cliFail(err);
    TDi_RyouriFiles *dishes = d.dishes.get();
    TVTFile *from = dish->Folder();
    // Moving a dish into the slot it is already in changes nothing, yet the diary is still saved
    // and the table printed.
    if (slot != from) {
        if (!dish->setFolder(slot))
            return cliFail(QStringLiteral("%1 cannot be moved: %2").arg(dish->FileName(), dish->lastError()));
        // The meal it left keeps its dishes numbered without a gap.
        if (from && !dishes->CloseGaps(from))
            return cliFail(QStringLiteral("the dishes of meal %1 cannot be renumbered: %2").arg(from->FileCode()).arg(dishes->lastError()));
    }
    return saveAndPrintDishes(ctx, d);
}

// up|down DIARY DATE DISH: within its meal slot.
int cmdUpDown(CliContext &ctx, DiaryLib &lib, bool up)
{
    if (ctx.args.size() != 3)
        return cliFail(QStringLiteral("usage: diary %1 DIARY DATE DISH").arg(up ? QStringLiteral("up") : QStringLiteral("down")), 2);
    DayArg d;
    TDiRyouriFile *dish = nullptr;
    if (const int rc = dishArg(ctx, lib, ctx.args, &d, &dish))
        return rc;
    // A false result with an empty lastError is not treated as a failure, so the day is saved and
    // printed unchanged.
    const bool moved = up ? d.dishes->SortNoUp(dish) : d.dishes->SortNoDown(dish);
    if (!moved && !d.dishes->lastError().isEmpty())
        return cliFail(QStringLiteral("%1 cannot be moved: %2").arg(dish->FileName(), d.dishes->lastError()));
    return saveAndPrintDishes(ctx, d);
}

// These wrappers give up and down the handler signature that cmdDiary's table needs.
int cmdUp(CliContext &ctx, DiaryLib &lib) { return cmdUpDown(ctx, lib, true); }
int cmdDown(CliContext &ctx, DiaryLib &lib) { return cmdUpDown(ctx, lib, false); }

// rename DIARY NAME: the diary; rename DIARY DATE DISH NAME: a dish of a day.
int cmdRename(CliContext &ctx, DiaryLib &lib)
{
    // Two or four arguments, the last being a non-blank name; the count picks between renaming the
    // diary and renaming a dish.
    if ((ctx.args.size() != 2 && ctx.args.size() != 4) || ctx.args.last().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: diary rename DIARY NAME | rename DIARY DATE DISH NAME"), 2);
    QString err;
    if (ctx.args.size() == 2) {
        // The new name is checked before the diary is looked up, so a bad name exits 2 even if the
        // diary does not exist.
        if (!VTDocumentRules::checkName(diaryDocument(ctx.args[1]), &err))
            return cliFail(err, 2);
        TDiFile *diary = diaryArg(lib, ctx.args[0], &err);
        if (!diary)
            return cliFail(err);
        if (!diary->setFileName(ctx.args[1]))
            return cliFail(QStringLiteral("%1 cannot be renamed: %2").arg(diary->FileCode()).arg(diary->lastError()));
        ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), diary->FileCode()}, {QStringLiteral("Name"), diary->FileName()}},
                            {QStringLiteral("Code"), QStringLiteral("Name")});
        return 0;
    }
    // Dish names are checked with the menu-dish rules instead of the diary rules.
    if (!VTDocumentRules::checkName(VTDocumentRules::menuDish(ctx.args[3], 1), &err))
        return cliFail(err, 2);
    DayArg d;
    TDiRyouriFile *dish = nullptr;
    if (const int rc = dishArg(ctx, lib, ctx.args, &d, &dish))
        return rc;
    if (!dish->setFileName(ctx.args[3]))
        return cliFail(QStringLiteral("%1 cannot be renamed: %2").arg(dish->FileName(), dish->lastError()));
    return saveAndPrintDishes(ctx, d);
}

// The period of calc and report: --from and --to, ISO dates.
bool fillPeriod(CliContext &ctx, DiaryLib &lib, const QString &command, TCalcFlags *flags, QString *error)
{
    // The options are removed first so that only DIARY is left to count.
    const QString fromText = ctx.takeOption(QStringLiteral("--from"));
    const QString toText = ctx.takeOption(QStringLiteral("--to"));
    // Every failure here, read errors included, comes back as text, and both callers exit with 2
    // for any of them.
    if (ctx.args.size() != 1 || fromText.isEmpty() || toText.isEmpty()) {
        *error = QStringLiteral("usage: diary %1 DIARY --from DATE --to DATE").arg(command);
        return false;
    }
    QDate from, to;
    if (!parseDate(fromText, &from, error) || !parseDate(toText, &to, error))
        return false;
    if (from > to) {
        *error = QStringLiteral("--from %1 lies after --to %2").arg(fromText, toText);
        return false;
    }
    TDiFile *diary = diaryArg(lib, ctx.args[0], error);
    if (!diary)
        return false;
    std::unique_ptr<TDiKoFiles> days = daysOf(ctx, diary, error);
    if (!days)
        return false;
    QList<QDate> periodDays;
    // TDiaryPeriod::Fill turns the stored days into the dates of the period; a period containing
    // none of the diary's days is refused.
    if (!TDiaryPeriod::Fill(*days, from, to, &periodDays, error))
        return false;
    if (periodDays.isEmpty()) {
        *error = QStringLiteral("diary %1 has no day from %2 to %3").arg(diary->FileCode()).arg(fromText, toText);
        return false;
    }
    // The calculation reads the diary through these flags: its type and code, the period from
    // midnight of --from to midnight of --to, its name as the first title, and the dates found.
    flags->FileType = int(diary->FileType());
    flags->DCode = diary->FileCode();
    flags->CStart = QDateTime(from, QTime(0, 0));
    flags->CEnd = QDateTime(to, QTime(0, 0));
    flags->Title1 = diary->FileName();
    flags->PeriodDays = periodDays;
    return true;
}

int cmdCalc(CliContext &ctx, DiaryLib &lib)
{
    // The same checks as the food and set menu calc, followed by the same table printing.
    const QString table = ctx.takeOption(QStringLiteral("--table"));
    const QString basis = ctx.takeOption(QStringLiteral("--basis"), QStringLiteral("energy"));
    if (table != QStringLiteral("groups") && table != QStringLiteral("diabetes") && table != QStringLiteral("kidney"))
        return cliFail(QStringLiteral("diary calc: --table must be groups, diabetes or kidney"), 2);
    if (basis != QStringLiteral("energy") && basis != QStringLiteral("protein"))
        return cliFail(QStringLiteral("diary calc: --basis must be energy or protein"), 2);
    TCalcFlags flags;
    QString err;
    if (!fillPeriod(ctx, lib, QStringLiteral("calc"), &flags, &err))
        return cliFail(err, 2);
    return printCalcTables(ctx, flags, table, basis, QStringLiteral("diary %1").arg(flags.DCode));
}

int cmdReport(CliContext &ctx, DiaryLib &lib)
{
    CliReports::Request req;
    req.Out = ctx.takeOption(QStringLiteral("--out"));
    req.Force = ctx.takeFlag(QStringLiteral("--force"));
    // --out is required; without it, the usage line is printed before the period is read.
    if (req.Out.isEmpty())
        return cliFail(QStringLiteral("usage: diary report DIARY --from DATE --to DATE --out FILE [--force]"), 2);
    TCalcFlags flags;
    QString err;
    if (!fillPeriod(ctx, lib, QStringLiteral("report"), &flags, &err))
        return cliFail(err, 2);
    req.Code = flags.DCode;
    // The page size is fixed to psA3yoko; no --size is read for diaries.
    flags.PageSize = psA3yoko;
    TMeisaiPrint report(ctx.catalogue());
    // GetData reads the calculation first; on failure writeReport is not reached, so no file is
    // written.
    if (!report.GetData(ctx.con()))
        return cliFail(QStringLiteral("diary report %1: the calculation cannot be read: %2").arg(flags.DCode).arg(report.lastError()));
    return CliReports::writeReport(ctx, report, flags, req);
}

int cmdDiary(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: diary list|show|new|add|copy|delete|paste|scale|move|up|down|rename|calc|report ..."), 2);
    const QString sub = ctx.args.takeFirst();
    using Handler = int (*)(CliContext &, DiaryLib &);
    // Subcommands are matched by exact name against this list.
    const QList<QPair<QString, Handler>> handlers = {
        {QStringLiteral("list"), cmdList}, {QStringLiteral("show"), cmdShow},     {QStringLiteral("new"), cmdNew},
        {QStringLiteral("add"), cmdAdd},   {QStringLiteral("copy"), cmdCopy},     {QStringLiteral("delete"), cmdDelete},
        {QStringLiteral("paste"), cmdPaste}, {QStringLiteral("scale"), cmdScale}, {QStringLiteral("move"), cmdMove},
        {QStringLiteral("up"), cmdUp},       {QStringLiteral("down"), cmdDown},   {QStringLiteral("rename"), cmdRename},
        {QStringLiteral("calc"), cmdCalc},   {QStringLiteral("report"), cmdReport},
    };
    for (const auto &[name, handler] : handlers) {
        if (name != sub)
            continue;
        // The library is opened only after a name matches, so an unknown subcommand exits 2
        // without opening a session.
        DiaryLib lib;
        QString err;
        if (!openLib(ctx, lib, &err))
            return cliFail(err);
        return handler(ctx, lib);
    }
    return cliFail(QStringLiteral("diary: unknown subcommand %1").arg(sub), 2);
}

// One command word, diary, whose help line lists every subcommand form.
const CliRegistrar registrar{
    {QStringLiteral("diary"),
     QStringLiteral("diary list | show DIARY | new NAME [--folder CODE] | add DIARY DATE MEAL FOODCODE... | copy DIARY | "
                    "delete DIARY | delete DIARY DATE | delete DIARY DATE DISH | "
                    "paste DIARY DATE NEWDATE [--into DIARY] [--force] | scale DIARY DATE MEAL PERCENT | "
                    "move DIARY DATE DISH MEAL | up|down DIARY DATE DISH | rename DIARY NAME | rename DIARY DATE DISH NAME | "
                    "calc DIARY --from DATE --to DATE --table groups|diabetes|kidney [--basis energy|protein] | "
                    "report DIARY --from DATE --to DATE --out FILE [--force]   (dates yyyy-MM-dd)"),
     cmdDiary},
};

} // namespace
