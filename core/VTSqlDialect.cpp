/*
 * Implements the engine-specific pieces, each function choosing its branch from the connection's
 * driver name, where only "QPSQL" counts as the server. Catalogue lookups first check names with
 * isPlainIdentifier and report failures through fail, which fills an optional error text and
 * returns false. The statement rewriters turn the SQLite-form text of the view files and table
 * scripts into other forms by replacing only a leading CREATE clause, matched without regard to
 * case. The master-version, record-number and insertion-order helpers serve the server alone.
 */
#include "core/VTSqlDialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The first half of every advisory lock key this program takes ("VT").
constexpr int kLockClass = 0x5654;

// The error pointer may be null; returning false lets callers write "return fail(...)" or end a
// test with "|| fail(...)".
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// SQLite's "schema.sqlite_master", or the main file's.
QString sqliteMaster(const QString &schema)
{
    // The schema goes into the statement text in double quotes, so callers check it as a plain
    // identifier first.
    return schema.isEmpty() ? QStringLiteral("sqlite_master") : u'"' + schema + QStringLiteral("\".sqlite_master");
}

// The name to_regclass() resolves: lower case (bare names fold to it) and schema-qualified when asked.
QString regclassName(const QString &table, const QString &schema)
{
    // Folding to lower case matches how the server stores unquoted names, e.g. table "w_CalcData"
    // in schema "Data" becomes "data.w_calcdata".
    return schema.isEmpty() ? table.toLower() : schema.toLower() + u'.' + table.toLower();
}

} // namespace

