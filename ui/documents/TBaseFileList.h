#pragma once

#include "ui/documents/TBaseFileForm.h"

class QLabel;
class QPushButton;

// The library window with its button bar (new document, new folder, copy, cut, paste, print, close)
// and the information panel that shows the current entry's name, kind and date with the buttons to
// open, rename and delete it.
class TBaseFileList : public TBaseFileForm
{
    Q_OBJECT
public:
    explicit TBaseFileList(TVTFiles *files, QWidget *parent = nullptr, FolderPane pane = FolderPane::Shown);

    // Fills the information panel from the current entry.
    virtual void ShowFileInfo();

    QLabel *fileNameLabel() const { return InfFileName; }
    QLabel *categoryLabel() const { return infCategory; }
    QLabel *editDateLabel() const { return infEditDate; }
    // Buttons by their captions' roles.
    QPushButton *fileCreateButton() const { return FileCreateBtn; }
    QPushButton *printButton() const { return PrintBtn; }
    QPushButton *closeButton() const { return CloseBtn; }

protected:
    void SelectionChanged() override;
    void setFileCreateCaption(const QString &caption);
    // Hides and disables the print button (windows that print nothing).
    void hidePrint();

    QPushButton *FileCreateBtn;
    QPushButton *FolderCreateBtn;
    QPushButton *CopyBtn;
    QPushButton *CutBtn;
    QPushButton *PastBtn;
    QPushButton *PrintBtn;
    QPushButton *CloseBtn;
    QPushButton *OpenBtn;
    QPushButton *ReNameBtn;
    QPushButton *DeleteBtn;
    QLabel *InfFileName;
    QLabel *infCategory;
    QLabel *infEditDate;
    QWidget *m_buttonBar;
    QWidget *m_infoPanel;

private:
    QPushButton *actionButton(const QString &caption, ListAction action, QWidget *parent, const QString &name);
};
