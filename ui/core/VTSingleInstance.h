#pragma once

#include <QObject>

#include <memory>

class QLocalServer;
class QLockFile;

// One running window program per user session. The first instance holds a lock file and listens on
// the local socket "Vortana"; a later start connects, which asks the first to raise its frame, and then
// gives up.
class VTSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit VTSingleInstance(const QString &name = QStringLiteral("Vortana"), QObject *parent = nullptr);
    ~VTSingleInstance() override;

    // True when this process is the only instance (and now owns the name).
    bool tryToRun();

signals:
    // Another start asked this instance to come to the front.
    void raiseRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
