#pragma once

#include <QTreeWidgetItem>

// One entry of a library window's folder tree or document list. It holds the document's code, not
// the object: the window looks the document up in its collection whenever it needs it, so an entry
// never outlives the document it names.
//
// Sorting: the name column by the system's collation without regard to case; other columns compare
// their texts, numerically when both texts are numbers.
class TVTFileItem : public QTreeWidgetItem
{
public:
    explicit TVTFileItem(int code);

    int code() const;
    bool operator<(const QTreeWidgetItem &other) const override;

    // < 0, 0 or > 0 as a sorts before, with or after b in the given column.
    static int compareTexts(int column, const QString &a, const QString &b);
};
