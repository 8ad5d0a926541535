/*
 * Implements the folder-tree commands shared by the food and set-menu libraries on top of a
 * TVTFiles library. Code text is parsed by parseCode, resolved by entry and narrowed to folders by
 * folder. Each command first takes its options from ctx.args, checks that the remaining arguments
 * fit its usage, resolves codes, acts on the library and prints one object, table or array through
 * ctx.out. Usage errors exit with status 2 and other failures with cliFail's default. Commands
 * that must know which documents are theirs get find or load callbacks from the caller.
 */
#include "CliLibrary.h"

#include "CliContext.h"

#include "dishes/TRyData.h"
#include "documents/ClipRecord.h"
#include "documents/TVTFile.h"
#include "documents/TVTFiles.h"

#include "documents/VTTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace CliLibrary {

bool parseCode(const QString &text, int *code)
{
    // *code is 0 when the text is not an integer, and 0 is also the root's code, so callers must
    // go by the return value.
    bool ok = false;
    *code = text.toInt(&ok);
    return ok;
}

TVTFile *entry(TVTFiles &library, const QString &text, const QString &what, QString *error)
{
    int code = 0;
    if (!parseCode(text, &code)) {
        *error = QStringLiteral("%1: not a code").arg(text);
        return nullptr;
    }
    // GetItem finds folders as well as documents, which is why the message says "or folder".
    TVTFile *f = library.GetItem(code);
    if (!f)
        *error = QStringLiteral("%1: no such %2 or folder").arg(code).arg(what);
    return f;
}

TVTFile *folder(TVTFiles &library, const QString &text, const QString &what, QString *error)
{
    TVTFile *f = entry(library, text, what, error);
    // A null f passes through with entry's error left in *error.
    if (f && !f->isFolderLike()) {
        *error = QStringLiteral("%1: not a folder").arg(f->FileCode());
        return nullptr;
    }
    return f;
}

bool isBelow(const TVTFile *f, const TVTFile *folder, int maxDepth)
{
    // The walk starts at f's parent, so f is never below itself; maxDepth bounds it even if parent
    // links loop. E.g. f→A→Root with folder Root is found on the second step.
    for (const TVTFile *p = f->Folder(); p && maxDepth-- > 0; p = p->Folder())
        if (p == folder)
            return true;
    return false;
}

int mkdir(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what)
{
    // The option is taken before the emptiness check, so only unexpected arguments remain in args.
    const QString parentText = ctx.takeOption(QStringLiteral("--parent"));
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: %1 mkdir [--parent CODE]").arg(command), 2);
    QString err;
    // Without --parent the new folder goes under the root.
    TVTFile *parent = parentText.isEmpty() ? library.Root() : folder(library, parentText, what, &err);
    if (!parent)
        return cliFail(err);
    TVTFile *made = library.CreateNewFolder(parent);
    if (!made)
        return cliFail(QStringLiteral("the folder cannot be made: %1").arg(library.lastError()));
    QJsonObject o;
    o.insert(QStringLiteral("Code"), made->FileCode());
    o.insert(QStringLiteral("Name"), made->FileName());
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Name")});
    return 0;
}

int move(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what)
{
    if (ctx.args.size() != 2)
        return cliFail(QStringLiteral("usage: %1 move CODE FOLDER").arg(command), 2);
    QString err;
    TVTFile *f = entry(library, ctx.args[0], what, &err);
    // The target is resolved only when the entry was found, so err holds the first failure.
    TVTFile *target = f ? folder(library, ctx.args[1], what, &err) : nullptr;
    if (!f || !target)
        return cliFail(err);
    if (!f->setFolder(target))
        return cliFail(QStringLiteral("%1 cannot be moved: %2").arg(f->FileCode()).arg(f->lastError()));
    QJsonObject o;
    o.insert(QStringLiteral("Code"), f->FileCode());
    o.insert(QStringLiteral("Parent"), f->FolderCode());
    ctx.out.printObject(o, {QStringLiteral("Code"), QStringLiteral("Parent")});
    return 0;
}

int copy(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what, const FindOne &find)
{
    const QString toText = ctx.takeOption(QStringLiteral("--to"));
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: %1 copy CODE [--to FOLDER]").arg(command), 2);
    QString err;
    TVTFile *doc = find(ctx.args[0], &err);
    if (!doc)
        return cliFail(err);
    // Without --to the copy lands in the original's own folder; a document without a folder is
    // refused.
    TVTFile *target = toText.isEmpty() ? doc->Folder() : folder(library, toText, what, &err);
    if (!target)
        return cliFail(toText.isEmpty() ? QStringLiteral("%1 has no folder").arg(doc->FileCode()) : err);
    // The document is serialised into a record and received into the target; the received entry's
    // code is what gets printed.
    const std::unique_ptr<ClipRecord> rec = doc->SendData();
    TVTFile *copied = rec ? library.Receive(target, *rec) : nullptr;
    if (!copied)
        return cliFail(QStringLiteral("%1 cannot be copied: %2").arg(doc->FileCode()).arg(library.lastError()));
    QJsonObject o;
    o.insert(QStringLiteral("Code"), copied->FileCode());
    ctx.out.printObject(o, {QStringLiteral("Code")});
    return 0;
}

int remove(CliContext &ctx, TVTFiles &library, const QString &codeText, const QString &what)
{
    QString err;
    TVTFile *f = entry(library, codeText, what, &err);
    // Code 0 is the root and is refused here.
    if (!f || f->FileCode() == 0)
        return cliFail(f ? QStringLiteral("the library's root cannot be deleted") : err);
    const int code = f->FileCode();
    // Delete reports nothing, so success is checked by looking the code up again afterwards.
    library.Delete(f);
    if (library.GetItem(code))
        return cliFail(QStringLiteral("%1 was not deleted completely: %2").arg(code).arg(library.lastError()));
    QJsonObject o;
    o.insert(QStringLiteral("Code"), code);
    ctx.out.printObject(o, {QStringLiteral("Code")});
    return 0;
}

