/*
 * Opens and drives two kinds of database connection. One is a local SQLite file, with its linked
 * data files attached and the program's views created. The other is a PostgreSQL server reached
 * through a libpq connection string, with the data schemas on the search path and a session-level
 * advisory lock held for its life. Each open connection registers itself by its Qt connection name
 * in a table guarded by a mutex. Code holding only a QSqlDatabase can then find its VTConnection,
 * and VTKeptQuery can hand prepared SQLite statements back to it for reuse. BeginTrans,
 * CommitTrans and RollbackTrans keep the in-transaction flag that execTolerated, ReadTogether and
 * the destructor consult. The default lock mode and the session name are process-wide and are read
 * while openServer runs, so they must be set before it.
 */
#include "core/VTConnection.h"

#include "core/VTDataFolder.h"
#include "core/VTServerViews.h"
#include "core/VTSqlDialect.h"
#include "core/VTTestKill.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSysInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>

#include <algorithm>

namespace {

// Every Qt connection needs a name unique in the process. The atomic counter gives "vt-1", "vt-2"
// and so on, even when threads open connections at the same time.
QString uniqueConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("vt-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// Embedded quotes are doubled, so a name such as a"b becomes "a""b" and cannot end the identifier
// early.
QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

bool isPlainIdentifier(const QString &name)
{
    return VTSqlDialect::isPlainIdentifier(name);
}

// A value of a libpq connection string, quoted as libpq reads it back.
QString conninfoValue(const QString &value)
{
    // Backslashes are escaped before quotes, so the backslash added in front of a quote is not
    // escaped again. O'Neil becomes 'O\'Neil'.
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

// The parsed keywords of a connection string that carry a value, in libpq's order.
bool parseConninfo(const QString &conninfo, QList<QPair<QString, QString>> *options, QString *error)
{
    char *message = nullptr;
    PQconninfoOption *parsed = PQconninfoParse(conninfo.toUtf8().constData(), &message);
    if (!parsed) {
        // libpq's message quotes no values; it names the keyword or the syntax fault.
        *error = QStringLiteral("the server connection string cannot be read: %1")
                     .arg(message ? QString::fromUtf8(message).trimmed() : QStringLiteral("out of memory"));
        PQfreemem(message);
        return false;
    }
    // The option array ends at a null keyword. Keywords without a value are dropped, so only what
    // the string set is checked or passed on.
    for (PQconninfoOption *o = parsed; o->keyword; ++o) {
        if (o->val && *o->val)
            options->append({QString::fromUtf8(o->keyword), QString::fromUtf8(o->val)});
    }
    PQconninfoFree(parsed);
    return true;
}

// The open connections by name, for the code that holds only a QSqlDatabase.
QMutex g_namesLock;
// Holds raw pointers. registerName adds an entry as a connection opens. The destructor removes it
// only while the entry still points to that object.
QHash<QString, VTConnection *> g_names;

// Statements kept per connection: more would be statements built from data, not the program's own.
const qsizetype kKeptLimit = 64;

// Used when a caller's Options ask for Lock::Default. A shared holder admits other shared holders,
// but it and an exclusive holder keep each other out.
VTConnection::Options::Lock g_defaultLock = VTConnection::Options::Lock::Shared;
QString g_sessionName;

// "vortana foodlib @host pid 1234": who this session is, for the other programs' refusals. The
// server keeps 63 bytes of it.
QString applicationName()
{
    QString program = g_sessionName;
    if (program.isEmpty() && QCoreApplication::instance())
        program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (program.isEmpty())
        program = QStringLiteral("vortana");
    QByteArray name = QStringLiteral("%1 @%2 pid %3")
                          .arg(program, QSysInfo::machineHostName())
                          .arg(QCoreApplication::applicationPid())
                          .toUtf8();
    // The name is cut at 63 bytes here, so the server never cuts it in the middle of a character.
    // Trailing continuation bytes (10xxxxxx) are chopped, then their lead byte. A multibyte
    // character that touches byte 63 is therefore dropped whole.
    if (name.size() > 63) {
        name.truncate(63);
        // Not inside a character.
        while (!name.isEmpty() && (uchar(name.back()) & 0xC0) == 0x80)
            name.chop(1);
        if (!name.isEmpty() && uchar(name.back()) >= 0xC0)
            name.chop(1);
    }
    return QString::fromUtf8(name);
}

} // namespace

void VTConnection::setDefaultSessionLock(Options::Lock lock)
{
    // Default is resolved here and never stored, so takeSessionLock always finds Shared or
    // Exclusive in g_defaultLock.
    g_defaultLock = lock == Options::Lock::Default ? Options::Lock::Shared : lock;
}

void VTConnection::setSessionName(const QString &name)
{
    g_sessionName = name;
}

qint64 VTConnection::sessionLockKey()
{
    // "Vortana" in ASCII: a key no other program on the same database is likely to choose.
    return Q_INT64_C(0x566F7274616E61);
}

QStringList VTConnection::sessionLockHolders(const QSqlDatabase &db)
{
    QStringList holders;
    // SQLite connections take no advisory lock, so the list is empty for them.
    if (!VTSqlDialect::isServer(db))
        return holders;
    // A bigint key is kept as two halves in pg_locks (classid high, objid low, objsubid 1). Sessions
    // of another role show no client or start to a role without the right to see them: the role's
    // name stands in.
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "SELECT a.pid, coalesce(nullif(a.application_name, ''), a.usename::text, 'pid ' || a.pid), "
        "CASE WHEN a.client_addr IS NULL THEN coalesce(a.client_hostname, 'local') ELSE host(a.client_addr) END, "
        "to_char(a.backend_start, 'YYYY-MM-DD HH24:MI:SS'), bool_or(l.mode = 'ExclusiveLock') "
        "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
        "AND l.classid = ? AND l.objid = ? AND l.objsubid = 1 AND l.pid <> pg_backend_pid() "
        "GROUP BY a.pid, a.application_name, a.usename, a.client_addr, a.client_hostname, a.backend_start "
        "ORDER BY a.backend_start, a.pid"));
    // The key is split into the two 32-bit halves that pg_locks stores. The high half is compared
    // with classid and the low half with objid.
    const quint64 key = quint64(sessionLockKey());
    q.addBindValue(qint64(key >> 32));
    q.addBindValue(qint64(key & 0xFFFFFFFFu));
    // When the query fails the list comes back empty, and takeSessionLock then names a generic
    // holder.
    if (!q.exec())
        return holders;
    while (q.next()) {
        QString text = q.value(1).toString();
        const QString client = q.value(2).toString();
        const QString since = q.value(3).toString();
        // When a holder's start time is hidden, only its name is shown, without client or time.
        if (!since.isEmpty())
            text += QStringLiteral(" (%1, since %2)").arg(client.isEmpty() ? QStringLiteral("local") : client, since);
        holders.append(text);
    }
    return holders;
}

