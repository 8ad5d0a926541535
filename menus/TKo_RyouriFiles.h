#pragma once

#include "dishes/TRyouriFiles.h"
#include "menus/TKoDishRows.h"

class TKoFile;

// The dishes of one menu being edited, read from the menu's work rows through "w_Ko_Lib_RyTree"
// (the menu obtains it with TKoFile::GetRyourifiles): the root "食事", one folder per meal slot
// (type 6, the rows of the table Meal) and the dishes (type 4) under their slots, ordered within a
// slot by their positions (sort_no), which are written to the work rows. A paste (a dish of the
// library, a food, a dish of another menu) goes into the slot it is dropped on, at its end.
//
// What every kind of menu shares lives here: a kind with other dishes (the set menu's foods) or other
// keys (a diary's day menus) derives from it, names its dish class in CreateItem and its rows in
// LoadItems, and keeps the ordering. Every dish must implement TKoDishPosition. It does not own the
// menu.
class TKo_RyouriFiles : public TRyouriFiles
{
    Q_OBJECT
public:
    TKo_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, TKoFile *koFile,
                    QObject *parent = nullptr);

    TKoFile *ParentKo() const { return m_ko; }

    // The table names of the owner's work rows on info, then the dish of this kind (NewDish).
    TVTFile *CreateItem(const TFileInfo &info) override;
    // A new, unsaved dish at the end of the meal slot parent; nullptr when parent is not a slot.
    TVTFile *CreateNewItem(TVTFile *parent) override;
    // A slot row (Meal 0) becomes a meal-slot folder, any other row a dish under its slot with its
    // servings, position, memo and values per serving. A dish row whose values cannot be read fails
    // the load (logged), so that no dish goes unseen.
    TVTFile *ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl) override;
    // Loads the meal slots and the rows of this menu (the filter when none is given).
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
    // Numbers the dishes of folder 1, 2, 3 ... in their order, as one unit (after a dish left it).
    bool CloseGaps(TVTFile *folder);

    // The stored dishes (not the root, not the slots, not the unsaved ones) in position order (all
    // slots together).
    QList<TVTFile *> SortedItems() const;
    // The meal slots in code order.
    QList<TVTFile *> MealSlots() const;
    // The slot of this code; nullptr when there is none.
    TVTFile *MealSlot(int code) const;
    // The dishes of one slot in position order.
    QList<TVTFile *> DishesOf(const TVTFile *slot) const;

protected:
    // The dish object of this kind of menu for a row whose table names are set.
    virtual TVTFile *NewDish(const TFileInfo &info);
    void PrepareRowRead(const QSqlRecord &columns) override;
    // The owner's dish rows in the work tables (a menu's keyed by Ko), for the codes in use.
    virtual TKoDishRows ownerRows() const;
    // True when the collection shows meal slots (a set menu's foods hang under the root).
    virtual bool hasMealSlots() const { return true; }
    int SortOf(const TVTFile *item) const;
    // Writes the position to the dish's work row and keeps it in memory; false when it cannot.
    bool WriteSortNo(TVTFile *item, int value);
    // Sets the position in memory only (after a rollback put the row back).
    void ResetSort(TVTFile *item, int value);
    // The dishes that share item's folder, in position order (then by code).
    QList<TVTFile *> siblingsOf(const TVTFile *item) const;
    bool moveBy(TVTFile *item, int step);

    TKoFile *m_ko;
    int m_sortCol = -1;
    int m_mealCol = -1;
    bool m_rowFailed = false;
};
