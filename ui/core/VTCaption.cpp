#include "ui/core/VTCaption.h"

#include <QEvent>
#include <QFont>
#include <QHash>
#include <QStyle>

namespace {

struct Hints
{
    QSize size;
    QSize minimum;
};

// The hints measured so far, by kind (label or button), text, font and style.
QHash<QString, Hints> &measured()
{
    static QHash<QString, Hints> m;
    return m;
}

QString keyOf(QChar kind, const QWidget *w, const QString &text)
{
    // The font's key writes out every attribute of the font, which costs more than the lookup it
    // is for: it is made again only when a widget comes with another font or style than the last.
    static QFont lastFont;
    static QString lastStyle;
    static QString look;
    const QFont f = w->font();
    const QString style = w->style()->name();
    if (look.isEmpty() || style != lastStyle || f != lastFont) {
        lastFont = f;
        lastStyle = style;
        look = QChar(0x1f) + f.key() + QChar(0x1f) + style;
    }
    return kind + text + look;
}

// What else a widget's hints depend on: its own copy is measured again after these.
bool remeasure(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
        return true;
    default:
        return false;
    }
}

} // namespace

bool VTCaptionLabel::hints() const
{
    // Shared only for a plain one-line caption without frame, margins or picture; any other label is
    // measured as Qt does.
    if (textFormat() == Qt::RichText || wordWrap() || !pixmap().isNull() || indent() != -1 || margin() != 0 || frameWidth() != 0
        || !contentsMargins().isNull() || text().isEmpty() || Qt::mightBeRichText(text()))
        return false;
    if (m_size.isValid() && m_for == text())
        return true;
    const QString key = keyOf(u'L', this, text());
    auto it = measured().constFind(key);
    if (it == measured().constEnd()) {
        const QSize size = QLabel::sizeHint();
        it = measured().insert(key, {size, QLabel::minimumSizeHint()});
    }
    m_for = text();
    m_size = it->size;
    m_minimum = it->minimum;
    return true;
}

QSize VTCaptionLabel::sizeHint() const
{
    return hints() ? m_size : QLabel::sizeHint();
}

QSize VTCaptionLabel::minimumSizeHint() const
{
    return hints() ? m_minimum : QLabel::minimumSizeHint();
}

void VTCaptionLabel::changeEvent(QEvent *event)
{
    if (remeasure(event))
        m_size = QSize();
    QLabel::changeEvent(event);
}

QSize VTCommandButton::sizeHint() const
{
    if (!icon().isNull() || menu() || autoDefault() || isDefault() || text().isEmpty())
        return QPushButton::sizeHint();
    if (m_size.isValid() && m_for == text())
        return m_size;
    const QString key = keyOf(u'B', this, text());
    auto it = measured().constFind(key);
    if (it == measured().constEnd())
        it = measured().insert(key, {QPushButton::sizeHint(), QSize()});
    m_for = text();
    m_size = it->size;
    // A push button's minimum is its size hint (asked through sizeHint, so it is shared too).
    return m_size;
}

void VTCommandButton::changeEvent(QEvent *event)
{
    if (remeasure(event))
        m_size = QSize();
    QPushButton::changeEvent(event);
}
