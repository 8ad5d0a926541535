#pragma once

#include "core/TVSKList.h"

class TVTFile;

// A list of documents that does not own them but knows when one is destroyed: every entry it holds
// is recorded in that document's back references, and a destroyed document empties the entries that
// still hold it (the position stays; Get then returns nullptr). Entries removed or replaced earlier
// are taken out of the document's back references at that moment, so they are never touched later.
//
// Writes go through this class only (the list base is not reachable for writing), which keeps the
// back references exact.
class TVTFileList : protected TVSKList<TVTFile>
{
public:
    TVTFileList() = default;
    ~TVTFileList() override;

    using TVSKList<TVTFile>::Get;
    using TVSKList<TVTFile>::Count;
    using TVSKList<TVTFile>::indexOf;
    using TVSKList<TVTFile>::begin;
    using TVSKList<TVTFile>::end;

    // Appends (an empty entry when file is nullptr); returns the new position.
    int Add(TVTFile *file);
    // Replaces the entry at index, or appends when index is not below Count.
    void Put(int index, TVTFile *file);
    // Removes the entry; the document stays alive.
    void Remove(int index);
    // Removes the first entry holding file; false when there is none.
    bool RemoveFile(const TVTFile *file);
    void Clear();

private:
    friend class TVTFile;
    // Called by a document being destroyed: every entry holding it becomes empty.
    void forget(const TVTFile *file);
    void hold(TVTFile *file);
    void release(TVTFile *file);
};
