#include "core/VTServerData.h"

#include "core/SchemaScript.h"
#include "core/VTConnection.h"
#include "core/VTServerViews.h"
#include "core/VTSqlDialect.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

// A session's own tables as tables of every session's rows in the session schema, each behind the
// view of the session's own rows under its name, and the saved views over those: made anew whole.
// Runs with the data schemas in the search path.
bool installSessionObjects(VTConnection &server, const VTServerViews::Split &views, QString *error)
{
    const QString schema = VTServerViews::sessionSchema();
    if (!server.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema), error)
        || !server.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema), error))
        return false;
    for (const QString &file : VTServerViews::sessionTableScripts()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: cannot be read").arg(file);
            return false;
        }
        for (const QString &sql : VTConnection::splitScript(SchemaScript::expand(QString::fromUtf8(f.readAll())))) {
            QString statement;
            if (!VTServerViews::sessionTableStatement(sql, &statement, error) || !server.exec(statement, error))
                return false;
        }
    }
    // A session reaches its rows by its process number: a table without a key or an index of its
    // own gets one on that, so that a session never reads through the rows of all the others.
    for (const QString &table : std::as_const(views.tables)) {
        QSqlQuery q(server.db());
        q.prepare(QStringLiteral("SELECT count(*) FROM pg_index WHERE indrelid = to_regclass(?)"));
        q.addBindValue(schema + u'.' + VTServerViews::rowsTable(table).toLower());
        if (!q.exec() || !q.next()) {
            *error = q.lastError().text();
            return false;
        }
        if (q.value(0).toInt() == 0
            && !server.exec(QStringLiteral("CREATE INDEX ix_%2_sid ON %1.%3 (sid)").arg(schema, table, VTServerViews::rowsTable(table)), error))
            return false;
    }
    auto comment = [&](const QString &name) {
        return server.exec(QStringLiteral("COMMENT ON VIEW %1.%2 IS '%3'").arg(schema, name, views.stamp), error);
    };
    for (const QString &table : std::as_const(views.tables)) {
        if (!VTSqlDialect::isPlainIdentifier(table)) {
            *error = QStringLiteral("%1: not a table name").arg(table);
            return false;
        }
        // The work tables some views list in the order their rows were added get their row number
        // before the view shows it.
        for (const QString &ordered : VTSqlDialect::insertionOrderedTables())
            if (ordered.compare(table, Qt::CaseInsensitive) == 0
                && !server.exec(VTSqlDialect::insertionOrderColumn(schema, VTServerViews::rowsTable(table)), error))
                return false;
        const QStringList columns = VTSqlDialect::columnsOf(server.db(), VTServerViews::rowsTable(table), schema, error);
        if (columns.isEmpty() || !server.exec(VTServerViews::ownRowsView(table, columns), error) || !comment(table))
            return false;
    }
    // The saved views over them read them by their bare names, as a session reaches them.
    QStringList path;
    for (const QString &s : VTConnection::serverSchemas())
        path.append(quoted(s));
    path.append(schema);
    if (!server.exec(QStringLiteral("SET LOCAL search_path TO ") + path.join(QStringLiteral(", ")), error))
        return false;
    for (qsizetype i = 0; i < views.session.size(); ++i) {
        QString err;
        if (!server.exec(VTSqlDialect::sharedViewStatement(views.session.at(i), schema), &err) || !comment(views.sessionNames.at(i))) {
            *error = QStringLiteral("%1: %2").arg(views.sessionNames.at(i), err.isEmpty() ? *error : err);
            return false;
        }
    }
    // Last: it says that all of the above are there.
    return server.exec(QStringLiteral("CREATE VIEW %1.%2 AS SELECT '%3'::text AS stamp").arg(schema, views.marker, views.stamp), error)
           && comment(views.marker);
}

