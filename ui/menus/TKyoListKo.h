#pragma once

#include "ui/menus/TListKo.h"

class TKyoKoFiles;

// "セットメニューライブラリ": the set menus of the set-menu library. Set-menu export files (".VTS")
// dropped onto the list become new set menus in the selected folder; a file that is not one, or
// comes from another version, is refused with its message.
class TKyoListKo : public TListKo
{
    Q_OBJECT
public:
    explicit TKyoListKo(TKyoKoFiles *setMenus, QWidget *parent = nullptr);

    bool LoadFile(const QString &path) override;

protected:
    bool AcceptsFileDrops() const override { return true; }

private:
    QPointer<TKyoKoFiles> m_setMenus;
};