bool VTConnection::takeSessionLock(Options::Lock lock, QString *error)
{
    const bool exclusive = (lock == Options::Lock::Default ? g_defaultLock : lock) == Options::Lock::Exclusive;
    QSqlQuery q(m_db);
    // The try variants answer at once instead of waiting, so a busy database is reported rather
    // than blocking the open. A session-level lock stays until it is released or the session ends,
    // so it lasts as long as this connection.
    q.prepare(exclusive ? QStringLiteral("SELECT pg_try_advisory_lock(?)") : QStringLiteral("SELECT pg_try_advisory_lock_shared(?)"));
    q.addBindValue(sessionLockKey());
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    if (q.value(0).toBool())
        return true;
    // The failed lock query is finished before the holders query runs on the same connection.
    q.finish();
    QStringList holders = sessionLockHolders(m_db);
    // The list is empty when the holder let go between the two queries, or when its row is not
    // visible.
    if (holders.isEmpty())
        holders.append(QStringLiteral("a program that has just ended or started"));
    *error = exclusive ? QStringLiteral("other programs are connected (%1); try again once they have ended")
                             .arg(holders.join(QStringLiteral("; ")))
                       : QStringLiteral("the data is being restored, compacted or updated by %1; try again once it has ended")
                             .arg(holders.join(QStringLiteral("; ")));
    return false;
}

QStringList VTConnection::serverSchemas()
{
    QStringList schemas;
    // Names are lower-cased because the server folds unquoted identifiers to lower case. They are
    // quoted later in search_path, so they must match the stored names exactly.
    for (const QString &f : VTDataFolder::dataFiles())
        schemas.append(schemaNameFor(f).toLower());
    return schemas;
}

bool VTConnection::isServer() const
{
    return VTSqlDialect::isServer(m_db);
}

