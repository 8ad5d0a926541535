#include "core/VTSwapJournal.h"

#include "core/VTTestKill.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString slashed(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString sysError(const QString &path, int err)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(strerror(err)));
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    *error = sysError(to, errno);
    return false;
}

bool removeIfThere(const QString &path, QString *error)
{
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    *error = sysError(path, errno);
    return false;
}

// The journal's operation and file names; false when it is not a whole journal.
bool readJournal(const QString &path, QString *operation, QStringList *files)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(f.read(64 * 1024)).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() < 3 || lines.first() != QStringLiteral("VTSWAP 1") || lines.last() != QStringLiteral("end"))
        return false;
    *operation = lines[1];
    *files = lines.mid(2, lines.size() - 3);
    return true;
}

} // namespace

bool VTSwapJournal::syncPath(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = sysError(path, errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        *error = sysError(path, err);
    return ok;
}

bool VTSwapJournal::swap(const QString &dirIn, const QString &operation, const QStringList &files, QString *error,
                         bool *committed)
{
    const QString dir = slashed(dirIn);
    if (committed)
        *committed = false;
    for (const QString &f : files)
        if (!syncPath(dir + f + u'2', error))
            return false;
    VTTestKill::at("swap-prepared");

    // The journal appears under its name only whole: written and synced under a temporary name first.
    const QString journal = dir + fileName();
    const QString tmp = journal + QStringLiteral(".tmp");
    {
        QFile j(tmp);
        if (!j.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(tmp), j.errorString());
            return false;
        }
        const QByteArray text = QStringLiteral("VTSWAP 1\n%1\n%2\nend\n").arg(operation, files.join(u'\n')).toUtf8();
        if (j.write(text) != text.size() || !j.flush() || ::fsync(j.handle()) != 0) {
            *error = sysError(tmp, errno ? errno : EIO);
            j.close();
            QFile::remove(tmp);
            return false;
        }
    }
    if (!renameOver(tmp, journal, error) || !syncPath(dir, error)) {
        QFile::remove(tmp);
        // The journal may be in place without the folder synced: it names complete files, so
        // finishing the swap at the next start is right either way.
        return false;
    }
    if (committed)
        *committed = true;
    VTTestKill::at("swap-journal");
    for (const QString &f : files) {
        // A journal left by a crashed writer of the old file must not be played into the new one.
        if (!removeIfThere(dir + f + QStringLiteral("-journal"), error) || !renameOver(dir + f + u'2', dir + f, error))
            return false;
        VTTestKill::at("swap-rename");
    }
    if (!syncPath(dir, error))
        return false;
    VTTestKill::at("swap-renamed");
    if (!removeIfThere(journal, error))
        return false;
    QString ignored;
    syncPath(dir, &ignored);
    return true;
}

bool VTSwapJournal::pending(const QString &dirIn, const QStringList &dataFiles)
{
    const QString dir = slashed(dirIn);
    if (QFileInfo::exists(dir + fileName()) || QFileInfo::exists(dir + fileName() + QStringLiteral(".tmp")))
        return true;
    for (const QString &f : dataFiles)
        if (QFileInfo::exists(dir + f + u'2') || QFileInfo::exists(dir + f + u'3'))
            return true;
    return false;
}

bool VTSwapJournal::recover(const QString &dirIn, const QStringList &dataFiles, QStringList *done, QString *error)
{
    const QString dir = slashed(dirIn);
    const QString journal = dir + fileName();
    QString operation;
    QStringList files;
    if (readJournal(journal, &operation, &files)) {
        // Forward: every file the journal names was complete before it was written.
        QStringList finished;
        for (const QString &f : std::as_const(files)) {
            if (!dataFiles.contains(f))
                continue; // never a name outside the data databases
            if (!QFileInfo::exists(dir + f + u'2'))
                continue; // renamed before the interruption
            if (!removeIfThere(dir + f + QStringLiteral("-journal"), error) || !renameOver(dir + f + u'2', dir + f, error))
                return false;
            finished.append(f);
        }
        if (!syncPath(dir, error) || !removeIfThere(journal, error))
            return false;
        done->append(QStringLiteral("VTSwapJournal: the interrupted %1 was completed (%2)")
                         .arg(operation, finished.isEmpty() ? QStringLiteral("every file was already in place")
                                                            : finished.join(QStringLiteral(", "))));
    } else if (QFileInfo::exists(journal)) {
        // A journal that is not whole was never the commit point: nothing of it counts.
        if (!removeIfThere(journal, error))
            return false;
        done->append(QStringLiteral("VTSwapJournal: an incomplete swap journal was removed"));
    }
    // Back: new files that never counted, a journal that never reached its name.
    QStringList removed;
    for (const QString &f : dataFiles) {
        if (QFileInfo::exists(dir + f + u'2')) {
            if (!removeIfThere(dir + f + u'2', error))
                return false;
            removed.append(f + u'2');
        }
        // An old copy kept aside by an earlier version of the program: put back if the file itself is
        // missing, dropped if the file is there.
        const QString aside = dir + f + u'3';
        if (QFileInfo::exists(aside)) {
            if (!QFileInfo::exists(dir + f)) {
                if (!renameOver(aside, dir + f, error))
                    return false;
                done->append(QStringLiteral("VTSwapJournal: %1 was put back from %2").arg(f, f + u'3'));
            } else {
                if (!removeIfThere(aside, error))
                    return false;
                removed.append(f + u'3');
            }
        }
    }
    if (QFileInfo::exists(journal + QStringLiteral(".tmp"))) {
        if (!removeIfThere(journal + QStringLiteral(".tmp"), error))
            return false;
        removed.append(fileName() + QStringLiteral(".tmp"));
    }
    if (!removed.isEmpty())
        done->append(QStringLiteral("VTSwapJournal: an interrupted swap was undone (removed %1)").arg(removed.join(QStringLiteral(", "))));
    return syncPath(dir, error);
}
