/*
 * Rejects key presses on a line edit whose text is not part of a number. Each printable character
 * of the key's text goes through VTCommon::DecimalKeyFilter, which also sees the edit's current
 * text, or through DigitKeyFilter. A character those set to 0 swallows the whole key press.
 */
#include "ui/ingredients/VTNumberKeyFilter.h"

#include "core/VTCommon.h"

#include <QKeyEvent>
#include <QLineEdit>

VTNumberKeyFilter::VTNumberKeyFilter(bool decimals, QObject *parent)
    : QObject(parent)
    , m_decimals(decimals)
{
}

bool VTNumberKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    // Control characters and Ctrl or Alt chords pass, so editing keys and shortcuts keep working.
    if (text.isEmpty() || text.at(0).unicode() < 0x20 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    auto *edit = qobject_cast<QLineEdit *>(watched);
    // The decimal point already typed does not count when the selection is about to replace it.
    QString current = edit ? edit->text() : QString();
    if (edit && edit->hasSelectedText())
        current.remove(edit->selectionStart(), edit->selectedText().size());
    for (const QChar ch : text) {
        char16_t k = ch.unicode();
        if (m_decimals)
            VTCommon::DecimalKeyFilter(current, k);
        else
            VTCommon::DigitKeyFilter(k);
        if (k == 0)
            return true;
    }
    return false;
}
