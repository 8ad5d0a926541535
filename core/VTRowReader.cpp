/*
 * Reads a statement's rows through one of three paths, chosen once in the constructor and held in
 * m_path. On a server, libpq runs the statement with binary results, and the reader decodes each
 * value's bytes itself while stepping through an in-memory row index. On SQLite, the kept
 * statement's sqlite3_stmt is stepped directly. Everything else goes through the kept QSqlQuery.
 * Each typed getter reads the value natively where the column type allows. Otherwise it falls back
 * to variant(), which builds the QVariant Qt's driver would, so conversions match across paths.
 */
#include "core/VTRowReader.h"

#include "core/VTConnection.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlError>
#include <QSqlQuery>

#include <bit>
#include <charconv>

namespace {

// The server's types the reader takes in binary form (pg_type oids, fixed since forever). Numbers
// arrive as their bits, so neither the server writes nor the reader parses their digits; a text
// arrives as the same bytes as in text form. An answer with a column of any other type is read
// through Qt's driver.
enum : Oid {
    // The values must stay the server's fixed pg_type oids, because m_types is compared against
    // them.
    BoolOid = 16,
    NameOid = 19,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043
};

bool isInteger(Oid type)
{
    return type == Int8Oid || type == Int2Oid || type == Int4Oid;
}

bool isFloat(Oid type)
{
    return type == Float4Oid || type == Float8Oid;
}

bool isText(Oid type)
{
    return type == TextOid || type == VarcharOid || type == BpcharOid || type == NameOid;
}

// A single column that fails this test sends the whole statement to Qt's driver (see the
// constructor).
bool readsBinary(Oid type)
{
    return type == BoolOid || isInteger(type) || isFloat(type) || isText(type);
}

// A big-endian whole number of 1, 2, 4 or 8 bytes, as the server sends bool, int2, int4 and int8.
qint64 bigEndianInteger(const char *bytes, int length)
{
    // Bytes are folded most significant first. Narrowing to the signed width of the length
    // restores the sign. For example, FF FE with length 2 gives u = 0xFFFE, and qint16 turns that
    // into -2.
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    quint64 u = 0;
    for (int i = 0; i < length; ++i)
        u = (u << 8) | b[i];
    switch (length) {
    case 1:
        return qint8(u);
    case 2:
        return qint16(u);
    case 4:
        return qint32(u);
    default:
        return qint64(u);
    }
}

// A float4 or float8 as Qt's driver makes it of the server's text: a float8's text has the
// shortest digits that give its bits back, so it is the value itself; a float4's shortest digits
// read as a double, which is not the float widened (0.1 and not 0.100000001490116).
double binaryFloat(Oid type, const char *bytes)
{
    // A float8 is its 8 bytes reinterpreted. No digits are involved.
    if (type == Float8Oid)
        return std::bit_cast<double>(quint64(bigEndianInteger(bytes, 8)));
    const float f = std::bit_cast<float>(quint32(bigEndianInteger(bytes, 4)));
    char digits[32];
    // to_chars without a precision writes the shortest digits that read back as the same float,
    // for example "0.1" for 0.1f. from_chars then reads those digits as a double. d starts as the
    // widened float, and that value is kept if the parse fails.
    const auto written = std::to_chars(digits, digits + sizeof digits, f);
    double d = f;
    std::from_chars(digits, written.ptr, d);
    return d;
}

} // namespace

VTRowReader::VTRowReader(VTConnection *con, const QString &sql, const QVariantList &values)
{
    // Leaves m_path at None and m_active false. next() then returns false, and failed() is true.
    if (!con || !con->isOpen()) {
        m_error = QStringLiteral("no database connection");
        return;
    }
    if (con->isServer()) {
        bool sent = false;
        // sent is false when the values cannot go through libpq. Execution then falls through to
        // Qt's driver below.
        m_result = con->execServerParams(sql, values, &sent, VTConnection::BinaryResult);
        if (sent) {
            m_path = Path::Server;
            // Only a row-returning answer is accepted. A command that completes without rows and
            // has no message gets the "returns no rows" text.
            if (PQresultStatus(m_result) != PGRES_TUPLES_OK) {
                m_error = QString::fromUtf8(m_result ? PQresultErrorMessage(m_result) : "no answer").trimmed();
                if (m_error.isEmpty())
                    m_error = QStringLiteral("the statement returns no rows");
                return;
            }
            m_rows = PQntuples(m_result);
            const int columns = PQnfields(m_result);
            m_types.resize(columns);
            bool binary = true;
            for (int c = 0; c < columns; ++c) {
                m_types[c] = PQftype(m_result, c);
                binary = binary && readsBinary(m_types.at(c));
            }
            if (binary) {
                m_active = true;
                return;
            }
            // A type the reader does not decode: the statement runs again through Qt's driver.
            PQclear(m_result);
            m_result = nullptr;
            m_types.clear();
            m_rows = 0;
            m_path = Path::None;
        }
    }
    // Also reached by SQLite connections and by server statements that libpq did not send or could
    // not decode.
    m_kept = std::make_unique<VTKeptQuery>(con->db(), sql);
    if (!m_kept->isPrepared()) {
        m_path = Path::Driver;
        m_error = m_kept->query().lastError().text();
        return;
    }
    if (!con->isServer()) {
        // sqliteStatement() binds values to the kept statement. A null result leaves the SQLite
        // path to Qt's driver.
        if ((m_stmt = m_kept->sqliteStatement(values))) {
            m_path = Path::Sqlite;
            m_active = true;
            return;
        }
    }
    m_path = Path::Driver;
    QSqlQuery &q = m_kept->query();
    // Binds by position, so values must be in the same order as the "?" marks.
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    m_active = q.exec();
    if (!m_active)
        m_error = q.lastError().text();
}

