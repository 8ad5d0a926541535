/*
 * Shows the ingredient master as a table: column 0 is code and name, columns 1 to n one per
 * catalogue nutrient, and the last column PecNo. Load reads the food rows, then the ZmstMark
 * markers of the same foods under the same filter. It goes straight through the SQLite handle when
 * the connection has one and through QSqlQuery otherwise; both paths fill the same Row values and
 * per-column marker bytes. cellText turns value and marker into the shown text, which sort also
 * compares, keeping persistent indexes on the same food by PecNo. Dragged rows travel as
 * space-separated PecNo lists that pecNosOf reads back.
 */
#include "ingredients/TZaiListModel.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "ingredients/ZmstMarks.h"

#include <QHash>
#include <QMimeData>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>

namespace {

// The SQLite connection behind a Qt SQL one, or nullptr for another driver.
sqlite3 *sqliteOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The Qt SQLite driver hands its connection as a QVariant holding sqlite3*; any other type
    // name means another driver, and Load takes the Qt path.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// One prepared statement with its values bound; finalized when it goes.
class Statement
{
public:
    // A statement that fails to prepare or bind leaves ok() false with SQLite's message in
    // error(), so callers test ok() before stepping.
    Statement(sqlite3 *db, const QString &sql, const QVariantList &binds)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(m_st);
            m_st = nullptr;
            return;
        }
        for (int i = 0; i < binds.size(); ++i) {
            const QVariant &v = binds.at(i);
            int rc = SQLITE_OK;
            if (v.isNull()) {
                // SQLite parameters count from 1, hence i + 1 throughout.
                rc = sqlite3_bind_null(m_st, i + 1);
            } else if (v.typeId() == QMetaType::Double) {
                rc = sqlite3_bind_double(m_st, i + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::UInt
                       || v.typeId() == QMetaType::Bool) {
                rc = sqlite3_bind_int64(m_st, i + 1, v.toLongLong());
            } else {
                // Every other type, strings included, goes as its text.
                const QString t = v.toString();
                // The length is in bytes, two per UTF-16 unit; SQLITE_TRANSIENT makes SQLite copy
                // the text, because t goes when this branch ends.
                rc = sqlite3_bind_text16(m_st, i + 1, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK) {
                m_error = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_finalize(m_st);
                m_st = nullptr;
                return;
            }
        }
    }
    // Finalizing a null statement does nothing, so a failed construction is released too; copies
    // are deleted so no statement is finalized twice.
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return m_st != nullptr; }
    sqlite3_stmt *get() const { return m_st; }
    QString error() const { return m_error; }

private:
    sqlite3_stmt *m_st = nullptr;
    QString m_error;
};

QString textOf(sqlite3_stmt *st, int column)
{
    // The text is fetched before its byte count so the count is of the UTF-8 form; a NULL cell
    // gives a null QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, column)) : QString();
}

// A cell text as a number: plain, or an estimate in brackets.
bool numberOf(QStringView text, double *value)
{
    // "(12.5)" reads as 12.5; "()" is too short to be stripped and fails as no number.
    if (text.size() > 2 && text.startsWith(u'(') && text.endsWith(u')'))
        text = text.mid(1, text.size() - 2);
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok;
}

