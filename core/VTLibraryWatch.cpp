/*
 * Keeps one server session that listens on the library channel and turns its notices into
 * libraryChanged(). start() opens the session, subscribes through Qt's driver and only then
 * connects the driver's notification signal to received(). received() checks the channel, splits
 * the payload with parseNotice() and drops notices from the session held in m_ignored. sessionId()
 * reads the id that a caller hands to setIgnoredSession().
 */
#include "core/VTLibraryWatch.h"

#include "core/VTConnection.h"
#include "core/VTSqlDialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

VTLibraryWatch::VTLibraryWatch(QObject *parent)
    : QObject(parent)
{
}

VTLibraryWatch::~VTLibraryWatch() = default;

bool VTLibraryWatch::start(const QString &conninfo)
{
    // Reset first, so that a start() that fails leaves listening() false and no earlier session
    // open.
    m_listening = false;
    m_con.reset();
    QString err;
    m_con = VTConnection::openServer(conninfo, VTConnection::Options(), &err);
    if (!m_con) {
        m_lastError = err;
        return false;
    }
    QSqlDriver *driver = m_con->db().driver();
    if (!driver->subscribeToNotification(VTSqlDialect::libraryChannel())) {
        m_lastError = QStringLiteral("%1: cannot listen for library changes: %2")
                          .arg(m_con->path(), driver->lastError().text().trimmed());
        m_con.reset();
        return false;
    }
    // The lambda drops the NotificationSource, which received() does not use.
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) { received(name, payload); });
    m_listening = true;
    return true;
}

int VTLibraryWatch::sessionId(const VTConnection &con)
{
    if (!con.isServer())
        return 0;
    QSqlQuery q(con.db());
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool VTLibraryWatch::parseNotice(const QString &text, QString *library, int *session)
{
    // "Ry_Lib 4021" gives library "Ry_Lib" and session 4021. "Ry_Lib", "Ry_Lib 4 x" and "Ry_Lib
    // abc" are refused.
    const QStringList parts = text.split(u' ');
    if (parts.size() != 2 || (parts[0] != QStringLiteral("Ry_Lib") && parts[0] != QStringLiteral("Ko_Lib")))
        return false;
    bool ok = false;
    const int id = parts[1].toInt(&ok);
    if (!ok)
        return false;
    *library = parts[0];
    *session = id;
    return true;
}

void VTLibraryWatch::received(const QString &channel, const QVariant &payload)
{
    if (channel != VTSqlDialect::libraryChannel())
        return;
    QString library;
    int session = 0;
    // An m_ignored of 0 ignores nothing. A failed sessionId() read also gives 0, so in that case
    // every notice passes.
    if (!parseNotice(payload.toString(), &library, &session) || (m_ignored != 0 && session == m_ignored))
        return;
    emit libraryChanged(library);
}
