#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Exclusive use of a data folder by the process that replaces its database files (the window program
// for its whole run; the command line while it restores or compacts). SQLite guards the rows; this guards
// the files themselves, which must not be swapped under another process's open connections.
class VTDataLock
{
public:
    explicit VTDataLock(const QString &dataDir);
    // Tries for up to waitMs; false when another process holds the folder.
    bool tryLock(int waitMs = 0);
    bool isLocked() const { return m_lock && m_lock->isLocked(); }
    // The process that holds the folder, for the message (0 when unknown).
    qint64 holderPid() const;

    static QString lockFileName() { return QStringLiteral("Vortana.lock"); }

private:
    std::unique_ptr<QLockFile> m_lock;
};
