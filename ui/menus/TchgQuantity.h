#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "分量の変更": asks by how many percent the selected foods' amounts change, a whole number from 30
// to 120 (100 at first). Leaving the input brings it into that range; text that is not a number is
// refused with a message and the input goes back to its last value. exec() returns Accepted for
// "実行" and Rejected for "キャンセル".
class TchgQuantity : public QDialog
{
    Q_OBJECT
public:
    explicit TchgQuantity(QWidget *parent = nullptr);

    // The percentage chosen (30..120).
    int percent() const { return m_value; }
    QLineEdit *input() const { return Edit1; }
    QPushButton *runButton() const { return BtRun; }
    QPushButton *cancelButton() const { return BtCancel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Brings the typed text into range; false (message shown, last value back) when it is no number.
    bool takeInput();

    QLineEdit *Edit1;
    QPushButton *BtRun;
    QPushButton *BtCancel;
    int m_value;
    bool m_taking = false;
};
