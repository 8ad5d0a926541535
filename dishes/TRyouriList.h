#pragma once

#include "dishes/TRyouriFile.h"
#include "documents/TVTFileList.h"

// The item list of a dish library: every entry is a dish (or a folder object of the dish class).
class TRyouriList : public TVTFileList
{
public:
    // The entry at index as a dish; nullptr for an empty entry or one of another class.
    TRyouriFile *GetRyouri(int index) const { return dynamic_cast<TRyouriFile *>(Get(index)); }
};
