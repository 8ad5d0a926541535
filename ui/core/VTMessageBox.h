#pragma once

#include "core/VTCommon.h"

#include <QString>

class QWidget;

// The program's message boxes: four kinds, three button sets (OK; はい, いいえ; はい, いいえ, キャンセル),
// results 1 (OK), 2 (cancel or closed), 6 (Yes) and 7 (No). A "\r" in a text is a line break.
namespace VTMessageBox {

enum Buttons { OK, YesNo, YesNoCancel };
enum Kind { Warning, Error, Information, Confirmation };

int show(Kind kind, const QString &text, Buttons buttons = OK, int defaultButton = VTCommon::mrOK,
         QWidget *parent = nullptr, const QString &caption = QString());

inline int warning(const QString &text, Buttons b = OK, int def = VTCommon::mrOK, QWidget *parent = nullptr)
{
    return show(Warning, text, b, def, parent);
}
inline int error(const QString &text, Buttons b = OK, int def = VTCommon::mrOK, QWidget *parent = nullptr)
{
    return show(Error, text, b, def, parent);
}
inline int information(const QString &text, Buttons b = OK, int def = VTCommon::mrOK, QWidget *parent = nullptr)
{
    return show(Information, text, b, def, parent);
}
inline int confirmation(const QString &text, Buttons b = YesNo, int def = VTCommon::mrYes, QWidget *parent = nullptr)
{
    return show(Confirmation, text, b, def, parent);
}

} // namespace VTMessageBox
