/*
 * Decides for each key press whether its text holds a character that the name key filter turns to
 * zero, and drops such presses before the watched edit sees them.
 */
#include "ui/documents/VTNameKeyFilter.h"

#include "core/VTCommon.h"

#include <QKeyEvent>

VTNameKeyFilter::VTNameKeyFilter(QObject *parent)
    : QObject(parent)
{
}

bool VTNameKeyFilter::swallows(const QKeyEvent *event)
{
    const QString text = event->text();
    for (const QChar c : text) {
        char16_t key = c.unicode();
        // NameKeyFilter rewrites key in place, and zero means swallow, so one such character drops
        // the whole press even when the text holds several characters.
        VTCommon::NameKeyFilter(key);
        if (key == 0)
            return true;
    }
    return false;
}

bool VTNameKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && swallows(static_cast<QKeyEvent *>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}
