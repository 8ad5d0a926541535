#include "core/VTBackup.h"

#include "core/Cp932Codec.h"
#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "core/VTFileError.h"
#include "core/VTSwapJournal.h"
#include "core/VTTestKill.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <future>
#include <unistd.h>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kHeaderSize = 12;
constexpr qint64 kRecordSize = 296;
constexpr qint64 kNameSize = 256;
constexpr qint64 kChunk = 1 << 20;

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// A file written through its descriptor, so that a failure is known by its system error (a full disk,
// a file-size limit, a permission) and the message can name the file written and the cause.
class OutFile
{
public:
    explicit OutFile(const QString &path) : m_path(path) {}
    ~OutFile() { close(); }
    bool open()
    {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        return m_fd >= 0 || fail();
    }
    bool write(const QByteArray &bytes, qint64 at = -1)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = at < 0 ? ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done))
                                     : ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(at + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail();
            done += n;
        }
        return true;
    }
    bool seek(qint64 at) { return ::lseek(m_fd, off_t(at), SEEK_SET) >= 0 || fail(); }
    bool syncAndClose()
    {
        const bool ok = ::fsync(m_fd) == 0 || fail();
        const int fd = m_fd;
        m_fd = -1;
        return (::close(fd) == 0 || fail()) && ok;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // The message of the failure: names the file as shown (default: the file itself).
    QString error(const QString &shown = QString()) const { return VTFileError::describe(shown.isEmpty() ? m_path : shown, m_errno); }

private:
    bool fail()
    {
        m_errno = errno ? errno : EIO;
        return false;
    }
    QString m_path;
    int m_fd = -1;
    int m_errno = 0;
};

// Copies size bytes from in to out (when given) while hashing them. *outFailed tells a failure of
// the writing side (its message is out's) from a short input.
bool copyHashed(QIODevice &in, OutFile *out, qint64 size, QCryptographicHash &hash, QString *error, bool *outFailed = nullptr)
{
    QByteArray buf;
    qint64 left = size;
    while (left > 0) {
        buf = in.read(qMin(left, kChunk));
        if (buf.isEmpty()) {
            *error = QStringLiteral("the file ends before its data");
            return false;
        }
        hash.addData(buf);
        if (out && !out->write(buf)) {
            if (outFailed)
                *outFailed = true;
            return false;
        }
        left -= buf.size();
    }
    return true;
}

const QString kNewLine = QStringLiteral("\r");

// True when copy opens as a database with the same schema as original.
bool sameSchema(const QString &original, const QString &copy)
{
    auto schema = [](const QString &path) {
        VTConnection::Options ro;
        ro.readOnly = true;
        QString err;
        auto c = VTConnection::open(path, QString(), ro, &err);
        if (!c)
            return QStringList();
        QSqlQuery q(c->db());
        QStringList out;
        if (q.exec(QStringLiteral("SELECT type || name || coalesce(sql, '') FROM sqlite_master ORDER BY name")))
            while (q.next())
                out.append(q.value(0).toString());
        return out;
    };
    const QStringList a = schema(original);
    return !a.isEmpty() && a == schema(copy);
}

// The tables and their columns of a database, by lower-case name; empty when it cannot be read.
QMap<QString, QStringList> tableColumns(const QString &path, QString *error)
{
    QMap<QString, QStringList> out;
    VTConnection::Options ro;
    ro.readOnly = true;
    auto c = VTConnection::open(path, QString(), ro, error);
    if (!c)
        return out;
    QSqlQuery q(c->db());
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
        *error = q.lastError().text();
        return out;
    }
    QStringList tables;
    while (q.next())
        tables.append(q.value(0).toString());
    q.finish();
    for (const QString &t : std::as_const(tables)) {
        QSqlQuery cols(c->db());
        cols.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        cols.addBindValue(t);
        QStringList names;
        if (cols.exec())
            while (cols.next())
                names.append(cols.value(0).toString().toLower());
        out.insert(t.toLower(), names);
    }
    return out;
}

