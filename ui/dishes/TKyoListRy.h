#pragma once

#include "ui/dishes/TListRy.h"

class TKyoRyouriFiles;

// "食品ライブラリ": the foods of the food library with their nutrient values per serving. Food
// (".VTF") and dish (".VTR") export files dropped onto the list become new foods in the selected
// folder; a file that is not one, or comes from another version, is refused with its message.
class TKyoListRy : public TListRy
{
    Q_OBJECT
public:
    explicit TKyoListRy(TKyoRyouriFiles *foods, QWidget *parent = nullptr);

    bool LoadFile(const QString &path) override;
    int LoadFileSteps() const override;

protected:
    bool AcceptsFileDrops() const override { return true; }
    // Foods open in the food editor, one editor per food.
    bool CanOpenDocuments() const override { return true; }
    void OpenDocument(TVTFile *doc) override;
};
