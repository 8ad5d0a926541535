/*
 * Coordinates programs on one data folder through flock() on a shared lock file, plus a run folder
 * per object whose "owner" file stays flocked for the object's life. lock opens the lock file and
 * makes the run folder, then polls a non-blocking flock every 50 ms until its deadline. It
 * switches to exclusive when a swap journal is pending, and then cleans up: swap recovery under
 * the exclusive lock, and removal of stale run folders. Each object records its state in its owner
 * file as "program, pid, state". holders reads those lines, and removeStaleRunDirs judges a folder
 * gone by its pid or by an owner file nobody holds.
 */
#include "core/VTDataLock.h"

#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "core/VTFileError.h"
#include "core/VTSwapJournal.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QString sysError(const QString &path, int err)
{
    return VTFileError::describe(path, err);
}

// The process of a run folder's name ("VTRun.123", "VTRun.123-2", "VTRun.123.new"); 0 when not one.
qint64 runPid(const QString &name)
{
    if (!name.startsWith(VTDataLock::runPrefix()))
        return 0;
    QString rest = name.mid(VTDataLock::runPrefix().size());
    // Digits stop at the first non-digit. "VTRun.123-2" gives "123" and so 123, while "VTRun.x"
    // leaves "" and gives 0.
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[^0-9]")));
    if (end >= 0)
        rest.truncate(end);
    return rest.toLongLong();
}

bool processGone(qint64 pid)
{
    // Signal 0 only tests whether the process exists. Only ESRCH counts as gone; EPERM (a process
    // of another user) counts as alive.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// True when the owner file of a run folder is held by a living program.
bool ownerHeld(const QString &runDir, QString *owner = nullptr)
{
    const int fd = ::open(QFile::encodeName(runDir + QStringLiteral("/owner")).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    // flock belongs to the open file description, so a lock held by another open in this same
    // process also blocks this attempt.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (owner) {
        char buf[512];
        // At most 511 bytes are read from the start of the file.
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        *owner = n > 0 ? QString::fromUtf8(buf, n) : QString();
    }
    ::close(fd); // also lets go of the lock just taken, if it was
    return held;
}

void writeLog(const QString &dir, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // markRun false keeps out the Start and End lines. m_dir ends in "/", which the log name is
    // appended to directly.
    VTErr log(dir, false);
    for (const QString &l : lines)
        log.Write(l);
}

} // namespace

// The trailing "/" lets every path below be built by plain concatenation.
VTDataLock::VTDataLock(const QString &dataDir, const QString &program)
    : m_dir(QDir::cleanPath(QDir(dataDir).absolutePath()) + u'/')
    , m_program(program)
{
}

VTDataLock::~VTDataLock()
{
    // The folder is removed while its owner file is still locked; the lock goes only when
    // m_ownerFd is closed. No other program therefore sees an unheld owner in a folder that still
    // exists.
    unlock();
    if (!m_runDir.isEmpty())
        QDir(m_runDir).removeRecursively();
    if (m_ownerFd >= 0)
        ::close(m_ownerFd);
}

