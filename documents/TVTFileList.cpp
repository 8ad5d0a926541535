/*
 * Keeps each document's back references in step with the list. Every write first releases the
 * document leaving an entry, then holds the one entering it, then calls the list base. A destroyed
 * document calls forget, which empties its entries and leaves its back references alone.
 */
#include "documents/TVTFileList.h"

#include "documents/TVTFile.h"

TVTFileList::~TVTFileList()
{
    Clear();
}

void TVTFileList::hold(TVTFile *file)
{
    // A nullptr entry is recorded nowhere, so forget and release never need it.
    if (file)
        file->referers.append(this);
}

void TVTFileList::release(TVTFile *file)
{
    if (file)
        file->referers.removeOne(this);
}

int TVTFileList::Add(TVTFile *file)
{
    hold(file);
    return TVSKList<TVTFile>::Add(file);
}

void TVTFileList::Put(int index, TVTFile *file)
{
    // An out-of-range index appends, so there is no old entry to release.
    if (index >= 0 && index < Count())
        release(Get(index));
    hold(file);
    TVSKList<TVTFile>::Put(index, file);
}

void TVTFileList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return;
    release(Get(index));
    TVSKList<TVTFile>::Remove(index);
}

bool TVTFileList::RemoveFile(const TVTFile *file)
{
    const int i = indexOf(file);
    if (i < 0 || !file)
        return false;
    Remove(i);
    return true;
}

void TVTFileList::Clear()
{
    for (TVTFile *f : std::as_const(m_items))
        release(f);
    TVSKList<TVTFile>::Clear();
}

void TVTFileList::forget(const TVTFile *file)
{
    for (auto &entry : m_items)
        if (entry == file)
            entry = nullptr;
}
