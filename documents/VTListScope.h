#pragma once

#include <QString>

// Which documents a library window lists for the folder chosen in its tree: the folder's own, or
// the results of a search ("検 索") within that folder or across every folder. A search across every
// folder with nothing to search for lists the chosen folder: an empty box is no search.
struct VTListScope
{
    bool Filtering = false;  // the list shows search results
    bool AllFolders = false; // "全てのフォルダを検索" (otherwise "選択フォルダ内のみ検索")
    QString Text;            // the search text

    // Whether a document named name that lies in folderCode is listed while rootCode is chosen
    // (the kind of document is the window's own check).
    [[nodiscard]] bool Shows(int folderCode, const QString &name, int rootCode) const;
};
