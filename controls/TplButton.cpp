/*
 * Paints a main-menu button itself, without the widget style: a rounded rectangle filled with a
 * top-to-bottom gradient between two colours, with one or two bold caption lines centred over it.
 * setColors turns colours given in the program's stored byte order into QColor values. setCaptions
 * keeps the captions as given, and they are trimmed only when painted. Entering and leaving with
 * the mouse are passed on as signals.
 */
#include "controls/TplButton.h"

#include <QLinearGradient>
#include <QPainter>

TplButton::TplButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setColors(16315118, 16303528);
}

QColor TplButton::fromStored(int bgr)
{
    // The low byte is red, the next is green and the third is blue, so 0x0000FF gives red 255,
    // green 0 and blue 0.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void TplButton::setCaptions(const QString &line1, const QString &line2)
{
    m_line1 = line1;
    m_line2 = line2;
    // text() carries both lines joined by a newline, while painting reads the stored lines
    // instead.
    setText(line2.isEmpty() ? line1 : line1 + u'\n' + line2);
    setAccessibleName((line1.trimmed() + u' ' + line2.trimmed()).trimmed());
    update();
}

void TplButton::setColors(int color1, int color2)
{
    m_c1 = fromStored(color1);
    m_c2 = fromStored(color2);
    update();
}

QSize TplButton::sizeHint() const
{
    return QSize(200, 64);
}

void TplButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, m_c1);
    g.setColorAt(1, m_c2);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(isDown() ? Qt::darkBlue : QColor(120, 140, 170), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 6, 6);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    p.setFont(f);
    p.setPen(isEnabled() ? QColor(20, 40, 90) : Qt::gray);
    // Centred as the lines read: the stored captions carry leading blanks that centred them in a
    // left-aligned button.
    const QString shown = m_line2.isEmpty() ? m_line1.trimmed() : m_line1.trimmed() + u'\n' + m_line2.trimmed();
    p.drawText(r, Qt::AlignCenter, shown);
    if (hasFocus()) {
        p.setPen(QPen(Qt::darkBlue, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 4, 4);
    }
}

void TplButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit mouseEntered();
}

void TplButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit mouseLeft();
}