// The rows and markers through Qt's driver, for a master on a server (the same statements the SQLite
// path runs on its own handle, where thousands of rows are read faster without Qt's values).
bool loadThroughDriver(const QSqlDatabase &db, const TZaiSctQuery &query, const QString &select, const QList<int> &readColumns,
                       const QHash<QByteArray, int> &indexOfColumn, int n, QList<TZaiListModel::Row> *rows, QString *error)
{
    // Columns 0 to 2 are PecNo, Code and Name; the k-th read nutrient sits at 3 + k.
    constexpr int FirstNutrient = 3;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(query.Sql(select));
    for (const QVariant &v : query.Binds)
        q.addBindValue(v);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        TZaiListModel::Row r;
        r.PecNo = q.value(0).toInt();
        r.Code = q.value(1).toString();
        r.Name = q.value(2).toString();
        // Every row has n values so any nutrient column index works; columns not read stay 0.
        r.Values.resize(n);
        for (int k = 0; k < readColumns.size(); ++k)
            r.Values[readColumns[k]] = q.value(FirstNutrient + k).toDouble();
        rows->append(std::move(r));
    }
    if (q.lastError().isValid()) {
        *error = q.lastError().text();
        return false;
    }
    q.finish();
    if (rows->isEmpty() || indexOfColumn.isEmpty())
        return true;
    QHash<int, int> rowOfPecNo;
    // With a duplicate PecNo the last row gets the markers.
    for (int i = 0; i < rows->size(); ++i)
        rowOfPecNo.insert(rows->at(i).PecNo, i);
    QStringList marks;
    for (qsizetype i = 0; i < indexOfColumn.size(); ++i)
        marks.append(QStringLiteral("?"));
    QSqlQuery m(db);
    m.setForwardOnly(true);
    m.prepare(QStringLiteral("SELECT ZmstMark.PecNo, ZmstMark.Col, ZmstMark.Mark FROM ZmstMark "
                             "INNER JOIN Zmst ON Zmst.PecNo = ZmstMark.PecNo")
              + query.Where + QStringLiteral(" AND ZmstMark.Col IN (") + marks.join(u',') + u')');
    for (const QVariant &v : query.Binds)
        m.addBindValue(v);
    // Iterating the same unchanged hash as when counting placeholders gives one name per "?".
    for (auto it = indexOfColumn.cbegin(); it != indexOfColumn.cend(); ++it)
        m.addBindValue(QString::fromLatin1(it.key()));
    // The rows already read are still returned, only without markers.
    if (!m.exec())
        return true; // the markers only refine what the numbers say
    while (m.next()) {
        const auto row = rowOfPecNo.constFind(m.value(0).toInt());
        const auto index = indexOfColumn.constFind(m.value(1).toString().toLatin1());
        if (row == rowOfPecNo.cend() || index == indexOfColumn.cend())
            continue;
        TZaiListModel::Row &r = (*rows)[*row];
        if (r.Marks.isEmpty())
            r.Marks = QByteArray(n, '\0');
        r.Marks[*index] = char(ZmstMarks::Code(m.value(2).toString()));
    }
    return true;
}

} // namespace

// Without a catalogue the shared one is used; if that is null too, the model has no nutrient
// columns.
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
    // It comes after column 0 and the n nutrient columns.
    return nutrientCount() + 1;
}

const NutritionProperty *TZaiListModel::entryOf(int column) const
{
    // Column c shows catalogue entry c - 1; column 0 and the PecNo column have none.
    if (column < 1 || column > nutrientCount())
        return nullptr;
    return m_catalogue->Get(column - 1);
}

