/*
 * Parses CSV text character by character. The flag quoted tracks whether the parser is inside
 * quotes, and fieldStarted tracks whether the current field has content yet, so a quote opens a
 * quoted field only as its first character. Commas close fields, line feeds close rows, and
 * carriage returns outside quotes are dropped. readFile decodes UTF-8, strips a leading byte-order
 * mark and hands the text to parse.
 */
#include "core/CsvReader.h"

#include <QFile>

bool CsvReader::parse(const QString &text, QList<QStringList> *rows, QString *error)
{
    rows->clear();
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote. A single quote ends quoting,
                // and later characters still go into the same field, so "ab"c reads as abc.
                if (i + 1 < n && text[i + 1] == u'"') {
                    field.append(u'"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field.append(c);
            }
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            row.append(field);
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r') {
            // part of a CR LF line end
        } else if (c == u'\n') {
            row.append(field);
            rows->append(row);
            row.clear();
            field.clear();
            fieldStarted = false;
            ++line;
        } else {
            field.append(c);
            fieldStarted = true;
        }
    }
    if (quoted) {
        if (error)
            *error = QStringLiteral("unterminated quoted field near line %1").arg(line);
        return false;
    }
    // Text that ends without a line feed still yields its last row, and text that ends with one
    // adds no empty row.
    if (fieldStarted || !row.isEmpty()) {
        row.append(field);
        rows->append(row);
    }
    return true;
}

bool CsvReader::readFile(const QString &path, QList<QStringList> *rows, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString err;
    if (!parse(text, rows, &err)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, err);
        return false;
    }
    return true;
}
