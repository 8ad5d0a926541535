#include "ui/documents/TVTFileView.h"

#include "ui/documents/TBaseFileForm.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>

namespace {

// The header of a document list. A header measures every heading each time its geometry is worked
// out again, several times while a window opens, and measuring shapes the heading's text. A plain
// heading's size depends only on its text, the font, the style and the sort arrow, so the sizes are
// kept for the life of the program.
class TVTListHeader : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        const QAbstractItemModel *m = model();
        const Qt::Orientation o = orientation();
        // Headings with a size, font or icon of their own are measured each time.
        if (!m || m->headerData(logicalIndex, o, Qt::SizeHintRole).isValid() || m->headerData(logicalIndex, o, Qt::FontRole).isValid()
            || m->headerData(logicalIndex, o, Qt::DecorationRole).isValid())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
        ensurePolished();
        // The font's key is dear to make (it writes out every attribute of the font): it is made
        // once per font and style of this header.
        if (m_look.isEmpty())
            m_look = QChar(0x1f) + font().key() + QChar(0x1f) + QString::number(quintptr(style()), 16);
        const bool arrow = isSortIndicatorShown();
        const QString key = m->headerData(logicalIndex, o, Qt::DisplayRole).toString() + m_look + (o == Qt::Horizontal ? u'H' : u'V')
                            + (arrow ? u'A' : u'-') + (arrow && sortIndicatorSection() == logicalIndex ? u'S' : u'-');
        static QHash<QString, QSize> sizes;
        if (const auto it = sizes.constFind(key); it != sizes.cend())
            return *it;
        const QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (sizes.size() >= 4096)
            sizes.clear();
        sizes.insert(key, size);
        return size;
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_look.clear();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QString m_look; // the font and style part of the keys, made on first use
};

} // namespace

TVTFileView::TVTFileView(Role role, TBaseFileForm *owner, QWidget *parent)
    : QTreeWidget(parent)
    , m_role(role)
    , m_owner(owner)
{
    if (role != List)
        return;
    // The list's header takes over the settings of the view's own, except that the list's columns
    // keep the widths they are given: the last one does not stretch.
    const QHeaderView *own = header();
    auto *h = new TVTListHeader(Qt::Horizontal, this);
    h->setSectionsMovable(own->sectionsMovable());
    h->setFirstSectionMovable(own->isFirstSectionMovable());
    h->setStretchLastSection(false);
    h->setDefaultAlignment(own->defaultAlignment());
    h->setSectionsClickable(own->sectionsClickable());
    h->setHighlightSections(own->highlightSections());
    setHeader(h);
}

void TVTFileView::startDrag(Qt::DropActions supportedActions)
{
    // Not the item view's own drag: after a move it would remove the rows itself, while here the
    // target changes the library and every window rebuilds from it.
    m_owner->StartDrag(this, supportedActions);
}

void TVTFileView::dragEnterEvent(QDragEnterEvent *event)
{
    m_owner->ViewDragEnter(this, event);
}

void TVTFileView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const QRect inner = viewport()->rect().adjusted(autoScrollMargin(), autoScrollMargin(), -autoScrollMargin(),
                                                    -autoScrollMargin());
    if (hasAutoScroll() && !inner.contains(pos))
        startAutoScroll();
    m_owner->ViewDragMove(this, event);
}

void TVTFileView::dragLeaveEvent(QDragLeaveEvent *event)
{
    stopAutoScroll();
    m_owner->ViewDragLeave(this, event);
}

void TVTFileView::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    m_owner->ViewDrop(this, event);
}
