#pragma once

#include "menus/TKoDishRows.h"
#include "menus/TKoFile.h"

#include <QDate>

#include <memory>

class TDiFile;
class TDi_RyouriFiles;

// One day of a diary: a menu whose dishes and lines are keyed by diary and day-menu code (D_Ko,
// D_Ry, D_Ry_s), edited in the work tables w_D_Ry and w_D_Ry_s. Every change (paste, a dish added,
// a meal scaled, the date changed, the day deleted) only touches the work rows and marks the day
// edited; the diary's save stores every edited day.
class TDiKoFile : public TKoFile
{
public:
    TDiKoFile(const TFileInfo &info, TDiFile *diary);

    int DiaryCode() const;
    QString EditWindowCaption() const override;

    // Only when the day is not edited: its work rows are removed / taken from the stored rows.
    bool DeleteForWorks();
    bool LoadForWorks();
    void Open(QObject *owner) override;
    // The meal slots and dishes of the day as they stand in the work rows (taken from the stored day
    // first unless it is open or edited). The caller owns the collection; it must not outlive this day.
    // nullptr (lastError()) when the work rows cannot be loaded or read.
    std::unique_ptr<TDi_RyouriFiles> GetRyourifiles(QObject *parent = nullptr);
    // Marks the day deleted; nothing is removed until the diary is saved. Refused while open.
    bool Delete() override;
    void PreSave();
    void SetDate(const QDate &day);
    // Stores the day from its work rows (or removes it when marked deleted), in one unit of work. A
    // new day inside the diary's save may take another code (another program stored a day under its
    // own meanwhile); when that save fails afterwards, SaveUndone() puts back the code it had and
    // marks the day edited again, as its rows are back under that code.
    bool Save() override;
    void SaveUndone();
    // A day made in this program and not stored yet (its code may still be taken by another one).
    void MarkUnsaved() { m_unsaved = true; }
    bool DeleteData() override;
    // The day as SQL tails over codes only (the shape of a menu's): from the work rows when edited.
    std::unique_ptr<ClipRecord> SendData() const override;
    // Pastes a copied menu or day into this day's work rows.
    bool ReceiveDB(TVTFile *recFolder, const ClipRecord &rec) override;
    // Adds a copy of a dish (the tails of a library dish: name, servings, memo; its lines) to a meal
    // slot, at the next position of the slot, under the next dish code of the day (15 for the first).
    bool Injection(const ClipRecord &dish, int meal);
    // The tails Injection takes for a dish of the food library.
    static ClipRecord LibraryDish(int foodCode);
    // Scales the net amounts of one meal by percent and recomputes the amounts to prepare.
    bool ChangeTheQuantity(double percent, int meal);
    // The calculation of this day alone / appended as one day of a period.
    bool InsertCalcTable() override;
    bool InsertCalcTableofDiary();

    QDate Day;
    bool preDeleted = false;
    TDiFile *ParentDiary = nullptr;

protected:
    QString kindName() const override { return QStringLiteral("TDiKoFile"); }
    bool moveCodeRows(int from, int to, QString *error) override;
    // A new day is listed among the diary's days as soon as it has rows (PreSave), before its save.
    bool isUnsaved() const override { return m_unsaved; }

private:
    // The day's dish rows and lines in the work tables.
    TKoDishRows workRows() const;
    bool deleteWorkRows(const QString &failLine);
    bool useWorkTables() const { return pEdited || Opend; }
    QString diaryName() const;

    bool m_unsaved = false;
    // As they were before the last save, for SaveUndone.
    int m_codeBeforeSave = 0;
    bool m_unsavedBeforeSave = false;
};
