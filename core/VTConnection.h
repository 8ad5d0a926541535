#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct pg_result;
struct sqlite3_stmt;

// One SQLite connection with the settings every connection of the program shares: synchronous
// commits, a rollback journal (a transaction over several attached files is atomic only with one),
// and a 50 s busy timeout (the old 100 retries at 500 ms).
//
// A main-database connection also attaches every data database recorded in the links table of that
// file (VT_Links: LinkName, DBName, RemoteName), attaches the work database when asked, and creates the
// program's saved views as TEMP views. Unqualified table names then resolve through temp, main and
// the attached files, so every link name is reachable as it stands.
//
// The connection is closed and removed when the object is destroyed; QSqlDatabase handles obtained
// from db() must not outlive it.
class VTConnection
{
public:
    struct Options
    {
        bool readOnly = false;
        // Attach the data databases named in the file's links table.
        bool attachLinks = false;
        // Full path of a work database to attach as "VTWorks" (empty: none).
        QString worksPath;
        // Create the saved views (needs the links attached).
        bool createViews = false;
        // The server session's hold on the data (see SessionLock); Default: the program's choice.
        enum class Lock { Default, Shared, Exclusive };
        Lock sessionLock = Lock::Default;
    };

    // Every server session holds one advisory lock of the whole installation, for as long as it is
    // open: shared for ordinary work, so that any number of programs on any number of machines work
    // side by side; exclusive for what replaces or renumbers the data (restore, compaction, the
    // update), which then runs with nobody else connected. Neither waits: a session that cannot
    // have its lock is refused, naming the programs that hold it (from the server's own list of
    // sessions; each session names its program, machine and process in application_name).
    // The lock a program's sessions take by default (the command line: exclusive for the commands
    // that replace the data). Shared unless set.
    static void setDefaultSessionLock(Options::Lock lock);
    // What this program says it is in the server's list of sessions ("vortana restore"); the
    // machine and process are added. Default: the program file's name.
    static void setSessionName(const QString &name);
    // The advisory lock's key (one bigint for the whole installation).
    static qint64 sessionLockKey();
    // The other sessions holding the lock, one text each ("vortana foodlib @host pid 12 (local, since
    // 2026-01-02 10:00:00)"); empty when none or on a SQLite connection.
    static QStringList sessionLockHolders(const QSqlDatabase &db);

    // Opens an existing file; on failure returns nullptr and sets *error.
    // dataDir (with trailing "/") resolves the relative file names of the links.
    static std::unique_ptr<VTConnection> open(const QString &path, const QString &dataDir,
                                              const Options &options, QString *error);
    // Opens a main database: links attached, views created, the work database attached when given.
    static std::unique_ptr<VTConnection> openMain(const QString &path, const QString &dataDir,
                                                  const QString &worksPath, bool readOnly, QString *error);

    // Opens a session on a PostgreSQL server (conninfo: a libpq connection string). The data
    // databases are the schemas of that database, reached through the search path by the names the
    // attached files have here. With options.createViews the session also reaches its own main and
    // work tables and the saved views over them, which init made in the session schema
    // (core/VTServerViews); links and work paths do not apply. A conninfo carrying a password is refused: libpq reads it from
    // ~/.pgpass or PGPASSFILE, so it is never in a setting, an argument or a log.
    static std::unique_ptr<VTConnection> openServer(const QString &conninfo, const Options &options, QString *error);
    // Checks a connection string: false with *error when it cannot be parsed or carries a password.
    // *described: the server and database it names, safe to show.
    [[nodiscard]] static bool checkConninfo(const QString &conninfo, QString *described, QString *error);
    // The schemas of the data databases on a server, in the data-database order.
    static QStringList serverSchemas();
    // The connection string this session actually uses (what libpq took from the string given, its
    // environment and its defaults): host, port, user and database, and every other option the string
    // given named. Password options are never part of it. Empty on a SQLite connection.
    QString serverConninfo() const;
    bool isServer() const;

    ~VTConnection();
    VTConnection(const VTConnection &) = delete;
    VTConnection &operator=(const VTConnection &) = delete;

    QSqlDatabase db() const { return m_db; }
    QString path() const { return m_path; }
    bool isOpen() const { return m_db.isOpen(); }
    // Schema names of the attached files, in attach order.
    QStringList attached() const { return m_attached; }

    // Runs one statement; false with *error on failure.
    bool exec(const QString &sql, QString *error = nullptr);
    // Runs one statement with its values bound to its "?" in order; false with *error on failure.
    // Qt's driver sends a statement with values to a server as three round trips (PREPARE, EXECUTE,
    // DEALLOCATE); here the server gets statement and values in one (libpq binds them as parameters).
    // Values that are not numbers, text or NULL go the driver's way, as does everything on SQLite.
    // *notPrepared tells a statement the engine refused (its text, its names) from one that failed.
    [[nodiscard]] bool execBound(const QString &sql, const QVariantList &values, QString *error = nullptr,
                                 bool *notPrepared = nullptr);
    // Runs a prepared statement whose failure the caller answers and goes on (a duplicate key, say).
    // On a server, inside a transaction, it runs in a savepoint: a failed statement there spoils the
    // whole transaction, where SQLite undoes only the statement. q.lastError() tells the failure.
    bool execTolerated(QSqlQuery &q);

