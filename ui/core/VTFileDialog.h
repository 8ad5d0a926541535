#pragma once

#include <QString>

class QWidget;

// The program's file dialogs: Qt's own dialog (not the desktop's), so that it looks the same everywhere
// and can be driven in tests.
namespace VTFileDialog {

// Empty when cancelled.
QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
QString getExistingDirectory(QWidget *parent, const QString &title, const QString &dir);

} // namespace VTFileDialog
