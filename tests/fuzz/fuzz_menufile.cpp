// Menu export files (".VTM") from untrusted bytes: the framing, every record (code page 932 texts)
// and the checks an import makes before it touches a database. A file that is accepted must write
// back to bytes that read the same again.
#include "menus/TKoExportFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TKoExportFile file;
    if (!file.parse(bytes)) {
        if (file.refusal() == TKoExportFile::rfNone || file.error().isEmpty())
            std::abort();
        (void)file.refusalMessage();
        return 0;
    }
    TKoExportFile again;
    if (!again.parse(file.toBytes()) || again.dishes.size() != file.dishes.size()
        || again.lines.size() != file.lines.size() || again.zai.size() != file.zai.size()
        || again.tan.size() != file.tan.size())
        std::abort();
    return 0;
}
