#pragma once

#include "dishes/TKyoRyouriFile.h"
#include "menus/TKoDishPosition.h"
#include "menus/TKoDishRows.h"

class TKyoKoFile;

// A food inside a set menu: a private copy of a food kept in the set menu's work rows (keyed by the
// set menu's code and the food's code, meal slot 0), with its position in the set menu. Every change
// (save, paste, rename, position, scaling, delete) writes the work rows only and marks the set menu
// edited; the stored set menu changes when the set menu itself is saved.
//
// Owned by the set menu's food collection; the set menu is not owned and must outlive it. Failures
// are logged with their fixed lines and roll back what they began; lastError() says why.
class TKyoKoRyouriFile : public TKyoRyouriFile, public TKoDishPosition
{
public:
    TKyoKoRyouriFile(const TFileInfo &info, TKyoKoFile *ko);

    TKyoKoFile *ParentKo() const { return Ko; }
    // The position of the food in its set menu (sort_no of its work row).
    int SortNo() const override { return Sort; }
    bool setSortNo(int value) override;
    void KeepSort(int value) override { Sort = value; }

    QString EditWindowCaption() const override;
    // The food's work rows as SQL tails; a paste of them works in the food library and in any set menu.
    std::unique_ptr<ClipRecord> SendData() const override;
    bool DeleteData() override;
    // The lines of the food from "Load_w_Ko_Lib_Ry_s" in their order and units.
    bool LoadLines(TRyData &lines) override;
    // The lines for the food editor: also those whose unit is gone from the master (marked), so that
    // opening and saving the food does not drop them.
    bool LoadEditLines(TRyData &lines) override;
    bool SaveLines(const TRyData &lines, const QString &servingsText) override;
    // Replaces the food's work rows with these lines (positions 0..n-1). The servings must be a
    // whole number of at least 1 and the base weight a number of at least 0; otherwise nothing is written.
    bool SaveLines(const TRyData &lines, const QString &servingsText, const QString &baseWeightText) override;
    // Renames the work row; a food without a work row changes its name in memory only.
    bool setFileName(const QString &name) override;
    bool setFolder(TVTFile *folder) override;
    // Pastes a copied food at this new food's code and position: name, servings, base weight, memo
    // and lines come from the source.
    bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec) override;
    // Re-reads servings, base weight, position, memo and the values per serving from the view.
    bool RefreshNutrition() override;
    // Writes the food as a food file (".VTF") from its work rows.
    bool FileExport(const QString &expDir, QString *writtenPath = nullptr) override;
    // Fills the calculation table with the food's lines per serving (the editor's while it is open).
    bool InsertCalcTable() override;
    // Scales the net amounts of the lines to parcent % and recomputes their amounts to prepare by the
    // refuse and cooking rule; servings and base weight stay. Refused, with the message for the user
    // in lastError() (and the collection's operationRefused), while the food is open in an editor.
    bool ChangeTheQuantity(int parcent);

protected:
    TKoDishRows rows() const;
    void markEdited();
    int setMenuCode() const;

    TKyoKoFile *Ko;
    int Sort = 0;
};
