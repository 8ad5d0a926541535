/*
 * Specialises the menu dish collection for one day of a diary. Each new dish is a TDiRyouriFile
 * bound to the same day. Loading and the owner's rows are keyed on the day's diary code and its
 * menu code. Scaling a meal slot hands the percent to the day, then refreshes the nutrition of
 * each dish under that slot.
 */
#include "diaries/TDi_RyouriFiles.h"

#include "diaries/TDiKoFile.h"
#include "diaries/TDiRyouriFile.h"

TDi_RyouriFiles::TDi_RyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, TDiKoFile *day,
                                 QObject *parent)
    : TKo_RyouriFiles(con, db, tbl, infoTbl, day, parent)
    , m_day(day)
{
}

TVTFile *TDi_RyouriFiles::NewDish(const TFileInfo &info)
{
    return new TDiRyouriFile(info, m_day);
}

bool TDi_RyouriFiles::LoadItems(TVTFile *root, const QString &filter, const QVariantList &binds)
{
    // A caller's filter replaces the day's filter entirely; only when none is given are the rows
    // limited to this day and the shared slot rows.
    if (!filter.isEmpty())
        return TKo_RyouriFiles::LoadItems(root, filter, binds);
    // The slot rows carry diary 0 and day 0.
    return TKo_RyouriFiles::LoadItems(root, QStringLiteral("(Diary = 0 AND Ko = 0) OR (Diary = ? AND Ko = ?)"),
                                      {m_day ? m_day->DiaryCode() : 0, m_day ? m_day->FileCode() : 0});
}

TKoDishRows TDi_RyouriFiles::ownerRows() const
{
    // Without a day the data table name is empty and both key values are 0.
    return TKoDishRows(m_con, InfoTbl, m_day ? m_day->WorkTbl_s() : QString(), {QStringLiteral("Diary"), QStringLiteral("Ko")},
                       {m_day ? m_day->DiaryCode() : 0, m_day ? m_day->FileCode() : 0});
}

bool TDi_RyouriFiles::ChangeTheQuantity(TVTFile *slot, double percent)
{
    // Refuses anything but a meal slot that this collection holds, and refuses when no day is
    // bound.
    if (!m_day || !slot || slot->FileType() != ftMeal || !SerchItem(slot)) {
        m_lastError = QStringLiteral("a meal of the day is scaled by its meal slot");
        return false;
    }
    // The day rewrites the amounts first; nutrition is read again only after that succeeds, and
    // the first dish that fails stops the loop and passes on its error.
    if (!m_day->ChangeTheQuantity(percent, slot->FileCode())) {
        m_lastError = m_day->lastError();
        return false;
    }
    for (TVTFile *f : DishesOf(slot))
        if (auto *dish = dynamic_cast<TRyouriFile *>(f); dish && !dish->RefreshNutrition()) {
            m_lastError = dish->lastError();
            return false;
        }
    return true;
}
