#pragma once

#include <QString>
#include <QStringList>

// Replacing database files of the data folder so that a crash at any moment leaves either every old
// file or every new one, and the next start of any program finishes the job by itself.
//
// The new files are prepared beside the old ones as D + "2", complete. swap() syncs them, writes the
// journal "Vortana.swap" (the operation and the file names, then "end") and syncs the folder: from
// then on the new files count. Each D2 is then renamed over D (one atomic step per file) and the
// journal removed. recover() at the next start renames what a journal names and is still there
// (forward); without a journal it removes new files that never counted (back).
//
// Both are called under the data folder's exclusive lock.
class VTSwapJournal
{
public:
    static QString fileName() { return QStringLiteral("Vortana.swap"); }

    // operation: a word for the log ("restore", "compaction"). files: names inside dir, each with its
    // D2 ready. False with *error when the journal cannot be written (nothing changed, the D2 files
    // remain for the caller to remove) or a rename failed after it (the journal stays: the next start
    // finishes the swap).
    [[nodiscard]] static bool swap(const QString &dir, const QString &operation, const QStringList &files,
                                   QString *error, bool *committed = nullptr);

    // True when an interrupted swap left a journal or files to clear up.
    static bool pending(const QString &dir, const QStringList &dataFiles);

    // Finishes or undoes an interrupted swap. *done receives one line per action, for the log.
    // False with *error when a file could not be renamed or removed (the journal is kept).
    [[nodiscard]] static bool recover(const QString &dir, const QStringList &dataFiles, QStringList *done,
                                      QString *error);

    // fsync of one file or folder; false with *error.
    static bool syncPath(const QString &path, QString *error);
};
