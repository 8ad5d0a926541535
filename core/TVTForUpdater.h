#pragma once

#include "core/TVortana.h"

// The application object of the maintenance programs: the same paths, version, program code and
// connections, without the list of data databases.
class TVTForUpdater : public TVortana
{
public:
    explicit TVTForUpdater(const QString &selfPath, const QString &dataDir = QString(),
                           const QString &scratchDir = QString())
        : TVortana(selfPath, Companion, dataDir, scratchDir)
    {
    }

    QString OldDBDir;
    QString OldDBPath;
};
