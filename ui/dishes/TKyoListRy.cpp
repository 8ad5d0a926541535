#include "ui/dishes/TKyoListRy.h"

#include "core/TVortana.h"
#include "core/VTCommon.h"
#include "dishes/TKyoRyFileImport.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTFile.h"
#include "ui/core/TKyoMainFrm.h"
#include "ui/core/VTMessageBox.h"
#include "ui/dishes/TKyoEditRyouri.h"

TKyoListRy::TKyoListRy(TKyoRyouriFiles *foods, QWidget *parent)
    : TListRy(foods, parent)
{
    setObjectName(QStringLiteral("KyoListRy"));
    UsingVTFileType = ftKyoCook;
    setFileCreateCaption(QStringLiteral("食品作成"));
    hidePrint();
    InitList();
    MakeTree();
    WindowCreate(QStringLiteral("食品ライブラリ"));
}

bool TKyoListRy::LoadFile(const QString &path)
{
    TVortana *app = TVortana::instance();
    if (!RyFs || !app)
        return false;
    TVTFile *folder = SelectedNode();
    if (!folder || !folder->isFolderLike())
        folder = RyFs->Root();
    TKyoRyFileImport import(RyFs, [app]() { return app->NewPecNo(); });
    if (import.LoadFile(path, folder))
        return true;
    // A database failure has been logged; the user hears about files only.
    if (!import.lastMessage().isEmpty())
        VTMessageBox::warning(import.lastMessage(), VTMessageBox::OK, VTCommon::mrOK, this);
    return false;
}

void TKyoListRy::OpenDocument(TVTFile *doc)
{
    if (auto *food = dynamic_cast<TKyoRyouriFile *>(doc))
        TKyoEditRyouri::OpenFile(food, TKyoMainFrm::instance());
}
