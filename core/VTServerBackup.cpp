/*
 * Moves the program's data between a server and the SQLite database files that a backup holds.
 * CreateBackUp fills fresh copies of the templates from one read-only snapshot inside a temporary
 * folder beside the target, then hands that folder to VTBackup::CreateBackUp to pack. Restore
 * unpacks and checks the backup into a temporary folder before touching the server. Under an
 * exclusive session lock, it then replaces the rows of every schema and resets the sequences in
 * one transaction. Compact runs VACUUM ANALYZE on the data schemas' tables alone. Failures come
 * back in *error, mostly prefixed with the server or file path concerned.
 */
#include "core/VTServerBackup.h"

#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "core/VTServerData.h"
#include "core/VTSqlDialect.h"
#include "core/VTTestKill.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// Server to file: every row of the schema's tables, in the order the server keeps them.
bool copyToFile(VTConnection &server, const QString &schema, VTConnection &file, QString *error)
{
    // Each plan pairs serverColumns and fileColumns by position. The read below selects the first
    // list, and the insert binds into the second.
    QList<VTServerData::TablePlan> plans;
    if (!VTServerData::planTables(server, schema, file, &plans, error))
        return false;
    for (const VTServerData::TablePlan &p : std::as_const(plans)) {
        // Empties the template's table first, so that the file holds only the server's rows.
        if (!file.exec(QStringLiteral("DELETE FROM \"%1\"").arg(p.table), error))
            return false;
        QSqlQuery read(server.db());
        // Forward only, so Qt does not keep every row read; a table is streamed rather than held
        // in memory.
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY ctid")
                           .arg(p.serverColumns.join(QStringLiteral(", ")), schema, p.table))) {
            *error = QStringLiteral("%1.%2: %3").arg(schema, p.table, read.lastError().text());
            return false;
        }
        QSqlQuery ins(file.db());
        const QStringList marks(p.fileColumns.size(), QStringLiteral("?"));
        if (!ins.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                             .arg(p.table, p.fileColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
            *error = ins.lastError().text();
            return false;
        }
        const int n = int(p.fileColumns.size());
        // Each server row is bound into the insert by column position, then executed. A single
        // failed insert stops the whole copy.
        while (read.next()) {
            for (int i = 0; i < n; ++i)
                ins.bindValue(i, read.value(i));
            if (!ins.exec()) {
                *error = QStringLiteral("%1 (%2): %3").arg(native(file.path()), p.table, ins.lastError().text());
                return false;
            }
        }
        // next() also returns false when fetching a row fails, so the error has to be checked
        // separately from the loop's end.
        if (read.lastError().isValid()) {
            *error = QStringLiteral("%1.%2: %3").arg(schema, p.table, read.lastError().text());
            return false;
        }
    }
    return true;
}