// Empty when candidate holds every table of reference with every one of its columns; otherwise what
// is missing. A database of another kind passes SQLite's own checks and the digest of its backup, so
// its tables are what tells it apart.
QString schemaShortfall(const QString &reference, const QString &candidate, const QString &name)
{
    QString err;
    const QMap<QString, QStringList> want = tableColumns(reference, &err);
    if (want.isEmpty())
        return QStringLiteral("%1: no template to check it against (%2)").arg(name, err);
    const QMap<QString, QStringList> have = tableColumns(candidate, &err);
    for (auto t = want.cbegin(); t != want.cend(); ++t) {
        const auto found = have.constFind(t.key());
        if (found == have.cend())
            return QStringLiteral("%1 is not a database of this program (no table %2)").arg(name, t.key());
        for (const QString &col : t.value())
            if (!found->contains(col))
                return QStringLiteral("%1 is not a database of this program (table %2 has no column %3)")
                    .arg(name, t.key(), col);
    }
    return QString();
}

bool isHexDigest(const QByteArray &h)
{
    if (h.size() != 32)
        return false;
    for (char c : h)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

} // namespace

QString VTBackup::productName(const QByteArray &code)
{
    if (code == "VTB")
        return QStringLiteral("ヴォルタナ栄養計算編");
    if (code == "VTA")
        return QStringLiteral("ヴォルタナ栄養指導編");
    if (code == "VTC")
        return QStringLiteral("ヴォルタナ給食管理編");
    if (code == "VTD")
        return QStringLiteral("ヴォルタナ個人栄養編");
    return QString();
}

QString VTBackup::integrityCheck(const QString &path)
{
    VTConnection::Options ro;
    ro.readOnly = true;
    QString err;
    auto con = VTConnection::open(path, QString(), ro, &err);
    if (!con)
        return err;
    QSqlQuery q(con->db());
    // The check visits every index entry of a table in table order, so with the default page cache
    // a large file is read from disk many times over: the pages are mapped, and what is not mapped
    // is kept, for this connection only.
    (void)q.exec(QStringLiteral("PRAGMA cache_size = -65536"));
    (void)q.exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
        return q.lastError().text();
    return q.value(0).toString();
}

