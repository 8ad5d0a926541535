/*
 * Opens and captions the food-service calculation window and supplies the table builders for its
 * edition. ShowFor deletes the window the editor opened before, then builds the new one, which
 * reads the tables. It titles the window through CaptionFor and places it in the main frame's MDI
 * area, or shows it on its own when there is no frame. It then ties the window's lifetime to the
 * editor, and only then reports any table that could not be read.
 */
#include "ui/calculation/TKyoVTCalc.h"

#include "calculation/TKyoTouPrint.h"
#include "calculation/TKyoZinPrint.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTMessageBox.h"

#include <QMdiArea>
#include <QMdiSubWindow>

TKyoVTCalc::TKyoVTCalc(QWidget *owner, const TCalcFlags &flags, QWidget *parent)
    : TVTCalc(owner, flags, parent)
{
}

std::unique_ptr<TTouPrint> TKyoVTCalc::CreateTouPrint() const
{
    return std::make_unique<TKyoTouPrint>(Flags);
}

std::unique_ptr<TZinPrint> TKyoVTCalc::CreateZinPrint() const
{
    return std::make_unique<TKyoZinPrint>(Flags);
}

bool TKyoVTCalc::HasExchangeTables() const
{
    // Unlike the base rule, which gives exchange tables to every type but the two cook types, only
    // a set menu gets them here.
    return Ftype == TCalcFlags::ftKyoMenu;
}

QString TKyoVTCalc::CaptionFor(const QWidget *owner)
{
    QString caption = owner ? owner->windowTitle() : QString();
    // An editor inside the main window carries its caption on its frame.
    if (caption.isEmpty() && owner && qobject_cast<const QMdiSubWindow *>(owner->parentWidget()))
        caption = owner->parentWidget()->windowTitle();
    // For an editor titled "A" this gives "A > 栄養価集計"; with no owner, or an empty caption on both
    // the owner and its frame, the result begins with the separator.
    return caption + QStringLiteral(" > 栄養価集計");
}

TKyoVTCalc *TKyoVTCalc::ShowFor(QWidget *ownerEditor, const TCalcFlags &flags)
{
    // One calculation window per editor: the one it opened before goes first.
    for (TVTCalc *w : TVTCalc::windows())
        if (ownerEditor && w->owner() == ownerEditor)
            delete w;

    auto *window = new TKyoVTCalc(ownerEditor, flags);
    const bool read = window->Build();
    const QString caption = CaptionFor(ownerEditor);
    window->setWindowTitle(caption);
    if (TKyoMainFrm *frame = TKyoMainFrm::instance()) {
        QMdiSubWindow *sub = frame->addChildWindow(window, caption);
        sub->resize(1000, 600);
        sub->show();
        frame->mdiArea()->setActiveSubWindow(sub);
    } else {
        window->show();
    }
    // Closing already deletes the window; this also removes it when the editor goes away while the
    // window stays open.
    if (ownerEditor)
        connect(ownerEditor, &QObject::destroyed, window, &QObject::deleteLater);
    if (!read)
        VTMessageBox::warning(QStringLiteral("集計表のデータを読み込めませんでした。\r") + window->problems().join(u'\r'),
                              VTMessageBox::OK, VTCommon::mrOK, window);
    return window;
}
