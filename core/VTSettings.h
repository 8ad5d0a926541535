#pragma once

#include <QString>

// Where the installation keeps its few settings. Machine-wide values (data and program folder, the
// database password) are read from the system scope; the print-date choice is per user.
// Organisation "Kirabune", application "Vortana/Kyo3.1".
class VTSettings
{
public:
    // The data folder, in this order: the VORTANA_DATA_DIR environment variable, the system
    // setting DB, the per-user application data folder. Never empty; no trailing "/".
    static QString dataDir();
    // The system setting DB alone (empty when unset).
    static QString systemDataDir();
    static QString exePath();
    // The database password of the installation (kept for the file formats that carry it; SQLite
    // does not use it). Default as shipped.
    static QString databasePassword();

    // Print-date choice; false when never written or unreadable.
    static bool printDate();
    static bool setPrintDate(bool value);

    // The PostgreSQL server holding the data (a libpq connection string), in this order: what
    // setServer() was given (the command line's --server), the VORTANA_SERVER environment variable,
    // the system setting Server. Empty: the data stays in the SQLite files of the data folder.
    static QString server();
    static void setServer(const QString &conninfo);
    // The server the program works on: what setServer() was given. A program takes the server only
    // once it can do all its work there (so far the command line, for the commands made for it, and
    // the window program); the others stay on the data folder's files.
    static QString activeServer();

    // The per-user default data folder (QStandardPaths::AppDataLocation of the program).
    static QString defaultDataDir();
};
