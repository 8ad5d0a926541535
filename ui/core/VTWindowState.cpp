#include "ui/core/VTWindowState.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class KeepNormal : public QObject
{
public:
    explicit KeepNormal(QWidget *window)
        : QObject(window)
    {
        setObjectName(name());
    }
    static QString name() { return QStringLiteral("VTKeepNormal"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange) {
            auto *w = static_cast<QWidget *>(watched);
            // Put back once the change that maximised it has finished (the window area is still
            // arranging its windows while it sends the change).
            if (w->windowState() & Qt::WindowMaximized)
                QTimer::singleShot(0, w, [w]() { w->setWindowState(w->windowState() & ~Qt::WindowMaximized); });
        }
        return false;
    }
};

} // namespace

namespace VTWindowState {

void keepNormal(QWidget *window)
{
    if (!window || window->findChild<QObject *>(KeepNormal::name(), Qt::FindDirectChildrenOnly))
        return;
    Qt::WindowFlags flags = window->windowFlags();
    // Without any hint a window gets every button; name the ones it keeps.
    if (!(flags & ~Qt::WindowType_Mask))
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    window->setWindowFlags(flags & ~Qt::WindowMaximizeButtonHint);
    window->installEventFilter(new KeepNormal(window));
    if (window->windowState() & Qt::WindowMaximized)
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
}

void leaveFrame(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        sub->setWidget(nullptr);
        if (window->parentWidget())
            window->setParent(nullptr);
        sub->close();
    }
}

} // namespace VTWindowState
