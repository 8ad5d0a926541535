/*
 * Makes the food finder of a set menu editor. The constructor captions it after its owner. On the
 * first showing, its subwindow moves beside the owner's subwindow, and placeBeside works out
 * where.
 */
#include "ui/dishes/TKyoRyFinder.h"

#include "dishes/TKyoRyouriFiles.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TKyoRyFinder::TKyoRyFinder(TKyoRyouriFiles *foods, QWidget *owner)
    : TRyFinder(foods, owner)
{
    setObjectName(QStringLiteral("KyoRyFinder"));
    UsingVTFileType = ftKyoCook;
    InitList();
    MakeTree();
    WindowCreate((owner ? owner->windowTitle() : QString()) + QStringLiteral(" > 食品検索"));
}

QPoint TKyoRyFinder::placeBeside(const QRect &owner, int finderWidth, int areaWidth)
{
    // Example: an owner at (100, 250) gives top 0, because 250 - 300 is below the top, and left
    // 500. With a 600-wide finder in a 1000-wide area, left is pulled back to 400.
    const int top = qMax(0, owner.top() - 300);
    int left = owner.left() + 400;
    if (left + finderWidth > areaWidth)
        left = areaWidth - finderWidth;
    return QPoint(qMax(0, left), top);
}

void TKyoRyFinder::showEvent(QShowEvent *event)
{
    TRyFinder::showEvent(event);
    UsingVTFileType = ftKyoCook;
    if (m_placed || !m_owner)
        return;
    // The finder is placed only on its first showing, so later showings leave it wherever the user
    // moved it.
    m_placed = true;
    // Both windows are children of the frame's window area; their places are in its coordinates.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    auto *ownerSub = qobject_cast<QMdiSubWindow *>(m_owner->parentWidget());
    if (!sub || !sub->mdiArea())
        return;
    const QRect ownerRect = ownerSub ? ownerSub->geometry() : m_owner->geometry();
    sub->move(placeBeside(ownerRect, sub->width(), sub->mdiArea()->viewport()->width()));
}
