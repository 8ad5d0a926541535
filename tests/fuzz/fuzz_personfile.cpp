// Person export files (".VTP") from untrusted bytes: the person's records (UTF-16LE texts), the
// diary, its days, dishes and lines (code page 932), and the checks an import makes before it
// touches a database. A file that is accepted must write back to bytes that read the same again.
#include "diaries/TPDataExportFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TPDataExportFile file;
    if (!file.parse(bytes)) {
        if (file.refusalMessage().isEmpty() || file.error().isEmpty())
            std::abort();
        return 0;
    }
    TPDataExportFile again;
    if (!again.parse(file.toBytes()) || again.days.size() != file.days.size()
        || again.dishes.size() != file.dishes.size() || again.lines.size() != file.lines.size()
        || again.zai.size() != file.zai.size() || again.tan.size() != file.tan.size())
        std::abort();
    return 0;
}
