#pragma once

// A test data folder opened with the food library loaded and a clipboard, plus helpers that make
// food lines the way the food editor holds them.

#include "TestSession.h"

#include "dishes/AmountRules.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTClipBord.h"

class FoodLibSession : public TestSession
{
public:
    FoodLibSession() { reload(); }

    TKyoRyouriFiles *lib() const { return m_lib.get(); }
    // A new library object read from the database (what the next start of the program sees).
    void reload()
    {
        m_lib.reset();
        m_lib = std::make_unique<TKyoRyouriFiles>(con(), app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
        if (!m_lib->LoadLibrary())
            qFatal("food library not loaded: %s", qPrintable(m_lib->lastError()));
    }
    TKyoRyouriFile *food(int code) const { return dynamic_cast<TKyoRyouriFile *>(m_lib->GetItem(code)); }

    // A line of ingredient pecNo with net amount in unit tanni, prepared by the amount rule.
    RyDataRecord *line(int pecNo, double net, int tanni = 1) const
    {
        auto *r = new RyDataRecord;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT Zmst.Code, Zmst.Name, Zmst.Ref, Zmst.Wca, tan_m.tan, tan_m.jyuuryou FROM Zmst "
                                 "JOIN tan_m ON tan_m.PecNo = Zmst.PecNo AND tan_m.tan_cd = ? WHERE Zmst.PecNo = ?"));
        q.addBindValue(tanni);
        q.addBindValue(pecNo);
        if (!q.exec() || !q.next())
            qFatal("no ingredient %d with unit %d", pecNo, tanni);
        r->PecNo = pecNo;
        r->ZaiCode = q.value(0).toString();
        r->Name = q.value(1).toString();
        r->Haiki = q.value(2).toDouble();
        r->Wca = q.value(3).toDouble();
        r->TanniName = q.value(4).toString();
        r->Juuryou = q.value(5).toDouble();
        r->Tanni = tanni;
        r->Syoumi = net;
        r->Junbi = AmountRules::junbi(net, r->Haiki, r->Wca);
        return r;
    }

    // Saves a new food with these lines under folder (the root when nullptr).
    TKyoRyouriFile *newFood(const QString &name, const QList<RyDataRecord *> &lines, const QString &servings = QStringLiteral("1"),
                            const QString &base = QStringLiteral("100"), TVTFile *folder = nullptr) const
    {
        auto *f = dynamic_cast<TKyoRyouriFile *>(m_lib->CreateNewItem(folder ? folder : m_lib->Root()));
        f->AssignName(name);
        TRyData data;
        for (RyDataRecord *l : lines)
            data.Add(l);
        if (!f->SaveLines(data, servings, base))
            qFatal("food not saved: %s", qPrintable(f->lastError()));
        return f;
    }

private:
    TVTClipBord m_clipboard;
    std::unique_ptr<TKyoRyouriFiles> m_lib;
};
