#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One unit of an ingredient: code tan_m.tan_cd, name and grams per unit.
struct TanniRecord
{
    int Code = 0;
    QString Name;
    double Juuryou = 0;
};

// The units of one ingredient in their display order (tan_m.jun); the first is the one a new line
// gets (normally "g").
class TTanniList
{
public:
    int PecNo = 0;
    QList<TanniRecord> Items;

    // Reads the units of pecNo; false with *error when they cannot be read.
    [[nodiscard]] static bool Load(QSqlDatabase db, int pecNo, TTanniList *out, QString *error = nullptr);

    int Count() const { return int(Items.size()); }
    // The last unit with this code, nullptr when there is none.
    const TanniRecord *GetTanni(int code) const;
    // The index of the last unit with this code, 0 when there is none.
    int GetTanniIncex(int code) const;
};
