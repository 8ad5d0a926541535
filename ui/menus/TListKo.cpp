/*
 * Sets up the menu library list over the given menu files, typed ftMenu.
 */
#include "ui/menus/TListKo.h"

#include "menus/TKoFiles.h"

TListKo::TListKo(TKoFiles *menus, QWidget *parent)
    : TBaseFileList(menus, parent)
    , KoFiles(menus)
{
    setObjectName(QStringLiteral("ListKo"));
    UsingVTFileType = ftMenu;
}
