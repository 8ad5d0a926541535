#pragma once

#include "dishes/TRyExportFile.h"

#include <QString>

#include <functional>

class TRyouriFiles;
class TVTFile;

// Import of a food (".VTF") or dish (".VTR") export file into the food library: the file's records
// go into the file-in tables, its ingredients into the master (matched by food number and name, or
// added under new record numbers with their units), and the file-in tables are pasted as a new food
// in the chosen folder.
//
// The file is checked completely before anything is written. The whole import is one unit of work on
// the library's connection (a savepoint when the caller's transaction is open): a refused or failed
// import leaves neither a food nor ingredients behind.
class TKyoRyFileImport
{
public:
    // newPecNo hands out fresh ingredient record numbers (the application object's NewPecNo).
    TKyoRyFileImport(TRyouriFiles *library, std::function<int()> newPecNo);

    // Imports the file under folder (the root when nullptr); returns the new food (owned by the
    // library) or nullptr with lastError() and lastMessage() set.
    TVTFile *LoadFile(const QString &path, TVTFile *folder);
    // Called after each of the import's ImportSteps steps that succeeded (the file read and checked, its
    // rows in the file-in tables, its ingredients matched, the new ones in the master, the document
    // made), so a window can show a long import advancing.
    void setProgress(std::function<void()> step) { m_step = std::move(step); }
    static constexpr int ImportSteps = 5;
    // Pastes the current contents of the file-in tables as a new food under folder.
    TVTFile *ImportFileIn(TVTFile *folder);

    // Why the last import failed, in detail.
    QString lastError() const { return m_error; }
    // The fixed message for the user: 41 (not a readable food file), 49 (older) or 50 (newer);
    // empty when the file was fine and the database failed.
    QString lastMessage() const { return m_message; }

private:
    bool writeFileIn(const TRyExportFile &file);
    bool fail(const QString &logLine, const QString &detail);
    TRyouriFiles *m_library;
    std::function<int()> m_newPecNo;
    std::function<void()> m_step;
    void stepDone()
    {
        if (m_step)
            m_step();
    }
    QString m_error;
    QString m_message;
};
