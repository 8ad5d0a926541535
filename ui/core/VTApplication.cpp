#include "ui/core/VTApplication.h"

#include "core/VTErr.h"

#include <QDateTime>

#include <exception>

VTApplication::VTApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

void VTApplication::logException(const QString &message, const QObject *receiver)
{
    VTErr::log(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(" Exception : ")
               + message);
    const QString module = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
    VTErr::log(QString(20, u' ') + QStringLiteral("Module : ") + module);
}

bool VTApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        logException(QString::fromLocal8Bit(e.what()), receiver);
    } catch (...) {
        logException(QStringLiteral("unknown exception"), receiver);
    }
    return false;
}
