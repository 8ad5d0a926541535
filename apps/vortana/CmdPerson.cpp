// person: the person library without a window (list, show, new, copy, delete, export, import). A new
// person gets its own personal diary, into which `diary add` puts what the person ate.

#include "CliCommands.h"
#include "CliContext.h"
#include "CliLibrary.h"

#include "core/TVortana.h"
#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TPDataFile.h"
#include "diaries/TPDataFileImport.h"
#include "diaries/TPDataFiles.h"
#include "documents/TVTClipBord.h"
#include "documents/VTDbDate.h"
#include "documents/VTTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <memory>

namespace {

// The session of one person command. It holds both libraries, because each person points at its
// diary through FDiaryCd, and new, copy, delete and import need both.
struct PersonLib
{
    // Created by openLib before the two libraries, and kept for as long as the session struct
    // lives.
    std::unique_ptr<TVTClipBord> clipboard;
    std::unique_ptr<TPDataFiles> persons;
    std::unique_ptr<TDiFiles> diaries;
};

// Opens the session, then loads both libraries; both must load. The message joins the two
// lastErrors, and one of them may be empty.
bool openLib(CliContext &ctx, PersonLib &lib, QString *error)
{
    if (!ctx.openSession(error))
        return false;
    lib.clipboard = std::make_unique<TVTClipBord>();
    lib.persons = std::make_unique<TPDataFiles>(ctx.con(), ctx.app()->DBName());
    lib.diaries = std::make_unique<TDiFiles>(ctx.con(), ctx.app()->DBName());
    if (!lib.persons->LoadLibrary() || !lib.diaries->LoadLibrary()) {
        *error = QStringLiteral("the person library cannot be read: %1 %2").arg(lib.persons->lastError(), lib.diaries->lastError());
        return false;
    }
    return true;
}

// Resolves the text through CliLibrary::entry. A null from entry keeps entry's message, and an
// entry that is a folder or is not a TPDataFile gives null with its own message.
TPDataFile *personArg(PersonLib &lib, const QString &text, QString *error)
{
    TVTFile *f = CliLibrary::entry(*lib.persons, text, QStringLiteral("person"), error);
    auto *p = dynamic_cast<TPDataFile *>(f);
    if (f && (!p || p->isFolderLike())) {
        *error = QStringLiteral("%1 is a folder, not a person").arg(text);
        return nullptr;
    }
    return p;
}

bool number(const QString &text, double *value)
{
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

// list takes no arguments. Any argument left over is named in the error, which exits with code 2.
int cmdList(CliContext &ctx, PersonLib &lib)
{
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("person list: unexpected %1").arg(ctx.args.first()), 2);
    QList<QVariantList> rows;
    for (const TVTFile *f : *lib.persons->Items()) {
        const auto *p = dynamic_cast<const TPDataFile *>(f);
        // Entries that are not persons, and the entry with code 0, are skipped. The Diary column
        // is the person's FDiaryCd.
        if (!p || p->FileCode() == 0)
            continue;
        rows.append({p->FileCode(), p->FolderCode(), int(p->FileType()), p->FileName(), VTDbDate::text(p->FileDate()), p->FDiaryCd});
    }
    ctx.out.printTable({QStringLiteral("Code"), QStringLiteral("Parent"), QStringLiteral("Type"), QStringLiteral("Name"),
                        QStringLiteral("Mk_Date"), QStringLiteral("Diary")},
                       rows);
    return 0;
}

int cmdShow(CliContext &ctx, PersonLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: person show CODE"), 2);
    QString err;
    TPDataFile *p = personArg(lib, ctx.args[0], &err);
    if (!p)
        return cliFail(err);
    // Load fills these three out structures: the personal data and the two nutrient tables.
    PData d;
    TIBNutrition ib;
    TISNutrition is;
    if (!p->Load(d, ib, is))
        return cliFail(QStringLiteral("person %1 cannot be read: %2").arg(p->FileCode()).arg(p->lastError()));
    QJsonArray jib, jis;
    // One JSON object per IB entry, with its seven fields, in the order of the table.
    for (const TIBEntry &e : ib)
        jib.append(QJsonObject{{QStringLiteral("Nutrition"), e.Nutrition}, {QStringLiteral("EAR"), e.EAR}, {QStringLiteral("RDA"), e.RDA},
                               {QStringLiteral("AI"), e.AI}, {QStringLiteral("UL"), e.UL}, {QStringLiteral("DG"), e.DG},
                               {QStringLiteral("GoalUL"), e.GoalUL}});
    for (const TISEntry &e : is)
        jis.append(QJsonObject{{QStringLiteral("Nutrition"), e.Nutrition}, {QStringLiteral("IBase"), e.IBase},
                               {QStringLiteral("ILimit"), e.ILimit}});
    // The object carries the whole record. The key list given to printObject names eight of its
    // keys.
    QJsonObject o{{QStringLiteral("Code"), p->FileCode()},
                  {QStringLiteral("Name"), p->FileName()},
                  {QStringLiteral("Mk_Date"), VTDbDate::text(p->FileDate())},
                  {QStringLiteral("Diary"), p->FDiaryCd},
                  {QStringLiteral("UserOriginal"), d.UserOriginal},
                  {QStringLiteral("age"), d.Age},
                  {QStringLiteral("sex"), d.Sex},
                  {QStringLiteral("mens"), d.mens},
                  {QStringLiteral("preg"), d.Preg},
                  {QStringLiteral("tall"), d.Tall},
                  {QStringLiteral("weight"), d.Weight},
                  {QStringLiteral("ActivityLevel"), d.ActivityLevel},
                  {QStringLiteral("memo"), d.memo},
                  {QStringLiteral("SetConst"), d.SetConst},
                  {QStringLiteral("NutritionType"), d.NutritionType},
                  {QStringLiteral("GoalWeight"), d.GoalWeight},
                  {QStringLiteral("CalcType"), d.CalcType},
                  {QStringLiteral("SetBMS"), d.SetBMS},
                  {QStringLiteral("BMS"), d.BMS},
                  {QStringLiteral("IncWeight"), d.IncWeight},
                  {QStringLiteral("SetStoreUp"), d.SetStoreUp},
                  {QStringLiteral("StoreUp"), d.StoreUp},
                  {QStringLiteral("Activity"), d.Activity},
                  {QStringLiteral("IBPercent"), d.IBPercent},
                  {QStringLiteral("prtSex"), d.prtSex},
                  {QStringLiteral("prtAge"), d.prtAge},
                  {QStringLiteral("NutritionIB"), jib},
                  {QStringLiteral("NutritionIS"), jis}};
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Diary"), QStringLiteral("age"),
                            QStringLiteral("sex"), QStringLiteral("tall"), QStringLiteral("weight"), QStringLiteral("memo")});
    return 0;
}

