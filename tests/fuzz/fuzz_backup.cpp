// Backup files (".VTB"): the header, the file records and the packing, as restore reads them before
// anything in the data folder changes. The bytes go through a memory file so the reader sees a real
// path, as it does in use.
#include "core/VTBackup.h"
#include "core/VTDataFolder.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

int memoryFile()
{
    static const int fd = memfd_create("vtb", 0);
    if (fd < 0)
        std::abort();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const int fd = memoryFile();
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        std::abort();
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    static const QStringList files = VTDataFolder::dataFiles();
    for (bool verify : {false, true}) {
        VTBackup::Header header;
        QString error;
        if (VTBackup::Check(path, files, QByteArrayLiteral("VTB"), 3, 1, &header, &error, verify)) {
            // What was accepted describes exactly the file: the records and their contents to its end.
            qint64 sum = header.dataOffset;
            for (const VTBackup::FileRecord &r : std::as_const(header.files))
                sum += r.FileSize;
            if (sum != qint64(size) || header.files.size() != files.size())
                std::abort();
        } else if (error.isEmpty()) {
            std::abort();
        }
    }
    return 0;
}
