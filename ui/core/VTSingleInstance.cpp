#include "ui/core/VTSingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {
// A request is a few paths; anything much larger is not one of ours.
constexpr qsizetype kMaxRequest = 1 << 20;
constexpr int kWaitMs = 5000;
const char kBuffer[] = "vtRequest";
} // namespace

VTSingleInstance::VTSingleInstance(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

VTSingleInstance::~VTSingleInstance() = default;

QString VTSingleInstance::runtimeFolder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime;
}

bool VTSingleInstance::tryToRun(const QStringList &files)
{
    const QString runtime = runtimeFolder();
    const QString socketPath = runtime + u'/' + m_name;
    m_lock = std::make_unique<QLockFile>(runtime + u'/' + m_name + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        // Another instance holds the lock: ask it to come forward and to open the files.
        m_lock.reset();
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (!socket.waitForConnected(kWaitMs))
            return false;
        QByteArray request = "open\n";
        for (const QString &f : files)
            request += QUrl::toPercentEncoding(f, "/") + '\n';
        request += '\n';
        socket.write(request);
        if (!socket.waitForBytesWritten(kWaitMs))
            return false;
        QByteArray answer;
        while (!answer.contains('\n') && socket.waitForReadyRead(kWaitMs))
            answer += socket.readAll();
        m_handedOver = answer.startsWith("ok\n");
        socket.disconnectFromServer();
        return false;
    }
    // The lock is ours: a socket left behind by a crashed run may be removed.
    QLocalServer::removeServer(socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s]() { receive(s); });
            if (s->bytesAvailable() > 0)
                receive(s);
        }
    });
    m_server->listen(socketPath);
    return true;
}

void VTSingleInstance::receive(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(kBuffer).toByteArray() + socket->readAll();
    if (buffer.size() > kMaxRequest) {
        socket->abort();
        return;
    }
    socket->setProperty(kBuffer, buffer);
    QStringList files;
    if (buffer.startsWith("raise\n")) {
        // An older start with nothing to open.
    } else if (buffer.startsWith("open\n")) {
        if (!buffer.endsWith("\n\n"))
            return; // more to come
        const QList<QByteArray> lines = buffer.mid(5).split('\n');
        for (const QByteArray &line : lines)
            if (!line.isEmpty())
                files.append(QUrl::fromPercentEncoding(line));
    } else if (buffer.size() < 6) {
        return; // more to come
    } else {
        socket->abort();
        return;
    }
    socket->setProperty(kBuffer, QVariant());
    socket->write("ok\n");
    socket->flush();
    // After the answer: opening the files may ask questions, and the other start must not wait for them.
    QTimer::singleShot(0, this, [this, files]() {
        emit raiseRequested();
        if (!files.isEmpty())
            emit openRequested(files);
    });
}
