#pragma once

#include "dishes/TRyouriFile.h"
#include "menus/TKoDishPosition.h"
#include "menus/TKoDishRows.h"

class TKoFile;

// A dish inside a menu: a private copy of a dish kept in the menu's work rows (keyed by the menu's
// code and the dish's code) under a meal slot, with its position within the slot. The meal slots
// themselves are objects of this class too (type 6, folders of the dishes). Every change (save,
// paste, rename, position, move to another slot, delete) writes the work rows only and marks the
// menu edited; the stored menu changes when the menu itself is saved.
//
// Owned by the menu's dish collection; the menu is not owned and must outlive it. Failures are logged
// with their fixed lines and roll back what they began; lastError() says why.
class TKoRyouriFile : public TRyouriFile, public TKoDishPosition
{
public:
    TKoRyouriFile(const TFileInfo &info, TKoFile *ko);

    TKoFile *ParentKo() const { return Ko; }
    int SortNo() const override { return Sort; }
    bool setSortNo(int value) override;
    void KeepSort(int value) override { Sort = value; }

    QString EditWindowCaption() const override;
    // The dish's work rows as SQL tails (name, servings, memo; lines): they paste into the dish
    // library and into any menu.
    std::unique_ptr<ClipRecord> SendData() const override;
    bool DeleteData() override;
    // The lines of the dish in its slot from "Load_" + the line work table, in order and units.
    bool LoadLines(TRyData &lines) override;
    // Also the lines whose unit is gone from the master (marked), so that a save does not drop them.
    bool LoadEditLines(TRyData &lines) override;
    // Replaces the dish's work rows with these lines (positions 0..n-1) in its slot. The servings must
    // be a whole number of at least 1; otherwise nothing is written.
    bool SaveLines(const TRyData &lines, const QString &servingsText) override;
    // Renames the work row; a dish without a work row changes its name in memory only.
    bool setFileName(const QString &name) override;
    // Moves the dish with its lines into another meal slot, at the end of that slot.
    bool setFolder(TVTFile *folder) override;
    // Pastes a copied dish (of the dish library, the food library or a menu) at this new dish's code,
    // slot and position: name, servings, memo and lines come from the source (a food's base weight
    // too).
    bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec) override;
    // Re-reads servings, position, memo and the values per serving from the view.
    bool RefreshNutrition() override;
    // Writes the dish as a dish file (".VTR", base weight 100) from its work rows.
    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    // Fills the calculation table with the dish's lines per serving (the editor's while it is open).
    bool InsertCalcTable() override;

protected:
    // The dish's work rows, keyed as the owner keys them (a menu by Ko; a diary's day by Diary and Ko).
    virtual TKoDishRows rows() const;
    // Marks the owner edited after a change of the work rows.
    virtual void markEdited();
    // The class name the failure lines of this kind begin with.
    virtual QString kindName() const { return QStringLiteral("TKoRyouriFile"); }
    // The columns of a pasted source's Info tail this dish row stores; empty: all of them.
    virtual QStringList storedInfoColumns() const { return {}; }
    int menuCode() const;

    TKoFile *Ko;
    int Sort = 0;
};
