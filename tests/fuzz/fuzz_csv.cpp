// The comma-separated tables of an update folder, read as the update reads them (UTF-8, an optional
// byte-order mark, RFC 4180 quoting).
#include "core/CsvReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QString error;
    if (!CsvReader::parse(text, &rows, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // No field can hold more characters than the text had.
    for (const QStringList &r : std::as_const(rows))
        for (const QString &f : r)
            if (f.size() > text.size())
                std::abort();
    return 0;
}
