/*
 * Searches ComboZmst with a bound LIKE pattern that likePattern builds, and maps a food number to
 * its smallest PecNo in Zmst.
 */
#include "ingredients/TZmstLookup.h"

#include <QSqlError>
#include <QSqlQuery>

QString TZmstLookup::likePattern(const QString &text)
{
    QString t = text;
    // The backslash is doubled first, because doing it later would also double the escapes added
    // for % and _; "5%_a" becomes "%5\%\_a%".
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

QList<TZmstLookup::Hit> TZmstLookup::Search(QSqlDatabase db, const QString &text, QString *error)
{
    QList<Hit> hits;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Code, PecNo, name FROM ComboZmst WHERE ComboTxt LIKE ? ESCAPE '\\' ORDER BY Code, PecNo"));
    q.addBindValue(likePattern(text));
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return hits;
    }
    while (q.next())
        hits.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString()});
    return hits;
}

int TZmstLookup::PecNoOfCode(QSqlDatabase db, const QString &code)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT min(PecNo) FROM Zmst WHERE Code = ?"));
    q.addBindValue(code);
    // A failed query gives 0, the same as no match; min() over no rows is NULL, which toInt turns
    // into 0.
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}