bool VTConnection::checkConninfo(const QString &conninfo, QString *described, QString *error)
{
    QList<QPair<QString, QString>> options;
    if (!parseConninfo(conninfo, &options, error))
        return false;
    QString host, db;
    // A password anywhere in the string refuses it before any connection is tried. When host,
    // hostaddr or dbname appear more than once, the last value given is the one described.
    for (const auto &[key, value] : std::as_const(options)) {
        if (key == QStringLiteral("password")) {
            *error = QStringLiteral("the server connection string carries a password; keep it in ~/.pgpass "
                                    "(or the file PGPASSFILE names) instead");
            return false;
        }
        // Qt's driver passes the options on with ";" turned into blanks.
        if (value.contains(u';')) {
            *error = QStringLiteral("the server connection string: the value of %1 contains \";\"").arg(key);
            return false;
        }
        if (key == QStringLiteral("host") || key == QStringLiteral("hostaddr"))
            host = value;
        else if (key == QStringLiteral("dbname"))
            db = value;
    }
    if (described)
        *described = QStringLiteral("database %1 on %2")
                         .arg(db.isEmpty() ? QStringLiteral("(default)") : db,
                              host.isEmpty() ? QStringLiteral("the local server") : host);
    return true;
}

std::unique_ptr<VTConnection> VTConnection::openServer(const QString &conninfo, const Options &options, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<VTConnection>();
    };
    QString described, err;
    // checkConninfo refuses passwords and ';'. The string is then parsed again so each value can
    // be rebuilt in quoted form.
    if (!checkConninfo(conninfo, &described, &err))
        return fail(err);
    QList<QPair<QString, QString>> parsed;
    if (!parseConninfo(conninfo, &parsed, &err))
        return fail(err);
    QStringList connect;
    // For example, host=db port=5432 becomes host='db' port='5432'.
    for (const auto &[key, value] : std::as_const(parsed))
        connect.append(key + u'=' + conninfoValue(value));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return fail(QStringLiteral("Qt's PostgreSQL driver is not installed (Debian package libqt6sql6-psql)"));

    std::unique_ptr<VTConnection> c(new VTConnection);
    c->m_path = described;
    c->m_readOnly = options.readOnly;
    // The unique_ptr owns the object from this point. Each fail() below therefore runs the
    // destructor, which removes the registry entry and the Qt connection.
    c->m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), uniqueConnectionName());
    c->registerName();
    // The driver hands these options to libpq. The earlier check keeps ';' out of every value,
    // because the driver turns it into blanks.
    c->m_db.setConnectOptions(connect.join(u' '));
    if (!c->m_db.open())
        return fail(QStringLiteral("%1: %2").arg(described, c->m_db.lastError().text().trimmed()));
    QStringList quoted;
    for (const QString &schema : serverSchemas())
        quoted.append(quoteIdentifier(schema));
    // The session's own tables and the views over them, after the data.
    quoted.append(quoteIdentifier(VTServerViews::sessionSchema()));
    // Notices are kept out of the driver's messages. The search path lists the data schemas first
    // and the session schema last.
    if (!c->exec(QStringLiteral("SET client_min_messages TO warning"), &err)
        || !c->exec(QStringLiteral("SET search_path TO ") + quoted.join(QStringLiteral(", ")), &err))
        return fail(QStringLiteral("%1: %2").arg(described, err));
    // Recording the schemas makes attachFile treat them as already present.
    c->m_attached = serverSchemas();
    // In the same round trip, the planner's cost of a page read out of order: the program's data (the
    // ingredient master, the libraries) is small and stays in the server's memory, where such a read
    // costs about what a read in order does. At the default of four times as much, a calculation of a
    // hundred lines reads and hashes the whole ingredient master instead of looking its lines up by
    // key, several times slower. A value the administrator set (server, database or role) stays.
    QSqlQuery named(c->m_db);
    // With false as the third argument, both settings last the whole session, not only the current
    // transaction. When random_page_cost was set anywhere other than the default, the subquery
    // yields no row and leaves the setting as it is.
    named.prepare(QStringLiteral("SELECT set_config('application_name', ?, false), "
                                 "(SELECT set_config('random_page_cost', '1.1', false) FROM pg_settings "
                                 "WHERE name = 'random_page_cost' AND source = 'default')"));
    named.addBindValue(applicationName());
    if (!named.exec())
        return fail(QStringLiteral("%1: %2").arg(described, named.lastError().text()));
    named.finish();
    // The lock is taken after the session is named, so the refusals other programs build in
    // sessionLockHolders show this session's application_name.
    if (!c->takeSessionLock(options.sessionLock, &err))
        return fail(QStringLiteral("%1: %2").arg(described, err));
    VTTestKill::at("server-locked");
    if (options.createViews && !c->createServerSession(&err))
        return fail(QStringLiteral("%1: %2").arg(described, err));
    // Read-only mode is set last, after createServerSession has had the chance to write its
    // session tables.
    if (options.readOnly && !c->exec(QStringLiteral("SET default_transaction_read_only TO on"), &err))
        return fail(QStringLiteral("%1: %2").arg(described, err));
    return c;
}

