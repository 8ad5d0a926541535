/*
 * Shows one modal QMessageBox and turns its result into a VTCommon result code. The kind picks the
 * icon. The button set picks the standard buttons, whose captions are then overwritten with fixed
 * text. The default-button code picks the button that Enter presses. The parent falls back to the
 * active window, and the title falls back to the application's display name.
 */
#include "ui/core/VTMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace VTMessageBox {

int show(Kind kind, const QString &text, Buttons buttons, int defaultButton, QWidget *parent, const QString &caption)
{
    // Without a given parent, the active window owns the box so it opens over that window; when no
    // window is active, the box is top level.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    switch (kind) {
    case Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    QString shown = text;
    // QMessageBox breaks lines on "\n", so a text "A\rB" shows as two lines.
    shown.replace(u'\r', u'\n');
    box.setText(shown);
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == YesNo)
        set = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    box.setStandardButtons(set);
    // The fixed sets read the same whether or not Qt's translations are installed.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Ok, QStringLiteral("OK")},
        {QMessageBox::Yes, QStringLiteral("はい")},
        {QMessageBox::No, QStringLiteral("いいえ")},
        {QMessageBox::Cancel, QStringLiteral("キャンセル")},
    };
    // box.button returns null for a button that is not in the chosen set, so only the buttons
    // shown are renamed.
    for (const auto &[button, caption] : captions)
        if (QAbstractButton *b = box.button(button))
            b->setText(caption);
    // Any code other than Yes, No or Cancel, including mrOK, makes OK the default.
    switch (defaultButton) {
    case VTCommon::mrYes:
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case VTCommon::mrNo:
        box.setDefaultButton(QMessageBox::No);
        break;
    case VTCommon::mrCancel:
        box.setDefaultButton(QMessageBox::Cancel);
        break;
    default:
        box.setDefaultButton(QMessageBox::Ok);
        break;
    }
    // With OK alone, Escape and closing the box answer OK, which gives result 1.
    if (buttons == OK)
        box.setEscapeButton(QMessageBox::Ok);
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Ok:
        return VTCommon::mrOK;
    case QMessageBox::Yes:
        return VTCommon::mrYes;
    case QMessageBox::No:
        return VTCommon::mrNo;
    // Cancel and any other result end as mrCancel.
    default:
        return VTCommon::mrCancel;
    }
}

} // namespace VTMessageBox
