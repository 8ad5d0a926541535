#pragma once

#include "documents/TClipRecord.h"

#include <memory>

class TVTFile;

enum TCutCopyFlag { ccCut = 0, ccCopy = 1 };

// The program-wide document clipboard: descriptions of copied or cut documents that outlive the
// documents themselves, so that a paste works after the source object is gone. One instance per
// program (instance()); the window program creates it at start, the command line per command.
class TVTClipBord
{
public:
    TVTClipBord();
    ~TVTClipBord();
    TVTClipBord(const TVTClipBord &) = delete;
    TVTClipBord &operator=(const TVTClipBord &) = delete;

    static TVTClipBord *instance();

    void Clear();
    // Takes ownership of the entry.
    void AddItem(std::unique_ptr<ClipRecord> rec);
    // Frees and removes the first entry whose source is file.
    void DeleteItem(const TVTFile *file);
    // Every entry whose source is file forgets it (the document is being destroyed).
    void ForgetFile(const TVTFile *file);
    // The entry at index (owned by the clipboard), or nullptr.
    ClipRecord *Get(int index) const { return FTClipRecord.Get(index); }
    int Count() const { return FTClipRecord.Count(); }

    TVTFileType FileType() const { return FFileType; }
    void setFileType(TVTFileType t) { FFileType = t; }
    TCutCopyFlag CCFlag() const { return FCCFlag; }
    // Whether doc has been cut and waits for its paste (windows show it dimmed until then).
    [[nodiscard]] bool IsCut(const TVTFile *doc) const;
    void setCCFlag(TCutCopyFlag f) { FCCFlag = f; }

private:
    TClipRecord FTClipRecord;
    TVTFileType FFileType = ftRoot;
    TCutCopyFlag FCCFlag = ccCopy;
    TVTClipBord *m_previous = nullptr;
};
