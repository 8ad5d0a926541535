#pragma once

#include "ui/menus/TListKo.h"

class TKyoKoFiles;

// "セットメニューライブラリ": the set menus of the set-menu library, each opened in its editor. Set-menu
// export files (".VTS") dropped onto the list become new set menus in the selected folder; a file
// that is not one, or comes from another version, is refused with its message.
class TKyoListKo : public TListKo
{
    Q_OBJECT
public:
    explicit TKyoListKo(TKyoKoFiles *setMenus, QWidget *parent = nullptr);

    bool LoadFile(const QString &path) override;
    int LoadFileSteps() const override;

protected:
    bool AcceptsFileDrops() const override { return true; }
    // "開く", a double-click and "セットメニュー 作成" open the set menu in its editor (one per set menu).
    bool CanOpenDocuments() const override { return true; }
    void OpenDocument(TVTFile *doc) override;

private:
    QPointer<TKyoKoFiles> m_setMenus;
};
