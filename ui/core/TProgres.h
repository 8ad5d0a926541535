#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The small progress window of long operations, modal to the whole program while it is shown. Every
// change lets pending events run.
class TProgres : public QDialog
{
    Q_OBJECT
public:
    explicit TProgres(QWidget *parent = nullptr);

    void SetMaxValue(int n);
    void SetFormCaption(const QString &text);
    void SetLabelCaption(const QString &text);
    void ResetVal();
    void IncValue();
    // Moves straight to n (at most the maximum): the rest of a step that ended early.
    void SetValue(int n);
    int GetValue() const;
    int maxValue() const;
    QString labelCaption() const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *Label1;
    QProgressBar *ProgrBar;
};
