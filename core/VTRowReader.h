#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class VTConnection;
class VTKeptQuery;
struct pg_result;
struct sqlite3_stmt;

// Reads the rows of one statement, its values bound to its "?" in order, column by column and
// without a QVariant per value: on SQLite it steps the connection's kept statement itself, on a
// server it asks libpq for statement and values in one round trip and takes the answer in binary
// form, numbers as their bits. Qt's drivers make a QVariant of every value, and the server's driver
// has the server write each number as digits and parses them back through a QString; a
// calculation's reports read thousands of them.
//
// Each value converts as QSqlQuery::value(c).toInt() / toDouble() / toString() would convert the
// value Qt's driver gives, so that callers read the same numbers on either path. Values a path
// cannot send (anything but numbers, texts and NULLs on a server), and answers with a column of a
// type the reader does not decode (on a server anything but bool, whole numbers, floats and texts),
// go through Qt's driver; such a statement runs a second time there.
// On a server the whole answer arrives at once (a row that fails fails the statement), and no
// forward-only query of the same connection may be half read meanwhile: Qt's driver reads those
// row by row from the connection.
//
//   VTRowReader r(con, "SELECT a, b FROM t WHERE c = ?", {7});
//   if (!r.isActive()) ... r.lastError()     (the statement did not run)
//   while (r.next()) ... r.toInt(0) ...
//   if (r.failed()) ... r.lastError()        (a row could not be read)
class VTRowReader
{
public:
    VTRowReader(VTConnection *con, const QString &sql, const QVariantList &values = {});
    ~VTRowReader();
    VTRowReader(const VTRowReader &) = delete;
    VTRowReader &operator=(const VTRowReader &) = delete;

    // The statement ran; false with lastError() when it could not be prepared or run.
    bool isActive() const { return m_active; }
    // Moves to the next row; false after the last one, and when a row cannot be read (failed()).
    bool next();
    // Reading stopped at a row that could not be read, or the statement did not run.
    bool failed() const { return !m_error.isEmpty(); }
    QString lastError() const { return m_error; }

    bool isNull(int column) const;
    int toInt(int column) const;
    double toDouble(int column) const;
    QString toString(int column) const;

    // A column of the row st stands on, as Qt's SQLite driver gives it: a whole number as qint64, a
    // real as double, a text as QString, a blob as QByteArray, NULL as an invalid QVariant.
    static QVariant sqliteValue(sqlite3_stmt *st, int column);

private:
    enum class Path { None, Sqlite, Server, Driver };
    // The value of a column as Qt's driver would give it (the paths' common fallback).
    QVariant variant(int column) const;

    Path m_path = Path::None;
    bool m_active = false;
    QString m_error;
    std::unique_ptr<VTKeptQuery> m_kept;
    sqlite3_stmt *m_stmt = nullptr;
    pg_result *m_result = nullptr;
    int m_row = -1;
    int m_rows = 0;
    QList<unsigned> m_types; // the server's type of each column
};
