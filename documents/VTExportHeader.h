#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The 7 bytes an export file begins with: the program code (3 ANSI characters), the major, minor and
// revision numbers of the program that wrote it, and the document type ordinal.
struct VTExportHeader
{
    static constexpr int Size = 7;

    QByteArray program; // 3 bytes
    quint8 major = 0;
    quint8 minor = 0;
    quint8 revision = 0;
    quint8 type = 0;

    // The header this program writes for a document of the given type.
    static VTExportHeader current(int type);
    // False when fewer than 7 bytes are given.
    static bool parse(QByteArrayView bytes, VTExportHeader *header);
    QByteArray toBytes() const;

    // The running program's code and version (the application object's when there is one).
    static QByteArray programCode();
    static int runningMajor();
    static int runningMinor();
    static int runningRevision();
};