bool VTBackup::CreateBackUp(const QString &dataDir, const QStringList &dataFiles, const QString &path,
                            const QByteArray &programCode, int major, int minor, int revision, QString *error,
                            QList<FileRecord> *written)
{
    // ".VTB" alone would be a hidden file nobody asked for.
    if (QFileInfo(path).completeBaseName().trimmed().isEmpty()) {
        *error = QStringLiteral("%1: the backup needs a file name").arg(native(path));
        return false;
    }
    const QString dir = QDir(dataDir).absolutePath() + u'/';
    // Left over from an interrupted backup of an earlier version of the program.
    QFile::remove(dir + QStringLiteral("BKData.tmp"));

    // A read transaction on every database at once: no writer can commit while the files are copied,
    // so the backup is one consistent state of all of them.
    std::vector<std::unique_ptr<VTConnection>> readers;
    for (const QString &f : dataFiles) {
        VTConnection::Options ro;
        ro.readOnly = true;
        QString err;
        auto c = VTConnection::open(dir + f, QString(), ro, &err);
        if (!c || !c->BeginTrans() || !c->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), &err)) {
            *error = err.isEmpty() ? QStringLiteral("%1: cannot be read").arg(native(dir + f)) : err;
            VTErr::log(QStringLiteral("AddFiletoBK Exception : ") + *error);
            return false;
        }
        readers.push_back(std::move(c));
    }

    // One pass over each file: its bytes are hashed as they are copied behind the header, and the header
    // with the records is written last, once every digest is known. The file is written under a
    // temporary name and appears under its own only when complete and synced, so a failure leaves an
    // earlier file of that name as it was.
    const QFileInfo target(path);
    const QString part = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    OutFile out(part);
    auto outFailed = [&]() {
        *error = out.error(path);
        VTErr::log(QStringLiteral("CreateBackUp Exception : ") + *error);
        out.close();
        QFile::remove(part);
        return false;
    };
    const qint64 dataOffset = kHeaderSize + kRecordSize * qint64(dataFiles.size());
    if (!out.open() || !out.seek(dataOffset))
        return outFailed();
    QList<FileRecord> records;
    for (const QString &f : dataFiles) {
        QFile in(dir + f);
        QCryptographicHash md5(QCryptographicHash::Md5);
        QString err;
        FileRecord r;
        r.FileName = f;
        const bool opened = in.open(QIODevice::ReadOnly);
        r.FileSize = opened ? in.size() : 0;
        bool writeFailed = false;
        if (!opened || !copyHashed(in, &out, r.FileSize, md5, &err, &writeFailed)) {
            if (writeFailed)
                return outFailed();
            *error = !err.isEmpty() ? QStringLiteral("%1: %2").arg(native(dir + f), err)
                                    : VTFileError::describeUnreadable(dir + f);
            VTErr::log(QStringLiteral("AddFiletoBK Exception : ") + *error);
            out.close();
            QFile::remove(part);
            return false;
        }
        r.FileHash = md5.result().toHex();
        records.append(r);
    }
    QByteArray head(kHeaderSize, '\0');
    memcpy(head.data(), programCode.left(3).constData(), size_t(qMin<qsizetype>(3, programCode.size())));
    head[3] = char(major);
    head[4] = char(minor);
    head[5] = char(revision);
    qToLittleEndian<qint32>(qint32(records.size()), head.data() + 8);
    for (const FileRecord &r : std::as_const(records)) {
        QByteArray rec(kRecordSize, '\0');
        const QByteArray name = Cp932Codec::encode(r.FileName);
        memcpy(rec.data(), name.constData(), size_t(qMin<qsizetype>(kNameSize - 1, name.size())));
        qToLittleEndian<qint64>(r.FileSize, rec.data() + kNameSize);
        memcpy(rec.data() + kNameSize + 8, r.FileHash.constData(), 32);
        head.append(rec);
    }
    if (!out.write(head, 0) || !out.syncAndClose())
        return outFailed();
    readers.clear();
    if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = VTFileError::describe(path, errno);
        VTErr::log(QStringLiteral("CreateBackUp Exception : ") + *error);
        QFile::remove(part);
        return false;
    }
    if (written)
        *written = records;
    return true;
}

