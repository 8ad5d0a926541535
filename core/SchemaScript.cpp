/*
 * Executes table scripts and loads CSV rows into existing tables through a VTConnection. run reads
 * a script as UTF-8, expands the nutrient-column token, splits the text into statements and
 * executes them in order, stopping at the first failure. loadCsv checks the table name and every
 * header name against the table's real columns, then builds one prepared INSERT and executes it
 * once per data row. Both functions need a non-null error pointer, since they write to it on
 * failure.
 */
#include "core/SchemaScript.h"

#include "core/CsvReader.h"
#include "core/NutrientColumns.h"
#include "core/VTConnection.h"
#include "core/VTSqlDialect.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

QString SchemaScript::expand(const QString &script)
{
    QStringList cols;
    for (const QString &c : NutrientColumns::standard())
        cols.append(c + QStringLiteral(" DOUBLE PRECISION"));
    QString s = script;
    s.replace(QStringLiteral("@NUTRIENT_COLUMNS@"), cols.join(QStringLiteral(", ")));
    return s;
}

bool SchemaScript::run(VTConnection &con, const QString &scriptPath, QString *error)
{
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(scriptPath, f.errorString());
        return false;
    }
    const QStringList statements = VTConnection::splitScript(expand(QString::fromUtf8(f.readAll())));
    for (const QString &sql : statements) {
        QString err;
        if (!con.exec(sql, &err)) {
            *error = QStringLiteral("%1: %2\n%3").arg(scriptPath, err, sql.left(200));
            return false;
        }
    }
    return true;
}

int SchemaScript::loadCsv(VTConnection &con, const QString &csvPath, const QString &table, QString *error)
{
    QList<QStringList> rows;
    if (!CsvReader::readFile(csvPath, &rows, error))
        return -1;
    if (rows.isEmpty()) {
        *error = QStringLiteral("%1: no header row").arg(csvPath);
        return -1;
    }
    // Column names come from a file: take only those the table really has, named as the table names
    // them (bare names are lower case on a server).
    if (!VTSqlDialect::isPlainIdentifier(table)) {
        *error = QStringLiteral("%1: %2 is not a table name").arg(csvPath, table);
        return -1;
    }
    QHash<QString, QString> known;
    for (const QString &c : VTSqlDialect::columnsOf(con.db(), table))
        known.insert(c.toLower(), c);
    if (known.isEmpty()) {
        *error = QStringLiteral("%1: no table %2").arg(csvPath, table);
        return -1;
    }
    const QStringList header = rows.takeFirst();
    QStringList quoted;
    for (const QString &h : header) {
        if (!known.contains(h.toLower())) {
            *error = QStringLiteral("%1: table %2 has no column %3").arg(csvPath, table, h);
            return -1;
        }
        // For example, a header pecno checked against a column PecNo puts "PecNo" into the INSERT.
        quoted.append(u'"' + known.value(h.toLower()) + u'"');
    }
    QStringList marks(header.size(), QStringLiteral("?"));
    QSqlQuery ins(con.db());
    if (!ins.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
        *error = ins.lastError().text();
        return -1;
    }
    int count = 0;
    // line counts parsed records with the header as 1, so a quoted field that spans several text
    // lines still counts once.
    int line = 1;
    for (const QStringList &r : std::as_const(rows)) {
        ++line;
        // A blank text line parses as one empty field and is skipped.
        if (r.size() == 1 && r.first().isEmpty())
            continue;
        if (r.size() != header.size()) {
            *error = QStringLiteral("%1: line %2 has %3 fields, the header %4").arg(csvPath).arg(line).arg(r.size()).arg(header.size());
            return -1;
        }
        for (qsizetype i = 0; i < r.size(); ++i) {
            // Empty cells are NULL; numbers are bound as text and take the column's affinity.
            ins.bindValue(int(i), r[i].isEmpty() ? QVariant() : QVariant(r[i]));
        }
        if (!ins.exec()) {
            *error = QStringLiteral("%1: line %2: %3").arg(csvPath).arg(line).arg(ins.lastError().text());
            return -1;
        }
        ++count;
    }
    return count;
}
