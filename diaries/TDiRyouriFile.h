#pragma once

#include "menus/TKoRyouriFile.h"

class TDiKoFile;

// A dish of a diary's day menu: a menu dish whose work rows (w_D_Ry, w_D_Ry_s) are keyed by the diary
// as well as the day menu, so every statement and filter of a menu dish carries the diary too. Every
// change writes the work rows only and marks the day edited; the diary's save stores the day.
//
// Owned by the day's dish collection; the day menu is not owned and must outlive it.
class TDiRyouriFile : public TKoRyouriFile
{
public:
    TDiRyouriFile(const TFileInfo &info, TDiKoFile *day);

    TDiKoFile *ParentDay() const { return m_day; }
    QString EditWindowCaption() const override;
    // The dish's work rows as SQL tails over codes (diary, day, dish): they paste into the dish
    // library, a menu and another day.
    std::unique_ptr<ClipRecord> SendData() const override;

protected:
    TKoDishRows rows() const override;
    // The day is edited (and dated now) once one of its dishes changed.
    void markEdited() override;
    QString kindName() const override { return QStringLiteral("TDiRyouriFile"); }
    // A day's dish row has no base weight: a pasted food's is left behind.
    QStringList storedInfoColumns() const override
    {
        return {QStringLiteral("Name"), QStringLiteral("Ninzu"), QStringLiteral("Rymemo")};
    }

private:
    int diaryCode() const;

    TDiKoFile *m_day;
};