// After rows were replaced, every sequence of the data schemas is set past the numbers now in use:
// one that fills a column, past that column's highest value; one of the ingredient master's that no
// column owns (record numbers), past the master's highest record number. A sequence never goes back
// (it is not rolled back with the transaction, and a number handed out before must not come again).
bool resetSequences(VTConnection &server, QString *error)
{
    // Exactly four schemas are bound. value() gives an empty string for any missing one, and that
    // matches no schema.
    const QStringList schemas = VTConnection::serverSchemas();
    QSqlQuery q(server.db());
    // pg_depend rows of type 'a' or 'i' tie a sequence to the column it fills. A sequence with no
    // such row keeps NULL table and column names, which read as empty below.
    q.prepare(QStringLiteral(
        "SELECT n.nspname, s.relname, t.relname, a.attname FROM pg_class s "
        "JOIN pg_namespace n ON n.oid = s.relnamespace "
        "LEFT JOIN pg_depend d ON d.classid = 'pg_class'::regclass AND d.objid = s.oid "
        "AND d.refclassid = 'pg_class'::regclass AND d.deptype IN ('a', 'i') "
        "LEFT JOIN pg_class t ON t.oid = d.refobjid "
        "LEFT JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
        "WHERE s.relkind = 'S' AND n.nspname IN (?, ?, ?, ?) ORDER BY 1, 2"));
    for (int i = 0; i < 4; ++i)
        q.addBindValue(schemas.value(i));
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    struct Seq { QString schema, name, table, column; };
    QList<Seq> sequences;
    while (q.next())
        sequences.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    // Frees the result before other statements run on the same connection.
    q.finish();
    const QString master = VTConnection::schemaNameFor(QStringLiteral("ZMSTF.mdb")).toLower();
    // Taken by value, because table and column are filled in for the master's sequence.
    for (Seq s : std::as_const(sequences)) {
        if (s.table.isEmpty()) {
            if (s.schema != master)
                continue; // not one the program knows the meaning of
            s.table = QStringLiteral("zmst");
            s.column = QStringLiteral("pecno");
        }
        for (const QString &id : {s.schema, s.name, s.table, s.column}) {
            // These names are pasted into the SQL text below, so each one must be a plain
            // identifier.
            if (!VTSqlDialect::isPlainIdentifier(id)) {
                *error = QStringLiteral("%1.%2: not a sequence of this program").arg(s.schema, s.name);
                return false;
            }
        }
        const QString seq = s.schema + u'.' + s.name;
        QSqlQuery set(server.db());
        // With is_called false, the next nextval returns exactly the value set. For example,
        // max(pecno) 120 and a last value of 150 set 151, and the next number is 151. An empty
        // table whose sequence was never used gets 1.
        set.prepare(QStringLiteral("SELECT setval(?::regclass, greatest(coalesce((SELECT max(%1) FROM %2.%3), 0), "
                                   "coalesce(pg_sequence_last_value(?::regclass), 0), 0) + 1, false)")
                        .arg(s.column, s.schema, s.table));
        set.addBindValue(seq);
        set.addBindValue(seq);
        if (!set.exec()) {
            *error = seq + QStringLiteral(": ") + set.lastError().text();
            return false;
        }
    }
    return true;
}

} // namespace

bool VTServerBackup::CreateBackUp(const QString &conninfo, const QStringList &dataFiles, const QString &path,
                                  const QByteArray &programCode, int major, int minor, int revision, QString *error,
                                  QList<VTBackup::FileRecord> *written)
{
    const QFileInfo target(path);
    // A target such as "/backups/.zip" has an empty complete base name and is refused here.
    if (target.completeBaseName().trimmed().isEmpty()) {
        *error = QStringLiteral("%1: the backup needs a file name").arg(native(path));
        return false;
    }
    const QString templates = VTDataFolder::templateDir();
    if (templates.isEmpty()) {
        *error = QStringLiteral("the database templates are not installed");
        return false;
    }
    // The copies are made beside the backup: the same disk, and nothing of them stays behind.
    QTemporaryDir work(target.absolutePath() + QStringLiteral("/.vtbackup-XXXXXX"));
    if (!work.isValid()) {
        *error = QStringLiteral("%1: %2").arg(native(target.absolutePath()), work.errorString());
        return false;
    }
    VTConnection::Options ro;
    ro.readOnly = true;
    auto server = VTConnection::openServer(conninfo, ro, error);
    if (!server)
        return false;
    // One snapshot for every schema: the backup is one state of the data even while others write.
    if (!server->exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), error)) {
        *error = QStringLiteral("%1: %2").arg(server->path(), *error);
        return false;
    }
    for (const QString &f : dataFiles) {
        const QString copy = work.path() + u'/' + f;
        // Starting from the template gives each file its expected tables. QFile::copy does not
        // overwrite, so a name listed twice in dataFiles fails here.
        if (!QFile::copy(templates + u'/' + f, copy)) {
            *error = QStringLiteral("%1: the template cannot be copied to %2").arg(native(templates + u'/' + f), native(copy));
            return false;
        }
        // The copy keeps the template's permissions, which may not allow writing. Owner write is
        // added so that the rows can go in.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFile::WriteOwner | QFile::ReadOwner);
        auto file = VTConnection::open(copy, QString(), VTConnection::Options(), error);
        if (!file)
            return false;
        (void)file->exec(QStringLiteral("PRAGMA synchronous=OFF")); // a scratch copy: packed and checked later
        const QString schema = VTConnection::schemaNameFor(f).toLower();
        // BeginTrans and CommitTrans leave *error empty when they fail. The database's last error
        // then supplies the text.
        if (!file->BeginTrans() || !copyToFile(*server, schema, *file, error) || !file->CommitTrans()) {
            if (error->isEmpty())
                *error = QStringLiteral("%1: %2").arg(native(copy), file->db().lastError().text());
            VTErr::log(QStringLiteral("CreateBackUp Exception : ") + *error);
            return false;
        }
        VTTestKill::at("backup-file-copied");
    }
    (void)server->exec(QStringLiteral("COMMIT"));
    server.reset();
    return VTBackup::CreateBackUp(work.path(), dataFiles, path, programCode, major, minor, revision, error, written);
}

