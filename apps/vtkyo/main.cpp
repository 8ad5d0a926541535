// VTKyo: the window program of the food-service edition.
//   VTKyo [--server CONNINFO] [FILE...]
// --server: the data is on a PostgreSQL server (a libpq connection string; also VORTANA_SERVER or the
// system setting Server); the data folder then keeps only this machine's log and lock.
// Files given (a double-click in the file manager) are opened by the running instance when there is
// one, else by this one once it has started.

#include "TKyoFileOpener.h"

#include "core/VTConnection.h"
#include "core/VTDataFolder.h"
#include "core/VTSettings.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTApplication.h"
#include "ui/core/VTMessageBox.h"
#include "ui/core/VTSingleInstance.h"

#include <QCommandLineParser>
#include <QDir>
#include <QIcon>
#include <QTimer>

int main(int argc, char **argv)
{
    // Names the program and loads Qt's Japanese translations.
    VTApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(VT_VERSION_STRING));
    // Ties the windows to the desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("jp.kirabune.vortana"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vortana.png")));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vortana V3 栄養計算編"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("the PostgreSQL server holding the data (a libpq connection string)"),
                                          QStringLiteral("CONNINFO"));
    parser.addOption(serverOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("export files (.VTF .VTR .VTS) to import, or a backup file (.VTB) to restore"),
                                 QStringLiteral("[FILE...]"));
    parser.process(app);
    const QStringList files = TKyoFileOpener::localPaths(parser.positionalArguments(), QDir::currentPath());

    VTSingleInstance instance;
    if (!instance.tryToRun(files)) {
        // The running instance took the files: nothing to say.
        if (!files.isEmpty() && instance.handedOver())
            return 0;
        VTMessageBox::show(VTMessageBox::Error, QStringLiteral("すでに起動しています。2つ同時には起動できません。"),
                           VTMessageBox::OK, VTCommon::mrOK, nullptr, QStringLiteral("Vortana"));
        return 0;
    }

    if (parser.isSet(serverOption))
        VTSettings::setServer(parser.value(serverOption));
    const QString server = VTSettings::server();
    VTSettings::setServer(server);
    if (!server.isEmpty()) {
        QString err;
        if (!VTConnection::checkConninfo(server, nullptr, &err)) {
            VTMessageBox::show(VTMessageBox::Error, QStringLiteral("サーバーの接続設定が正しくありません。\r") + err,
                               VTMessageBox::OK, VTCommon::mrOK, nullptr, QStringLiteral("Vortana"));
            return 1;
        }
        // The data folder keeps only the log and the lock of this machine: made empty when missing.
        QDir().mkpath(VTSettings::dataDir());
    } else if (qEnvironmentVariableIsEmpty("VORTANA_DATA_DIR") && VTSettings::systemDataDir().isEmpty()) {
        // A first start on the per-user default folder makes that folder from the templates. A folder
        // named by the settings or the environment is never made here: its absence is a start failure.
        const QString dir = VTSettings::defaultDataDir();
        if (VTDataFolder::state(dir) == VTDataFolder::Missing || VTDataFolder::state(dir) == VTDataFolder::Empty)
            VTDataFolder::initialise(dir);
    }

    TKyoMainFrm frame;
    TKyoFileOpener opener(&frame);
    QObject::connect(&instance, &VTSingleInstance::raiseRequested, &frame, [&frame]() {
        frame.showMaximized();
        frame.raise();
        frame.activateWindow();
    });
    QObject::connect(&instance, &VTSingleInstance::openRequested, &opener, &TKyoFileOpener::Open);
    opener.Open(files);
    // For measuring the start: leave as soon as the start sequence has finished.
    if (qEnvironmentVariableIsSet("VORTANA_EXIT_AFTER_START")) {
        frame.setExitConfirmed(true);
        QObject::connect(&frame, &TKyoMainFrm::started, &frame, [&frame](bool) {
            QTimer::singleShot(0, &frame, &QWidget::close);
        });
    }
    frame.showMaximized();
    return app.exec();
}
