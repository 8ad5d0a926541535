#pragma once

// A test data folder opened with the food library and the set-menu library loaded, plus helpers that
// read the set-menu tables for comparisons.

#include "dishes/FoodLibSession.h"

#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"
#include "menus/TKyoKoRyouriFile.h"
#include "menus/TKyoKo_RyouriFiles.h"

class SetMenuSession : public FoodLibSession
{
public:
    SetMenuSession() { reloadSets(); }

    TKyoKoFiles *sets() const { return m_sets.get(); }
    // A new library object read from the database (what the next start of the program sees).
    void reloadSets()
    {
        m_sets.reset();
        m_sets = std::make_unique<TKyoKoFiles>(con(), app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
        if (!m_sets->LoadLibrary())
            qFatal("set-menu library not loaded: %s", qPrintable(m_sets->lastError()));
    }

    // A new, saved set menu without foods under folder (the root when nullptr).
    TKyoKoFile *newSetMenu(const QString &name, TVTFile *folder = nullptr) const
    {
        auto *set = dynamic_cast<TKyoKoFile *>(m_sets->CreateNewItem(folder ? folder : m_sets->Root()));
        set->AssignName(name);
        if (!set->Save())
            qFatal("set menu not saved: %s", qPrintable(set->lastError()));
        return set;
    }

    // Pastes a copy of a library food at the end of the set menu's foods.
    static TKyoKoRyouriFile *paste(TKyoKo_RyouriFiles &foods, const TVTFile &source)
    {
        const std::unique_ptr<ClipRecord> rec = source.SendData();
        auto *food = dynamic_cast<TKyoKoRyouriFile *>(foods.Receive(foods.Root(), *rec));
        if (!food)
            qFatal("paste failed: %s", qPrintable(foods.lastError()));
        return food;
    }

    // The stored set menu: header, foods and lines, as text.
    QStringList stored(int code) const
    {
        QStringList all = rows(QStringLiteral("SELECT Code, Parent, Type, Name FROM Ko_Lib WHERE Code = %1").arg(code));
        all += rows(QStringLiteral("SELECT Ko, sort_no, Code, Meal, Name, Ninzu, kijun, Rymemo FROM Ko_Lib_Ry WHERE Ko = %1 "
                                   "ORDER BY Code").arg(code));
        all += rows(QStringLiteral("SELECT Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM Ko_Lib_Ry_s "
                                   "WHERE Ko = %1 ORDER BY Ry, sort_no").arg(code));
        return all;
    }
    // The same of the work rows.
    QStringList work(int code) const
    {
        QStringList all = rows(QStringLiteral("SELECT Ko, sort_no, Code, Meal, Name, Ninzu, kijun, Rymemo FROM w_Ko_Lib_Ry "
                                              "WHERE Ko = %1 ORDER BY Code").arg(code));
        all += rows(QStringLiteral("SELECT Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM w_Ko_Lib_Ry_s "
                                   "WHERE Ko = %1 ORDER BY Ry, sort_no").arg(code));
        return all;
    }

    // The codes of the foods in their order.
    static QList<int> order(const TKyoKo_RyouriFiles &foods)
    {
        QList<int> codes;
        for (const TKyoKoRyouriFile *f : foods.Foods())
            codes.append(f->FileCode());
        return codes;
    }

private:
    std::unique_ptr<TKyoKoFiles> m_sets;
};
