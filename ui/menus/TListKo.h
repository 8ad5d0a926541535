#pragma once

#include "ui/documents/TBaseFileList.h"

class TKoFiles;

// The menu library window: the menus of the selected folder by name and date.
class TListKo : public TBaseFileList
{
    Q_OBJECT
public:
    explicit TListKo(TKoFiles *menus, QWidget *parent = nullptr);

protected:
    QPointer<TKoFiles> KoFiles;
};