bool VTSqlDialect::isPlainIdentifier(const QString &name)
{
    // Compiled once and anchored at both ends: the whole name must match, so an empty string or a
    // name starting with a digit such as "1abc" is refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

VTSqlDialect::Engine VTSqlDialect::engine(const QSqlDatabase &db)
{
    // Any other driver name, including the empty one of an invalid connection, is treated as
    // SQLite.
    return db.driverName() == QStringLiteral("QPSQL") ? PostgreSQL : SQLite;
}

QString VTSqlDialect::begin(const QSqlDatabase &db, bool lockAll)
{
    // The server always gets a plain BEGIN, whatever lockAll says.
    if (engine(db) == PostgreSQL || !lockAll)
        return QStringLiteral("BEGIN");
    return QStringLiteral("BEGIN IMMEDIATE");
}

QString VTSqlDialect::lockRows(const QSqlDatabase &db)
{
    return engine(db) == PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
}

bool VTSqlDialect::tableExists(const QSqlDatabase &db, const QString &table, const QString &schema, QString *error)
{
    // The schema check guards the text that sqliteMaster splices into the SQLite statement; the
    // same test on both engines refuses the same names.
    if (!isPlainIdentifier(table) || (!schema.isEmpty() && !isPlainIdentifier(schema)))
        return fail(error, QStringLiteral("%1: not a table name").arg(table));
    QSqlQuery q(db);
    if (engine(db) == PostgreSQL) {
        // to_regclass yields NULL for an unknown name, and "oid = NULL" matches no row; relkind
        // 'r' and 'p' keep plain and partitioned tables and leave views out.
        q.prepare(QStringLiteral("SELECT 1 FROM pg_class WHERE oid = to_regclass(?) AND relkind IN ('r', 'p')"));
        q.addBindValue(regclassName(table, schema));
    } else {
        // COLLATE NOCASE makes the name match without regard to case, as on the server.
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE type = 'table' AND name = ? COLLATE NOCASE").arg(sqliteMaster(schema)));
        q.addBindValue(table);
    }
    if (!q.exec())
        return fail(error, q.lastError().text());
    // A row means the table exists; no row sets "no table" and returns false.
    return q.next() || fail(error, QStringLiteral("no table %1").arg(table));
}

QStringList VTSqlDialect::columnsOf(const QSqlDatabase &db, const QString &table, const QString &schema, QString *error)
{
    QStringList columns;
    if (!isPlainIdentifier(table) || (!schema.isEmpty() && !isPlainIdentifier(schema))) {
        fail(error, QStringLiteral("%1: not a table name").arg(table));
        return columns;
    }
    QSqlQuery q(db);
    if (engine(db) == PostgreSQL) {
        q.prepare(QStringLiteral("SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(?) AND attnum > 0 "
                                 "AND NOT attisdropped ORDER BY attnum"));
        q.addBindValue(regclassName(table, schema));
    } else {
        q.prepare(schema.isEmpty() ? QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid")
                                   : QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"));
        q.addBindValue(table);
        if (!schema.isEmpty())
            q.addBindValue(schema);
    }
    if (!q.exec()) {
        fail(error, q.lastError().text());
        return columns;
    }
    while (q.next())
        columns.append(q.value(0).toString());
    // Both engines return no rows for a missing table, so an empty list is the sign of no table;
    // the empty list is still returned.
    if (columns.isEmpty())
        fail(error, QStringLiteral("no table %1").arg(table));
    return columns;
}

QStringList VTSqlDialect::tablesOf(const QSqlDatabase &db, const QString &schema, QString *error)
{
    QStringList tables;
    if (!schema.isEmpty() && !isPlainIdentifier(schema)) {
        fail(error, QStringLiteral("%1: not a schema name").arg(schema));
        return tables;
    }
    QSqlQuery q(db);
    if (engine(db) == PostgreSQL) {
        // Creation order: table oids grow as tables are made.
        q.prepare(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                 "WHERE n.nspname = ? AND c.relkind IN ('r', 'p') ORDER BY c.oid"));
        // An empty schema means "public" on the server, while on SQLite it means the main file.
        q.addBindValue(schema.isEmpty() ? QStringLiteral("public") : schema.toLower());
    } else {
        // The engine's own sqlite_ tables are left out; rowid order in sqlite_master follows
        // creation.
        q.prepare(QStringLiteral("SELECT name FROM %1 WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")
                      .arg(sqliteMaster(schema)));
    }
    if (!q.exec()) {
        fail(error, q.lastError().text());
        return tables;
    }
    while (q.next())
        tables.append(q.value(0).toString());
    return tables;
}

bool VTSqlDialect::integrityCheck(const QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (engine(db) == PostgreSQL) {
        // No page check here: a one-row answer only proves the connection works.
        if (!q.exec(QStringLiteral("SELECT 1")) || !q.next())
            return fail(error, q.lastError().text());
        return true;
    }
    // Only the first row is read: "ok" when the file is sound, otherwise the first problem, which
    // becomes the error text.
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
        return fail(error, q.lastError().text());
    const QString result = q.value(0).toString();
    return result == QStringLiteral("ok") || fail(error, result);
}

QString VTSqlDialect::rowId(const QSqlDatabase &db)
{
    return engine(db) == PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
}

QString VTSqlDialect::viewStatement(const QSqlDatabase &db, const QString &sql)
{
    // SQLite takes the statement as the view files have it.
    if (engine(db) != PostgreSQL)
        return sql;
    // PostgreSQL has no "IF NOT EXISTS" for views; a new session has none of its own yet.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TEMP\\s+VIEW\\s+IF\\s+NOT\\s+EXISTS\\s+"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    // Only the leading clause changes, e.g. "create temp view if not exists v_x AS ..." becomes
    // "CREATE OR REPLACE TEMP VIEW v_x AS ..."; text that does not start so is returned unchanged.
    s.replace(head, QStringLiteral("CREATE OR REPLACE TEMP VIEW "));
    return s;
}

QString VTSqlDialect::sharedViewStatement(const QString &sql, const QString &schema)
{
    if (!isPlainIdentifier(schema))
        return QString();
    // "IF NOT EXISTS" is optional here, so "CREATE TEMP VIEW v AS ..." with schema "s" becomes
    // "CREATE VIEW s.v AS ...".
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TEMP\\s+VIEW\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    s.replace(head, QStringLiteral("CREATE VIEW %1.").arg(schema));
    return s;
}

bool VTSqlDialect::lockNumbers(const QSqlDatabase &db, const QString &table, QString *error)
{
    if (engine(db) != PostgreSQL)
        return true;
    if (!isPlainIdentifier(table))
        return fail(error, QStringLiteral("%1: not a table name").arg(table));
    // The first key keeps this program's locks apart from any other application's on the database.
    QSqlQuery q(db);
    // The constant is spliced in as the first key and hashtext turns the name into the second; the
    // lock is released when the transaction ends. Lower-casing lets "ZMST" and "zmst" share one
    // lock, and two names whose hashes collide wait on each other too.
    q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(%1, hashtext(?))").arg(kLockClass));
    q.addBindValue(table.toLower());
    if (!q.exec())
        return fail(error, q.lastError().text());
    return true;
}

bool VTSqlDialect::isDuplicateKey(const QSqlDatabase &db, const QSqlError &error)
{
    // A QSqlError that holds no error is never a duplicate key.
    if (!error.isValid())
        return false;
    // 23505 is the SQLSTATE for a unique violation.
    if (engine(db) == PostgreSQL)
        return error.nativeErrorCode() == QStringLiteral("23505");
    // SQLITE_CONSTRAINT_PRIMARYKEY, SQLITE_CONSTRAINT_UNIQUE, and the plain code of older drivers
    // with the text that goes with it.
    const QString code = error.nativeErrorCode();
    return code == QStringLiteral("1555") || code == QStringLiteral("2067")
           || (code == QStringLiteral("19") && error.databaseText().contains(QStringLiteral("UNIQUE constraint failed")));
}

QString VTSqlDialect::recordNumberSequence(const QSqlDatabase &db)
{
    // An empty name tells callers to take the next number from the master instead.
    return engine(db) == PostgreSQL ? QStringLiteral("zmstf.zmst_pecno_seq") : QString();
}

// The insert adds the first row only when the table is empty, and the triggers are dropped before
// being made again, so a second run succeeds. Statement-level triggers move the count by one per
// statement, however many rows it changes.
QStringList VTSqlDialect::masterVersionStatements()
{
    // One row updated in place: a reader sees the new count exactly when it sees the change. The
    // writers of the master queue on it until they commit, as they do on new record numbers.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS zmstf.zmst_version (n BIGINT NOT NULL)"),
        QStringLiteral("INSERT INTO zmstf.zmst_version (n) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM zmstf.zmst_version)"),
        QStringLiteral("CREATE OR REPLACE FUNCTION zmstf.vt_zmst_version() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN UPDATE zmstf.zmst_version SET n = n + 1; RETURN NULL; END $$"),
        QStringLiteral("DROP TRIGGER IF EXISTS vt_zmst_version ON zmstf.zmst"),
        QStringLiteral("DROP TRIGGER IF EXISTS vt_zmst_version_truncated ON zmstf.zmst"),
        QStringLiteral("CREATE TRIGGER vt_zmst_version AFTER INSERT OR DELETE OR UPDATE OF code, pecno, name ON zmstf.zmst "
                       "FOR EACH STATEMENT EXECUTE FUNCTION zmstf.vt_zmst_version()"),
        QStringLiteral("CREATE TRIGGER vt_zmst_version_truncated AFTER TRUNCATE ON zmstf.zmst "
                       "FOR EACH STATEMENT EXECUTE FUNCTION zmstf.vt_zmst_version()"),
    };
}

