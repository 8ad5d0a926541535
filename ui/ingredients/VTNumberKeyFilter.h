#pragma once

#include <QObject>

// Lets only number keys through to the edit it is installed on: digits, and one decimal point when
// decimals are allowed. Keys without printable text (Backspace, Enter, arrows) always pass.
class VTNumberKeyFilter : public QObject
{
    Q_OBJECT
public:
    VTNumberKeyFilter(bool decimals, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_decimals;
};
