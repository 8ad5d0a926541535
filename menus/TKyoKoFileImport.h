#pragma once

#include "menus/TKyoKoExportFile.h"

#include <QString>

#include <functional>

class TKyoKoFiles;
class TVTFile;

// Import of a set-menu export file (".VTS") into the set-menu library: the file's records go into
// the file-in tables, its ingredients into the master (matched by food number and name, or added
// under new record numbers with their units), and the file-in tables are pasted as a new set menu in
// the chosen folder, with the file's foods (codes and positions kept) and their lines in grams.
//
// The file is checked completely before anything is written. The whole import is one unit of work on
// the library's connection (a savepoint when the caller's transaction is open): a refused or failed
// import leaves neither a set menu nor ingredients nor file-in rows behind.
class TKyoKoFileImport
{
public:
    // newPecNo hands out fresh ingredient record numbers (the application object's NewPecNo).
    TKyoKoFileImport(TKyoKoFiles *library, std::function<int()> newPecNo);

    // Imports the file under folder (the root when nullptr); returns the new set menu (owned by the
    // library) or nullptr with lastError() and lastMessage() set.
    TVTFile *LoadFile(const QString &path, TVTFile *folder);
    // Pastes the current contents of the file-in tables as a new set menu under folder.
    TVTFile *ImportFileIn(TVTFile *folder);

    // Why the last import failed, in detail.
    QString lastError() const { return m_error; }
    // The fixed message for the user: 41 (not a readable set-menu file), 49 (older) or 50 (newer);
    // empty when the file was fine and the database failed.
    QString lastMessage() const { return m_message; }

private:
    bool writeFileIn(const TKyoKoExportFile &file);
    bool fail(const QString &logLine, const QString &detail);
    TKyoKoFiles *m_library;
    std::function<int()> m_newPecNo;
    QString m_error;
    QString m_message;
};
