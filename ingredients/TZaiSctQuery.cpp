#include "ingredients/TZaiSctQuery.h"

#include "ingredients/TZmstLookup.h"

namespace {

QString codeColumn(TZaiSctQuery::Tab tab)
{
    switch (tab) {
    case TZaiSctQuery::tbTou:
        return QStringLiteral("Zmst.tou_cd");
    case TZaiSctQuery::tbZin:
        return QStringLiteral("Zmst.zin_cd");
    case TZaiSctQuery::tbGun:
        break;
    }
    return QStringLiteral("Zmst.syou_cd");
}

} // namespace

QString TZaiSctQuery::TabTitle(Tab tab)
{
    switch (tab) {
    case tbTou:
        return QStringLiteral("糖尿病交換表:");
    case tbZin:
        return QStringLiteral("腎臓病交換表:");
    case tbGun:
        break;
    }
    return QStringLiteral("食品群:");
}

TZaiSctQuery TZaiSctQuery::Build(const Node &node, const QString &search)
{
    TZaiSctQuery q;
    q.Chosen = node;
    q.Search = search;
    QStringList terms;
    // Placeholder rows of unused food numbers are never listed, whatever the filter.
    terms.append(QStringLiteral("(Zmst.Name IS NULL OR Zmst.Name <> ?)"));
    q.Binds.append(QStringLiteral("（欠番）"));
    if (!search.isEmpty()) {
        terms.append(QStringLiteral("(Zmst.Name LIKE ? ESCAPE '\\')"));
        q.Binds.append(TZmstLookup::likePattern(search));
    }
    const QString col = codeColumn(node.tab);
    switch (node.level) {
    case nlRoot:
        // The exchange trees' roots hold every food that has an exchange group at all.
        if (node.tab != tbGun)
            terms.append(u'(' + col + QStringLiteral(" > 0)"));
        break;
    case nlMajor: {
        QStringList marks;
        for (int code : node.codes) {
            marks.append(QStringLiteral("?"));
            q.Binds.append(code);
        }
        // A major group without minor groups lists nothing rather than everything.
        terms.append(marks.isEmpty() ? QStringLiteral("(1 = 0)")
                                     : u'(' + col + QStringLiteral(" IN (") + marks.join(u',') + QStringLiteral("))"));
        break;
    }
    case nlGroup:
        terms.append(u'(' + col + QStringLiteral(" = ?)"));
        q.Binds.append(node.codes.value(0));
        break;
    }
    q.Where = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));

    // Two major groups share minor group names ("生鮮"): the printed subtitle names both.
    QString nodeText = node.text;
    if (node.tab == tbGun && node.level == nlGroup && !node.majorText.isEmpty())
        nodeText = node.majorText + u' ' + node.text;
    q.SubTitle = TabTitle(node.tab) + nodeText;
    if (!search.isEmpty())
        q.SubTitle += QStringLiteral("  検索条件:") + search;
    return q;
}

QString TZaiSctQuery::Sql(const QString &columns) const
{
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM Zmst") + Where
           + QStringLiteral(" ORDER BY Zmst.Code, Zmst.PecNo");
}
