#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The borderless title window shown in the centre of the screen while the start sequence runs.
class TKyofrmTitle : public QWidget
{
    Q_OBJECT
public:
    explicit TKyofrmTitle(QWidget *parent = nullptr);

    // Shows the text and lets pending events run.
    void ShowMessage(const QString &mes);
    void setMaximum(int max);
    void extendMaximum(int by);
    void step();
    int position() const;
    QString message() const;

private:
    QLabel *lblMessage;
    QProgressBar *Prog;
};
