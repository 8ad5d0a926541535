#include "core/VTDataLock.h"

VTDataLock::VTDataLock(const QString &dataDir)
    : m_lock(std::make_unique<QLockFile>(dataDir + u'/' + lockFileName()))
{
    // A lock left by a process that no longer runs is taken over at once.
    m_lock->setStaleLockTime(0);
}

bool VTDataLock::tryLock(int waitMs)
{
    return m_lock->tryLock(waitMs);
}

qint64 VTDataLock::holderPid() const
{
    qint64 pid = 0;
    QString host, app;
    if (m_lock->getLockInfo(&pid, &host, &app))
        return pid;
    return 0;
}
