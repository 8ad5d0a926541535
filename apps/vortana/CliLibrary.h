#pragma once

#include <QString>

#include <functional>

#include <QJsonArray>
#include <QStringList>
#include <QVariantList>

class CliContext;
class TRyData;
class TVTFile;
class TVTFiles;

// What the library commands of the food and set-menu libraries share: finding an entry or a folder by
// its code, and the commands that only need the library's folder tree.
namespace CliLibrary {

bool parseCode(const QString &text, int *code);

// The entry with this code, or nullptr with *error ("no such <what> or folder").
TVTFile *entry(TVTFiles &library, const QString &text, const QString &what, QString *error);
// The same, refusing an entry that is not folder-like.
TVTFile *folder(TVTFiles &library, const QString &text, const QString &what, QString *error);
// Whether f lies somewhere below folder (a walk of at most maxDepth steps).
bool isBelow(const TVTFile *f, const TVTFile *folder, int maxDepth);

// "<command> mkdir [--parent CODE]" → {Code, Name}.
int mkdir(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what);
// "<command> move CODE FOLDER" → {Code, Parent}.
int move(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what);
// Deletes the entry named by code text (a folder with everything in it) → {Code}.
int remove(CliContext &ctx, TVTFiles &library, const QString &codeText, const QString &what);

// "<command> list [--folder CODE] [--all]": one row (row(f), under columns) per entry of the folder
// (or below it with --all) that listed admits (every entry when it is empty).
int list(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what, const QStringList &columns,
         const std::function<QVariantList(const TVTFile *)> &row, const std::function<bool(const TVTFile *)> &listed = {});
// The ingredient lines of a document as "show" prints them.
QJsonArray linesJson(const TRyData &lines);

// "<command> import FILE... [--folder CODE]": every file through load (which imports one file under a
// folder, or returns nullptr with *error), all or none → [{file, Code}].
using ImportOne = std::function<TVTFile *(const QString &path, TVTFile *folder, QString *error)>;
int importFiles(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what, const ImportOne &load);
// "<command> export CODE... --to DIR": every code through find (nullptr with *error for a code that is
// not a document of the command), then each document's export file → [{Code, file}].
using FindOne = std::function<TVTFile *(const QString &code, QString *error)>;
int exportDocuments(CliContext &ctx, const QString &command, const FindOne &find);
// "<command> copy CODE [--to FOLDER]": a copy of the document find names, in its own folder or in
// FOLDER → {Code}.
int copy(CliContext &ctx, TVTFiles &library, const QString &command, const QString &what, const FindOne &find);

} // namespace CliLibrary
