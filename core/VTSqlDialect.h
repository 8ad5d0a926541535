#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

// What differs between the two engines the data can live on: SQLite files in the data folder, or
// one PostgreSQL database on a server. Every statement of the program is written once for both;
// the few things that cannot be are asked of this class, with the engine taken from the driver of
// the connection. Table and schema names given here must be plain identifiers (letters, digits,
// "_"); they are compared without regard to case on both engines.
class VTSqlDialect
{
public:
    enum Engine { SQLite, PostgreSQL };

    static Engine engine(const QSqlDatabase &db);
    static bool isServer(const QSqlDatabase &db) { return engine(db) == PostgreSQL; }

    // The statement that begins a transaction. SQLite: "BEGIN IMMEDIATE" takes every attached file's
    // write lock at once, "BEGIN" only as statements touch them. PostgreSQL locks rows as written.
    static QString begin(const QSqlDatabase &db, bool lockAll);

    // Whether a table (not a view) of that name exists: in the schema given, else anywhere the
    // connection resolves bare names (the main file on SQLite; the search path on PostgreSQL).
    [[nodiscard]] static bool tableExists(const QSqlDatabase &db, const QString &table, const QString &schema = QString(),
                                          QString *error = nullptr);
    // The columns of a table in their declared order; empty with *error when there is no such table.
    static QStringList columnsOf(const QSqlDatabase &db, const QString &table, const QString &schema = QString(),
                                 QString *error = nullptr);
    // The tables of one schema (SQLite: of the main file) in the order they were created.
    static QStringList tablesOf(const QSqlDatabase &db, const QString &schema = QString(), QString *error = nullptr);
    // The engine's own check of the stored data. SQLite checks the file page by page; the server
    // guards its pages itself, so there it proves only that the connection answers.
    [[nodiscard]] static bool integrityCheck(const QSqlDatabase &db, QString *error = nullptr);

    // The hidden row identifier of a table (SQLite "rowid", PostgreSQL "ctid"), for the one-row
    // settings tables only: on the server it is a place, not an insertion order, and an update moves it.
    static QString rowId(const QSqlDatabase &db);

    // Serialises the writers that hand out numbers from one table (document codes, record numbers):
    // the caller's transaction waits until no other holds the same table's lock, and keeps it until it
    // ends. SQLite: nothing to do, a writing transaction there already holds the file's write lock
    // (BEGIN IMMEDIATE). PostgreSQL: a transaction-scoped advisory lock keyed by the table's name.
    // Call it inside the writing transaction, before the numbers are read.
    [[nodiscard]] static bool lockNumbers(const QSqlDatabase &db, const QString &table, QString *error = nullptr);
    // Whether a statement failed on a primary key or unique index (another writer took the value).
    static bool isDuplicateKey(const QSqlDatabase &db, const QSqlError &error);

    // The server's sequence of ingredient record numbers (schema-qualified); empty on SQLite, where
    // the next number follows the highest one in the master inside the writing transaction.
    static QString recordNumberSequence(const QSqlDatabase &db);
    // The server's count of changes to the ingredient master's listed columns (number, record number,
    // name), moved on by a trigger in the changing transaction, so it is seen with the change itself:
    // the statements that make the one-row table, its trigger function and its trigger, each safe to
    // run again. The ingredient lookup list reads it to tell whether it must read the master again.
    static QStringList masterVersionStatements();
    // The server's table holding that count (schema-qualified).
    static QString masterVersionTable() { return QStringLiteral("zmstf.zmst_version"); }
    // The tables whose rows some views list in the order they were added (by "rowid"). SQLite numbers
    // every row itself; on the server these tables carry a column of that name, numbered as rows are
    // added (an identity column), so the same views run there unchanged.
    static QStringList insertionOrderedTables();
    // The statement that gives a table of a schema that column on the server; empty for a name that
    // is not a plain identifier.
    static QString insertionOrderColumn(const QString &schema, const QString &table);

    // One saved-view statement ("CREATE TEMP VIEW IF NOT EXISTS name AS ...") as the engine takes it.
    static QString viewStatement(const QSqlDatabase &db, const QString &sql);
    // The same statement as a permanent view of a server schema ("CREATE VIEW schema.name AS ...");
    // empty for a schema that is not a plain identifier.
    static QString sharedViewStatement(const QString &sql, const QString &schema);
    // A table-script statement turned into its per-session form: "CREATE TABLE" becomes
    // "CREATE TEMP TABLE"; other statements are returned as they are.
    static QString temporaryStatement(const QString &sql);

    // Appended to a SELECT that reads rows a transaction is about to replace: on the server it locks
    // them until the commit, so that a second writer waits and then sees the first one's rows. SQLite
    // needs nothing (its write transactions hold the file's lock from the start).
    static QString lockRows(const QSqlDatabase &db);

    // The channel on which the server tells every session that a commit changed a library, and the
    // library a notice names ("Ry_Lib", "Ko_Lib" followed by the sending session's id). SQLite has no
    // notices.
    static QString libraryChannel() { return QStringLiteral("vortana_library"); }

    static bool isPlainIdentifier(const QString &name);
};
