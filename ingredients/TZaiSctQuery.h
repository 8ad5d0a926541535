#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// Which foods the ingredient lists show: the node chosen in one of the three classification trees
// and the name searched for, turned into the list statement with bound values, and the subtitle the
// printed list carries. Typed and pasted text only ever reaches the statement as a bound value, with
// the LIKE wildcards in it taken literally.
class TZaiSctQuery
{
public:
    enum Tab { tbGun, tbTou, tbZin };    // food groups, diabetes exchange, kidney exchange
    enum Level { nlRoot, nlMajor, nlGroup }; // nlMajor only on the food-group tab

    struct Node
    {
        Tab tab = tbGun;
        Level level = nlRoot;
        QList<int> codes;   // nlMajor: the minor group codes under it; nlGroup: the one group code
        QString text;       // the node's caption
        QString majorText;  // nlGroup on the food-group tab: the major group's caption
    };

    static TZaiSctQuery Build(const Node &node, const QString &search);

    QString Where;       // "" or " WHERE ..." with "?" placeholders
    QVariantList Binds;  // the values of the placeholders, in order
    QString SubTitle;    // PrtSubTitle
    QString Search;      // the name searched for (empty: none)
    Node Chosen;

    // "SELECT <columns> FROM Zmst" + Where + " ORDER BY Zmst.Code, Zmst.PecNo".
    QString Sql(const QString &columns) const;

    // The subtitle parts.
    static QString TabTitle(Tab tab);
};