bool VTServerBackup::Restore(const QString &conninfo, const QStringList &dataFiles, const QString &path,
                             const QByteArray &programCode, int major, int minor, const QString &workDir, QString *error)
{
    const QString templates = VTDataFolder::templateDir();
    if (templates.isEmpty()) {
        *error = QStringLiteral("the database templates are not installed");
        return false;
    }
    VTConnection::Options exclusive;
    // The exclusive lock keeps other sessions from working on the data while its rows are
    // replaced.
    exclusive.sessionLock = VTConnection::Options::Lock::Exclusive;
    auto server = VTConnection::openServer(conninfo, exclusive, error);
    if (!server)
        return false;
    QTemporaryDir work(QDir(workDir).absolutePath() + QStringLiteral("/.vtrestore-XXXXXX"));
    if (!work.isValid()) {
        *error = QStringLiteral("%1: %2").arg(native(workDir), work.errorString());
        return false;
    }
    // The whole file and every database in it are checked before the server is touched.
    if (!VTBackup::Unpack(path, dataFiles, programCode, major, minor, work.path(), QString(), templates, error))
        return false;
    // One transaction for every file: a failure in any schema rolls back all of them, and the
    // server keeps its earlier data.
    if (!server->BeginTrans()) {
        *error = QStringLiteral("%1: %2").arg(server->path(), server->db().lastError().text());
        return false;
    }
    for (const QString &f : dataFiles) {
        VTConnection::Options ro;
        ro.readOnly = true;
        auto file = VTConnection::open(work.path() + u'/' + f, QString(), ro, error);
        if (!file || !VTServerData::copyIntoServer(*file, *server, VTConnection::schemaNameFor(f).toLower(), error)) {
            server->RollbackTrans();
            VTErr::log(QStringLiteral("TfrmBackUp.Restore-") + *error);
            return false;
        }
    }
    // Sequences are reset inside the same transaction, after all rows are in, so the new numbers
    // start past the restored rows.
    if (!resetSequences(*server, error) || !server->CommitTrans()) {
        // CommitTrans leaves *error empty, so the database's last error supplies the text.
        if (error->isEmpty())
            *error = server->db().lastError().text();
        *error = QStringLiteral("%1: %2").arg(server->path(), *error);
        server->RollbackTrans();
        VTErr::log(QStringLiteral("TfrmBackUp.Restore-") + *error);
        return false;
    }
    return true;
}

bool VTServerBackup::Compact(const QString &conninfo, const QStringList &dataFiles, QString *error)
{
    VTConnection::Options exclusive;
    exclusive.sessionLock = VTConnection::Options::Lock::Exclusive;
    auto server = VTConnection::openServer(conninfo, exclusive, error);
    if (!server)
        return false;
    // The data tables only: the rest of the database may belong to others.
    QStringList tables;
    // Tables whose names are not plain identifiers are left out, because each name is pasted into
    // the VACUUM text as schema."table".
    for (const QString &f : dataFiles) {
        const QString schema = VTConnection::schemaNameFor(f).toLower();
        QString err;
        for (const QString &t : VTSqlDialect::tablesOf(server->db(), schema, &err)) {
            if (VTSqlDialect::isPlainIdentifier(t))
                tables.append(schema + QStringLiteral(".\"") + t + u'"');
        }
        if (!err.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(server->path(), err);
            return false;
        }
    }
    // No table found in any data schema means the server holds none of this program's data.
    if (tables.isEmpty()) {
        *error = QStringLiteral("%1 holds no data of this program; run 'vortana --server ... init'").arg(server->path());
        return false;
    }
    // VACUUM runs outside a transaction; the connection is in autocommit here.
    if (!server->exec(QStringLiteral("VACUUM (ANALYZE) ") + tables.join(QStringLiteral(", ")), error)) {
        *error = QStringLiteral("%1: %2").arg(server->path(), *error);
        VTErr::log(QStringLiteral("CompactDB Exception : ") + *error);
        return false;
    }
    return true;
}
