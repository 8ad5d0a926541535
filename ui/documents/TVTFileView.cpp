#include "ui/documents/TVTFileView.h"

#include "ui/core/VTMeasuredHeader.h"
#include "ui/documents/TBaseFileForm.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>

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
    auto *h = new VTMeasuredHeader(Qt::Horizontal, this);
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
