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
        return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), system);
    }
    return QStringLiteral("%1: %2 (%3)").arg(QDir::toNativeSeparators(path), words, system);
}

bool VTFileError::writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo fi(path);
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
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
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
