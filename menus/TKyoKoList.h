#pragma once

#include "menus/TKoList.h"
#include "menus/TKyoKoFile.h"

// The item list of the set-menu library: every entry is a set menu or a folder object of the
// set-menu class.
class TKyoKoList : public TKoList
{
public:
    // The entry at index as a set menu; nullptr for an empty entry or one of another class.
    TKyoKoFile *GetKyoKo(int index) const { return dynamic_cast<TKyoKoFile *>(Get(index)); }
};
