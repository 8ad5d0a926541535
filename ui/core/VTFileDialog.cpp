/*
 * Three modal file dialogs, each built on a QFileDialog object with its own object name instead of
 * Qt's static helpers. Each returns the first selected path, or an empty string when the dialog is
 * cancelled or returns no selection.
 */
#include "ui/core/VTFileDialog.h"

#include <QFileDialog>

namespace VTFileDialog {

QString getSaveFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    QFileDialog dlg(parent, title, dir, filter);
    dlg.setObjectName(QStringLiteral("FileSaveDlg"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user name a file that does not exist yet; the open dialog below accepts
    // only an existing file.
    dlg.setFileMode(QFileDialog::AnyFile);
    // The empty check keeps first() from being called on an empty list.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString getOpenFileName(QWidget *parent, const QString &title, const QString &dir, const QString &filter)
{
    QFileDialog dlg(parent, title, dir, filter);
    dlg.setObjectName(QStringLiteral("FileOpenDlg"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

QString getExistingDirectory(QWidget *parent, const QString &title, const QString &dir)
{
    QFileDialog dlg(parent, title, dir);
    dlg.setObjectName(QStringLiteral("FolderDlg"));
    dlg.setFileMode(QFileDialog::Directory);
    // Only folders are listed, so only a folder can be chosen.
    dlg.setOption(QFileDialog::ShowDirsOnly);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().first();
}

} // namespace VTFileDialog
