#pragma once

#include <QString>

class QWidget;

// The program's file dialogs: the desktop's own dialog where the desktop offers one (through Qt's
// platform theme), otherwise Qt's dialog in Japanese (the translations loaded at start).
namespace VTFileDialog {

// Empty when cancelled.
QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
QString getOpenFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter);
QString getExistingDirectory(QWidget *parent, const QString &title, const QString &dir);

} // namespace VTFileDialog
