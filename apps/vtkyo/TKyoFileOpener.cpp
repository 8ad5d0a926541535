#include "TKyoFileOpener.h"

#include "core/TVortana.h"
#include "core/VTCommon.h"
#include "core/VTErr.h"
#include "core/VTMessages.h"
#include "ui/core/TConfigForm.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/TKyofrmMainMenu.h"
#include "ui/core/TfrmBackUp.h"
#include "ui/core/VTMessageBox.h"
#include "ui/dishes/TKyoListRy.h"
#include "ui/ingredients/TZaiSctFrm.h"
#include "ui/menus/TKyoListKo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {
// The header of export files: program code, three version bytes, the document type.
constexpr int kHeaderSize = 7;
constexpr char kTypeDish = 4;
constexpr char kTypeSetMenu = 7;
constexpr char kTypeFood = 8;
// Backups have the same first six bytes and then two zero bytes (no document type 0 is exported).
constexpr char kTypeNone = 0;
} // namespace

TKyoFileOpener::TKyoFileOpener(TKyoMainFrm *frame)
    : QObject(frame)
    , m_frame(frame)
{
    connect(frame, &TKyoMainFrm::started, this, [this](bool) {
        m_started = true;
        const QStringList pending = std::exchange(m_pending, {});
        if (!pending.isEmpty())
            openWhenIdle(pending);
    });
}

TKyoFileOpener::FileKind TKyoFileOpener::kindOf(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QStringLiteral("VTF") || ext == QStringLiteral("VTR"))
        return fkFood;
    if (ext == QStringLiteral("VTS"))
        return fkSetMenu;
    if (ext == QStringLiteral("VTB"))
        return fkBackUp;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fkUnknown;
    const QByteArray head = f.read(kHeaderSize + 1);
    if (head.size() < kHeaderSize || !head.startsWith("VTB"))
        return fkUnknown;
    switch (head.at(6)) {
    case kTypeFood:
    case kTypeDish:
        return fkFood;
    case kTypeSetMenu:
        return fkSetMenu;
    case kTypeNone:
        return head.size() > kHeaderSize && head.at(7) == 0 ? fkBackUp : fkUnknown;
    default:
        return fkUnknown;
    }
}

QStringList TKyoFileOpener::localPaths(const QStringList &args, const QString &dir)
{
    QStringList paths;
    for (const QString &a : args) {
        if (a.isEmpty())
            continue;
        const QUrl url(a);
        const QString path = url.isLocalFile() ? url.toLocalFile() : a;
        paths.append(QDir::cleanPath(QDir(dir).absoluteFilePath(path)));
    }
    return paths;
}

void TKyoFileOpener::Open(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    if (m_started)
        openWhenIdle(paths);
    else
        m_pending += paths;
}

void TKyoFileOpener::openWhenIdle(const QStringList &paths)
{
    // Not inside a question the user has not answered yet (the start-failure message, a dialog of the
    // running program): the files wait until it is closed.
    QTimer::singleShot(0, this, [this, paths]() {
        if (QApplication::activeModalWidget())
            QTimer::singleShot(200, this, [this, paths]() { openWhenIdle(paths); });
        else
            openNow(paths);
    });
}

void TKyoFileOpener::openNow(const QStringList &paths)
{
    if (!m_frame)
        return;
    QStringList foods, setMenus, backUps;
    for (const QString &p : paths) {
        switch (kindOf(p)) {
        case fkFood:
            foods.append(p);
            break;
        case fkSetMenu:
            setMenus.append(p);
            break;
        case fkBackUp:
            backUps.append(p);
            break;
        case fkUnknown:
            // As a drop of a file that is none of the program's: refused with its message.
            VTErr::log(QStringLiteral("TKyoFileOpener.Open-") + p + QStringLiteral(" is not a file of this program"));
            VTMessageBox::warning(VTMessages::Msg41, VTMessageBox::OK, VTCommon::mrOK, m_frame);
            break;
        }
    }
    if (!foods.isEmpty() || !setMenus.isEmpty()) {
        // The libraries exist only after a good start, and a window that needs every other one closed
        // (backup, settings, ingredient data) keeps them shut.
        QWidget *exclusive = nullptr;
        if (m_frame->backUpWindow())
            exclusive = m_frame->backUpWindow();
        else if (m_frame->configForm())
            exclusive = m_frame->configForm();
        else if (m_frame->ingredientWindow())
            exclusive = m_frame->ingredientWindow();
        if (m_frame->StartingErrorOccurred || !m_frame->foodLibrary() || !m_frame->setMenuLibrary()) {
            VTMessageBox::warning(QStringLiteral("データを開けなかったため、ファイルを読み込めません。"), VTMessageBox::OK,
                                  VTCommon::mrOK, m_frame);
        } else if (exclusive) {
            const QString title = exclusive->parentWidget() ? exclusive->parentWidget()->windowTitle() : exclusive->windowTitle();
            VTMessageBox::warning(QStringLiteral("「") + title + QStringLiteral("」を閉じてから、もう一度ファイルを開いてください。"),
                                  VTMessageBox::OK, VTCommon::mrOK, m_frame);
        } else {
            if (!foods.isEmpty()) {
                m_frame->ShowFoodLibrary();
                if (TKyoListRy *w = m_frame->foodLibraryWindow())
                    w->importFiles(foods);
            }
            if (!setMenus.isEmpty() && m_frame) {
                m_frame->ShowSetMenuLibrary();
                if (TKyoListKo *w = m_frame->setMenuLibraryWindow())
                    w->importFiles(setMenus);
            }
        }
    }
    if (!backUps.isEmpty() && m_frame)
        openBackUp(backUps);
}

void TKyoFileOpener::openBackUp(const QStringList &paths)
{
    // A backup file restores the data folder's files, which on a server are not the data.
    if (TVortana::instance() && TVortana::instance()->isServer()) {
        VTMessageBox::warning(TKyoMainFrm::serverRefusal(), VTMessageBox::OK, VTCommon::mrOK, m_frame);
        return;
    }
    if (!m_frame->backUpWindow()) {
        // The backup window needs every other window closed: ask only when there is one besides the
        // main menu.
        bool others = false;
        for (QMdiSubWindow *sub : m_frame->mdiArea()->subWindowList())
            if (sub->widget() != m_frame->mainMenu())
                others = true;
        if (others) {
            m_frame->ShowBackUpFromMenu();
        } else {
            m_frame->ShowBackUp();
            if (TKyofrmMainMenu *menu = m_frame->mainMenu())
                menu->parentWidget()->close();
        }
    }
    TfrmBackUp *w = m_frame->backUpWindow();
    if (!w)
        return; // the user kept the other windows
    w->tabs()->setCurrentIndex(1);
    // The same path as a drop: one file only, checked, and restored only after the user's yes.
    w->RestoreDropped(paths);
}
