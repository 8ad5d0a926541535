/*
 * Turns errno values into "path: cause" messages, putting plain words in front of the system text
 * for disk-space, size, permission and read-only errors. writeWhole writes a file through a hidden
 * temporary copy in the same folder, then renames it over the target. describeUnreadable and
 * describeUnwritable probe the file system, with open() and access(), to find the cause to report.
 */
#include "core/VTFileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString VTFileError::describe(const QString &path, int err)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), cause(err));
}

int VTFileError::openError(const QString &path)
{
    // Returns the errno of a read-only open, or 0 when the file opens.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

QString VTFileError::cause(int err)
{
    const QString system = QString::fromLocal8Bit(strerror(err));
    QString words;
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        words = QStringLiteral("the disk is full");
        break;
    case EFBIG:
        words = QStringLiteral("the file is larger than the disk or the system allows");
        break;
    case EACCES:
    case EPERM:
        words = QStringLiteral("no permission to write or read here");
        break;
    case EROFS:
        words = QStringLiteral("the disk is read-only");
        break;
    default:
        // Other errors get only the system text.
        return system;
    }
    // For example, ENOSPC gives "the disk is full" followed by the system text in parentheses.
    return QStringLiteral("%1 (%2)").arg(words, system);
}

bool VTFileError::writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo fi(path);
    // The temporary copy is a hidden ".name.part" in the target's folder. The rename then stays on
    // one file system and replaces the target in one step.
    const QString tmp = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".part");
    const QByteArray tmpName = QFile::encodeName(tmp);
    const int fd = ::open(tmpName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        // The message is about the file the user asked for, in the folder that refused it.
        *error = describe(path, errno);
        return false;
    }
    qsizetype done = 0;
    int err = 0;
    // Short writes continue from where they stopped, and EINTR is retried.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        done += n;
    }
    // fsync puts the bytes on disk before the name switches, so the target is never replaced by a
    // file that is incomplete.
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    // A close error is kept only when nothing failed earlier.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(tmpName.constData(), QFile::encodeName(path).constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(tmpName.constData());
        *error = describe(path, err);
        return false;
    }
    return true;
}

QString VTFileError::describeUnreadable(const QString &path)
{
    const int err = openError(path);
    // A file that opens but still failed to be read gets the generic wording.
    return err != 0 ? describe(path, err) : QStringLiteral("%1: cannot be read").arg(QDir::toNativeSeparators(path));
}

QString VTFileError::describeUnwritable(const QString &dir, const QStringList &files)
{
    QStringList out;
    const QString folder = QDir(dir).absolutePath() + u'/';
    // Creating or renaming files needs both write and search permission on the folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        out.append(describe(folder, errno));
    for (const QString &f : files) {
        const QString path = folder + f;
        // Files that do not exist yet (ENOENT) are not reported, since writing creates them.
        if (::access(QFile::encodeName(path).constData(), W_OK) != 0 && errno != ENOENT)
            out.append(describe(path, errno));
    }
    // An empty string means no cause was found.
    return out.join(QStringLiteral("; "));
}
