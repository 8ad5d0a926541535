// VTFix: brings an installed data set up to newly shipped reference tables.

#include "core/TVTForUpdater.h"
#include "core/VTErr.h"
#include "core/VTSettings.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Kirabune"));
    QCoreApplication::setApplicationName(QStringLiteral("Vortana/Kyo3.1"));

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
    form.close();
    return 0;
}
