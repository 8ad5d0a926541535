/*
 * Keeps the current clipboard in a file-level pointer. Each new instance makes itself current and
 * remembers the one before; its destructor frees its entries and brings back the earlier one if it
 * is still current. Entries refer to documents by pointer only, which is why ForgetFile clears
 * those pointers when a document is destroyed.
 */
#include "documents/TVTClipBord.h"

namespace {
TVTClipBord *g_clipboard = nullptr;
}

TVTClipBord::TVTClipBord() : m_previous(g_clipboard)
{
    g_clipboard = this;
}

TVTClipBord::~TVTClipBord()
{
    Clear();
    if (g_clipboard == this)
        g_clipboard = m_previous;
}

TVTClipBord *TVTClipBord::instance()
{
    return g_clipboard;
}

void TVTClipBord::Clear()
{
    FTClipRecord.DeleteAll();
}

void TVTClipBord::AddItem(std::unique_ptr<ClipRecord> rec)
{
    if (rec)
        FTClipRecord.Add(rec.release());
}

void TVTClipBord::DeleteItem(const TVTFile *file)
{
    if (!file)
        return;
    for (int i = 0; i < FTClipRecord.Count(); ++i) {
        if (FTClipRecord.Get(i)->VTFile == file) {
            // Only the first matching entry is removed; other entries naming the same file stay.
            FTClipRecord.Delete(i);
            return;
        }
    }
}

void TVTClipBord::ForgetFile(const TVTFile *file)
{
    // The entries stay in the clipboard, so a later paste still has their tails without the
    // object.
    for (ClipRecord *r : FTClipRecord)
        if (r->VTFile == file)
            r->VTFile = nullptr;
}

bool TVTClipBord::IsCut(const TVTFile *doc) const
{
    if (!doc || FCCFlag != ccCut)
        return false;
    for (const ClipRecord *r : FTClipRecord)
        if (r->VTFile == doc)
            return true;
    return false;
}
