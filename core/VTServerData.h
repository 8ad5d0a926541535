#pragma once

#include "core/VTDataFolder.h"

class VTConnection;

#include <QString>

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
};
