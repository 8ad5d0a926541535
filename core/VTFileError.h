#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Messages that name the file and the real cause of a failed write or read: a full disk, a missing
// permission, a read-only disk, in words and with the system's own text.
namespace VTFileError {

// "the disk is full (No space left on device)"; the system's text alone for other causes.
QString cause(int err);

// "<path>: " and the cause.
QString describe(const QString &path, int err);

// The system's error of opening the file for reading (errno), 0 when it opens: QFile's own text of a
// failed open keeps no error number.
int openError(const QString &path);

// Why the file cannot be opened for reading ("<path>: no permission to write or read here (Permission
// denied)"), asked of the system again; for a failed QFile::open, whose own text drops the cause's words.
QString describeUnreadable(const QString &path);

// The folder dir and those of its files that this process may not write, each described as above
// ("; " between them); empty when every one is writable. Tells a write that SQLite refused as "readonly"
// which file is to blame.
QString describeUnwritable(const QString &dir, const QStringList &files);

// Writes bytes as the file path: under a temporary name beside it, synced, then renamed, so that a
// failure leaves an earlier file of that name as it was. False with *error from describe().
[[nodiscard]] bool writeWhole(const QString &path, const QByteArray &bytes, QString *error);

} // namespace VTFileError