bool VTConnection::createServerSession(QString *error)
{
    // The stored result tells the destructor whether to run the end-of-session script.
    m_serverSession = VTServerViews::createSession(m_db, error);
    return m_serverSession;
}

QString VTConnection::serverConninfo() const
{
    PGconn *pg = VTServerViews::libpqHandle(m_db);
    // Without a libpq handle nothing can be described, so the result is an empty string.
    if (!pg)
        return QString();
    // The keywords the string given named (a password is refused before connecting, but libpq may
    // still have taken one from PGPASSWORD: it is left out below, with every other secret).
    QList<QPair<QString, QString>> given;
    QString err;
    // ';' becomes a blank, as Qt's driver does when it passes the options on.
    const QString conninfo = m_db.connectOptions().replace(u';', u' ');
    if (!parseConninfo(conninfo, &given, &err))
        given.clear();
    // These five keywords are shown even when they came from defaults or the environment. Any
    // other keyword is shown only when the given string named it.
    static const QStringList always = {QStringLiteral("host"), QStringLiteral("hostaddr"), QStringLiteral("port"),
                                       QStringLiteral("user"), QStringLiteral("dbname")};
    PQconninfoOption *used = PQconninfo(pg);
    if (!used)
        return QString();
    QStringList parts;
    for (PQconninfoOption *o = used; o->keyword; ++o) {
        // "*": a password field; "D": a debug option, not shown by default.
        const QByteArray display = o->dispchar ? QByteArray(o->dispchar) : QByteArray();
        if (display.contains('*') || display.contains('D') || !o->val || !*o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        if (key.contains(QStringLiteral("password")))
            continue;
        const bool named = std::any_of(given.cbegin(), given.cend(), [&](const auto &kv) { return kv.first == key; });
        if (!always.contains(key) && !named)
            continue;
        const QString value = QString::fromUtf8(o->val);
        // A value made only of these characters goes unquoted, such as port=5432. Anything else, a
        // blank for example, is quoted through conninfoValue.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@,+-]+$"));
        parts.append(key + u'=' + (plain.match(value).hasMatch() ? value : conninfoValue(value)));
    }
    PQconninfoFree(used);
    return parts.join(u' ');
}

bool VTConnection::execServerScript(const QString &script, QString *error)
{
    return VTServerViews::execScript(m_db, script, error);
}

bool VTConnection::looksLikeSqlite(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The first 16 bytes must equal SQLite's header string, including its final NUL.
    const QByteArray head = f.read(16);
    // An empty file is a valid (empty) database to SQLite, but never one of ours.
    return head == QByteArray("SQLite format 3\0", 16);
}

std::unique_ptr<VTConnection> VTConnection::open(const QString &path, const QString &dataDir,
                                                 const Options &options, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<VTConnection>();
    };
    VTTestKill::installSqliteHooks();
    const QFileInfo fi(path);
    // SQLite would silently create a missing file; a missing database is an error here.
    if (!fi.exists())
        return fail(QStringLiteral("%1: the file does not exist").arg(QDir::toNativeSeparators(path)));
    if (!fi.isReadable())
        return fail(QStringLiteral("%1: the file cannot be read").arg(QDir::toNativeSeparators(path)));
    if (!looksLikeSqlite(path))
        return fail(QStringLiteral("%1: not a database file").arg(QDir::toNativeSeparators(path)));

    // Each fail() below destroys this object, and the destructor unregisters the connection and
    // removes it from Qt.
    std::unique_ptr<VTConnection> c(new VTConnection);
    c->m_path = path;
    c->m_readOnly = options.readOnly;
    c->m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), uniqueConnectionName());
    c->registerName();
    c->m_db.setDatabaseName(path);
    // The busy timeout is in milliseconds: a statement blocked by another process's lock waits up
    // to 50 seconds before it fails.
    QString opts = QStringLiteral("QSQLITE_BUSY_TIMEOUT=50000");
    if (options.readOnly)
        opts += QStringLiteral(";QSQLITE_OPEN_READONLY");
    c->m_db.setConnectOptions(opts);
    if (!c->m_db.open())
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), c->m_db.lastError().text()));

    QString err;
    // Reading the schema proves the file is a database and not damaged at the start.
    if (!c->exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), &err))
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), err));
    if (!options.readOnly) {
        // These settings apply to the main file, and attachFile repeats them for each attached
        // schema. Their failures are ignored. Read-only connections write nothing, so they skip
        // these settings.
        c->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        c->exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    if (options.attachLinks && !c->attachLinks(dataDir, &err))
        return fail(err);
    if (!options.worksPath.isEmpty() && !c->attachFile(QStringLiteral("VTWorks"), options.worksPath, &err))
        return fail(err);
    if (options.createViews && !c->createViews(&err))
        return fail(err);
    return c;
}

