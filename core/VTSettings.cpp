/*
 * Reads the installation's settings through QSettings, each call opening a new native-format store
 * under the same organisation and application names: the system scope for the server, the folders
 * and the password, the user scope for the print-date choice. The server and the data folder are
 * resolved in layers, where an override or an environment variable wins over the stored value. The
 * server override is one process-wide value that starts empty and holds whatever setServer last
 * stored.
 */
#include "core/VTSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kOrganisation = QStringLiteral("Kirabune");
const QString kApplication = QStringLiteral("Vortana/Kyo3.1");

// A function-local static, made on first use, so it exists before any caller reads it.
QString &serverOverride()
{
    static QString value;
    return value;
}

} // namespace

QString VTSettings::server()
{
    // An empty override counts as unset, so setServer with an empty string falls back to the
    // environment and the system setting, while activeServer then returns empty.
    if (!serverOverride().isEmpty())
        return serverOverride();
    const QString env = qEnvironmentVariable("VORTANA_SERVER");
    if (!env.isEmpty())
        return env;
    QSettings s(QSettings::NativeFormat, QSettings::SystemScope, kOrganisation, kApplication);
    return s.value(QStringLiteral("Server")).toString();
}

QString VTSettings::activeServer()
{
    return serverOverride();
}

void VTSettings::setServer(const QString &conninfo)
{
    serverOverride() = conninfo;
}

QString VTSettings::dataDir()
{
    const QString env = qEnvironmentVariable("VORTANA_DATA_DIR");
    // A relative path in the variable is made absolute against the current working folder, and
    // cleanPath drops any trailing "/".
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    const QString sys = systemDataDir();
    if (!sys.isEmpty())
        return QDir::cleanPath(sys);
    return defaultDataDir();
}

QString VTSettings::systemDataDir()
{
    QSettings s(QSettings::NativeFormat, QSettings::SystemScope, kOrganisation, kApplication);
    return s.value(QStringLiteral("DB")).toString();
}

QString VTSettings::exePath()
{
    QSettings s(QSettings::NativeFormat, QSettings::SystemScope, kOrganisation, kApplication);
    return s.value(QStringLiteral("EXE")).toString();
}

QString VTSettings::databasePassword()
{
    QSettings s(QSettings::NativeFormat, QSettings::SystemScope, kOrganisation, kApplication);
    // The default applies only when DBPwd is absent from the system settings.
    return s.value(QStringLiteral("DBPwd"), QStringLiteral("qk7tm4wr")).toString();
}

bool VTSettings::printDate()
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    // A store that cannot be read reports false instead of whatever value it might hold.
    if (s.status() != QSettings::NoError)
        return false;
    return s.value(QStringLiteral("PrintDate"), false).toBool();
}

bool VTSettings::setPrintDate(bool value)
{
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication);
    s.setValue(QStringLiteral("PrintDate"), value);
    // sync writes at once, so the status reflects this write: a store that cannot be written
    // returns false.
    s.sync();
    return s.status() == QSettings::NoError;
}

QString VTSettings::defaultDataDir()
{
    // Independent of the running program's own name, so that the window program, the command line
    // and the maintenance programs agree on the folder.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir::cleanPath(base + u'/' + kOrganisation + QStringLiteral("/Vortana/Kyo3.1"));
}
