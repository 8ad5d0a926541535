#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The dialog that asks the nutrient list's reference weight ("基準量", grams, two decimals, 100.00 at
// first). A value of 1 or less becomes 100 when the input is left; "O K" takes the value, closing
// the dialog otherwise keeps 100.
class TFrmParGram : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmParGram(QWidget *parent = nullptr);

    // The grams chosen: the input after "O K", 100 otherwise.
    double parGram() const { return m_parGram; }
    QLineEdit *input() const { return m_input; }
    QPushButton *okButton() const { return m_ok; }

    // Shows the dialog and returns the grams.
    static double Ask(QWidget *parent);

private:
    void normalise();

    QLineEdit *m_input;
    QPushButton *m_ok;
    double m_parGram = 100;
};
