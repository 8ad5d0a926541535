/*
 * Builds the set-menu library list and feeds it in two ways. Dropped files are imported as set
 * menus into a folder, and opened documents go to TKyoEdit_Ko::OpenFile.
 */
#include "ui/menus/TKyoListKo.h"

#include "core/TVortana.h"
#include "core/VTCommon.h"
#include "documents/TVTFile.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFileImport.h"
#include "menus/TKyoKoFiles.h"
#include "ui/menus/TKyoEdit_Ko.h"
#include "ui/core/VTMessageBox.h"

#include <QFileInfo>

TKyoListKo::TKyoListKo(TKyoKoFiles *setMenus, QWidget *parent)
    : TListKo(setMenus, parent)
    , m_setMenus(setMenus)
{
    setObjectName(QStringLiteral("KyoListKo"));
    // File type, caption and hidden printing are all set before InitList, MakeTree and
    // WindowCreate build the list.
    UsingVTFileType = ftKyoMenu;
    setFileCreateCaption(QStringLiteral("\u3000\u3000セットメニュー\u3000作成"));
    hidePrint();
    InitList();
    MakeTree();
    WindowCreate(QStringLiteral("セットメニューライブラリ"));
}

int TKyoListKo::LoadFileSteps() const
{
    // Each dropped file counts the importer's own number of progress steps.
    return TKyoKoFileImport::ImportSteps;
}

bool TKyoListKo::LoadFile(const QString &path)
{
    TVortana *app = TVortana::instance();
    if (!m_setMenus || !app)
        return false;
    // The selected node is the target only when it is folder-like; e.g. with a set menu selected,
    // the file goes to the root.
    TVTFile *folder = SelectedNode();
    if (!folder || !folder->isFolderLike())
        folder = m_setMenus->Root();
    TKyoKoFileImport import(m_setMenus, [app]() { return app->NewPecNo(); });
    import.setProgress(importStep());
    if (import.LoadFile(path, folder))
        return true;
    // A refused file has its fixed message; a database failure is shown with its reason (and logged).
    const QString text = !import.lastMessage().isEmpty()
                             ? import.lastMessage()
                             : u'「' + QFileInfo(path).fileName() + QStringLiteral("」を読み込めませんでした。\r") + import.lastError();
    // A refused file shows only its fixed message; any other failure names the file and adds the
    // importer's error.
    VTMessageBox::warning(text, VTMessageBox::OK, VTCommon::mrOK, this);
    return false;
}

void TKyoListKo::OpenDocument(TVTFile *doc)
{
    // Only set menus of type ftKyoMenu open; the editor gets the frame's food library and this
    // list as message parent.
    if (auto *set = dynamic_cast<TKyoKoFile *>(doc); set && set->FileType() == ftKyoMenu)
        TKyoEdit_Ko::OpenFile(set, nullptr, this);
}
