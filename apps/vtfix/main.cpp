// VTFix: run by an update installation, brings the installed data set up to the newly shipped
// standard tables. No questions; a small window shows that it is working and how it ended.

#include "core/TVTForUpdater.h"
#include "core/VTConnection.h"
#include "core/VTDataLock.h"
#include "core/VTErr.h"
#include "core/VTSettings.h"
#include "ingredients/TMasterUpdate.h"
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

    // Only an installation that says where its data is gets updated: a data folder, or a server
    // (VORTANA_SERVER or the system setting Server), whose machine keeps only its log in the folder.
    const QString server = VTSettings::server();
    QString dataDir = qEnvironmentVariable("VORTANA_DATA_DIR");
    if (dataDir.isEmpty())
        dataDir = VTSettings::systemDataDir();
    if (dataDir.isEmpty() && !server.isEmpty())
        dataDir = VTSettings::dataDir();
    if (dataDir.isEmpty())
        return 0;
    QString serverError;
    if (!server.isEmpty()) {
        if (VTConnection::checkConninfo(server, nullptr, &serverError))
            VTSettings::setServer(server);
        QDir().mkpath(dataDir);
    }

    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    form.setWindowTitle(QStringLiteral("VortanaV3.1 datafixer"));
    auto *layout = new QVBoxLayout(&form);
    auto *label1 = new QLabel(QStringLiteral("データを確認しています。"), &form);
    auto *label2 = new QLabel(QStringLiteral("しばらくお待ちください。"), &form);
    layout->addWidget(label1);
    layout->addWidget(label2);
    form.show();
    QApplication::processEvents();

    // Record numbers are renumbered: no other program may be on the folder, nor on the server when the
    // data is there. The main and work databases live in the folder the lock makes for this run.
    VTConnection::setSessionName(QStringLiteral("VTFix"));
    VTConnection::setDefaultSessionLock(VTConnection::Options::Lock::Exclusive);
    VTDataLock lock(dataDir, QStringLiteral("VTFix"));
    const bool locked = lock.lock(VTDataLock::Exclusive, 0);
    TVTForUpdater vortana(QCoreApplication::applicationFilePath(), dataDir, lock.runDir());
    VTErr log(vortana.DBDirectry(), false);
    TMasterUpdate::Result r;
    if (!serverError.isEmpty()) {
        r.error = serverError;
    } else if (!locked) {
        r.error = lock.lastError();
    } else if (!vortana.constructed()) {
        r.error = vortana.constructError();
    } else if (vortana.ClearWorks() && vortana.CreateConnection()) {
        r = TMasterUpdate::Run(*vortana.RWCon(), [](const QString &) { QApplication::processEvents(); });
    } else {
        r.error = vortana.lastError();
    }
    if (!r.ok) {
        VTErr::log(QStringLiteral("TForm1.StartUpdateProcess-") + r.error);
        label1->setText(QStringLiteral("次の作業中にエラーが発生しました"));
        label2->setText(QStringLiteral("栄養計算編修正"));
        if (!qEnvironmentVariableIsSet("VORTANA_NO_DIALOGS"))
            VTMessageBox::warning(label2->text() + QStringLiteral("を完了できませんでした。"), VTMessageBox::OK,
                                  VTCommon::mrOK, &form);
    } else {
        label1->setText(QStringLiteral("作業を終了しました。"));
        label2->clear();
    }
    vortana.CloseConnection();
    form.close();
    return r.ok ? 0 : 1;
}