// new NAME [--age Y] [--sex N] [--tall CM] [--weight KG] [--memo TEXT] [--ib NUT:EAR:RDA:AI:UL:DG:GOALUL]...
// [--is NUT:IBASE:ILIMIT]...
int cmdNew(CliContext &ctx, PersonLib &lib)
{
    // PData and the two nutrient tables are filled from the options, then saved in one call with
    // the new person.
    PData d;
    TIBNutrition ib;
    TISNutrition is;
    // Every option is taken out before the argument count is checked, so NAME should be the only
    // argument left.
    const QStringList ibSpecs = ctx.takeOptions(QStringLiteral("--ib"));
    const QStringList isSpecs = ctx.takeOptions(QStringLiteral("--is"));
    const QString memo = ctx.takeOption(QStringLiteral("--memo"));
    // Each numeric option points straight at its PData field; an absent option leaves that field
    // as PData set it.
    const QList<QPair<QString, double *>> numbers = {{QStringLiteral("--age"), &d.Age},
                                                     {QStringLiteral("--tall"), &d.Tall},
                                                     {QStringLiteral("--weight"), &d.Weight}};
    for (const auto &[option, target] : numbers) {
        const QString text = ctx.takeOption(option);
        // For example, "--age -3" and "--weight x" exit with code 2, while "--tall 0" passes.
        if (!text.isEmpty() && (!number(text, target) || *target < 0))
            return cliFail(QStringLiteral("%1 %2: give a number of at least 0").arg(option, text), 2);
    }
    const QString sexText = ctx.takeOption(QStringLiteral("--sex"));
    // Only "0" or "1" is accepted. An absent --sex gives toInt of an empty string, that is 0.
    if (!sexText.isEmpty() && sexText != QStringLiteral("0") && sexText != QStringLiteral("1"))
        return cliFail(QStringLiteral("--sex %1: 0 (male) or 1 (female)").arg(sexText), 2);
    d.Sex = sexText.toInt();
    d.memo = memo;
    for (const QString &spec : ibSpecs) {
        const QStringList p = spec.split(u':');
        TIBEntry e;
        double v[6];
        // Seven parts are needed: a nutrient name of 1 to 5 characters and six numbers, as in
        // "PROT:40:50:0:0:0:0". Negative numbers are not refused here, unlike with --age.
        bool ok = p.size() == 7 && !p[0].isEmpty() && p[0].size() <= 5;
        for (int i = 0; ok && i < 6; ++i)
            ok = number(p[i + 1], &v[i]);
        if (!ok)
            return cliFail(QStringLiteral("--ib %1: expected NUTRIENT:EAR:RDA:AI:UL:DG:GOALUL").arg(spec), 2);
        e = {p[0], v[0], v[1], v[2], v[3], v[4], v[5]};
        ib.append(e);
    }
    for (const QString &spec : isSpecs) {
        const QStringList p = spec.split(u':');
        double a = 0, b = 0;
        // Three parts are needed, with the same name rule as --ib; each bad spec exits with code
        // 2.
        if (p.size() != 3 || p[0].isEmpty() || p[0].size() > 5 || !number(p[1], &a) || !number(p[2], &b))
            return cliFail(QStringLiteral("--is %1: expected NUTRIENT:IBASE:ILIMIT").arg(spec), 2);
        is.append({p[0], a, b});
    }
    // NAME is checked after the options, so a bad option is reported before a missing name.
    if (ctx.args.size() != 1 || ctx.args.first().trimmed().isEmpty())
        return cliFail(QStringLiteral("usage: person new NAME [--age Y] [--sex 0|1] [--tall CM] [--weight KG] [--memo TEXT] "
                                      "[--ib NUT:EAR:RDA:AI:UL:DG:GOALUL]... [--is NUT:IBASE:ILIMIT]..."),
                       2);
    // For example, a 42-character name is refused, while a 41-character one passes.
    if (ctx.args.first().size() > 41)
        return cliFail(QStringLiteral("the name is longer than 41 characters"), 2);
    // The diary and the person are saved inside one transaction, committed only after both saves.
    VTTransaction tx(ctx.con());
    if (!tx.ok())
        return cliFail(tx.error());
    // The diary is made first, so that its code can be stored in the person before the person is
    // saved.
    auto *diary = static_cast<TDiFile *>(lib.diaries->CreateNewPDiary());
    // The diary takes only the first 20 characters of the name, so a 30-character name gives the
    // diary its first 20.
    diary->AssignName(ctx.args.first().left(20));
    if (!diary->Save()) {
        // At this point no person exists yet, so only the diary is discarded.
        lib.diaries->Discard(diary);
        return cliFail(QStringLiteral("the person's diary cannot be saved: %1").arg(diary->lastError()));
    }
    auto *person = static_cast<TPDataFile *>(lib.persons->CreateNewItem(lib.persons->Root()));
    person->FDiaryCd = diary->FileCode();
    // The new item's code and the full name go into PData, which Save writes along with the two
    // nutrient tables.
    d.FileCode = person->FileCode();
    d.FileName = ctx.args.first();
    if (!person->Save(d, ib, is) || !tx.commit()) {
        // The person's own error is preferred. When it is empty, the failure was the commit, and
        // the transaction's error is used.
        const QString err = person->lastError().isEmpty() ? tx.error() : person->lastError();
        lib.persons->Discard(person);
        lib.diaries->Discard(diary);
        return cliFail(QStringLiteral("the person cannot be saved: %1").arg(err));
    }
    ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), person->FileCode()}, {QStringLiteral("Diary"), diary->FileCode()}},
                        {QStringLiteral("Code"), QStringLiteral("Diary")});
    return 0;
}

