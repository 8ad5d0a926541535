#pragma once

#include "core/VTBackup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Backup, restore and compaction of the data on a PostgreSQL server (conninfo: a libpq connection
// string), with the same backup files as a data folder's: a backup made on the server restores into
// a data folder and the other way round.
//
// A backup copies the data schemas into SQLite files made from the shipped templates (same names and
// tables as a data folder's databases), all read in one snapshot, and packs them with VTBackup.
// A restore checks the whole file and every database in it first (VTBackup::Unpack), then replaces
// the rows of every table in one transaction under the exclusive session lock, so either all of the
// backup is in place or nothing changed. Compaction is the server's VACUUM (ANALYZE) of the data
// tables, under the exclusive lock too. The exclusive lock is refused while any other session is
// connected; the message names them.
class VTServerBackup
{
public:
    [[nodiscard]] static bool CreateBackUp(const QString &conninfo, const QStringList &dataFiles, const QString &path,
                                           const QByteArray &programCode, int major, int minor, int revision,
                                           QString *error, QList<VTBackup::FileRecord> *written = nullptr);

    // workDir: where the backup's databases are unpacked to be checked (this machine's data folder).
    [[nodiscard]] static bool Restore(const QString &conninfo, const QStringList &dataFiles, const QString &path,
                                      const QByteArray &programCode, int major, int minor, const QString &workDir,
                                      QString *error);

    [[nodiscard]] static bool Compact(const QString &conninfo, const QStringList &dataFiles, QString *error);
};
