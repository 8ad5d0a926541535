#pragma once

// A data folder opened as the window program opens it, with the classification lists loaded.

#include "TestSession.h"

#include "ingredients/GroupLists.h"

struct IngredientSession : TestSession
{
    IngredientSession()
        : gun(db())
        , tou(db())
        , zin(db())
    {
        TGunList::setInstance(&gun);
        TTouList::setInstance(&tou);
        TZinList::setInstance(&zin);
    }
    ~IngredientSession()
    {
        TGunList::setInstance(nullptr);
        TTouList::setInstance(nullptr);
        TZinList::setInstance(nullptr);
    }
    int pecNo(const QString &code) const
    {
        return scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = ? ORDER BY PecNo LIMIT 1"), {code}).toInt();
    }
    TGunList gun;
    TTouList tou;
    TZinList zin;
};