// The saved views that read the data alone, as views of the server's own, each marked with the stamp
// of this version's view texts, and the session's own tables and the views over them in the session
// schema. Views of another stamp (an earlier or a later version) are replaced, and views that version
// made and this one no longer has are dropped.
bool installSavedViews(VTConnection &server, bool *changed, QString *error)
{
    *changed = false;
    VTServerViews::Split views;
    if (!VTServerViews::split(&views, error))
        return false;
    const QString schema = VTServerViews::schema();
    const QString sessionSchema = VTServerViews::sessionSchema();
    QSqlQuery q(server.db());
    q.prepare(QStringLiteral("SELECT n.nspname, c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c "
                             "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname IN (?, ?) AND c.relkind = 'v'"));
    q.addBindValue(schema);
    q.addBindValue(sessionSchema);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    QStringList current, currentSession, made;
    while (q.next()) {
        const bool shared = q.value(0).toString() == schema;
        const QString comment = q.value(2).toString();
        if (comment == views.stamp)
            (shared ? current : currentSession).append(q.value(1).toString());
        else if (shared && comment.startsWith(VTServerViews::stampPrefix()))
            made.append(q.value(1).toString());
    }
    q.finish();
    bool complete = made.isEmpty();
    for (const QString &name : std::as_const(views.sharedNames))
        complete = complete && current.contains(name.toLower());
    for (const QString &name : views.tables + views.sessionNames + QStringList{views.marker})
        complete = complete && currentSession.contains(name.toLower());
    if (complete)
        return true;
    // The views over a session's own tables read the saved views too: they go first, whole.
    if (!server.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(sessionSchema), error))
        return false;
    // The view texts name the tables bare, as a session reaches them.
    QStringList path;
    for (const QString &s : VTConnection::serverSchemas())
        path.append(quoted(s));
    if (!server.exec(QStringLiteral("SET LOCAL search_path TO ") + path.join(QStringLiteral(", ")), error))
        return false;
    for (const QString &name : std::as_const(made) + current + views.sharedNames) {
        if (!VTSqlDialect::isPlainIdentifier(name)) {
            *error = QStringLiteral("%1: not a view name").arg(name);
            return false;
        }
        if (!server.exec(QStringLiteral("DROP VIEW IF EXISTS %1.%2 CASCADE").arg(schema, name), error))
            return false;
    }
    for (qsizetype i = 0; i < views.shared.size(); ++i) {
        QString err;
        if (!server.exec(VTSqlDialect::sharedViewStatement(views.shared.at(i), schema), &err)
            || !server.exec(QStringLiteral("COMMENT ON VIEW %1.%2 IS '%3'").arg(schema, views.sharedNames.at(i), views.stamp), &err)) {
            *error = QStringLiteral("%1: %2").arg(views.sharedNames.at(i), err);
            return false;
        }
    }
    if (!installSessionObjects(server, views, error))
        return false;
    *changed = true;
    return true;
}

