#include "ingredients/TZaiListModel.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "ingredients/ZmstMarks.h"

#include <QHash>
#include <QMimeData>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

// A cell text as a number: plain, or an estimate in brackets.
bool numberOf(QStringView text, double *value)
{
    if (text.size() > 2 && text.startsWith(u'(') && text.endsWith(u')'))
        text = text.mid(1, text.size() - 2);
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

} // namespace

TZaiListModel::TZaiListModel(const TNutritionPropertys *catalogue, QObject *parent)
    : QAbstractTableModel(parent)
    , m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
}

int TZaiListModel::nutrientCount() const
{
    return m_catalogue ? m_catalogue->Count() : 0;
}

int TZaiListModel::pecNoColumn() const
{
    return nutrientCount() + 1;
}

const NutritionProperty *TZaiListModel::entryOf(int column) const
{
    if (column < 1 || column > nutrientCount())
        return nullptr;
    return m_catalogue->Get(column - 1);
}

bool TZaiListModel::Load(QSqlDatabase db, const TZaiSctQuery &query)
{
    beginResetModel();
    m_rows.clear();
    m_lastError.clear();
    const int n = nutrientCount();
    QStringList select = {QStringLiteral("Zmst.PecNo"), QStringLiteral("Zmst.Code"), QStringLiteral("Zmst.Name")};
    constexpr int FirstNutrient = 3;
    QHash<QString, int> indexOfColumn;
    for (int i = 0; i < n; ++i) {
        const QString field = m_catalogue->Get(i)->FieldName;
        // Only column names the master is known to have reach the statement; others read as 0.
        const bool known = NutrientColumns::isKnown(field);
        select.append(known ? QStringLiteral("Zmst.") + field : QStringLiteral("NULL"));
        if (known)
            indexOfColumn.insert(field, i);
    }
    bool ok = true;
    {
        QSqlQuery q(db);
        if (!runQuery(q, query.Sql(select.join(QStringLiteral(", "))), query.Binds)) {
            m_lastError = q.lastError().text();
            ok = false;
        } else {
            m_rows.reserve(4096);
            while (q.next()) {
                Row r;
                r.PecNo = q.value(0).toInt();
                r.Code = q.value(1).toString();
                r.Name = q.value(2).toString();
                r.Values.resize(n);
                for (int i = 0; i < n; ++i)
                    r.Values[i] = q.value(FirstNutrient + i).toDouble();
                m_rows.append(std::move(r));
            }
            if (q.lastError().isValid()) {
                m_lastError = q.lastError().text();
                ok = false;
            }
        }
    }
    if (ok && !m_rows.isEmpty()) {
        QHash<int, int> rowOfPecNo;
        rowOfPecNo.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            rowOfPecNo.insert(m_rows[i].PecNo, i);
        QSqlQuery q(db);
        // The markers only refine what the numbers say: a data folder without them shows the numbers.
        if (runQuery(q,
                     QStringLiteral("SELECT ZmstMark.PecNo, ZmstMark.Col, ZmstMark.Mark FROM ZmstMark "
                                    "INNER JOIN Zmst ON Zmst.PecNo = ZmstMark.PecNo")
                         + query.Where,
                     query.Binds)) {
            while (q.next()) {
                const auto row = rowOfPecNo.constFind(q.value(0).toInt());
                const auto col = indexOfColumn.constFind(q.value(1).toString());
                if (row == rowOfPecNo.cend() || col == indexOfColumn.cend())
                    continue;
                Row &r = m_rows[*row];
                if (r.Marks.isEmpty())
                    r.Marks.resize(n);
                r.Marks[*col] = q.value(2).toString();
            }
        }
    }
    if (!ok)
        m_rows.clear();
    endResetModel();
    return ok;
}

int TZaiListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TZaiListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : nutrientCount() + 2;
}

QString TZaiListModel::caption(int r) const
{
    const Row &row = m_rows.at(r);
    return row.Code + u' ' + row.Name;
}

QString TZaiListModel::cellText(int r, int column) const
{
    if (column == 0)
        return caption(r);
    const Row &row = m_rows.at(r);
    if (column == pecNoColumn())
        return QString::number(row.PecNo);
    const NutritionProperty *item = entryOf(column);
    if (!item)
        return QString();
    const int i = column - 1;
    return ZmstMarks::CellText(*item, row.Values.at(i), row.Marks.isEmpty() ? QString() : row.Marks.at(i));
}

QVariant TZaiListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() > 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::UserRole:
        return m_rows.at(index.row()).PecNo;
    default:
        return QVariant();
    }
}

QVariant TZaiListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("材料名");
    if (section == pecNoColumn())
        return QStringLiteral("PecNo");
    if (const NutritionProperty *item = entryOf(section))
        return item->Name;
    return QVariant();
}

Qt::ItemFlags TZaiListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool TZaiListModel::textLess(const QString &a, const QString &b)
{
    double x = 0, y = 0;
    if (numberOf(a, &x) && numberOf(b, &y))
        return x < y;
    return a < b;
}

void TZaiListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> pecNosBefore;
    for (const QModelIndex &i : before)
        pecNosBefore.append(m_rows.at(i.row()).PecNo);

    // Texts are made once per row, not per comparison.
    QList<std::pair<QString, int>> keys;
    keys.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i)
        keys.append({column == 0 ? caption(i).toCaseFolded() : cellText(i, column), i});
    const bool numeric = column > 0;
    auto less = [numeric](const std::pair<QString, int> &a, const std::pair<QString, int> &b) {
        return numeric ? textLess(a.first, b.first) : a.first < b.first;
    };
    if (order == Qt::AscendingOrder)
        std::stable_sort(keys.begin(), keys.end(), less);
    else
        std::stable_sort(keys.begin(), keys.end(), [&less](const auto &a, const auto &b) { return less(b, a); });
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    QHash<int, int> newRowOf;
    for (const auto &k : keys) {
        newRowOf.insert(m_rows.at(k.second).PecNo, int(sorted.size()));
        sorted.append(std::move(m_rows[k.second]));
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(index(newRowOf.value(pecNosBefore.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TZaiListModel::removeFoods(const QList<int> &pecNos)
{
    for (int r = int(m_rows.size()) - 1; r >= 0; --r) {
        if (pecNos.contains(m_rows.at(r).PecNo)) {
            beginRemoveRows(QModelIndex(), r, r);
            m_rows.removeAt(r);
            endRemoveRows();
        }
    }
}

QString TZaiListModel::mimeType()
{
    return QStringLiteral("application/x-vortana-ingredients");
}

QStringList TZaiListModel::mimeTypes() const
{
    return {mimeType()};
}

QMimeData *TZaiListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<int> rows;
    for (const QModelIndex &i : indexes)
        if (i.isValid() && !rows.contains(i.row()))
            rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    QStringList numbers;
    for (int r : rows)
        numbers.append(QString::number(m_rows.at(r).PecNo));
    auto *mime = new QMimeData;
    mime->setData(mimeType(), numbers.join(u' ').toLatin1());
    return mime;
}

QList<int> TZaiListModel::pecNosOf(const QMimeData *mime)
{
    QList<int> out;
    if (!mime || !mime->hasFormat(mimeType()))
        return out;
    const QList<QByteArray> parts = mime->data(mimeType()).split(' ');
    for (const QByteArray &p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (ok && n > 0)
            out.append(n);
    }
    return out;
}
