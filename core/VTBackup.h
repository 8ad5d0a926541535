#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Backup, restore and compaction of the data databases.
//
// A backup file (".VTB") is: "VTB", major, minor, revision, two zero bytes, N (int32 LE); N records of
// 296 bytes (file name, 256 bytes NUL-padded; size, int64 LE; MD5 as 32 lowercase hex characters); then
// the N files' contents in the same order.
//
// Restore checks the whole file and every unpacked database (digest, tables, integrity) before anything
// in the data folder changes, then swaps them in through the swap journal (VTSwapJournal): a crash at
// any moment leaves all old or all new databases once the next program has started. Compaction
// rewrites each database with VACUUM INTO and swaps it in the same way once the copy is checked. The
// caller holds the data folder's exclusive lock and has closed its own connections to the data
// databases (they must not be held open while files are swapped). Failures name the file and the
// cause (a full disk, a permission, a damaged backup).
class VTBackup
{
public:
    struct FileRecord
    {
        QString FileName;
        qint64 FileSize = 0;
        QByteArray FileHash; // 32 lowercase hex characters
    };

    struct Header
    {
        QByteArray code;  // three characters
        int major = 0, minor = 0, revision = 0;
        QList<FileRecord> files;
        qint64 dataOffset = 0;
    };

    using Progress = std::function<void()>;

    // Writes a backup of the data databases (dataFiles, in order) of dataDir to path. The file appears
    // under its name only when complete; a failure leaves an earlier file of that name as it was.
    // *written (when given) receives the records of the files packed.
    static bool CreateBackUp(const QString &dataDir, const QStringList &dataFiles, const QString &path,
                             const QByteArray &programCode, int major, int minor, int revision, QString *error,
                             QList<FileRecord> *written = nullptr);

    // Reads and checks a backup file completely (program code, version, names, sizes, digests) without
    // changing anything. *error is the message to show when it is refused.
    // verifyContents false: the layout, names and sizes only.
    static bool Check(const QString &path, const QStringList &dataFiles, const QByteArray &programCode,
                      int major, int minor, Header *header, QString *error, bool verifyContents = true);

    // Checks, unpacks and swaps in the databases of a backup. False with *error and the data folder as it
    // was when anything is wrong.
    static bool Restore(const QString &dataDir, const QStringList &dataFiles, const QString &path,
                        const QByteArray &programCode, int major, int minor, QString *error,
                        const Progress &progress = Progress());

    // Checks a backup and unpacks its databases into toDir, each under its own name with suffix
    // appended, checked one by one (digest, the template's tables and columns, integrity); the data
    // folder's own file stands in for a template that is not installed (referenceDir). False with
    // *error and nothing left behind in toDir when anything is wrong.
    static bool Unpack(const QString &path, const QStringList &dataFiles, const QByteArray &programCode, int major,
                       int minor, const QString &toDir, const QString &suffix, const QString &referenceDir,
                       QString *error, const Progress &progress = Progress());

    // Compacts every data database; a database that fails attempts times stays as it was.
    // Returns the names of the databases that could not be compacted.
    static QStringList CompactDB(const QString &dataDir, const QStringList &dataFiles, int attempts = 3,
                                 const Progress &progress = Progress());

    // The edition names by program code ("VTB": "ヴォルタナ栄養計算編"); empty for an unknown code.
    static QString productName(const QByteArray &code);

    // "ok" when the file passes SQLite's integrity check; otherwise the first complaint.
    static QString integrityCheck(const QString &path);
};