// The count of changes to the ingredient master that tells the lookup list whether to read it again,
// when the database does not have it yet.
bool addMasterVersion(VTConnection &server, bool *changed, QString *error)
{
    QSqlQuery q(server.db());
    if (!q.exec(QStringLiteral("SELECT to_regclass('%1') IS NULL").arg(VTSqlDialect::masterVersionTable())) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    if (!q.value(0).toBool())
        return true;
    q.finish();
    for (const QString &sql : VTSqlDialect::masterVersionStatements())
        if (!server.exec(sql, error))
            return false;
    *changed = true;
    return true;
}

// What the server keeps beside the tables of the scripts: the insertion-order column of the tables
// some views list in that order, the sequence of ingredient record numbers, set to follow the
// highest number in the master, the master's count of changes, and the saved views over the data. Adds only what is missing or of
// another version; *changed says whether anything was.
bool addServerObjects(VTConnection &server, bool *changed, QString *error)
{
    *changed = false;
    for (const QString &schema : VTConnection::serverSchemas()) {
        for (const QString &table : VTSqlDialect::insertionOrderedTables()) {
            if (!VTSqlDialect::tableExists(server.db(), table, schema))
                continue;
            const QStringList columns = VTSqlDialect::columnsOf(server.db(), table, schema, error);
            if (columns.isEmpty())
                return false;
            if (columns.contains(QStringLiteral("rowid")))
                continue;
            if (!server.exec(VTSqlDialect::insertionOrderColumn(schema, table), error))
                return false;
            *changed = true;
        }
    }
    const QString seq = VTSqlDialect::recordNumberSequence(server.db());
    QSqlQuery q(server.db());
    if (!q.exec(QStringLiteral("SELECT to_regclass('%1') IS NULL").arg(seq)) || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    if (q.value(0).toBool()) {
        if (!server.exec(QStringLiteral("CREATE SEQUENCE %1").arg(seq), error)
            || !server.exec(QStringLiteral("SELECT setval('%1', max(PecNo)) FROM zmstf.Zmst HAVING max(PecNo) > 0").arg(seq), error))
            return false;
        *changed = true;
    }
    if (!addMasterVersion(server, changed, error))
        return false;
    // After the insertion-order columns: some of the views read them.
    bool viewsMade = false;
    if (!installSavedViews(server, &viewsMade, error))
        return false;
    *changed = *changed || viewsMade;
    return true;
}


QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// The server's column for each of the file's columns, matched as the names are read: bare names are
// lower case on the server, quoted ones ("No") keep their case. Empty with *error when one is missing.
QStringList serverColumnsFor(const QStringList &fileColumns, const QStringList &serverColumns, const QString &where,
                             QString *error)
{
    QStringList out;
    for (const QString &c : fileColumns) {
        qsizetype i = serverColumns.indexOf(c);
        for (qsizetype k = 0; i < 0 && k < serverColumns.size(); ++k)
            if (serverColumns[k].compare(c, Qt::CaseInsensitive) == 0)
                i = k;
        if (i < 0 || !VTSqlDialect::isPlainIdentifier(c)) {
            *error = QStringLiteral("%1 has no column %2 on the server").arg(where, c);
            return QStringList();
        }
        out.append(quoted(serverColumns[i]));
    }
    return out;
}

} // namespace

bool VTServerData::planTables(VTConnection &server, const QString &schema, VTConnection &file, QList<TablePlan> *plans,
                              QString *error)
{
    const QStringList tables = VTSqlDialect::tablesOf(file.db(), QString(), error);
    if (tables.isEmpty()) {
        if (error->isEmpty())
            *error = QStringLiteral("%1: no tables").arg(native(file.path()));
        return false;
    }
    for (const QString &t : tables) {
        if (!VTSqlDialect::isPlainIdentifier(t)) {
            *error = QStringLiteral("%1: %2 is not a table of this program").arg(native(file.path()), t);
            return false;
        }
        const QString where = schema + u'.' + t;
        const QStringList columns = VTSqlDialect::columnsOf(file.db(), t, QString(), error);
        if (columns.isEmpty())
            return false;
        QString err;
        const QStringList onServer = VTSqlDialect::columnsOf(server.db(), t, schema, &err);
        if (onServer.isEmpty()) {
            *error = QStringLiteral("the server has no table %1 (is it initialised?)").arg(where);
            return false;
        }
        TablePlan p;
        p.table = t;
        for (const QString &c : columns)
            p.fileColumns.append(quoted(c));
        p.serverColumns = serverColumnsFor(columns, onServer, where, error);
        if (p.serverColumns.isEmpty())
            return false;
        plans->append(p);
    }
    return true;
}

bool VTServerData::copyIntoServer(VTConnection &file, VTConnection &server, const QString &schema, QString *error)
{
    QList<TablePlan> plans;
    if (!planTables(server, schema, file, &plans, error))
        return false;
    for (const TablePlan &p : std::as_const(plans)) {
        const QString where = schema + u'.' + p.table;
        if (!server.exec(QStringLiteral("DELETE FROM %1").arg(where), error)) {
            *error = where + QStringLiteral(": ") + *error;
            return false;
        }
        // Rows go in a few hundred values to a statement: one round trip per row would make a large
        // library (or the initialisation's reference tables) slow.
        const int n = int(p.fileColumns.size());
        const int perStatement = qMax(1, 1000 / n);
        const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(where, p.serverColumns.join(QStringLiteral(", ")));
        const QString oneRow = u'(' + QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
        auto statement = [&](int rows) { return head + QStringList(rows, oneRow).join(QStringLiteral(", ")); };

        QSqlQuery read(file.db());
        read.setForwardOnly(true);
        if (!read.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid").arg(p.fileColumns.join(QStringLiteral(", ")), p.table))) {
            *error = QStringLiteral("%1 (%2): %3").arg(native(file.path()), p.table, read.lastError().text());
            return false;
        }
        QSqlQuery full(server.db());
        if (!full.prepare(statement(perStatement))) {
            *error = where + QStringLiteral(": ") + full.lastError().text();
            return false;
        }
        QVariantList pending;
        auto flush = [&]() {
            const int rows = int(pending.size()) / n;
            if (rows == 0)
                return true;
            QSqlQuery part(server.db());
            QSqlQuery &q = rows == perStatement ? full : part;
            if (&q == &part && !part.prepare(statement(rows))) {
                *error = where + QStringLiteral(": ") + part.lastError().text();
                return false;
            }
            for (int i = 0; i < pending.size(); ++i)
                q.bindValue(i, pending[i]);
            if (!q.exec()) {
                *error = where + QStringLiteral(": ") + q.lastError().text();
                return false;
            }
            pending.clear();
            return true;
        };
        while (read.next()) {
            for (int i = 0; i < n; ++i)
                pending.append(read.value(i));
            if (pending.size() == qsizetype(perStatement) * n && !flush())
                return false;
        }
        if (read.lastError().isValid()) {
            *error = QStringLiteral("%1 (%2): %3").arg(native(file.path()), p.table, read.lastError().text());
            return false;
        }
        if (!flush())
            return false;
    }
    return true;
}


bool VTServerData::installLibraryNotices(VTConnection &server, QString *error)
{
    // The library's tables, the schema holding them, and the name the notice gives the library.
    struct Watched
    {
        const char *schema;
        const char *table;
        const char *library;
    };
    static const Watched watched[] = {
        {"vtr", "ry_lib", "Ry_Lib"},   {"vtr", "ry_lib_s", "Ry_Lib"},      {"vtk", "ko_lib", "Ko_Lib"},
        {"vtk", "ko_lib_ry", "Ko_Lib"}, {"vtk", "ko_lib_ry_s", "Ko_Lib"},
    };
    // The sending session's id goes with the library, so that a program can pass over its own commits.
    // The server sends one notice per distinct text and transaction, at the commit.
    const QString function =
        QStringLiteral("CREATE OR REPLACE FUNCTION vtc.vt_library_notice() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN PERFORM pg_notify('%1', TG_ARGV[0] || ' ' || pg_backend_pid()); RETURN NULL; END $$")
            .arg(VTSqlDialect::libraryChannel());
    if (!server.exec(function, error))
        return false;
    for (const Watched &w : watched) {
        const QString table = QString::fromLatin1(w.schema) + u'.' + QString::fromLatin1(w.table);
        if (!server.exec(QStringLiteral("DROP TRIGGER IF EXISTS vt_library_notice ON ") + table, error)
            || !server.exec(QStringLiteral("CREATE TRIGGER vt_library_notice AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE "
                                           "ON %1 FOR EACH STATEMENT EXECUTE FUNCTION vtc.vt_library_notice('%2')")
                                .arg(table, QString::fromLatin1(w.library)),
                            error))
            return false;
    }
    return true;
}

VTDataFolder::Result VTServerData::initialise(const QString &conninfo)
{
    VTDataFolder::Result r;
    QString err;
    auto server = VTConnection::openServer(conninfo, VTConnection::Options(), &err);
    if (!server) {
        r.message = err;
        return r;
    }
    const QStringList schemas = VTConnection::serverSchemas();
    QStringList present;
    {
        QSqlQuery q(server->db());
        if (!q.exec(QStringLiteral("SELECT nspname FROM pg_namespace"))) {
            r.message = q.lastError().text();
            return r;
        }
        while (q.next()) {
            if (schemas.contains(q.value(0).toString()))
                present.append(q.value(0).toString());
        }
    }
    if (present.size() == schemas.size()) {
        // A database made by an earlier version gets what this one adds beside the tables.
        bool changed = false;
        bool noticesMissing = false;
        if (server->BeginTrans()) {
            QSqlQuery q(server->db());
            if (q.exec(QStringLiteral("SELECT to_regprocedure('vtc.vt_library_notice()') IS NULL")) && q.next())
                noticesMissing = q.value(0).toBool();
            else
                err = q.lastError().text();
        }
        if (!server->inTransaction() || !err.isEmpty() || !addServerObjects(*server, &changed, &err)
            || (noticesMissing && !installLibraryNotices(*server, &err))
            || ((changed = changed || noticesMissing) && !server->CommitTrans())) {
            if (err.isEmpty())
                err = server->db().lastError().text();
            server->RollbackTrans();
            r.message = QStringLiteral("%1: %2").arg(server->path(), err);
            return r;
        }
        if (!changed)
            server->RollbackTrans();
        r.ok = true;
        r.changed = changed;
        r.message = changed ? QStringLiteral("%1 was brought up to this version").arg(server->path())
                            : QStringLiteral("%1 is already initialised; nothing was changed").arg(server->path());
        return r;
    }
    if (!present.isEmpty()) {
        r.message = QStringLiteral("%1 holds part of the data (schemas %2); nothing was changed")
                        .arg(server->path(), present.join(QStringLiteral(", ")));
        return r;
    }
    const QString templates = VTDataFolder::templateDir();
    if (templates.isEmpty()) {
        r.message = QStringLiteral("the database templates are not installed");
        return r;
    }
    if (!server->BeginTrans()) {
        r.message = QStringLiteral("%1: %2").arg(server->path(), server->db().lastError().text());
        return r;
    }
    for (const QString &file : VTDataFolder::dataFiles()) {
        const QString schema = VTConnection::schemaNameFor(file).toLower();
        VTConnection::Options ro;
        ro.readOnly = true;
        auto source = VTConnection::open(templates + u'/' + file, templates, ro, &err);
        const QString script = QStringLiteral(":/schema/") + VTConnection::schemaNameFor(file) + QStringLiteral(".sql");
        // The scripts create bare names: they land in the first schema of the search path.
        if (!source || !server->exec(QStringLiteral("CREATE SCHEMA ") + schema, &err)
            || !server->exec(QStringLiteral("SET LOCAL search_path TO ") + schema, &err)
            || !SchemaScript::run(*server, script, &err) || !copyIntoServer(*source, *server, schema, &err)) {
            server->RollbackTrans();
            r.message = QStringLiteral("%1: %2").arg(server->path(), err);
            return r;
        }
    }
    // The few SQLite functions the saved views use that the server lacks, as SQL functions in the
    // first data schema (reached through the search path like the tables).
    static const QStringList functions = {
        // printf('...%g...', x): six significant digits, no trailing zeros (person texts: 30歳, 165.5cm).
        QStringLiteral("CREATE FUNCTION %1.printf(fmt text, v double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $$ "
                       "SELECT replace(fmt, '%g', CASE WHEN v IS NULL THEN '' "
                       "WHEN v = trunc(v) AND abs(v) < 1e6 THEN trunc(v)::bigint::text "
                       "ELSE trim_scale(round(v::numeric, 5 - floor(log(abs(v)))::int))::text END) $$"),
    };
    for (const QString &f : functions) {
        if (!server->exec(f.arg(schemas.first()), &err)) {
            server->RollbackTrans();
            r.message = QStringLiteral("%1: %2").arg(server->path(), err);
            return r;
        }
    }
    bool added = false;
    if (!installLibraryNotices(*server, &err) || !addServerObjects(*server, &added, &err)) {
        server->RollbackTrans();
        r.message = QStringLiteral("%1: %2").arg(server->path(), err);
        return r;
    }
    if (!server->CommitTrans()) {
        r.message = QStringLiteral("%1: %2").arg(server->path(), server->db().lastError().text());
        server->RollbackTrans();
        return r;
    }
    r.ok = true;
    r.changed = true;
    r.message = QStringLiteral("%1 initialised from %2").arg(server->path(), QDir::toNativeSeparators(templates));
    return r;
}