bool VTBackup::Check(const QString &path, const QStringList &dataFiles, const QByteArray &programCode, int major,
                     int minor, Header *header, QString *error, bool verifyContents)
{
    const QString ownName = productName(programCode);
    const QString notOurs = QStringLiteral("このファイルは「") + ownName + QStringLiteral("」の") + kNewLine
                            + QStringLiteral("バックアップファイルではありません。");
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = VTFileError::describeUnreadable(path);
        return false;
    }
    const qint64 total = in.size();
    const QByteArray head = in.read(kHeaderSize);
    if (head.size() < kHeaderSize) {
        // Our program code followed by too little is a backup cut short, not somebody else's file.
        *error = head.size() >= 3 && head.startsWith(programCode.left(3))
                     ? QStringLiteral("%1: the file is damaged or incomplete").arg(native(path))
                     : notOurs;
        return false;
    }
    Header h;
    h.code = head.left(3);
    h.major = uchar(head[3]);
    h.minor = uchar(head[4]);
    h.revision = uchar(head[5]);
    if (h.code != programCode.left(3)) {
        const QString theirs = productName(h.code);
        *error = theirs.isEmpty() ? notOurs
                                  : QStringLiteral("このファイルは「") + theirs + QStringLiteral("」のバックアップファイルです。")
                                        + kNewLine + QStringLiteral("本ソフトウェア「") + ownName
                                        + QStringLiteral("」へ読み込む事は出来ません。");
        return false;
    }
    if (h.major != major || h.minor != minor) {
        *error = QStringLiteral("このファイルはバージョン%1.%2.%3のバックアップファイルです。").arg(h.major).arg(h.minor).arg(h.revision)
                 + kNewLine + QStringLiteral("本バージョンでは読み込むことが出来ません。");
        return false;
    }
    const qint32 n = qFromLittleEndian<qint32>(head.constData() + 8);
    // The file must hold exactly the data databases of this program, each once.
    if (n != dataFiles.size()) {
        *error = notOurs;
        return false;
    }
    const QString damaged = QStringLiteral("%1: the file is damaged or incomplete").arg(native(path));
    if (kHeaderSize + qint64(n) * kRecordSize > total) {
        *error = damaged;
        return false;
    }
    qint64 sum = 0;
    QStringList seen;
    for (qint32 i = 0; i < n; ++i) {
        const QByteArray rec = in.read(kRecordSize);
        if (rec.size() != kRecordSize) {
            *error = notOurs;
            return false;
        }
        const qsizetype nul = rec.indexOf('\0');
        if (nul < 0 || nul >= kNameSize) {
            *error = notOurs;
            return false;
        }
        FileRecord r;
        r.FileName = Cp932Codec::decode(QByteArrayView(rec.constData(), nul));
        r.FileSize = qFromLittleEndian<qint64>(rec.constData() + kNameSize);
        r.FileHash = rec.mid(kNameSize + 8, 32);
        if (!dataFiles.contains(r.FileName) || seen.contains(r.FileName) || r.FileSize < 0
            || r.FileSize > total || !isHexDigest(r.FileHash)) {
            *error = notOurs;
            return false;
        }
        seen.append(r.FileName);
        sum += r.FileSize;
        h.files.append(r);
    }
    h.dataOffset = kHeaderSize + qint64(n) * kRecordSize;
    if (sum != total - h.dataOffset) {
        *error = damaged;
        return false;
    }
    for (const FileRecord &r : std::as_const(h.files)) {
        if (!verifyContents)
            break;
        QCryptographicHash md5(QCryptographicHash::Md5);
        QString err;
        if (!copyHashed(in, nullptr, r.FileSize, md5, &err) || md5.result().toHex() != r.FileHash.toLower()) {
            *error = QStringLiteral("%1: the file is damaged (%2 does not match its checksum)").arg(native(path), r.FileName);
            return false;
        }
    }
    if (header)
        *header = h;
    return true;
}

bool VTBackup::Unpack(const QString &path, const QStringList &dataFiles, const QByteArray &programCode, int major,
                      int minor, const QString &toDir, const QString &suffix, const QString &referenceDir,
                      QString *error, const Progress &progress)
{
    Header h;
    // Layout, names and sizes first; the digests are checked while unpacking.
    if (!Check(path, dataFiles, programCode, major, minor, &h, error, false))
        return false;
    if (progress)
        progress();
    const QString dir = QDir(toDir).absolutePath() + u'/';
    const QString refDir = QDir(referenceDir).absolutePath() + u'/';
    auto removeUnpacked = [&]() {
        for (const QString &f : dataFiles)
            QFile::remove(dir + f + suffix);
    };

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !in.seek(h.dataOffset)) {
        *error = in.isOpen() ? QStringLiteral("%1: %2").arg(native(path), in.errorString()) : VTFileError::describeUnreadable(path);
        return false;
    }
    for (const FileRecord &r : std::as_const(h.files)) {
        OutFile out(dir + r.FileName + suffix);
        QCryptographicHash md5(QCryptographicHash::Md5);
        QString err;
        bool writeFailed = false;
        if (!out.open() || !copyHashed(in, &out, r.FileSize, md5, &err, &writeFailed) || !out.syncAndClose()) {
            // A failure to write is the data folder's (full, read-only); a short read is the backup's.
            *error = err.isEmpty() || writeFailed ? out.error() : QStringLiteral("%1: %2").arg(native(path), err);
            VTErr::log(QStringLiteral("TfrmBackUp.Restore-") + *error);
            out.close();
            removeUnpacked();
            return false;
        }
        if (md5.result().toHex() != r.FileHash.toLower()) {
            *error = QStringLiteral("%1: the file is damaged (%2 does not match its checksum)").arg(native(path), r.FileName);
            removeUnpacked();
            return false;
        }
    }
    // Each database must be of the kind its name says: the shipped template's tables and columns (the
    // data folder's own file where no template is installed).
    const QString templates = VTDataFolder::templateDir();
    for (const FileRecord &r : std::as_const(h.files)) {
        const QString reference = !templates.isEmpty() && QFileInfo::exists(templates + u'/' + r.FileName)
                                      ? templates + u'/' + r.FileName
                                      : refDir + r.FileName;
        const QString shortfall = schemaShortfall(reference, dir + r.FileName + suffix, r.FileName);
        if (!shortfall.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(native(path), shortfall);
            removeUnpacked();
            return false;
        }
    }
    if (progress)
        progress();

    // The full integrity check of every unpacked database, side by side (the files are independent).
    std::vector<std::future<QString>> checks;
    for (const QString &f : dataFiles)
        checks.push_back(std::async(std::launch::async, [p = dir + f + suffix]() { return integrityCheck(p); }));
    QString firstComplaint;
    for (qsizetype i = 0; i < qsizetype(checks.size()); ++i) {
        const QString ok = checks[size_t(i)].get();
        if (ok != QStringLiteral("ok") && firstComplaint.isEmpty())
            firstComplaint = QStringLiteral("%1: the file is damaged (%2: %3)").arg(native(path), dataFiles[i], ok);
    }
    if (!firstComplaint.isEmpty()) {
        *error = firstComplaint;
        removeUnpacked();
        return false;
    }
    return true;
}