bool TZaiListModel::Load(QSqlDatabase db, const TZaiSctQuery &query)
{
    // The reset spans the whole read, so views see one change whether it works or fails.
    beginResetModel();
    m_rows.clear();
    m_lastError.clear();
    const int n = nutrientCount();
    QStringList select = {QStringLiteral("Zmst.PecNo"), QStringLiteral("Zmst.Code"), QStringLiteral("Zmst.Name")};
    constexpr int FirstNutrient = 3;
    // Only the columns the list shows are read (the hidden ones have no width and read as 0), and only
    // column names the master is known to have reach the statement.
    QHash<QByteArray, int> indexOfColumn;
    QList<int> readColumns;
    for (int i = 0; i < n; ++i) {
        const QString field = m_catalogue->Get(i)->FieldName;
        // A visible column the master is not known to have is left out of the statement and reads
        // as 0 like a hidden one.
        if (NutrientColumns::isKnown(field) && m_catalogue->Get(i)->Visible) {
            select.append(QStringLiteral("Zmst.") + field);
            readColumns.append(i);
            indexOfColumn.insert(field.toLatin1(), i);
        }
    }
    sqlite3 *handle = sqliteOf(db);
    if (!handle) {
        // A closed connection fails without reaching the driver and gets the generic message.
        const bool ok = db.isOpen() && loadThroughDriver(db, query, select.join(QStringLiteral(", ")), readColumns, indexOfColumn, n, &m_rows, &m_lastError);
        if (!ok) {
            m_rows.clear();
            if (m_lastError.isEmpty())
                m_lastError = QStringLiteral("the ingredient master cannot be read");
        }
        endResetModel();
        return ok;
    }
    bool ok = true;
    if (ok) {
        Statement q(handle, query.Sql(select.join(QStringLiteral(", "))), query.Binds);
        m_rows.reserve(4096);
        // When the statement did not prepare, rc starts as SQLITE_ERROR, the loop does not run,
        // and the message comes from q.error().
        int rc = q.ok() ? SQLITE_ROW : SQLITE_ERROR;
        while (q.ok() && (rc = sqlite3_step(q.get())) == SQLITE_ROW) {
            Row r;
            r.PecNo = sqlite3_column_int(q.get(), 0);
            r.Code = textOf(q.get(), 1);
            r.Name = textOf(q.get(), 2);
            r.Values.resize(n);
            for (int k = 0; k < readColumns.size(); ++k)
                r.Values[readColumns[k]] = sqlite3_column_double(q.get(), FirstNutrient + k);
            m_rows.append(std::move(r));
        }
        // Only SQLITE_DONE means every row was read; an error or a busy database partway through
        // fails the whole load.
        if (rc != SQLITE_DONE) {
            m_lastError = q.ok() ? QString::fromUtf8(sqlite3_errmsg(handle)) : q.error();
            ok = false;
        }
    }
    if (ok && !m_rows.isEmpty() && !indexOfColumn.isEmpty()) {
        QHash<int, int> rowOfPecNo;
        rowOfPecNo.reserve(m_rows.size());
        for (int i = 0; i < m_rows.size(); ++i)
            rowOfPecNo.insert(m_rows[i].PecNo, i);
        // The markers only refine what the numbers say: a data folder without them shows the numbers.
        QVariantList binds = query.Binds;
        QStringList marks;
        for (auto it = indexOfColumn.cbegin(); it != indexOfColumn.cend(); ++it) {
            marks.append(QStringLiteral("?"));
            // The names follow query.Binds in the same order as their placeholders follow
            // query.Where.
            binds.append(QString::fromLatin1(it.key()));
        }
        Statement q(handle,
                    QStringLiteral("SELECT ZmstMark.PecNo, ZmstMark.Col, ZmstMark.Mark FROM ZmstMark "
                                   "INNER JOIN Zmst ON Zmst.PecNo = ZmstMark.PecNo")
                        + query.Where + QStringLiteral(" AND ZmstMark.Col IN (") + marks.join(u',') + u')',
                    binds);
        while (q.ok() && sqlite3_step(q.get()) == SQLITE_ROW) {
            const auto row = rowOfPecNo.constFind(sqlite3_column_int(q.get(), 0));
            const auto *col = reinterpret_cast<const char *>(sqlite3_column_text(q.get(), 1));
            if (row == rowOfPecNo.cend() || !col)
                continue;
            // fromRawData wraps the column text without copying; it serves only this lookup,
            // before the next step.
            const auto index = indexOfColumn.constFind(QByteArray::fromRawData(col, sqlite3_column_bytes(q.get(), 1)));
            if (index == indexOfColumn.cend())
                continue;
            const QString mark = textOf(q.get(), 2);
            Row &r = m_rows[*row];
            if (r.Marks.isEmpty())
                r.Marks = QByteArray(n, '\0');
            r.Marks[*index] = char(ZmstMarks::Code(mark));
        }
    }
    // A failed read leaves the model empty rather than partly filled.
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
    // Caption, n nutrients, PecNo.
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
    // Values and Marks are indexed from 0, one place left of the column; a row without markers
    // passes an empty marker text.
    return ZmstMarks::CellText(*item, row.Values.at(i), row.Marks.isEmpty() ? QString() : ZmstMarks::Text(quint8(row.Marks.at(i))));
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
        // Numbers line up on the right, the caption column on the left.
        if (index.column() > 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::UserRole:
        // UserRole gives PecNo so callers find the food whatever the sort order.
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
    // Rows can be selected and dragged but not edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool TZaiListModel::textLess(const QString &a, const QString &b)
{
    double x = 0, y = 0;
    // Texts compare as numbers only when both read as one: "9" sorts before "10", while "-"
    // against "3" falls back to text order.
    if (numberOf(a, &x) && numberOf(b, &y))
        return x < y;
    return a < b;
}

void TZaiListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index is remembered by its food's PecNo, since row numbers change with the
    // sort.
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
        // Each old row is reached by exactly one key, so moving it out leaves nothing that is read
        // later.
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
    // Going backwards keeps the row numbers of rows not yet visited valid after each removal;
    // views are told of each row on its own.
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
    // Sorted, the numbers go in display order, top to bottom.
    std::sort(rows.begin(), rows.end());
    QStringList numbers;
    for (int r : rows)
        numbers.append(QString::number(m_rows.at(r).PecNo));
    // The caller, normally Qt's drag, takes ownership of the object.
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
        // "12 x 0 7" gives 12 and 7: parts that are not numbers, and numbers of 0 or less, are
        // skipped.
        if (ok && n > 0)
            out.append(n);
    }
    return out;
}
