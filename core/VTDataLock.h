#pragma once

#include <QString>
#include <QStringList>

// The data folder's lock, taken by every program that works on the folder: shared for ordinary work
// (any number of programs at once; SQLite guards the rows), exclusive for what replaces or renumbers
// database files (restore, compaction, the update, the initialisation), which must not happen under
// another program's open connections. The lock is flock() on "Vortana.lock"; the kernel lets it go
// when its process ends however it ends.
//
// Each holder also has a folder of its own in the data folder, "VTRun.<pid>": its main and work
// databases live there (so SQLite's super-journal of a commit over several data files sits beside the
// files it protects and survives a reboot), and its file "owner" (held with flock() for the whole run)
// says which program it is. Taking the lock clears up after programs that are gone: their folders are
// removed once every data file has been opened (which plays back a commit they left half-done), and an
// interrupted restore or compaction is finished or undone (under the exclusive lock).
class VTDataLock
{
public:
    enum Mode { Shared, Exclusive };

    // program: the name shown to whoever waits for the folder ("VTKyo", "vortana compact", ...).
    VTDataLock(const QString &dataDir, const QString &program);
    ~VTDataLock(); // releases the lock and removes the own folder
    VTDataLock(const VTDataLock &) = delete;
    VTDataLock &operator=(const VTDataLock &) = delete;

    // Takes (or changes to) mode, waiting up to waitMs for the programs that hold it. False with
    // lastError() naming them, or the cause when the folder itself cannot be used.
    [[nodiscard]] bool lock(Mode mode, int waitMs = 0);
    void unlock();
    bool isLocked() const { return m_mode >= 0; }
    Mode mode() const { return Mode(m_mode < 0 ? 0 : m_mode); }
    QString lastError() const { return m_error; }

    // The own folder (trailing "/"), made by the first lock(); empty before.
    QString runDir() const { return m_runDir; }

    // The programs that use the folder now, as "VTKyo (process 123)".
    static QStringList holders(const QString &dataDir, qint64 exceptPid = 0);

    static QString lockFileName() { return QStringLiteral("Vortana.lock"); }
    static QString runPrefix() { return QStringLiteral("VTRun."); }
    // Removes the folders of programs that are gone. Each data file is opened first, so that SQLite
    // plays back what such a program left half-committed while its super-journal is still there.
    static void removeStaleRunDirs(const QString &dataDir, QStringList *log);

private:
    bool makeRunDir();
    void writeOwner(const char *state);
    bool clearUp();

    QString m_dir;     // trailing "/"
    QString m_program;
    QString m_runDir;
    QString m_error;
    int m_fd = -1;
    int m_ownerFd = -1;
    int m_mode = -1;
};
