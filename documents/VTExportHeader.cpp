/*
 * Builds, reads and writes the 7-byte export header. The program code and the version numbers come
 * from the application object when one exists, and from fixed fallbacks otherwise, so headers can
 * also be built when there is no application object.
 */
#include "documents/VTExportHeader.h"

#include "core/TVortana.h"

QByteArray VTExportHeader::programCode()
{
    const TVortana *app = TVortana::instance();
    return app ? app->ProgramCode().toLatin1() : QByteArrayLiteral("VTB");
}

int VTExportHeader::runningMajor()
{
    const TVortana *app = TVortana::instance();
    return app ? app->Maj() : VT_VERSION_MAJOR;
}

int VTExportHeader::runningMinor()
{
    const TVortana *app = TVortana::instance();
    return app ? app->Min() : VT_VERSION_MINOR;
}

int VTExportHeader::runningRevision()
{
    const TVortana *app = TVortana::instance();
    return app ? app->Rev() : VT_VERSION_PATCH;
}

VTExportHeader VTExportHeader::current(int type)
{
    VTExportHeader h;
    // The code is cut or padded with NUL bytes to exactly 3 bytes, and each version number keeps
    // only its low 8 bits.
    h.program = programCode().left(3).leftJustified(3, '\0');
    h.major = quint8(runningMajor());
    h.minor = quint8(runningMinor());
    h.revision = quint8(runningRevision());
    h.type = quint8(type);
    return h;
}

bool VTExportHeader::parse(QByteArrayView bytes, VTExportHeader *header)
{
    if (bytes.size() < Size)
        return false;
    // Only the first 7 bytes are read; anything after them is left for the caller.
    header->program = bytes.first(3).toByteArray();
    header->major = quint8(bytes[3]);
    header->minor = quint8(bytes[4]);
    header->revision = quint8(bytes[5]);
    header->type = quint8(bytes[6]);
    return true;
}

QByteArray VTExportHeader::toBytes() const
{
    // Padded here as well, because program is a public field that may hold any length.
    QByteArray b = program.left(3).leftJustified(3, '\0');
    b.append(char(major));
    b.append(char(minor));
    b.append(char(revision));
    b.append(char(type));
    return b;
}
