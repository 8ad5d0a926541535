#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLockFile;

// One running window program per user session. The first instance holds a lock file and listens on
// the local socket "Vortana", both in the user's runtime folder (so that another user's program on the
// same machine can neither take the name nor receive this user's files). A later start connects, asks
// the first to come to the front and to open the files it was given, and then gives up.
//
// What a later start sends: "open\n", then one line per file (the absolute path, percent-encoded so
// that any name fits on a line), then an empty line. The running instance answers "ok\n" once it has
// the whole request. A bare "raise\n" (no files) is understood too.
class VTSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit VTSingleInstance(const QString &name = QStringLiteral("Vortana"), QObject *parent = nullptr);
    ~VTSingleInstance() override;

    // True when this process is the only instance (and now owns the name). Otherwise the running
    // instance has been asked to come forward and to open files (absolute paths); handedOver() says
    // whether it confirmed.
    bool tryToRun(const QStringList &files = {});
    bool handedOver() const { return m_handedOver; }

    // Where the lock file and the socket live.
    static QString runtimeFolder();

signals:
    // Another start asked this instance to come to the front.
    void raiseRequested();
    // Another start was given these files (absolute paths) to open.
    void openRequested(const QStringList &files);

private:
    void receive(class QLocalSocket *socket);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_handedOver = false;
};
