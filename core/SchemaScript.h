#pragma once

#include <QString>
#include <QStringList>

class VTConnection;

// Runs the table scripts under data/schema and loads table rows from CSV files whose first row names
// the columns. Shared by the template builder and the update program.
class SchemaScript
{
public:
    // The script text with the nutrient column token expanded.
    static QString expand(const QString &script);
    // Runs every statement of the script file; false with *error on the first failure.
    static bool run(VTConnection &con, const QString &scriptPath, QString *error);
    // Inserts the rows of a CSV file into table (named by the file unless given); the columns are
    // the header's, each checked against the table's own columns. Returns rows inserted, -1 on error.
    static int loadCsv(VTConnection &con, const QString &csvPath, const QString &table, QString *error);
};