bool VTDataLock::makeRunDir()
{
    if (!m_runDir.isEmpty())
        return true;
    // Made under a passing name and renamed once its owner file is held, so nobody ever takes a half-made
    // folder for the folder of a program that is gone.
    const QString base = m_dir + runPrefix() + QString::number(::getpid());
    // Tries "VTRun.<pid>", then "-2" to "-99".
    for (int k = 1; k < 100; ++k) {
        const QString name = k == 1 ? base : base + QStringLiteral("-%1").arg(k);
        if (QFileInfo::exists(name)) {
            // The same pid with a held owner means another VTDataLock of this process owns that
            // name.
            if (ownerHeld(name))
                continue; // another user of the folder in this process
            QStringList log;
            // An unheld owner under our own pid means an earlier process that had the same number.
            // Its folder is stale, since its owner file exists but nobody holds it.
            removeStaleRunDirs(m_dir, &log); // an earlier process of the same number
            writeLog(m_dir, log);
            // The folder may survive when a data file could not be opened; the next suffix is then
            // tried.
            if (QFileInfo::exists(name))
                continue;
        }
        const QString fresh = name + QStringLiteral(".new");
        // Clears a ".new" left by an earlier failed attempt.
        QDir(fresh).removeRecursively();
        if (!QDir().mkdir(fresh)) {
            // If mkdir left errno at 0, EACCES is reported instead.
            m_error = sysError(m_dir, errno ? errno : EACCES);
            return false;
        }
        m_ownerFd = ::open(QFile::encodeName(fresh + QStringLiteral("/owner")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // The owner is locked before the rename. A folder under its final name therefore never
        // shows an unheld owner while this program runs.
        if (m_ownerFd < 0 || ::flock(m_ownerFd, LOCK_EX | LOCK_NB) != 0
            || ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(name).constData()) != 0) {
            m_error = sysError(fresh, errno);
            if (m_ownerFd >= 0)
                ::close(m_ownerFd);
            m_ownerFd = -1;
            QDir(fresh).removeRecursively();
            return false;
        }
        m_runDir = name + u'/';
        // "waiting" runs are not listed by holders.
        writeOwner("waiting");
        return true;
    }
    m_error = QStringLiteral("%1: too many programs of this process on the data folder").arg(QDir::toNativeSeparators(m_dir));
    return false;
}

void VTDataLock::writeOwner(const char *state)
{
    if (m_ownerFd < 0)
        return;
    // Written as "program<TAB>pid<TAB>state", the layout holders splits on tabs.
    const QByteArray text = m_program.toUtf8() + '\t' + QByteArray::number(::getpid()) + '\t' + state + '\n';
    // Truncating first keeps a shorter state from leaving old bytes behind.
    if (::ftruncate(m_ownerFd, 0) == 0 && ::pwrite(m_ownerFd, text.constData(), size_t(text.size()), 0) < 0)
        return;
}

QStringList VTDataLock::holders(const QString &dataDir, qint64 exceptPid)
{
    QStringList out;
    const QDir dir(dataDir);
    const QStringList names = dir.entryList({runPrefix() + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &n : names) {
        const qint64 pid = runPid(n);
        // Skips names without a pid, the given process, and ".new" folders that are still being
        // made.
        if (pid == 0 || pid == exceptPid || n.endsWith(QStringLiteral(".new")))
            continue;
        QString owner;
        // An owner file nobody holds means its program has ended, so that folder is not a holder.
        if (!ownerHeld(dir.filePath(n), &owner))
            continue;
        const QStringList f = owner.trimmed().split(u'\t');
        if (f.value(2) == QStringLiteral("waiting"))
            continue;
        // If the owner text lacks fields, "?" and the pid from the folder name stand in.
        out.append(QStringLiteral("%1 (process %2)").arg(f.value(0, QStringLiteral("?")), f.value(1, QString::number(pid))));
    }
    return out;
}

void VTDataLock::removeStaleRunDirs(const QString &dataDir, QStringList *log)
{
    const QDir dir(dataDir);
    const QStringList names = dir.entryList({runPrefix() + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    bool played = false;
    for (const QString &n : names) {
        const qint64 pid = runPid(n);
        if (pid == 0)
            continue;
        const bool passing = n.endsWith(QStringLiteral(".new"));
        // A folder counts as gone when its process no longer exists, or when it is a finished
        // folder whose owner file exists but is unheld. A live ".new" folder, or one without an
        // owner file, is kept while its process lives.
        const bool gone = processGone(pid) || (!passing && !ownerHeld(dir.filePath(n)) && QFileInfo::exists(dir.filePath(n) + QStringLiteral("/owner")));
        if (!gone)
            continue;
        // A commit the program left half-done is played back while its super-journal is still in the
        // folder: opening each data file for writing and reading it does that.
        if (!played) {
            for (const QString &f : VTDataFolder::dataFiles()) {
                QString err;
                auto con = VTConnection::open(dir.filePath(f), QString(), VTConnection::Options(), &err);
                if (!con) {
                    log->append(QStringLiteral("VTDataLock: %1 kept (%2)").arg(n, err));
                    // If any data file cannot be opened, no further folder is removed, so each
                    // super-journal stays beside its files.
                    return;
                }
            }
            played = true;
        }
        if (QDir(dir.filePath(n)).removeRecursively())
            log->append(QStringLiteral("VTDataLock: the working folder %1 of a program that ended was removed").arg(n));
    }
}

bool VTDataLock::clearUp()
{
    QStringList log;
    QString err;
    bool ok = true;
    // Called only with the exclusive lock held. If the swap cannot be finished, stale folders are
    // kept and the lock is given back by the caller.
    if (VTSwapJournal::pending(m_dir, VTDataFolder::dataFiles()) && !VTSwapJournal::recover(m_dir, VTDataFolder::dataFiles(), &log, &err)) {
        log.append(QStringLiteral("VTDataLock: the interrupted swap could not be finished: ") + err);
        m_error = QStringLiteral("an interrupted restore or compaction could not be finished: ") + err;
        ok = false;
    }
    if (ok)
        removeStaleRunDirs(m_dir, &log);
    writeLog(m_dir, log);
    return ok;
}

bool VTDataLock::lock(Mode mode, int waitMs)
{
    m_error.clear();
    // A different mode on an already open m_fd makes the flock below a conversion of the held
    // lock.
    if (isLocked() && m_mode == mode)
        return true;
    if (m_fd < 0) {
        const QString path = m_dir + lockFileName();
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0) {
            m_error = sysError(path, errno);
            return false;
        }
    }
    // The run folder exists, marked "waiting", before any wait begins, so holders does not list
    // this program while it waits.
    if (!makeRunDir())
        return false;
    const int previous = m_mode;
    // A wait of 0 (and a negative one, clamped) expires at once, so the lock is tried exactly
    // once.
    const QDeadlineTimer deadline(qMax(0, waitMs));
    bool exclusive = mode == Exclusive;
    for (;;) {
        if (::flock(m_fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) {
            // A swap left by a program that died must be finished before anybody reads the files.
            if (!exclusive && VTSwapJournal::pending(m_dir, VTDataFolder::dataFiles())) {
                exclusive = true;
                continue;
            }
            break;
        }
        // Only contention and interruption are retried; any other error ends the attempt with no
        // lock.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = sysError(m_dir + lockFileName(), errno);
            m_mode = -1;
            return false;
        }
        if (deadline.hasExpired()) {
            // A failed change of mode has given up the old one: it is taken again.
            m_mode = -1;
            // Shared is retaken with a blocking call, but only when shared was held before this
            // call.
            if (previous == Shared && ::flock(m_fd, LOCK_SH) == 0)
                m_mode = Shared;
            const QStringList who = holders(m_dir, ::getpid());
            m_error = QStringLiteral("%1: the data folder is in use by %2")
                          .arg(QDir::toNativeSeparators(QDir::cleanPath(m_dir)),
                               who.isEmpty() ? QStringLiteral("another Vortana program") : who.join(QStringLiteral(", ")));
            return false;
        }
        QThread::msleep(50);
    }
    // Shared holders cannot touch the swap journal, so clearUp runs only under the exclusive lock.
    // A shared holder only removes stale run folders.
    const bool ok = exclusive ? clearUp() : true;
    if (!exclusive) {
        QStringList log;
        removeStaleRunDirs(m_dir, &log);
        writeLog(m_dir, log);
    }
    if (!ok) {
        ::flock(m_fd, LOCK_UN);
        m_mode = -1;
        return false;
    }
    // Exclusive was taken only to finish the swap, so the lock is converted back to shared as
    // asked.
    if (exclusive && mode == Shared)
        ::flock(m_fd, LOCK_SH);
    m_mode = mode;
    writeOwner(mode == Exclusive ? "exclusive" : "shared");
    return true;
}

void VTDataLock::unlock()
{
    // Closing the file too means the next lock() opens the lock file again.
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
    m_mode = -1;
    // The owner file stays held, so the run folder is not taken for stale, but "waiting" keeps it
    // out of holders.
    writeOwner("waiting");
}
