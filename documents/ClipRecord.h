#pragma once

#include "documents/TVTFileType.h"

#include <QString>

class TVTFile;

// One entry of the document clipboard: what a paste needs to recreate a document, as the tails of
// SELECT statements (select list and FROM clause) over the source's tables. The tails are built by
// the program from table names and integer codes only; isSafeTail() is the check a paste applies
// before it puts one into a statement.
struct ClipRecord
{
    int Code1 = 0;
    int Code2 = 0;
    int Code3 = 0;
    int Code4 = 0;
    int FolderCode = 0;
    QString Info;
    QString InfoFilter;
    QString Data;
    QString DataFilter;
    QString Data_s;
    QString Data_sFilter;
    QString Data_ss;
    QString Data_ssFilter;
    TVTFile *VTFile = nullptr; // the source, or nullptr once it was destroyed
    bool PastEnd = false;
    TVTFileType FileType = ftRoot;

    // A tail holds no quotes, no comments and no statement separator before its end.
    static bool isSafeTail(const QString &tail);
};
