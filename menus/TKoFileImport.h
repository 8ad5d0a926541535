#pragma once

#include "menus/TKoExportFile.h"

#include <QString>

#include <functional>

class TKoFiles;
class TVTFile;
struct ClipRecord;

// Import of a menu export file (".VTM") into the menu library: the file's records go into the file-in
// tables, its ingredients into the master (matched by food number and name, or added under new record
// numbers with their units), and the file-in tables are pasted as a new menu in the chosen folder,
// with the file's dishes (codes, meal slots and positions kept) and their lines in grams.
//
// The file is checked completely before anything is written (TKoExportFile::parse). The whole import
// is one unit of work on the library's connection (a savepoint when the caller's transaction is
// open): a refused or failed import leaves neither a menu nor ingredients nor file-in rows behind.
//
// The set-menu import derives from it: it reads another file kind and fills the same tables.
class TKoFileImport
{
public:
    // newPecNo hands out fresh ingredient record numbers (the application object's NewPecNo).
    TKoFileImport(TKoFiles *library, std::function<int()> newPecNo);
    virtual ~TKoFileImport() = default;

    // Imports the file under folder (the root when nullptr); returns the new document (owned by the
    // library) or nullptr with lastError() and lastMessage() set.
    TVTFile *LoadFile(const QString &path, TVTFile *folder);
    // Called after each of the import's ImportSteps steps that succeeded (the file read and checked, its
    // rows in the file-in tables, its ingredients matched, the new ones in the master, the document
    // made), so a window can show a long import advancing.
    void setProgress(std::function<void()> step) { m_step = std::move(step); }
    static constexpr int ImportSteps = 5;
    // Pastes the current contents of the file-in tables as a new document under folder.
    TVTFile *ImportFileIn(TVTFile *folder);

    // Why the last import failed, in detail.
    QString lastError() const { return m_error; }
    // The fixed message for the user: 41 (not a readable file of the kind), 49 (older) or 50 (newer);
    // empty when the file was fine and the database failed.
    QString lastMessage() const { return m_message; }

protected:
    // Reads and checks the file completely; on refusal sets m_message and m_error.
    virtual bool readFile(const QString &path);
    // Writes the file's header, dishes and lines into the (emptied) file-in tables.
    virtual bool writeFileIn();
    virtual const QList<TZaiRecord> &fileZai() const { return m_file.zai; }
    virtual const QList<TtanRecord> &fileTan() const { return m_file.tan; }
    // The clipboard entry that pastes the file-in tables as a document of this library.
    virtual ClipRecord fileInRecord() const;
    // The class name of the failure lines.
    virtual QString listName() const { return QStringLiteral("TListKo"); }

    bool clearFileIn();
    bool fail(const QString &logLine, const QString &detail);
    TKoFiles *m_library;
    std::function<int()> m_newPecNo;
    std::function<void()> m_step;
    void stepDone()
    {
        if (m_step)
            m_step();
    }
    QString m_error;
    QString m_message;

private:
    TKoExportFile m_file;
};
