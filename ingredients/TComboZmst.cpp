#include "ingredients/TComboZmst.h"

#include <QSqlError>
#include <QSqlQuery>

TComboZmst::TComboZmst(QObject *parent) : QAbstractListModel(parent) {}

bool TComboZmst::load(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT Code, PecNo, name, ComboTxt, ref, Wca FROM ComboZmst ORDER BY Code, PecNo"))) {
        m_lastError = q.lastError().text();
        return false;
    }
    QList<Food> foods;
    while (q.next())
        foods.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toDouble(), q.value(5).toDouble()});
    beginResetModel();
    m_foods = std::move(foods);
    m_rowOfPecNo.clear();
    m_rowOfPecNo.reserve(m_foods.size());
    for (int i = 0; i < m_foods.size(); ++i)
        m_rowOfPecNo.insert(m_foods.at(i).PecNo, i);
    endResetModel();
    return true;
}

int TComboZmst::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_foods.size());
}

QVariant TComboZmst::data(const QModelIndex &index, int role) const
{
    const Food *f = food(index.row());
    if (!f || index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return f->ComboTxt;
    case PecNoRole:
        return f->PecNo;
    case CodeRole:
        return f->Code;
    case NameRole:
        return f->Name;
    default:
        return QVariant();
    }
}

int TComboZmst::rowOfPecNo(int pecNo) const
{
    return m_rowOfPecNo.value(pecNo, -1);
}

const TComboZmst::Food *TComboZmst::food(int row) const
{
    return row >= 0 && row < m_foods.size() ? &m_foods.at(row) : nullptr;
}

const TComboZmst::Food *TComboZmst::foodOf(int pecNo) const
{
    return food(rowOfPecNo(pecNo));
}

int TComboZmst::CodeZaiFilter(QSqlDatabase db, const QString &text, int pecNo, int current)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (pecNo > 0) {
        q.prepare(QStringLiteral("SELECT PecNo FROM ComboZmst WHERE Code = ? AND PecNo = ? LIMIT 1"));
        q.addBindValue(text);
        q.addBindValue(pecNo);
        if (q.exec() && q.next())
            return q.value(0).toInt();
    }
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    q.prepare(QStringLiteral("SELECT PecNo FROM ComboZmst WHERE Code LIKE ? ESCAPE '\\' ORDER BY Code, PecNo LIMIT 1"));
    q.addBindValue(t + u'%');
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return current;
}
