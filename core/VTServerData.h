#pragma once

#include "core/VTDataFolder.h"

class VTConnection;

#include <QList>
#include <QString>
#include <QStringList>

// The data on a PostgreSQL server: the four data databases as the schemas of one database.
class VTServerData
{
public:
    // Makes the schemas from the table scripts and fills them with the rows of the built templates
    // (reference tables, fixed initial rows), all in one transaction: on failure the database is
    // as it was. A database that holds all the schemas is left as it is (changed = false); one that
    // holds some of them is refused.
    [[nodiscard]] static VTDataFolder::Result initialise(const QString &conninfo);

    // Makes every commit that changes the food or the set-menu library send a notice on
    // VTSqlDialect::libraryChannel(), so that the windows of other programs reload that library.
    // Statement triggers on the library tables: the notice goes whoever writes (window, command line,
    // restore) and only when the transaction commits. Can be run again (replaces what is there).
    [[nodiscard]] static bool installLibraryNotices(VTConnection &server, QString *error);

    // A table of a data file (SQLite) with its columns, quoted, and the server schema's matching ones.
    struct TablePlan
    {
        QString table; // as the file names it
        QStringList fileColumns;
        QStringList serverColumns;
    };
    // Every table of the file with the server's columns for its columns; refused when the schema
    // lacks a table or a column, or a name is not a plain identifier.
    [[nodiscard]] static bool planTables(VTConnection &server, const QString &schema, VTConnection &file,
                                         QList<TablePlan> *plans, QString *error);
    // The schema's tables hold the file's rows afterwards, in the file's order, and nothing else:
    // the initialisation's copy of the templates and the restore's copy of a backup. Values are bound,
    // never written into the statement. Runs in the caller's transaction.
    [[nodiscard]] static bool copyIntoServer(VTConnection &file, VTConnection &server, const QString &schema, QString *error);
};