int list(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what, const QStringList &columns,
         const std::function<QVariantList(const TVTFile *)> &row, const std::function<bool(const TVTFile *)> &listed)
{
    const QString folderText = ctx.takeOption(QStringLiteral("--folder"));
    const bool all = ctx.takeFlag(QStringLiteral("--all"));
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("%1 list: unexpected %2").arg(command, ctx.args.first()), 2);
    QString err;
    TVTFile *top = folderText.isEmpty() ? library.Root() : folder(library, folderText, what, &err);
    if (!top)
        return cliFail(err);
    QList<QVariantList> rows;
    // The number of entries bounds every parent walk, since a chain of parents cannot be longer
    // than that without a loop.
    const int depth = library.FileCnt();
    for (const TVTFile *f : *library.Items()) {
        // Null entries and the root are skipped, and listed, when given, filters before the folder
        // test.
        if (!f || f->FileCode() == 0 || (listed && !listed(f)))
            continue;
        // With --all from the root every entry is shown without a walk; without --all only direct
        // children of top are shown, compared by code.
        const bool shown = all ? (top->FileCode() == 0 || isBelow(f, top, depth)) : f->FolderCode() == top->FileCode();
        if (shown)
            rows.append(row(f));
    }
    ctx.out.printTable(columns, rows);
    return 0;
}

QJsonArray linesJson(const TRyData &lines)
{
    QJsonArray jl;
    for (int i = 0; i < lines.Count(); ++i) {
        const RyDataRecord *l = lines.Get(i);
        QJsonObject o;
        // sort_no is the line's position in lines, counting from 0.
        o.insert(QStringLiteral("sort_no"), i);
        o.insert(QStringLiteral("Z_Code"), l->ZaiCode);
        o.insert(QStringLiteral("PecNo"), l->PecNo);
        o.insert(QStringLiteral("Name"), l->Name);
        o.insert(QStringLiteral("Syoumi"), l->Syoumi);
        o.insert(QStringLiteral("Junbi"), l->Junbi);
        o.insert(QStringLiteral("Tanni"), l->Tanni);
        o.insert(QStringLiteral("tan"), l->TanniName);
        o.insert(QStringLiteral("jyuuryou"), l->Juuryou);
        jl.append(o);
    }
    return jl;
}

int importFiles(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what, const ImportOne &load)
{
    const QString folderText = ctx.takeOption(QStringLiteral("--folder"));
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("usage: %1 import FILE... [--folder CODE]").arg(command), 2);
    QString err;
    // Without --folder the files are imported under the root.
    TVTFile *target = folderText.isEmpty() ? library.Root() : folder(library, folderText, what, &err);
    if (!target)
        return cliFail(err);
    // All files or none: a refused file leaves the data as it was.
    VTTransaction all(ctx.con());
    if (!all.ok())
        return cliFail(QStringLiteral("the import cannot begin: %1").arg(all.error()));
    QList<TVTFile *> made;
    QJsonArray result;
    for (const QString &path : std::as_const(ctx.args)) {
        TVTFile *doc = load(path, target, &err);
        if (!doc) {
            // The entries made by earlier files are also dropped from the library object through
            // Discard, so it does not keep entries whose rows were rolled back.
            all.rollback();
            for (TVTFile *f : std::as_const(made))
                library.Discard(f);
            return cliFail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), err));
        }
        made.append(doc);
        QJsonObject o;
        o.insert(QStringLiteral("file"), QDir::toNativeSeparators(path));
        o.insert(QStringLiteral("Code"), doc->FileCode());
        result.append(o);
    }
    // A failed commit prints nothing to standard output.
    if (!all.commit())
        return cliFail(QStringLiteral("the import cannot be committed: %1").arg(all.error()));
    ctx.out.printArray(result, {QStringLiteral("file"), QStringLiteral("Code")});
    return 0;
}

int exportDocuments(CliContext &ctx, const QString &command, const FindOne &find)
{
    const QString dir = ctx.takeOption(QStringLiteral("--to"));
    // Unlike copy, --to is required here.
    if (ctx.args.isEmpty() || dir.isEmpty())
        return cliFail(QStringLiteral("usage: %1 export CODE... --to DIR").arg(command), 2);
    if (!QFileInfo(dir).isDir())
        return cliFail(QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(dir)));
    QString err;
    QList<TVTFile *> docs;
    // All codes are resolved before anything is written, so an unknown code fails the command
    // without exporting any file.
    for (const QString &code : std::as_const(ctx.args)) {
        TVTFile *doc = find(code, &err);
        if (!doc)
            return cliFail(err);
        docs.append(doc);
    }
    QJsonArray result;
    for (TVTFile *doc : std::as_const(docs)) {
        QString path;
        // A failure partway leaves the files already exported in dir.
        if (!doc->FileExport(dir, &path))
            return cliFail(QStringLiteral("%1 cannot be exported: %2").arg(doc->FileCode()).arg(doc->lastError()));
        QJsonObject o;
        o.insert(QStringLiteral("Code"), doc->FileCode());
        o.insert(QStringLiteral("file"), QDir::toNativeSeparators(path));
        result.append(o);
    }
    ctx.out.printArray(result, {QStringLiteral("Code"), QStringLiteral("file")});
    return 0;
}

} // namespace CliLibrary