QStringList VTSqlDialect::insertionOrderedTables()
{
    return {QStringLiteral("w_CalcData"), QStringLiteral("NutritionIB"), QStringLiteral("NutritionIS")};
}

QString VTSqlDialect::insertionOrderColumn(const QString &schema, const QString &table)
{
    if (!isPlainIdentifier(schema) || !isPlainIdentifier(table))
        return QString();
    // "IF NOT EXISTS" lets it run again; BY DEFAULT accepts an explicit value, so rows written
    // with a rowid keep it. E.g. schema "s" and table "t" give "ALTER TABLE s.t ADD COLUMN IF NOT
    // EXISTS rowid ...".
    return QStringLiteral("ALTER TABLE %1.%2 ADD COLUMN IF NOT EXISTS rowid BIGINT GENERATED BY DEFAULT AS IDENTITY")
        .arg(schema, table);
}

QString VTSqlDialect::temporaryStatement(const QString &sql)
{
    // Only a leading "CREATE TABLE" matches: "CREATE TABLE IF NOT EXISTS t" becomes "CREATE TEMP
    // TABLE IF NOT EXISTS t", while "CREATE TEMP TABLE t" and other statements stay as they are.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+"), QRegularExpression::CaseInsensitiveOption);
    QString s = sql;
    s.replace(head, QStringLiteral("CREATE TEMP TABLE "));
    return s;
}
