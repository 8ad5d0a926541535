#pragma once

// A fresh data folder made from the built templates, removed with the object.

#include "core/VTDataFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestDataFolder
{
public:
    explicit TestDataFolder(bool initialise = true)
    {
        if (initialise) {
            const VTDataFolder::Result r = VTDataFolder::initialise(path());
            if (!r.ok)
                qFatal("cannot make a test data folder: %s", qPrintable(r.message));
        }
    }
    // The data folder (no trailing "/").
    QString path() const { return m_dir.path() + QStringLiteral("/data"); }
    QString file(const QString &name) const { return path() + u'/' + name; }
    QString scratch() const
    {
        const QString s = m_dir.path() + QStringLiteral("/scratch");
        QDir().mkpath(s);
        return s;
    }

private:
    QTemporaryDir m_dir;
};
