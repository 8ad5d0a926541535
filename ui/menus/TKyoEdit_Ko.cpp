/*
 * Opens set-menu editors, reuses one hidden editor for set menus of the same library, and hosts
 * the food finder and food-file drops. OpenFile first looks for an editor already showing the set
 * menu. If there is none, it opens an edit session, then either takes the kept editor through
 * takeKept or builds a new one. closeAccepted parks a closing editor in the file-level keptOne
 * pointer instead of letting it be deleted. A connection to its library's destroyed signal then
 * disposes of it through discardKept. bringForward restores and raises an editor, handling an MDI
 * subwindow and a top-level window differently.
 */
#include "ui/core/VTWindowState.h"
#include "ui/menus/TKyoEdit_Ko.h"

#include "core/TVortana.h"
#include "core/VTCommon.h"
#include "dishes/TKyoRyFileImport.h"
#include "dishes/TKyoRyouriFiles.h"
#include "menus/TKyoKoEditSession.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKo_RyouriFiles.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTMessageBox.h"
#include "ui/calculation/TVTCalc.h"
#include "ui/dishes/TKyoRyFinder.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The editor last closed, hidden, waiting for the next set menu of its library.
QPointer<TKyoEdit_Ko> keptOne;

} // namespace

TKyoEdit_Ko::TKyoEdit_Ko(std::unique_ptr<TKyoKoEditSession> session, TKyoRyouriFiles *foodLibrary, QWidget *parent)
    : TEdit_Ko(std::move(session), parent)
{
    setObjectName(QStringLiteral("KyoEdit_Ko"));
    setFoodLibrary(foodLibrary);
    // m_setLibrary stays null without a parent set-menu file, and closeAccepted never keeps such
    // an editor.
    if (ParentKo())
        m_setLibrary = ParentKo()->FileSystem();
}

void TKyoEdit_Ko::setFoodLibrary(TKyoRyouriFiles *foodLibrary)
{
    m_foodLibrary = foodLibrary;
    // Without a library passed in, the frame's library is used; when neither exists the finder
    // cannot open.
    if (!m_foodLibrary)
        if (TKyoMainFrm *frame = TKyoMainFrm::instance())
            m_foodLibrary = frame->foodLibrary();
    // FindExecute checks for a library too, so a disabled action and a missing library give the
    // same result.
    editAction(eaFind)->setEnabled(m_foodLibrary != nullptr);
}

TKyoEdit_Ko *TKyoEdit_Ko::OpenFile(TKyoKoFile *setMenu, TKyoRyouriFiles *foodLibrary, QWidget *messageParent)
{
    if (!setMenu)
        return nullptr;
    // Only one editor per set menu: an editor the set menu already has is raised instead of
    // opening a second session on it.
    if (auto *open = qobject_cast<TKyoEdit_Ko *>(setMenu->Form())) {
        open->bringForward();
        return open;
    }
    auto session = std::make_unique<TKyoKoEditSession>(setMenu);
    // The session opens before any window exists, so a failure shows the message and leaves
    // nothing to clean up.
    if (!session->Open()) {
        VTMessageBox::error(QStringLiteral("セットメニューを開けませんでした。\r") + session->lastError(), VTMessageBox::OK,
                            VTCommon::mrOK, messageParent);
        return nullptr;
    }
    // When takeKept succeeds it moves the session into the kept editor; otherwise the session is
    // still owned here and goes to the new editor.
    TKyoEdit_Ko *editor = takeKept(setMenu, session, foodLibrary);
    const bool reused = editor != nullptr;
    if (!editor)
        editor = new TKyoEdit_Ko(std::move(session), foodLibrary);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(editor->parentWidget())) {
        if (reused)
            editor->show(); // it was hidden when its last frame closed
        if (QMdiArea *area = sub->mdiArea())
            sub->resize(qMin(1100, area->width() - 20), qMin(600, area->height() - 20));
    } else {
        editor->resize(1100, 600);
    }
    editor->bringForward();
    return editor;
}

TKyoEdit_Ko *TKyoEdit_Ko::keptEditor()
{
    return keptOne.data();
}