int cmdCopy(CliContext &ctx, PersonLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: person copy CODE"), 2);
    QString err;
    TPDataFile *p = personArg(lib, ctx.args[0], &err);
    if (!p)
        return cliFail(err);
    const std::unique_ptr<ClipRecord> rec = p->SendData();
    // The copy goes into the original's folder, or into the root when the person has no folder.
    // Receive is also given the diary library.
    TPDataFile *copy = rec ? lib.persons->Receive(p->Folder() ? p->Folder() : lib.persons->Root(), *rec, *lib.diaries) : nullptr;
    if (!copy)
        return cliFail(QStringLiteral("%1 cannot be copied: %2").arg(p->FileCode()).arg(lib.persons->lastError()));
    ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), copy->FileCode()}, {QStringLiteral("Diary"), copy->FDiaryCd}},
                        {QStringLiteral("Code"), QStringLiteral("Diary")});
    return 0;
}

int cmdDelete(CliContext &ctx, PersonLib &lib)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: person delete CODE"), 2);
    QString err;
    TPDataFile *p = personArg(lib, ctx.args[0], &err);
    if (!p)
        return cliFail(err);
    // The code is kept, because it is printed after the person has been deleted.
    const int code = p->FileCode();
    // The person and its diary go together.
    VTTransaction tx(ctx.con());
    // Nothing is deleted when the transaction cannot begin.
    if (!tx.ok())
        return cliFail(tx.error());
    // The diary is looked up by FDiaryCd. When none is found, only the person is deleted.
    auto *diary = dynamic_cast<TDiFile *>(lib.diaries->GetItem(p->FDiaryCd));
    if (!p->Delete() || (diary && !diary->Delete()) || !tx.commit())
        return cliFail(QStringLiteral("%1 cannot be deleted: %2").arg(code).arg(p->lastError()));
    ctx.out.printObject(QJsonObject{{QStringLiteral("Code"), code}}, {QStringLiteral("Code")});
    return 0;
}

