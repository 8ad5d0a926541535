#pragma once

#include "documents/VTExportHeader.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Splits the bytes of an export file into its header and tagged records. The caller names the record
// size of each tag it knows; a byte that is not one of those tags is skipped by itself. Every record
// must fit in what remains of the file: a record cut short refuses the whole file.
class VTExportFileReader
{
public:
    struct Record
    {
        quint8 tag = 0;
        qsizetype offset = 0; // of the record's first byte (after the tag) in the file
        QByteArray bytes;
    };

    // Files larger than this are not export files of this program (a food with its memo and a few
    // hundred lines is well below it).
    static constexpr qsizetype MaxFileSize = 64 * 1024 * 1024;

    explicit VTExportFileReader(const QMap<quint8, int> &recordSizes) : m_sizes(recordSizes) {}

    // False with error() set when the header is short or a record does not fit.
    bool parse(const QByteArray &file);
    // Reads the file (at most MaxFileSize bytes) and parses it.
    bool readFile(const QString &path);
    // The bytes of a file no larger than MaxFileSize; false with *error (the reason) otherwise.
    static bool readBytes(const QString &path, QByteArray *bytes, QString *error);

    const VTExportHeader &header() const { return m_header; }
    const QList<Record> &records() const { return m_records; }
    QString error() const { return m_error; }

private:
    QMap<quint8, int> m_sizes;
    VTExportHeader m_header;
    QList<Record> m_records;
    QString m_error;
};
