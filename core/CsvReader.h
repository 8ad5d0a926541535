#pragma once

#include <QString>
#include <QStringList>

// Reads comma-separated text with RFC 4180 quoting (quoted fields may hold commas, quotes doubled,
// and line breaks). Used for the reference data and the update's tables.
class CsvReader
{
public:
    // Parses the whole text; false with *error (line number) on an unterminated quote.
    static bool parse(const QString &text, QList<QStringList> *rows, QString *error);
    // Reads a UTF-8 file.
    static bool readFile(const QString &path, QList<QStringList> *rows, QString *error);
};
