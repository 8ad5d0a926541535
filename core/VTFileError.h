#pragma once

#include <QByteArray>
#include <QString>

// Messages that name the file and the real cause of a failed write or read: a full disk, a missing
// permission, a read-only disk, in words and with the system's own text.
namespace VTFileError {

// "<path>: the disk is full (No space left on device)"; the system's text alone for other causes.
QString describe(const QString &path, int err);

// Writes bytes as the file path: under a temporary name beside it, synced, then renamed, so that a
// failure leaves an earlier file of that name as it was. False with *error from describe().
[[nodiscard]] bool writeWhole(const QString &path, const QByteArray &bytes, QString *error);

} // namespace VTFileError
