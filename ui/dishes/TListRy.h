#pragma once

#include "ui/documents/TBaseFileList.h"

class TRyouriFiles;

// The dish library window: the list shows every food of the selected folder with its nutrient values
// per serving, one column per nutrient of the catalogue (the visible ones wide, the others hidden),
// in the collection's order until a column header is clicked.
class TListRy : public TBaseFileList
{
    Q_OBJECT
public:
    explicit TListRy(TRyouriFiles *dishes, QWidget *parent = nullptr, FolderPane pane = FolderPane::Shown);

    void InitList() override;
    void MakeList(int rootCode) override;

    virtual void SetRyFs(TRyouriFiles *dishes);
    virtual TRyouriFiles *GetRyFs() const;

protected:
    QPointer<TRyouriFiles> RyFs;
};