std::unique_ptr<VTConnection> VTConnection::openMain(const QString &path, const QString &dataDir,
                                                     const QString &worksPath, bool readOnly, QString *error)
{
    // The connection the program works on: linked files attached, the works file attached as
    // VTWorks, and the views created.
    Options o;
    o.readOnly = readOnly;
    o.attachLinks = true;
    o.worksPath = worksPath;
    o.createViews = true;
    return open(path, dataDir, o, error);
}

VTConnection::~VTConnection()
{
    // The name is read first, because m_db is reset further down.
    const QString name = m_db.connectionName();
    {
        QMutexLocker lock(&g_namesLock);
        // Only an entry that points to this object is removed.
        if (g_names.value(name) == this)
            g_names.remove(name);
    }
    // Kept queries are destroyed first, while the database they were prepared on is still open.
    m_kept.clear();
    // A transaction still open is rolled back, never committed.
    if (m_inTransaction)
        m_db.rollback();
    // What the session leaves in the tables every session shares; a failure leaves it to the next
    // session of this server process number, which clears it as it starts.
    QString ignored;
    if (m_serverSession && m_db.isOpen())
        (void)VTServerViews::execScript(m_db, VTServerViews::endSessionScript(), &ignored);
    m_db.close();
    // m_db is reset before removeDatabase, so no handle held here keeps the named connection in
    // use while it is removed.
    m_db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

bool VTConnection::exec(const QString &sql, QString *error)
{
    QSqlQuery q(m_db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

namespace {

// The statement with "$1", "$2", ... for its "?" outside quotes; empty when their count is not n.
QByteArray numberedPlaceholders(const QString &sql, qsizetype n)
{
    // For example, with n = 1, SELECT ? WHERE a = '?' becomes SELECT $1 WHERE a = '?'. A doubled
    // quote inside a string closes the quote and opens it again, so the text stays inside the
    // string.
    QString out;
    out.reserve(sql.size() + 8);
    QChar quote;
    qsizetype count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
        } else {
            out += c;
        }
    }
    return count == n ? out.toUtf8() : QByteArray();
}

// A value as the server reads a parameter in text form; false for a type not sent this way.
bool parameterText(const QVariant &v, QByteArray *text, bool *isNull)
{
    *isNull = v.isNull();
    if (*isNull)
        return true;
    // Only integer and string values are sent as text. Doubles, booleans and other types return
    // false, so execBound falls back to Qt's prepared query.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        *text = v.toString().toLatin1();
        return true;
    case QMetaType::QString:
        *text = v.toString().toUtf8();
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns a result that the caller frees with PQclear. It returns nullptr with *sent false when
// nothing was sent: on SQLite, when the count of '?' differs from values.size(), or when a value
// type is not supported.
pg_result *VTConnection::execServerParams(const QString &sql, const QVariantList &values, bool *sent, ResultFormat format)
{
    *sent = false;
    PGconn *pg = isServer() ? VTServerViews::libpqHandle(m_db) : nullptr;
    if (!pg)
        return nullptr;
    const QByteArray statement = numberedPlaceholders(sql, values.size());
    if (statement.isEmpty())
        return nullptr;
    // texts owns the bytes the pointers refer to, and it outlives the PQexecParams call. A null
    // pointer sends SQL NULL.
    QList<QByteArray> texts(values.size());
    QList<const char *> pointers(values.size(), nullptr);
    for (qsizetype i = 0; i < values.size(); ++i) {
        bool isNull = false;
        if (!parameterText(values.at(i), &texts[i], &isNull))
            return nullptr;
        if (!isNull)
            pointers[i] = texts.at(i).constData();
    }
    *sent = true;
    // No parameter types or lengths are passed, so the server infers each type and reads each
    // value as text. format is passed on as libpq's result format.
    PGresult *result = PQexecParams(pg, statement.constData(), int(values.size()), nullptr, pointers.constData(), nullptr,
                                    nullptr, int(format));
    // A null result means libpq ran out of memory. An empty fatal-error result takes its place so
    // the caller has a status to read, and execBound also copes with null.
    if (!result)
        result = PQmakeEmptyPGresult(pg, PGRES_FATAL_ERROR);
    return result;
}

bool VTConnection::execBound(const QString &sql, const QVariantList &values, QString *error, bool *notPrepared)
{
    if (notPrepared)
        *notPrepared = false;
    bool sent = false;
    if (PGresult *result = execServerParams(sql, values, &sent); sent) {
        const ExecStatusType status = PQresultStatus(result);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok && error)
            *error = QString::fromUtf8(result ? PQresultErrorMessage(result) : "out of memory").trimmed();
        // Class 42: a syntax error or a name the server does not know, what preparing would refuse.
        if (!ok && notPrepared && result)
            *notPrepared = qstrncmp(PQresultErrorField(result, PG_DIAG_SQLSTATE), "42", 2) == 0;
        PQclear(result);
        return ok;
    }
    // This path serves SQLite and values libpq was not sent. When Qt cannot prepare the statement,
    // *notPrepared is set.
    QSqlQuery q(m_db);
    if (!q.prepare(sql)) {
        if (notPrepared)
            *notPrepared = true;
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

bool VTConnection::execTolerated(QSqlQuery &q)
{
    // A failed statement spoils the server's whole transaction; SQLite undoes only the statement.
    const bool guard = m_inTransaction && isServer();
    // Without the savepoint (a transaction spoilt already) the statement fails and says why.
    if (guard && !exec(QStringLiteral("SAVEPOINT vt_tolerated")))
        return q.exec();
    const bool ok = q.exec();
    if (guard) {
        if (!ok)
            exec(QStringLiteral("ROLLBACK TO SAVEPOINT vt_tolerated"));
        // The savepoint is released on both paths so savepoints do not pile up. After the rollback
        // to it, the transaction can be used again.
        exec(QStringLiteral("RELEASE SAVEPOINT vt_tolerated"));
    }
    return ok;
}

bool VTConnection::BeginTrans(Locking locking)
{
    if (m_inTransaction)
        return false;
    // Read-only connections use Qt's transaction calls. Writable ones run the dialect's BEGIN,
    // whose form depends on whether every file is to be locked.
    if (m_readOnly) {
        m_inTransaction = m_db.transaction();
    } else {
        QSqlQuery q(m_db);
        m_inTransaction = q.exec(VTSqlDialect::begin(m_db, locking == Locking::AllFiles));
    }
    // A failed BEGIN leaves the serial as it was, so it counts only transactions actually begun.
    if (m_inTransaction)
        ++m_transactionSerial;
    return m_inTransaction;
}

bool VTConnection::CommitTrans()
{
    if (!m_inTransaction)
        return false;
    QSqlQuery q(m_db);
    const bool ok = m_readOnly ? m_db.commit() : q.exec(QStringLiteral("COMMIT"));
    // A failed COMMIT keeps the flag set, so the caller can still roll back.
    if (ok)
        m_inTransaction = false;
    return ok;
}

bool VTConnection::RollbackTrans()
{
    if (!m_inTransaction)
        return false;
    // The flag clears before ROLLBACK runs, so even a failed rollback leaves this object outside a
    // transaction.
    m_inTransaction = false;
    if (m_readOnly)
        return m_db.rollback();
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("ROLLBACK"));
}

VTConnection::ReadTogether::ReadTogether(VTConnection *con)
{
    // Only a SQLite connection outside a transaction gets one, so reads in the scope see a single
    // snapshot. m_con is set only when this object began the transaction, so the destructor ends
    // only its own.
    if (con && !con->m_inTransaction && !con->isServer() && con->BeginTrans(Locking::AsWritten))
        m_con = con;
}

VTConnection::ReadTogether::~ReadTogether()
{
    // When the commit fails the transaction is rolled back, so the connection leaves the scope
    // outside the transaction.
    if (m_con && !m_con->CommitTrans())
        m_con->RollbackTrans();
}

void VTConnection::registerName()
{
    QMutexLocker lock(&g_namesLock);
    g_names.insert(m_db.connectionName(), this);
}

VTConnection *VTConnection::owning(const QSqlDatabase &db)
{
    const QString name = db.connectionName();
    if (name.isEmpty())
        return nullptr;
    QMutexLocker lock(&g_namesLock);
    VTConnection *c = g_names.value(name);
    // A registered connection whose database is closed counts as none.
    return c && c->m_db.isOpen() ? c : nullptr;
}

QSqlQuery VTKeptQuery::take(const QSqlDatabase &db)
{
    VTConnection *owner = VTConnection::owning(db);
    // Server connections keep no statements, so their queries are always built fresh.
    if (!owner || owner->isServer())
        return QSqlQuery(db);
    // The name is set only for SQLite owners, and that name is what lets the destructor keep the
    // query afterwards.
    m_connectionName = db.connectionName();
    const auto it = owner->m_kept.find(m_sql);
    if (it == owner->m_kept.end())
        return QSqlQuery(db);
    // A kept query is moved out of the map, so two VTKeptQuery objects never share one statement.
    QSqlQuery q = std::move(it.value());
    owner->m_kept.erase(it);
    m_prepared = true;
    return q;
}

VTKeptQuery::VTKeptQuery(const QSqlDatabase &db, const QString &sql) : m_sql(sql), m_query(take(db))
{
    if (m_prepared)
        return;
    // A fresh query is forward-only, so Qt caches no rows while it steps. When the prepare fails,
    // m_prepared stays false and the destructor discards the query.
    m_query.setForwardOnly(true);
    m_prepared = m_query.prepare(sql);
}

// Hands the raw statement to callers that step it themselves. It is reset first, because a kept
// statement may still hold the position of its last run. Bind index i + 1 is used because SQLite
// counts parameters from 1.
sqlite3_stmt *VTKeptQuery::sqliteStatement(const QVariantList &binds)
{
    if (!m_prepared || m_connectionName.isEmpty() || !m_query.result())
        return nullptr;
    const QVariant handle = m_query.result()->handle();
    // The driver exposes the handle as a QVariant. Any type name other than sqlite3_stmt* means
    // this is not a SQLite statement.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    sqlite3_stmt *st = *static_cast<sqlite3_stmt *const *>(handle.constData());
    if (!st)
        return nullptr;
    sqlite3_reset(st);
    m_stepped = st;
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        int rc = SQLITE_OK;
        switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(st, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        case QMetaType::QString: {
            const QString text = v.toString();
            // The length is in bytes, not characters. SQLITE_TRANSIENT makes SQLite copy the text,
            // because the QString is destroyed when this case ends.
            rc = sqlite3_bind_text16(st, i + 1, text.utf16(), int(text.size() * qsizetype(sizeof(char16_t))), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = SQLITE_MISMATCH; // read through the query, which converts as Qt SQL does
            break;
        }
        // When any bind fails, the statement is reset and its bindings cleared. nullptr then tells
        // the caller to use the query instead.
        if (rc != SQLITE_OK) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            m_stepped = nullptr;
            return nullptr;
        }
    }
    return st;
}

QString VTKeptQuery::sqliteFailed()
{
    // Marks the query so the destructor does not keep it. The message comes from the database
    // handle of the statement last handed out.
    m_failed = true;
    return m_stepped ? QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stepped))) : QString();
}