VTRowReader::~VTRowReader()
{
    // PQclear on a null result does nothing, so this also covers the SQLite and driver paths.
    PQclear(m_result);
}

bool VTRowReader::next()
{
    // Once an error is recorded, further calls stop at once, whatever the path.
    if (!m_active || failed())
        return false;
    switch (m_path) {
    case Path::Sqlite: {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // SQLITE_DONE is the normal end. Any other code is kept as the error, so failed() turns
        // true.
        if (rc != SQLITE_DONE)
            m_error = m_kept->sqliteFailed();
        m_active = false;
        return false;
    }
    case Path::Server:
        // m_row starts at -1. With m_rows = 2, the calls return true (row 0), true (row 1), then
        // false. With no rows, the first call returns false.
        if (m_row + 1 < m_rows) {
            ++m_row;
            return true;
        }
        m_active = false;
        return false;
    case Path::Driver: {
        QSqlQuery &q = m_kept->query();
        if (q.next())
            return true;
        if (q.lastError().isValid())
            m_error = q.lastError().text();
        m_active = false;
        return false;
    }
    case Path::None:
        break;
    }
    return false;
}

bool VTRowReader::isNull(int column) const
{
    switch (m_path) {
    case Path::Sqlite:
        return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
    case Path::Server:
        return PQgetisnull(m_result, m_row, column) != 0;
    default:
        return variant(column).isNull();
    }
}

int VTRowReader::toInt(int column) const
{
    switch (m_path) {
    case Path::Sqlite:
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            // Only integer and NULL storage is read natively. Reals and texts go through
            // variant(), so they convert the way QVariant::toInt does.
            return int(sqlite3_column_int64(m_stmt, column));
        case SQLITE_NULL:
            return 0;
        default:
            break;
        }
        break;
    case Path::Server: {
        // value() gives 0 for a column out of range. Zero matches no decoded type, so variant()
        // answers with an invalid QVariant.
        const Oid type = m_types.value(column);
        if (isInteger(type) && !PQgetisnull(m_result, m_row, column))
            return int(bigEndianInteger(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column)));
        break;
    }
    default:
        break;
    }
    return variant(column).toInt();
}

double VTRowReader::toDouble(int column) const
{
    switch (m_path) {
    case Path::Sqlite:
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return double(sqlite3_column_int64(m_stmt, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_stmt, column);
        case SQLITE_NULL:
            return 0;
        default:
            break;
        }
        break;
    case Path::Server: {
        const Oid type = m_types.value(column);
        if (PQgetisnull(m_result, m_row, column))
            return 0;
        if (isFloat(type))
            return binaryFloat(type, PQgetvalue(m_result, m_row, column));
        if (isInteger(type))
            return double(bigEndianInteger(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column)));
        // Bool and text columns go through variant(), so true reads 1.0 and a text is parsed by
        // QVariant.
        break;
    }
    default:
        break;
    }
    return variant(column).toDouble();
}

QString VTRowReader::toString(int column) const
{
    switch (m_path) {
    case Path::Sqlite:
        // Integer and real storage goes through variant(), so it reads as QVariant::toString would
        // format the number.
        if (sqlite3_column_type(m_stmt, column) == SQLITE_TEXT) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
            return QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, column));
        }
        break;
    case Path::Server: {
        const Oid type = m_types.value(column);
        // Numbers take the variant() route, so a float4 is formatted from the shortest double that
        // binaryFloat() gives.
        if (isText(type) && !PQgetisnull(m_result, m_row, column))
            return QString::fromUtf8(PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column));
        break;
    }
    default:
        break;
    }
    return variant(column).toString();
}

QVariant VTRowReader::sqliteValue(sqlite3_stmt *st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)), sqlite3_column_bytes(st, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(st, column)), sqlite3_column_bytes(st, column));
    default:
        return QVariant();
    }
}

QVariant VTRowReader::variant(int column) const
{
    switch (m_path) {
    case Path::Sqlite:
        return sqliteValue(m_stmt, column);
    case Path::Server: {
        // What Qt's server driver makes of each type it knows.
        if (m_row < 0 || m_row >= m_rows || column < 0 || column >= m_types.size())
            return QVariant();
        const Oid type = m_types.at(column);
        // Qt's driver gives a NULL the type of its column (a NULL whole number reads as "0").
        if (PQgetisnull(m_result, m_row, column)) {
            // int2 and int4 nulls are typed int and an int8 null is qlonglong, so isNull() is true
            // while toInt() reads 0.
            if (type == BoolOid)
                return QVariant(QMetaType::fromType<bool>());
            if (type == Int8Oid)
                return QVariant(QMetaType::fromType<qlonglong>());
            if (isInteger(type))
                return QVariant(QMetaType::fromType<int>());
            if (isFloat(type))
                return QVariant(QMetaType::fromType<double>());
            return QVariant(QMetaType::fromType<QString>());
        }
        const char *bytes = PQgetvalue(m_result, m_row, column);
        const int length = PQgetlength(m_result, m_row, column);
        // A binary bool is a single byte, and any value other than 0 reads as true.
        if (type == BoolOid)
            return QVariant(bytes[0] != 0);
        if (isInteger(type)) {
            const qint64 v = bigEndianInteger(bytes, length);
            // int8 stays a qlonglong, and the narrower integers become int, as the driver types
            // them.
            return type == Int8Oid ? QVariant(v) : QVariant(int(v));
        }
        if (isFloat(type))
            return QVariant(binaryFloat(type, bytes));
        return QVariant(QString::fromUtf8(bytes, length));
    }
    case Path::Driver:
        return m_kept->query().value(column);
    case Path::None:
        break;
    }
    return QVariant();
}
