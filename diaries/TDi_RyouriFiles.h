#pragma once

#include "menus/TKo_RyouriFiles.h"

class TDiKoFile;

// The dishes of one day menu of a diary being edited, read from the day's work rows through
// "w_D_RyTree" (the day obtains it with TDiKoFile::GetRyourifiles): the root "食事", the meal slots and
// the dishes under their slots in their order. Everything a menu's dishes do (paste into a slot,
// move to another slot, reorder, rename, delete) works here on rows keyed by the diary and the day;
// every change marks the day edited and is stored with the diary.
class TDi_RyouriFiles : public TKo_RyouriFiles
{
    Q_OBJECT
public:
    TDi_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, TDiKoFile *day,
                    QObject *parent = nullptr);

    TDiKoFile *ParentDay() const { return m_day; }

    // The meal slots and the dishes of this day (the filter when one is given).
    bool LoadItems(TVTFile *root, const QString &filter = QString(), const QVariantList &binds = {}) override;
    // Scales the net amounts of the dishes of one meal slot by percent (the day's ChangeTheQuantity)
    // and reads their values per serving again.
    bool ChangeTheQuantity(TVTFile *slot, double percent);

protected:
    TVTFile *NewDish(const TFileInfo &info) override;
    TKoDishRows ownerRows() const override;

private:
    TDiKoFile *m_day;
};
