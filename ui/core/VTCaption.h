#pragma once

#include <QLabel>
#include <QPushButton>

// A fixed caption beside a field and a command button whose size hints are measured once per text,
// font and style for the whole program. Qt measures a label's or button's text again for every
// widget made (and a label three times over, again after each polish), and shaping Japanese text is
// the dearest part of building an editor window; every editor shows the same captions.
class VTCaptionLabel : public QLabel
{
public:
    explicit VTCaptionLabel(const QString &text, QWidget *parent = nullptr) : QLabel(text, parent) {}

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    bool hints() const;

    mutable QString m_for; // the text the hints below are of
    mutable QSize m_size;
    mutable QSize m_minimum;
};

class VTCommandButton : public QPushButton
{
public:
    explicit VTCommandButton(const QString &text, QWidget *parent = nullptr) : QPushButton(text, parent) {}

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable QString m_for;
    mutable QSize m_size;
};