int cmdExport(CliContext &ctx, PersonLib &lib)
{
    // Both the option and at least one code are required, and the target must be an existing
    // folder.
    const QString dir = ctx.takeOption(QStringLiteral("--to"));
    if (ctx.args.isEmpty() || dir.isEmpty())
        return cliFail(QStringLiteral("usage: person export CODE... --to DIR"), 2);
    if (!QFileInfo(dir).isDir())
        return cliFail(QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(dir)));
    QString err;
    QList<TPDataFile *> persons;
    // Every code is resolved before any file is written, so one bad code writes no file.
    for (const QString &code : std::as_const(ctx.args)) {
        TPDataFile *p = personArg(lib, code, &err);
        if (!p)
            return cliFail(err);
        persons.append(p);
    }
    QJsonArray result;
    for (TPDataFile *p : std::as_const(persons)) {
        QString path;
        // The first failure stops the command, and files already written stay in the folder.
        if (!p->FileExport(dir, &path))
            return cliFail(QStringLiteral("%1 cannot be exported: %2").arg(p->FileCode()).arg(p->lastError()));
        result.append(QJsonObject{{QStringLiteral("Code"), p->FileCode()}, {QStringLiteral("file"), QDir::toNativeSeparators(path)}});
    }
    ctx.out.printArray(result, {QStringLiteral("Code"), QStringLiteral("file")});
    return 0;
}

