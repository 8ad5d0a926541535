/*
 * Without a search only the chosen folder is listed; search text matches anywhere in a name, with
 * case counted.
 */
#include "documents/VTListScope.h"

bool VTListScope::Shows(int folderCode, const QString &name, int rootCode) const
{
    if (!Filtering)
        return folderCode == rootCode;
    if (AllFolders && !Text.isEmpty())
        return name.contains(Text);
    return folderCode == rootCode && name.contains(Text);
}
