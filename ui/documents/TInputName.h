#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TVTFile;

// "ファイル名": asks for a document name (at most 20 characters). exec() returns 1 (OK) or 2 (cancel).
// With a document given, the edit starts with its name; with applyToDocument set, OK also renames
// that document (the editors that name their document this way).
class TInputName : public QDialog
{
    Q_OBJECT
public:
    TInputName(QWidget *owner, TVTFile *saveObj, bool applyToDocument = false);

    QString fileName() const;
    QLineEdit *nameEdit() const { return FileName; }
    QPushButton *okButton() const { return BtOk; }
    QPushButton *cancelButton() const { return BtCancel; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BtOkClick();

    QLineEdit *FileName;
    QPushButton *BtOk;
    QPushButton *BtCancel;
    TVTFile *m_saveObj;
    bool m_apply;
};
