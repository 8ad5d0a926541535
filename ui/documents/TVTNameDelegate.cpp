#include "ui/documents/TVTNameDelegate.h"

#include "ui/documents/VTNameKeyFilter.h"

#include <QKeyEvent>

TVTNameDelegate::TVTNameDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

bool TVTNameDelegate::eventFilter(QObject *editor, QEvent *event)
{
    // The view installs the delegate as the editor's event filter, so this sees every key first.
    if (event->type() == QEvent::KeyPress && VTNameKeyFilter::swallows(static_cast<QKeyEvent *>(event)))
        return true;
    return QStyledItemDelegate::eventFilter(editor, event);
}
