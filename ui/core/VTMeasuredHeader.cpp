#include "ui/core/VTMeasuredHeader.h"

#include <QHash>

QSize VTMeasuredHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    const Qt::Orientation o = orientation();
    // Headings with a size, font or icon of their own are measured each time.
    if (!m || m->headerData(logicalIndex, o, Qt::SizeHintRole).isValid() || m->headerData(logicalIndex, o, Qt::FontRole).isValid()
        || m->headerData(logicalIndex, o, Qt::DecorationRole).isValid())
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    ensurePolished();
    // The font's key writes out every attribute of the font: it is made once per font and style.
    const QFont f = font();
    if (m_look.isEmpty() || f != m_lookFont || style() != m_lookStyle) {
        m_lookFont = f;
        m_lookStyle = style();
        m_look = QChar(0x1f) + f.key() + QChar(0x1f) + QString::number(quintptr(m_lookStyle), 16) + (o == Qt::Horizontal ? u'H' : u'V');
    }
    const bool arrow = isSortIndicatorShown();
    const QString key = m->headerData(logicalIndex, o, Qt::DisplayRole).toString() + m_look + (arrow ? u'A' : u'-')
                        + (arrow && sortIndicatorSection() == logicalIndex ? u'S' : u'-');
    static QHash<QString, QSize> sizes;
    if (const auto it = sizes.constFind(key); it != sizes.cend())
        return *it;
    const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (sizes.size() >= 4096)
        sizes.clear();
    sizes.insert(key, size);
    return size;
}