bool VTBackup::Restore(const QString &dataDir, const QStringList &dataFiles, const QString &path,
                       const QByteArray &programCode, int major, int minor, QString *error, const Progress &progress)
{
    const QString dir = QDir(dataDir).absolutePath() + u'/';
    auto removeUnpacked = [&]() {
        for (const QString &f : dataFiles)
            QFile::remove(dir + f + u'2');
    };
    // Unpacked beside the databases as D + "2", and checked before anything in the data folder changes.
    if (!Unpack(path, dataFiles, programCode, major, minor, dataDir, QStringLiteral("2"), dataDir, error, progress))
        return false;
    VTTestKill::at("swap-unpacked");
    // From the journal on, the restore completes even if this process dies: the next start finishes it.
    bool committed = false;
    if (!VTSwapJournal::swap(dir, QStringLiteral("restore"), dataFiles, error, &committed)) {
        VTErr::log(QStringLiteral("TfrmBackUp.Restore-") + *error);
        if (!committed)
            removeUnpacked();
        else
            *error += QStringLiteral(" (the restore is finished at the next start)");
        return false;
    }
    if (progress)
        progress();
    return true;
}

QStringList VTBackup::CompactDB(const QString &dataDir, const QStringList &dataFiles, int attempts, const Progress &progress)
{
    const QString dir = QDir(dataDir).absolutePath() + u'/';
    QStringList failed;
    for (const QString &f : dataFiles) {
        const QString s = dir + f;
        bool done = false;
        for (int attempt = 0; attempt < attempts && !done; ++attempt) {
            QFile::remove(s + u'2');
            QString err;
            {
                auto con = VTConnection::open(s, QString(), VTConnection::Options(), &err);
                if (!con)
                    break; // a missing or foreign file is not ours to rewrite
                QSqlQuery q(con->db());
                q.prepare(QStringLiteral("VACUUM INTO ?"));
                q.addBindValue(s + u'2');
                if (!q.exec()) {
                    err = q.lastError().text();
                    VTErr::log(QStringLiteral("CompactDB Exception : ") + f + QStringLiteral(" ") + err);
                    continue;
                }
            }
            // VACUUM INTO reports its own write errors; the copy must still open as the same database.
            if (!sameSchema(s, s + u'2'))
                continue;
            bool committed = false;
            if (!VTSwapJournal::swap(dir, QStringLiteral("compaction"), {f}, &err, &committed)) {
                VTErr::log(QStringLiteral("CompactDB Exception : ") + err);
                if (committed)
                    return failed << f; // the next start finishes the swap; nothing more is touched now
                continue;
            }
            done = true;
        }
        QFile::remove(s + u'2');
        if (!done) {
            failed.append(f);
            VTErr::log(QStringLiteral("CompactDB Exception : ") + f);
        }
        if (progress)
            progress();
    }
    return failed;
}
