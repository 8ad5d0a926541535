#pragma once

#include "dishes/TRyouriFiles.h"

class TKoFile;

// The dishes of one menu being edited, read from the menu's work rows through a view of the work
// table (filtered by the menu's code). Adds the ordering of the dishes within their folder: each
// dish has a position (sort_no) that is written to its work row.
//
// This base holds what every kind of menu shares; the kind decides which class its dishes are and
// how their positions are read and written (SortOf, WriteSortNo). It does not own the menu.
class TKo_RyouriFiles : public TRyouriFiles
{
    Q_OBJECT
public:
    TKo_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, TKoFile *koFile,
                    QObject *parent = nullptr);

    TKoFile *ParentKo() const { return m_ko; }

    // Loads the rows of this menu only (the filter is the menu's code when none is given).
    bool LoadItems(TVTFile *root, const QString &filter = QString(), const QVariantList &binds = {}) override;
    // The smallest free code of at least 15 among the dishes of this menu: loaded, unsaved, and any
    // work row of the menu.
    int NewCode() override;

    // 1 + the largest position among the dishes (saved or unsaved) under parent; 1 when none.
    virtual int GetNewSortNo(TVTFile *parent) const;
    // Swaps the dish with the one before (after) it among the dishes of its folder. Positions that
    // are not distinct are first renumbered 1, 2, 3 ... in their current order, so that every dish
    // can move. False when nothing moved (the first cannot move up, the last not down) or a position
    // could not be written.
    virtual bool SortNoUp(TVTFile *item);
    virtual bool SortNoDown(TVTFile *item);
    // Exchanges the positions of two dishes as one unit; nothing for the same dish or the root.
    virtual bool SortNoSwap(TVTFile *item1, TVTFile *item2);

    // The stored dishes (not the root, not the unsaved ones) in position order.
    QList<TVTFile *> SortedItems() const;

protected:
    virtual int SortOf(const TVTFile *item) const = 0;
    // Writes the position to the dish's work row and keeps it in memory; false when it cannot.
    virtual bool WriteSortNo(TVTFile *item, int value) = 0;
    // Sets the position in memory only (after a rollback put the row back).
    virtual void ResetSort(TVTFile *item, int value) = 0;
    // The dishes that share item's folder, in position order (then by code).
    QList<TVTFile *> siblingsOf(const TVTFile *item) const;
    bool moveBy(TVTFile *item, int step);

    TKoFile *m_ko;
};
