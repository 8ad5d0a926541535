// Food and dish export files (".VTF", ".VTR") from untrusted bytes: the framing, every record and the
// checks an import makes before it touches a database. A file that is accepted must write back to
// bytes that read the same again.
#include "dishes/TRyExportFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TRyExportFile file;
    if (!file.parse(bytes)) {
        // A refusal always comes with its reason.
        if (file.refusal() == TRyExportFile::rfNone || file.error().isEmpty())
            std::abort();
        (void)file.refusalMessage();
        return 0;
    }
    TRyExportFile again;
    if (!again.parse(file.toBytes()) || again.lines.size() != file.lines.size() || again.zai.size() != file.zai.size()
        || again.tan.size() != file.tan.size())
        std::abort();
    return 0;
}
