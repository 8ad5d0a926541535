#pragma once

#include <QObject>

class QKeyEvent;

// Swallows the keys that document names may not contain (the name key filter) before they reach the
// edit it is installed on. Text that arrives otherwise (input methods, pasting) is not touched, as the
// filter only ever judged typed keys.
class VTNameKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit VTNameKeyFilter(QObject *parent = nullptr);

    // True when the key's text holds a character the name key filter swallows.
    static bool swallows(const QKeyEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
