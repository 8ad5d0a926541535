/*
 * Builds the program's application object. The constructor pins the local time zone through
 * VTDbDate, gives every window an icon drawn at run time, names the program for settings and title
 * bars, and loads Qt's Japanese translations. Every event passes through notify, which catches any
 * exception thrown by a handler, writes two lines through VTErr::log and returns false so the
 * event loop carries on. installTranslations marks its translator with an object name, so a second
 * call finds it and installs nothing more.
 */
#include "ui/core/VTApplication.h"

#include "core/VTErr.h"
#include "documents/VTDbDate.h"

#include <QDateTime>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

#include <exception>

namespace {
// The program's own window icon: a "V" on the blue of the main menu buttons.
QIcon programIcon()
{
    QIcon icon;
    // Five sizes are drawn so the platform can pick the nearest one for title bars, task lists and
    // dialogs instead of scaling a single pixmap.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pm(size, size);
        // A new QPixmap holds undefined pixels; filling it with transparent first leaves the
        // corners outside the rounded square clear.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3a, 0x6e, 0xc4));
        // The corner radius is a fifth of the side: 3.2 pixels at 16, 12.8 at 64.
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
        QFont f(QStringLiteral("Sans"));
        f.setBold(true);
        // The letter is three quarters of the side high: 12 pixels at 16, 48 at 64.
        f.setPixelSize(int(size * 0.75));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("V"));
        // The painter is ended before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
} // namespace

VTApplication::VTApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    VTDbDate::pinLocalZone();
    setWindowIcon(programIcon());
    setIdentity();
    installTranslations();
}

QString VTApplication::programTitle()
{
    return QStringLiteral("VortanaV3 栄養計算編");
}

void VTApplication::setIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Kirabune"));
    QCoreApplication::setApplicationName(QStringLiteral("Vortana/Kyo3.1"));
    QGuiApplication::setApplicationDisplayName(programTitle());
}

bool VTApplication::installTranslations()
{
    auto *app = QCoreApplication::instance();
    // A static call made before any application exists installs nothing and reports false.
    if (!app)
        return false;
    // Once per application, however often it is asked.
    if (app->findChild<QTranslator *>(QStringLiteral("qtbase_ja"), Qt::FindDirectChildrenOnly))
        return true;
    // Parented to the application, so it is deleted with it and the findChild check above can find
    // it.
    auto *translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("qtbase_ja"));
    // Searches Qt's installed translations folder for "qtbase_" files matching the Japanese
    // locale's language names.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that failed to load is deleted and not left behind under its name, so a
        // later call tries again.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void VTApplication::logException(const QString &message, const QObject *receiver)
{
    VTErr::log(QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + QStringLiteral(" Exception : ")
               + message);
    // A null receiver logs an empty module name; otherwise the most derived class known to the
    // meta-object system is logged.
    const QString module = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
    // The 20 spaces line the second line up under "Exception": the time "yyyy/MM/dd HH:mm:ss" is
    // 19 characters, plus one space.
    VTErr::log(QString(20, u' ') + QStringLiteral("Module : ") + module);
}

bool VTApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        // The exception text is read in the local 8-bit encoding.
        logException(QString::fromLocal8Bit(e.what()), receiver);
    } catch (...) {
        logException(QStringLiteral("unknown exception"), receiver);
    }
    // Reached only after a caught exception; false reports the event as unhandled and the loop
    // goes on with the next one.
    return false;
}
