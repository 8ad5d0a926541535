// VTKyo: the window program of the food-service edition.

#include "core/VTDataFolder.h"
#include "core/VTSettings.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTApplication.h"
#include "ui/core/VTMessageBox.h"
#include "ui/core/VTSingleInstance.h"

#include <QDir>
#include <QTimer>

int main(int argc, char **argv)
{
    // Names the program and loads Qt's Japanese translations.
    VTApplication app(argc, argv);

    VTSingleInstance instance;
    if (!instance.tryToRun()) {
        VTMessageBox::show(VTMessageBox::Error, QStringLiteral("すでに起動しています。2つ同時には起動できません。"),
                           VTMessageBox::OK, VTCommon::mrOK, nullptr, QStringLiteral("Vortana"));
        return 0;
    }

    // A first start on the per-user default folder makes that folder from the templates. A folder
    // named by the settings or the environment is never made here: its absence is a start failure.
    if (qEnvironmentVariableIsEmpty("VORTANA_DATA_DIR") && VTSettings::systemDataDir().isEmpty()) {
        const QString dir = VTSettings::defaultDataDir();
        if (VTDataFolder::state(dir) == VTDataFolder::Missing || VTDataFolder::state(dir) == VTDataFolder::Empty)
            VTDataFolder::initialise(dir);
    }

    TKyoMainFrm frame;
    QObject::connect(&instance, &VTSingleInstance::raiseRequested, &frame, [&frame]() {
        frame.showMaximized();
        frame.raise();
        frame.activateWindow();
    });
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