VTKeptQuery::~VTKeptQuery()
{
    // Reset, so that the statement holds no read lock, kept or not.
    if (m_stepped)
        sqlite3_reset(m_stepped);
    // A query is simply destroyed when it is not on a registered SQLite connection, never
    // prepared, or failed.
    if (m_connectionName.isEmpty() || !m_prepared || m_failed || m_query.lastError().isValid())
        return;
    // Reset, so that the statement holds no read lock while it waits.
    m_query.finish();
    VTConnection *owner = nullptr;
    {
        QMutexLocker lock(&g_namesLock);
        // The owner is looked up again by name under the lock, because the connection may have
        // closed since take.
        owner = g_names.value(m_connectionName);
    }
    // At most kKeptLimit statements are kept per connection, and one per SQL text. A second copy
    // returned later is destroyed.
    if (owner && owner->m_db.isOpen() && owner->m_kept.size() < kKeptLimit && !owner->m_kept.contains(m_sql))
        owner->m_kept.insert(m_sql, std::move(m_query));
}

QString VTConnection::schemaNameFor(const QString &fileName)
{
    // For example, "data/Foods.MDB" gives "Foods", and "x.db" stays "x.db". Only the folder part
    // and a .mdb ending are removed.
    QString base = QFileInfo(fileName).fileName();
    if (base.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
        base.chop(4);
    return base;
}

bool VTConnection::attachFile(const QString &schema, const QString &filePath, QString *error)
{
    if (!isPlainIdentifier(schema)) {
        *error = QStringLiteral("%1: not a usable database name").arg(schema);
        return false;
    }
    // Attaching a schema that is already attached, in any case, succeeds without doing anything.
    if (m_attached.contains(schema, Qt::CaseInsensitive))
        return true;
    const QFileInfo fi(filePath);
    if (!fi.exists()) {
        *error = QStringLiteral("%1: the file does not exist").arg(QDir::toNativeSeparators(filePath));
        return false;
    }
    if (!looksLikeSqlite(filePath)) {
        *error = QStringLiteral("%1: not a database file").arg(QDir::toNativeSeparators(filePath));
        return false;
    }
    QSqlQuery q(m_db);
    // Attached files inherit the connection's open flags (read-only included). The path is a bound value; the schema name was checked above.
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + quoteIdentifier(schema));
    // The path is bound in absolute form, so the attachment does not depend on the process's
    // working directory.
    q.addBindValue(fi.absoluteFilePath());
    if (!q.exec()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), q.lastError().text());
        return false;
    }
    QString err;
    // Reading the attached schema proves the file opens as a database. When it does not, the file
    // is detached again so the connection is as it was.
    if (!exec(QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(quoteIdentifier(schema)), &err)) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), err);
        exec(QStringLiteral("DETACH DATABASE ") + quoteIdentifier(schema));
        return false;
    }
    if (!m_readOnly) {
        exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(quoteIdentifier(schema)));
        exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(quoteIdentifier(schema)));
    }
    m_attached.append(schema);
    return true;
}