void TKyoEdit_Ko::discardKept()
{
    if (TKyoEdit_Ko *e = keptOne.data()) {
        // keptOne is cleared before the delete, so anything reached during the deletion finds no
        // kept editor.
        keptOne = nullptr;
        delete e;
    }
}

TKyoEdit_Ko *TKyoEdit_Ko::takeKept(TKyoKoFile *setMenu, std::unique_ptr<TKyoKoEditSession> &session,
                                   TKyoRyouriFiles *foodLibrary)
{
    TKyoEdit_Ko *e = keptOne.data();
    // Reuse needs the set menu's library to be the very object the editor came from; a set menu
    // with no library never matches.
    if (!e || !setMenu->FileSystem() || e->m_setLibrary != setMenu->FileSystem())
        return nullptr;
    keptOne = nullptr;
    // From now on, destroying the library must not discard an editor that is in use.
    disconnect(e->m_keptGuard);
    // In use again: closed, it goes as a new window would unless it is kept once more.
    e->setAttribute(Qt::WA_DeleteOnClose);
    // The caller may pass another library, and this also sets the find action's state again.
    e->setFoodLibrary(foodLibrary);
    e->takeSession(std::move(session));
    return e;
}

void TKyoEdit_Ko::closeAccepted(bool documentGone)
{
    // Deleted as any window when its set menu went away, when one is kept already or the library is
    // gone.
    if (documentGone || keptOne || !m_setLibrary)
        return;
    // Clearing delete-on-close makes this close hide the editor instead of deleting it; takeKept
    // sets the attribute back.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // What belonged to the set menu goes with it, as it went with a deleted editor: its finder and
    // its calculation window.
    if (m_finder)
        m_finder->close();
    TVTCalc::closeWindowsOf(this);
    VTWindowState::leaveFrame(this);
    keptOne = this;
    // The connection uses this as its context, so it goes away by itself if the kept editor is
    // deleted some other way.
    m_keptGuard = connect(m_setLibrary, &QObject::destroyed, this, []() { discardKept(); });
}

void TKyoEdit_Ko::bringForward()
{
    // A subwindow is restored from minimised or maximised and made the active one; a top-level
    // window is shown, raised and activated.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->showNormal();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        show();
        raise();
        activateWindow();
    }
}

void TKyoEdit_Ko::FindExecute()
{
    if (!m_foodLibrary)
        return;
    // The finder is built once and parented to this editor; RyFinderClose, or its deletion through
    // the QPointer, lets the next call build a new one.
    if (!m_finder) {
        m_finder = new TKyoRyFinder(m_foodLibrary, this);
        connect(m_finder, &TRyFinder::RyFinderClose, this, &TKyoEdit_Ko::RyFinderClose);
    }
    if (auto *sub = qobject_cast<QMdiSubWindow *>(m_finder->parentWidget())) {
        // The subwindow is set to 860x480 every time it is brought up.
        sub->resize(860, 480);
        sub->showNormal();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
    } else {
        m_finder->show();
        m_finder->raise();
    }
}

TKyoRyFinder *TKyoEdit_Ko::finder() const
{
    return m_finder;
}

void TKyoEdit_Ko::RyFinderClose()
{
    // Forgetting the finder here makes the next FindExecute build a fresh one.
    m_finder = nullptr;
}

bool TKyoEdit_Ko::LoadFile(const QString &path)
{
    TVortana *app = TVortana::instance();
    // Without RyFs or the application nothing is imported, and the caller sees false.
    if (!RyFs || !app)
        return false;
    // The import goes to the root of RyFs, and each new food number comes from the application's
    // NewPecNo at the moment it is needed.
    TKyoRyFileImport import(RyFs, [app]() { return app->NewPecNo(); });
    if (import.LoadFile(path, RyFs->Root())) {
        // The session is marked edited only after a successful import.
        if (session())
            session()->MarkEdited();
        return true;
    }
    // A refused file has its own message, shown as a warning; any other failure shows the
    // importer's error under a fixed heading.
    if (!import.lastMessage().isEmpty())
        VTMessageBox::warning(import.lastMessage(), VTMessageBox::OK, VTCommon::mrOK, this);
    else
        showError(QStringLiteral("ドロップされたファイルを読み込めませんでした。\r") + import.lastError());
    return false;
}
