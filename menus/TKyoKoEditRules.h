#pragma once

#include "documents/TVTFileType.h"

#include <QList>
#include <QString>

// The rules of the set-menu editor that need no window: which commands a selection of the food list
// allows, what a typed quantity becomes, and which dragged documents may come into a set menu.
class TKyoKoEditRules
{
public:
    // The commands that act on the selected foods.
    struct Flags
    {
        bool open = false;
        bool rename = false;
        bool remove = false;
        bool copy = false;
        bool cut = false;
        bool exportFile = false;
        bool quantity = false;
        bool up = false;
        bool down = false;
        bool operator==(const Flags &) const = default;
    };

    // selected: the types of the selected list entries. None selected: nothing; one: everything;
    // several: all but open and rename. Up and down move one food (or dish) at a time.
    [[nodiscard]] static Flags ActionFlags(const QList<TVTFileType> &selected);

    static constexpr int MinQuantity = 30;
    static constexpr int MaxQuantity = 120;
    static constexpr int DefaultQuantity = 100;

    // What the quantity input holds once it is left: the number rounded to a whole percentage and
    // brought into 30..120. False, with *error for the user and *value untouched, when the text is
    // not a number.
    [[nodiscard]] static bool ClampQuantity(const QString &text, int *value, QString *error);

    // Whether documents dragged from another window may come into the set menu: never from a tree,
    // never from the set menu's own list (its foods are already there, in one flat list); otherwise
    // when at least one of them is a food (the others, such as the set menu's root, menus, folders or
    // meal-plan folders, stay out).
    [[nodiscard]] static bool AcceptsDrop(bool fromTree, bool sameCollection, const QList<TVTFileType> &types);
    // A food or a dish: what moves up and down in the list.
    [[nodiscard]] static bool IsDish(TVTFileType type) { return type == ftKyoCook || type == ftCook; }
    // The message for a quantity that is not a number.
    static QString QuantityNotANumber();
};