bool VTConnection::attachLinks(const QString &dataDir, QString *error)
{
    QSqlQuery q(m_db);
    // When this query fails, the file is treated as one without links, and nothing is attached.
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='VT_Links'")))
        return true;
    if (!q.next())
        return true; // a file without links (a data database, the catalogue)
    QSqlQuery links(m_db);
    if (!links.exec(QStringLiteral("SELECT LinkName, DBName, RemoteName FROM VT_Links ORDER BY rowid"))) {
        *error = links.lastError().text();
        return false;
    }
    struct Alias { QString link, schema, remote; };
    QList<Alias> aliases;
    while (links.next()) {
        const QString link = links.value(0).toString();
        const QString file = links.value(1).toString();
        const QString remote = links.value(2).toString();
        // Link rows name files inside the data folder only.
        if (file.contains(u'/') || file.contains(u'\\') || file.startsWith(u'.')) {
            *error = QStringLiteral("%1: a link names a file outside the data folder").arg(file);
            return false;
        }
        const QString schema = schemaNameFor(file);
        if (!attachFile(schema, dataDir + file, error))
            return false;
        // An unqualified name is found by SQLite in attached databases too, so a link whose name
        // equals its remote table needs no view. Any other link gets a temporary view under its
        // own name.
        if (link.compare(remote, Qt::CaseInsensitive) != 0)
            aliases.append({link, schema, remote});
    }
    // The links query is finished before the view statements run on the same connection.
    links.finish();
    // Views are created only after every file is attached. TEMP views vanish with the connection,
    // and with IF NOT EXISTS the first of two links with the same name wins.
    for (const Alias &a : aliases) {
        const QString sql = QStringLiteral("CREATE TEMP VIEW IF NOT EXISTS %1 AS SELECT * FROM %2.%3")
                                .arg(quoteIdentifier(a.link), quoteIdentifier(a.schema), quoteIdentifier(a.remote));
        if (!exec(sql, error))
            return false;
    }
    return true;
}

