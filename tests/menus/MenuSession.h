#pragma once

// A test data folder with the food library and the menu library loaded and two meal slots (1 朝食,
// 2 昼食), plus helpers that read the menu tables for comparisons.

#include "dishes/FoodLibSession.h"

#include "menus/TKoFile.h"
#include "menus/TKoFiles.h"
#include "menus/TKoRyouriFile.h"
#include "menus/TKo_RyouriFiles.h"

class MenuSession : public FoodLibSession
{
public:
    MenuSession()
    {
        // Two slots whatever the template brings.
        exec(QStringLiteral("DELETE FROM Meal"));
        exec(QStringLiteral("INSERT INTO Meal (Code, Name) VALUES (1, '朝食'), (2, '昼食')"));
        reloadMenus();
    }

    TKoFiles *menus() const { return m_menus.get(); }
    void reloadMenus()
    {
        m_menus.reset();
        m_menus = std::make_unique<TKoFiles>(con(), app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
        if (!m_menus->LoadLibrary())
            qFatal("menu library not loaded: %s", qPrintable(m_menus->lastError()));
    }

    TKoFile *newMenu(const QString &name) const
    {
        auto *menu = dynamic_cast<TKoFile *>(m_menus->CreateNewItem(m_menus->Root()));
        menu->AssignName(name);
        if (!menu->Save())
            qFatal("menu not saved: %s", qPrintable(menu->lastError()));
        return menu;
    }

    // Pastes a copy of a library food at the end of meal slot meal.
    static TKoRyouriFile *paste(TKo_RyouriFiles &dishes, int meal, const TVTFile &source)
    {
        const std::unique_ptr<ClipRecord> rec = source.SendData();
        auto *dish = dynamic_cast<TKoRyouriFile *>(dishes.Receive(dishes.MealSlot(meal), *rec));
        if (!dish)
            qFatal("paste failed: %s", qPrintable(dishes.lastError()));
        return dish;
    }

    // The stored menu: header, dishes and lines, as text.
    QStringList stored(int code) const
    {
        QStringList all = rows(QStringLiteral("SELECT Parent, Type, Name FROM Ko_Lib WHERE Code = %1").arg(code));
        all += rows(QStringLiteral("SELECT sort_no, Code, Meal, Name, Ninzu, Rymemo FROM Ko_Lib_Ry WHERE Ko = %1 ORDER BY Code").arg(code));
        all += rows(QStringLiteral("SELECT Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni FROM Ko_Lib_Ry_s "
                                   "WHERE Ko = %1 ORDER BY Ry, sort_no").arg(code));
        return all;
    }

    // Codes of the dishes of a slot in their order.
    static QList<int> order(const TKo_RyouriFiles &dishes, int meal)
    {
        QList<int> codes;
        for (const TVTFile *f : dishes.DishesOf(dishes.MealSlot(meal)))
            codes.append(f->FileCode());
        return codes;
    }

private:
    std::unique_ptr<TKoFiles> m_menus;
};