    // Transactions: one at a time, as every caller expects. Nested work inside uses savepoints.
    // A read-write connection begins with the write lock of every attached file (BEGIN IMMEDIATE), so
    // what a transaction reads in order to write (the next record number, say) cannot be changed by
    // another program before it commits; a second writer waits for the busy timeout instead.
    //
    // AsWritten begins without locks (BEGIN): each file is locked by the first statement that touches
    // it, and only the files written take part in the commit, which then needs one journal instead of
    // a super-journal over every attached file (several disk flushes fewer). Only for a unit whose
    // first statement on each file it writes is that write (refilling work tables, say): a file read
    // first and written later could fail at once with "database is locked" instead of waiting.
    enum class Locking { AllFiles, AsWritten };
    bool BeginTrans(Locking locking = Locking::AllFiles);
    bool CommitTrans();
    bool RollbackTrans();
    bool inTransaction() const { return m_inTransaction; }

    // Reads that belong together (a document's stamp and its rows) in one deferred transaction: they
    // see one state of the files, and each file's read lock is taken once instead of per statement.
    // Ended when the object goes. Nothing inside a transaction already, or on a server.
    class ReadTogether
    {
    public:
        explicit ReadTogether(VTConnection *con);
        ~ReadTogether();
        ReadTogether(const ReadTogether &) = delete;
        ReadTogether &operator=(const ReadTogether &) = delete;

    private:
        VTConnection *m_con = nullptr;
    };
    // Changes with every transaction begun on this connection (tells one transaction from the next).
    quint64 transactionSerial() const { return m_transactionSerial; }

    // Starts the session of a server connection opened without its views (what openServer does
    // with createViews): the session's own rows cleared, the views checked. The session clears its
    // rows again as the connection closes.
    [[nodiscard]] bool createServerSession(QString *error);

    // The connection object that opened db (nullptr: none, or it is closed).
    static VTConnection *owning(const QSqlDatabase &db);

    // Schema name used when a data file is attached: the file name without ".mdb".
    static QString schemaNameFor(const QString &fileName);
    // The names of the saved view files compiled into the program, in creation order.
    static QStringList viewScripts();
    // Splits an SQL script at ";" line ends, dropping "--" comment lines.
    static QStringList splitScript(const QString &script);
    // True when the file begins with the SQLite header.
    static bool looksLikeSqlite(const QString &path);

private:
    friend class VTKeptQuery;
    friend class VTRowReader;
    VTConnection() = default;
    // Registers the connection under its name (see owning()).
    void registerName();
    bool attachLinks(const QString &dataDir, QString *error);
    bool attachFile(const QString &schema, const QString &filePath, QString *error);
    bool createViews(QString *error);
    bool takeSessionLock(Options::Lock lock, QString *error);
    // Sends a statement with its values to the server in one round trip (see execBound); the answer,
    // rows or failure, for the caller to PQclear, its values in text or in the types' binary form.
    // nullptr with *sent false when this is no server or a value is not a number, text or NULL: the
    // caller goes through Qt's driver then.
    enum ResultFormat { TextResult = 0, BinaryResult = 1 };
    pg_result *execServerParams(const QString &sql, const QVariantList &values, bool *sent,
                                ResultFormat format = TextResult);
    // Runs a script of several statements on a server in one round trip; the first failure stops it.
    bool execServerScript(const QString &script, QString *error);

    QSqlDatabase m_db;
    QString m_path;
    QStringList m_attached;
    bool m_readOnly = false;
    bool m_inTransaction = false;
    bool m_serverSession = false;
    quint64 m_transactionSerial = 0;
    // Read statements prepared on this connection and not lent out now, by their text.
    QHash<QString, QSqlQuery> m_kept;
};

// A read statement its connection keeps prepared for the next use. SQLite's parsing and planning of a
// statement (a join over several files above all) costs more than running it, and opening a document
// runs the same few statements every time. One user at a time: a second user of the same text while
// the first holds it prepares a statement of its own. Given back finished, so that no read lock stays
// with it; a statement that failed is not kept. On a server, or on a database that no VTConnection
// opened, it is an ordinary query prepared each time.
//
// Bind by position (bindValue(0, ...)) before each exec().
class VTKeptQuery
{
public:
    VTKeptQuery(const QSqlDatabase &db, const QString &sql);
    ~VTKeptQuery();
    VTKeptQuery(const VTKeptQuery &) = delete;
    VTKeptQuery &operator=(const VTKeptQuery &) = delete;

    // False when the statement cannot be prepared; query().lastError() says why.
    bool isPrepared() const { return m_prepared; }
    QSqlQuery &query() { return m_query; }

    // The SQLite statement behind the query, reset and with binds bound, for the caller to step with
    // the SQLite API: each value is read as stored, without the copy of every row into QVariants that
    // a read through query() makes. nullptr on a server, or when a value cannot be bound: read through
    // query() then. Reset when the kept query is given back.
    sqlite3_stmt *sqliteStatement(const QVariantList &binds);
    // A step of that statement failed (not SQLITE_ROW or SQLITE_DONE): the statement is not kept, and
    // the connection's message is returned.
    QString sqliteFailed();

private:
    // The kept statement, or a new query to prepare; sets the members above m_query.
    QSqlQuery take(const QSqlDatabase &db);

    QString m_sql;
    QString m_connectionName; // empty: not to be kept
    bool m_prepared = false;
    bool m_failed = false;
    sqlite3_stmt *m_stepped = nullptr;
    QSqlQuery m_query;
};