QStringList VTConnection::viewScripts()
{
    QDir dir(QStringLiteral(":/views"));
    // Sorted by name, so the scripts run in file-name order.
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString &n : names)
        n.prepend(QStringLiteral(":/views/"));
    return names;
}

QStringList VTConnection::splitScript(const QString &script)
{
    // A statement ends at a line whose trimmed text ends in ';'. Blank lines and whole-line "--"
    // comments are dropped. For example, "CREATE VIEW a AS" followed by "SELECT 1;" makes one
    // statement. Text after the last ';' becomes a final statement.
    QStringList statements;
    QString current;
    const QStringList lines = script.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
            continue;
        current += raw + u'\n';
        if (line.endsWith(u';')) {
            statements.append(current.trimmed());
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

bool VTConnection::createViews(QString *error)
{
    const QStringList files = viewScripts();
    for (const QString &file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot be read").arg(file);
            return false;
        }
        const QStringList statements = splitScript(QString::fromUtf8(f.readAll()));
        for (const QString &sql : statements) {
            QString err;
            // viewStatement adapts each statement to the connection's dialect. file.mid(8) removes
            // the ":/views/" prefix in the message.
            if (!exec(VTSqlDialect::viewStatement(m_db, sql), &err)) {
                *error = QStringLiteral("%1: %2").arg(file.mid(8), err);
                return false;
            }
        }
    }
    return true;
}
