// VTInit: prepares the links of a fresh installation's template. No questions; a small window shows
// that it is working. Running it again changes nothing.

#include "core/TVTForUpdater.h"
#include "core/VTDataLock.h"
#include "core/VTErr.h"
#include "core/VTSettings.h"
#include "ui/core/VTMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kirabune"));
    QCoreApplication::setApplicationName(QStringLiteral("Vortana/Kyo3.1"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("VTInit"));

    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    form.setWindowTitle(QStringLiteral("Initialize Setteing"));
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(QStringLiteral("初期設定を行っています。"), &form));
    layout->addWidget(new QLabel(QStringLiteral("しばらくお待ちください。"), &form));
    form.show();
    QApplication::processEvents();

    // Alone on the data folder, which also finishes what an interrupted program left there.
    const QString dataDir = QDir::cleanPath(VTSettings::dataDir());
    VTDataLock lock(dataDir, QStringLiteral("VTInit"));
    const bool locked = lock.lock(VTDataLock::Exclusive, 0);
    TVTForUpdater vortana(QCoreApplication::applicationFilePath(), dataDir, lock.runDir());
    VTErr log(vortana.DBDirectry(), false);
    if (!locked) {
        VTErr::log(QStringLiteral("VTInit-") + lock.lastError());
        form.close();
        return 1;
    }
    vortana.setWarningSink([&form](const QString &text) {
        VTMessageBox::warning(text, VTMessageBox::OK, VTCommon::mrOK, &form);
    });
    const bool ok = vortana.LinkDummy2(false) && vortana.Linkedchk2(false);
    form.close();
    return ok ? 0 : 1;
}
