/*
 * Splits export file bytes into the header and a list of tagged records, and reads a file's bytes
 * under a size cap. readFile chains the two, so both report through the same error text. Each
 * parse clears the records and error of the one before, and a failed parse leaves no records.
 */
#include "documents/VTExportFileReader.h"

#include "core/VTFileError.h"

#include <QFile>

bool VTExportFileReader::parse(const QByteArray &file)
{
    m_records.clear();
    m_error.clear();
    if (!VTExportHeader::parse(file, &m_header)) {
        m_error = QStringLiteral("the file is shorter than an export header (%1 bytes)").arg(file.size());
        return false;
    }
    qsizetype pos = VTExportHeader::Size;
    // Each step reads one tag byte. A tag with no known size moves on by that one byte, while a
    // known tag's record is copied and skipped over whole: tag 5 with size 10 at byte 7 covers
    // bytes 8 to 17.
    while (pos < file.size()) {
        const quint8 tag = quint8(file[pos]);
        const auto it = m_sizes.constFind(tag);
        ++pos;
        if (it == m_sizes.cend())
            continue;
        const qsizetype size = it.value();
        // Compared against the bytes that remain, so the sum pos + size is never formed; the
        // offset reported is the tag's own.
        if (size > file.size() - pos) {
            m_error = QStringLiteral("record of tag %1 at byte %2 needs %3 bytes, only %4 remain")
                          .arg(tag).arg(pos - 1).arg(size).arg(file.size() - pos);
            m_records.clear();
            return false;
        }
        m_records.append({tag, pos, file.mid(pos, size)});
        pos += size;
    }
    return true;
}

bool VTExportFileReader::readBytes(const QString &path, QByteArray *bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        const int err = VTFileError::openError(path);
        *error = QStringLiteral("cannot be read: %1").arg(err != 0 ? VTFileError::cause(err) : f.errorString());
        return false;
    }
    if (f.size() > MaxFileSize) {
        *error = QStringLiteral("too large for an export file (%1 bytes)").arg(f.size());
        return false;
    }
    *bytes = f.read(MaxFileSize + 1);
    if (bytes->size() > MaxFileSize) {
        *error = QStringLiteral("too large for an export file");
        return false;
    }
    return true;
}

bool VTExportFileReader::readFile(const QString &path)
{
    QByteArray bytes;
    return readBytes(path, &bytes, &m_error) && parse(bytes);
}
