#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

// Finding foods of the ingredient master as a person types: a part of the food number or of the name.
class TZmstLookup
{
public:
    struct Hit
    {
        QString Code;
        int PecNo = 0;
        QString Name;
    };

    // Foods whose lookup text contains text (LIKE wildcards in text are taken literally), in food-number
    // order. The text is always a bound value.
    static QList<Hit> Search(QSqlDatabase db, const QString &text, QString *error = nullptr);

    // The record number of the food with this food number (the earliest when imports made two), or 0.
    static int PecNoOfCode(QSqlDatabase db, const QString &code);

    // "%" + text + "%" with "\", "%" and "_" escaped for LIKE ... ESCAPE '\'.
    static QString likePattern(const QString &text);
};
