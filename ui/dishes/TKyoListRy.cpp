/*
 * Lists the foods of the food library and brings food and dish export files into it. LoadFile
 * imports one dropped file into the selected folder, or into the library's root when the selection
 * is not a folder, and tells the user why when the import fails. OpenDocument passes foods to the
 * food editor, and any other kind of document opened from the list is left alone.
 */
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

#include <QFileInfo>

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

int TKyoListRy::LoadFileSteps() const
{
    // The number of progress steps one dropped file takes is the importer's own count.
    return TKyoRyFileImport::ImportSteps;
}

bool TKyoListRy::LoadFile(const QString &path)
{
    TVortana *app = TVortana::instance();
    if (!RyFs || !app)
        return false;
    TVTFile *folder = SelectedNode();
    if (!folder || !folder->isFolderLike())
        folder = RyFs->Root();
    // Each new food gets a fresh number from the application's counter, asked for through the
    // lambda whenever the import needs one.
    TKyoRyFileImport import(RyFs, [app]() { return app->NewPecNo(); });
    import.setProgress(importStep());
    if (import.LoadFile(path, folder))
        return true;
    // A refused file has its fixed message; a database failure is shown with its reason (and logged).
    const QString text = !import.lastMessage().isEmpty()
                             ? import.lastMessage()
                             : u'「' + QFileInfo(path).fileName() + QStringLiteral("」を読み込めませんでした。\r") + import.lastError();
    VTMessageBox::warning(text, VTMessageBox::OK, VTCommon::mrOK, this);
    return false;
}

void TKyoListRy::OpenDocument(TVTFile *doc)
{
    if (auto *food = dynamic_cast<TKyoRyouriFile *>(doc))
        TKyoEditRyouri::OpenFile(food, TKyoMainFrm::instance());
}
