// Builds the database templates that a new data folder is made from: the table scripts of
// data/schema, the reference tables of data/reference/2020, the catalogue of links.
//
//   vt_mktemplates SCHEMA_DIR REFERENCE_DIR OUT_DIR

#include "core/SchemaScript.h"
#include "core/VTConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints the message on standard error with the tool's prefix and returns 1. Each failing step in
// main can therefore end with `return fail(...)`.
int fail(const QString &message)
{
    fprintf(stderr, "vt_mktemplates: %s\n", qPrintable(message));
    return 1;
}

// A fresh empty SQLite file (the connection refuses to create files on its own).
std::unique_ptr<VTConnection> create(const QString &path, QString *error)
{
    // Any file left at the path is removed first, so each template starts empty.
    QFile::remove(path);
    {
        // The connection name is made from the path, so each file gets its own named connection.
        const QString name = QStringLiteral("mk-") + path;
        {
            // The QSqlDatabase handle lives in an inner scope. It must be gone before
            // removeDatabase is called, or Qt reports the connection as still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            if (!db.open()) {
                *error = db.lastError().text();
                return nullptr;
            }
            QSqlQuery q(db);
            // The page size is set before anything is written. Creating and dropping a table then
            // forces SQLite to write the file with that page size.
            q.exec(QStringLiteral("PRAGMA page_size=4096"));
            q.exec(QStringLiteral("CREATE TABLE __init(x)"));
            q.exec(QStringLiteral("DROP TABLE __init"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // Once the file exists, it is reopened through VTConnection with an empty second argument and
    // default options.
    return VTConnection::open(path, QString(), VTConnection::Options(), error);
}

QStringList userTables(VTConnection &con)
{
    QStringList names;
    QSqlQuery q(con.db());
    // Tables are listed in the order they were created (by rowid), leaving out SQLite's own
    // sqlite_ tables.
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: vt_mktemplates SCHEMA_DIR REFERENCE_DIR OUT_DIR"));
    const QString schemaDir = args[1];
    // Reference CSVs are read from the 2020 folder under REFERENCE_DIR.
    const QString refDir = args[2] + QStringLiteral("/2020");
    const QString outDir = args[3];
    QDir().mkpath(outDir);
    // Everything is built in OUT_DIR/.building, which is cleared first. Templates already in
    // OUT_DIR stay untouched until the end.
    const QString work = outDir + QStringLiteral("/.building");
    QDir(work).removeRecursively();
    QDir().mkpath(work);

    // file -> script
    const QList<QPair<QString, QString>> files = {
        {QStringLiteral("VTC.mdb"), QStringLiteral("VTC.sql")},
        {QStringLiteral("VTR.mdb"), QStringLiteral("VTR.sql")},
        {QStringLiteral("VTK.mdb"), QStringLiteral("VTK.sql")},
        {QStringLiteral("ZMSTF.mdb"), QStringLiteral("ZMSTF.sql")},
        {QStringLiteral("VTWorks2.mdb"), QStringLiteral("VTWorks.sql")},
        {QStringLiteral("Vortan2.mdb"), QStringLiteral("Vortan.sql")},
    };
    // Only these four files add their tables to the link catalogue.
    const QStringList dataFiles = {QStringLiteral("VTC.mdb"), QStringLiteral("VTR.mdb"), QStringLiteral("VTK.mdb"),
                                   QStringLiteral("ZMSTF.mdb")};
    QList<QStringList> catalogue; // TableName, LinkName, DBName
    QString err;
    // Each file is created, filled and committed in one transaction. VACUUM comes after the commit
    // because SQLite refuses VACUUM inside a transaction.
    for (const auto &[file, script] : files) {
        auto con = create(work + u'/' + file, &err);
        if (!con)
            return fail(file + QStringLiteral(": ") + err);
        if (!con->BeginTrans())
            return fail(file + QStringLiteral(": cannot begin"));
        if (!SchemaScript::run(*con, schemaDir + u'/' + script, &err))
            return fail(err);
        // VT_Links goes into Vortan2.mdb only. Its NOCASE key makes "Foo" and "foo" the same link
        // name.
        if (file == QStringLiteral("Vortan2.mdb")
            && !con->exec(QStringLiteral("CREATE TABLE VT_Links (LinkName TEXT PRIMARY KEY COLLATE NOCASE, "
                                         "DBName TEXT NOT NULL, RemoteName TEXT NOT NULL)"),
                          &err))
            return fail(err);
        if (file == QStringLiteral("ZMSTF.mdb")) {
            // Every reference table shipped as CSV; the standard values start as a copy of the master.
            const QStringList csvs = QDir(refDir).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
            if (csvs.isEmpty())
                return fail(refDir + QStringLiteral(": no reference tables"));
            for (const QString &csv : csvs) {
                // The table is named after the file without its last extension: "Zmst.csv" loads
                // into Zmst.
                const QString table = QFileInfo(csv).completeBaseName();
                // A negative row count means the load failed. Otherwise the count is printed per
                // table.
                const int n = SchemaScript::loadCsv(*con, refDir + u'/' + csv, table, &err);
                if (n < 0)
                    return fail(err);
                printf("%s: %d rows\n", qPrintable(table), n);
            }
            // The order matters. Zmst2Groups is filled from Zmst2, so the copy into Zmst2 comes
            // first. ZmstMark2 is keyed by Code, found by joining ZmstMark's PecNo to Zmst.
            if (!con->exec(QStringLiteral("INSERT INTO Zmst2 SELECT * FROM Zmst"), &err)
                || !con->exec(QStringLiteral("INSERT INTO Zmst2Groups (Code, syou_cd, tou_cd, zin_cd) "
                                             "SELECT Code, syou_cd, tou_cd, zin_cd FROM Zmst2"),
                              &err)
                || !con->exec(QStringLiteral("INSERT INTO ZmstMark2 (Code, Col, Mark) SELECT Zmst.Code, ZmstMark.Col, "
                                             "ZmstMark.Mark FROM ZmstMark INNER JOIN Zmst ON Zmst.PecNo = ZmstMark.PecNo"),
                              &err)
                || !con->exec(QStringLiteral("INSERT INTO tan_m2 SELECT * FROM tan_m"), &err)
                || !con->exec(QStringLiteral("INSERT INTO ColName2 SELECT * FROM ColName"), &err))
                return fail(QStringLiteral("standard values: ") + err);
        }
        if (dataFiles.contains(file)) {
            // Every user table except Dummy (in any letter case) is linked under its own name to
            // the file that holds it.
            for (const QString &t : userTables(*con))
                if (t.compare(QStringLiteral("Dummy"), Qt::CaseInsensitive) != 0)
                    catalogue.append({t, t, file});
        }
        if (!con->CommitTrans())
            return fail(file + QStringLiteral(": cannot commit"));
        con->exec(QStringLiteral("VACUUM"));
    }

    {
        // The catalogue file is built after the loop, because it needs the tables of all four data
        // files.
        auto cat = create(work + QStringLiteral("/VTTables.mdb"), &err);
        if (!cat)
            return fail(err);
        cat->BeginTrans();
        if (!cat->exec(QStringLiteral("CREATE TABLE Tables (TableName TEXT NOT NULL, LinkName TEXT NOT NULL, DBName TEXT NOT NULL)"), &err))
            return fail(err);
        QSqlQuery ins(cat->db());
        ins.prepare(QStringLiteral("INSERT INTO Tables (TableName, LinkName, DBName) VALUES (?, ?, ?)"));
        // One prepared insert is reused. The three values are bound per row in column order.
        for (const QStringList &r : std::as_const(catalogue)) {
            ins.addBindValue(r[0]);
            ins.addBindValue(r[1]);
            ins.addBindValue(r[2]);
            if (!ins.exec())
                return fail(ins.lastError().text());
        }
        cat->CommitTrans();
    }

    // Replace the previous templates only when all were built.
    const QStringList built = QDir(work).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    // This point is reached only when every file was built. Each old template is removed before
    // the rename, because QFile::rename does not overwrite.
    for (const QString &f : built) {
        QFile::remove(outDir + u'/' + f);
        if (!QFile::rename(work + u'/' + f, outDir + u'/' + f))
            return fail(QStringLiteral("cannot move %1 into place").arg(f));
    }
    QDir(work).removeRecursively();
    printf("templates written to %s (%d linked tables)\n", qPrintable(outDir), int(catalogue.size()));
    return 0;
}