int cmdImport(CliContext &ctx, PersonLib &lib)
{
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: person import FILE..."), 2);
    TVortana *app = ctx.app();
    // The importer works on both libraries, and takes new numbers from app->NewPecNo.
    TPDataFileImport importer(lib.persons.get(), lib.diaries.get(), [app] { return app->NewPecNo(); });
    // All files or none: a refused file leaves the data as it was.
    VTTransaction all(ctx.con());
    // Nothing is imported when the transaction cannot begin.
    if (!all.ok())
        return cliFail(QStringLiteral("the import cannot begin: %1").arg(all.error()));
    QJsonArray result;
    for (const QString &path : std::as_const(ctx.args)) {
        // Each file is loaded into the root of the person library, in argument order.
        TPDataFile *p = importer.LoadFile(path, lib.persons->Root());
        if (!p) {
            all.rollback();
            // The importer's message, when there is one, goes before its error. For example,
            // message "M" and error "E" give "PATH: M: E".
            const QString message = importer.lastMessage().isEmpty() ? QString() : importer.lastMessage() + QStringLiteral(": ");
            return cliFail(QStringLiteral("%1: %2%3").arg(QDir::toNativeSeparators(path), message, importer.lastError()));
        }
        result.append(QJsonObject{{QStringLiteral("file"), QDir::toNativeSeparators(path)},
                                  {QStringLiteral("Code"), p->FileCode()},
                                  {QStringLiteral("Diary"), p->FDiaryCd}});
    }
    // Only a successful commit makes all the imported persons stay; no result is printed
    // otherwise.
    if (!all.commit())
        return cliFail(QStringLiteral("the import cannot be committed: %1").arg(all.error()));
    ctx.out.printArray(result, {QStringLiteral("file"), QStringLiteral("Code"), QStringLiteral("Diary")});
    return 0;
}

// Dispatches the subcommand named by the first argument. With no arguments it prints the usage and
// returns 2.
int cmdPerson(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: person list|show|new|copy|delete|export|import ..."), 2);
    const QString sub = ctx.args.takeFirst();
    using Handler = int (*)(CliContext &, PersonLib &);
    const QList<QPair<QString, Handler>> handlers = {
        {QStringLiteral("list"), cmdList},     {QStringLiteral("show"), cmdShow},     {QStringLiteral("new"), cmdNew},
        {QStringLiteral("copy"), cmdCopy},     {QStringLiteral("delete"), cmdDelete}, {QStringLiteral("export"), cmdExport},
        {QStringLiteral("import"), cmdImport},
    };
    // Linear search of the table. The libraries are opened only when a name matches, so an unknown
    // subcommand opens no session and returns 2.
    for (const auto &[name, handler] : handlers) {
        if (name != sub)
            continue;
        PersonLib lib;
        QString err;
        if (!openLib(ctx, lib, &err))
            return cliFail(err);
        return handler(ctx, lib);
    }
    return cliFail(QStringLiteral("person: unknown subcommand %1").arg(sub), 2);
}

// A namespace-scope object that pairs the command name "person" with its usage text and cmdPerson.
const CliRegistrar registrar{
    {QStringLiteral("person"),
     QStringLiteral("person list | show CODE | new NAME [--age Y] [--sex 0|1] [--tall CM] [--weight KG] [--memo TEXT] "
                    "[--ib NUT:EAR:RDA:AI:UL:DG:GOALUL]... [--is NUT:IBASE:ILIMIT]... | copy CODE | delete CODE | "
                    "export CODE... --to DIR | import FILE...   (a person's diary takes `diary add`)"),
     cmdPerson},
};

} // namespace
