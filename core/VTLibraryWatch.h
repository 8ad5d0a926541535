#pragma once

#include <QObject>
#include <QString>

#include <memory>

class VTConnection;

// Tells a program that another program's commit changed a library on the server. A session of its
// own listens on the library channel (VTSqlDialect::libraryChannel()) and turns each notice into
// libraryChanged(); notices sent by the session ignoredSession() names (the program's own writing
// session) are passed over. The notices arrive through the event loop.
//
// The data folder's SQLite files have no notices: start() is for a server only.
class VTLibraryWatch : public QObject
{
    Q_OBJECT
public:
    explicit VTLibraryWatch(QObject *parent = nullptr);
    ~VTLibraryWatch() override;

    // Opens the listening session on the server named by conninfo. False with lastError() when the
    // server cannot be reached or refuses to listen.
    [[nodiscard]] bool start(const QString &conninfo);
    bool listening() const { return m_listening; }
    QString lastError() const { return m_lastError; }

    // The server's id of a session (0 when it cannot be read), for setIgnoredSession.
    static int sessionId(const VTConnection &con);
    void setIgnoredSession(int id) { m_ignored = id; }
    int ignoredSession() const { return m_ignored; }

    // Splits a notice's text into the library ("Ry_Lib") and the sending session; false when the text
    // is not a library notice.
    static bool parseNotice(const QString &text, QString *library, int *session);

signals:
    // library: "Ry_Lib" (the food library) or "Ko_Lib" (the set-menu library).
    void libraryChanged(const QString &library);

private:
    void received(const QString &channel, const QVariant &payload);

    std::unique_ptr<VTConnection> m_con;
    bool m_listening = false;
    int m_ignored = 0;
    QString m_lastError;
};
