#pragma once

#include "documents/TVTFileList.h"
#include "menus/TKoFile.h"

// The item list of the menu library: every entry is a menu or a folder object of the menu class.
class TKoList : public TVTFileList
{
public:
    // The entry at index as a menu; nullptr for an empty entry or one of another class.
    TKoFile *GetKo(int index) const { return dynamic_cast<TKoFile *>(Get(index)); }
};
