/*
 * Serves the lookup view's foods as a list model. load() reads number, record number and name into
 * one text buffer with per-row offsets, plus a (PecNo, row) index sorted for binary search, and
 * swaps them in under a model reset. shared() keeps one loaded list for the process and reuses it
 * while masterVersion() reports the same non-empty token, so the view is read again only after the
 * master changed. CodeZaiFilter finds the food a typed number goes to, by binary search over the
 * list or by a query.
 */
#include "ingredients/TComboZmst.h"

#include "core/VTConnection.h"
#include "core/VTSqlDialect.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

TComboZmst::TComboZmst(QObject *parent) : QAbstractListModel(parent) {}

bool TComboZmst::load(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Ordering by Code, then PecNo, is what the binary search in CodeZaiFilter depends on.
    if (!q.exec(QStringLiteral("SELECT Code, PecNo, name FROM ComboZmst ORDER BY Code, PecNo"))) {
        m_lastError = q.lastError().text();
        return false;
    }
    QString text;
    std::vector<Row> rows;
    text.reserve(64 * 1024);
    rows.reserve(4096);
    while (q.next()) {
        Row r;
        r.PecNo = q.value(1).toInt();
        // Each row only records where its number and name begin; e.g. "01001"/"Rice" then
        // "01002"/"Wheat" give codeAt 0, nameAt 5, then codeAt 9, nameAt 14.
        r.codeAt = int(text.size());
        text += q.value(0).toString();
        r.nameAt = int(text.size());
        text += q.value(2).toString();
        rows.push_back(r);
    }
    // An error during iteration is caught here, so a partly read list is never installed.
    if (q.lastError().isValid()) {
        m_lastError = q.lastError().text();
        return false;
    }
    std::vector<std::pair<int, int>> byPecNo;
    byPecNo.reserve(rows.size());
    for (int i = 0; i < int(rows.size()); ++i)
        byPecNo.emplace_back(rows[i].PecNo, i);
    // Pairs sort by PecNo then row, so for a duplicated PecNo the earliest row comes first.
    std::sort(byPecNo.begin(), byPecNo.end());
    // The fields are replaced only between beginResetModel and endResetModel, so attached views
    // never mix rows and offsets of two loads.
    beginResetModel();
    m_text = std::move(text);
    m_rows = std::move(rows);
    m_byPecNo = std::move(byPecNo);
    endResetModel();
    return true;
}

QString TComboZmst::masterVersion(QSqlDatabase db)
{
    if (VTSqlDialect::isServer(db))
        return serverMasterVersion(db);
    // Asked at every editor opening: the two reads are kept prepared.
    const QString counter = QStringLiteral("SELECT n, schema FROM temp.ComboZmstVersion");
    QString n, schema;
    bool counted = false;
    {
        // The block scope destroys the kept query before the setup below runs statements on the
        // same connection.
        VTKeptQuery kept(db, counter);
        QSqlQuery &q = kept.query();
        // A failed run means the temp counter table does not exist yet on this connection; a run
        // with no row leaves schema empty, and the empty version is returned below.
        if (kept.isPrepared() && q.exec()) {
            counted = true;
            if (q.next()) {
                n = q.value(0).toString();
                schema = q.value(1).toString();
            }
        }
    }
    if (!counted) {
        // First use on this connection: a counter the triggers move on every change of the listed
        // columns, started at a random value so that a new connection never meets an old count.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT name FROM pragma_database_list")))
            return QString();
        QStringList schemas;
        while (q.next())
            schemas.append(q.value(0).toString());
        // Finds the attached database that holds Zmst; its name is used for data_version below.
        for (const QString &s : schemas) {
            QSqlQuery t(db);
            QString quoted = s;
            // Doubling double quotes keeps any schema name a single quoted identifier.
            quoted.replace(u'"', QStringLiteral("\"\""));
            if (t.exec(QStringLiteral("SELECT 1 FROM \"%1\".sqlite_master WHERE type = 'table' AND name = 'Zmst'").arg(quoted)) && t.next()) {
                schema = s;
                break;
            }
        }
        // Without a Zmst table there is nothing to track; the empty result makes shared() read the
        // list every time.
        if (schema.isEmpty())
            return QString();
        const QStringList setUp = {
            QStringLiteral("CREATE TEMP TABLE ComboZmstVersion (n INTEGER, schema TEXT)"),
            QStringLiteral("CREATE TEMP TRIGGER ComboZmstInserted AFTER INSERT ON Zmst BEGIN UPDATE ComboZmstVersion SET n = n + 1; END"),
            QStringLiteral("CREATE TEMP TRIGGER ComboZmstDeleted AFTER DELETE ON Zmst BEGIN UPDATE ComboZmstVersion SET n = n + 1; END"),
            QStringLiteral("CREATE TEMP TRIGGER ComboZmstUpdated AFTER UPDATE OF Code, PecNo, Name ON Zmst "
                           "BEGIN UPDATE ComboZmstVersion SET n = n + 1; END"),
        };
        for (const QString &sql : setUp)
            if (!q.exec(sql))
                return QString();
        q.prepare(QStringLiteral("INSERT INTO ComboZmstVersion (n, schema) VALUES (?, ?)"));
        // The start value is below 2^52, within the integers a double holds exactly.
        q.addBindValue(qint64(QRandomGenerator::global()->bounded(Q_INT64_C(1) << 52)));
        q.addBindValue(schema);
        // The same query object reads the counter row back, so n and schema come from the table as
        // stored.
        if (!q.exec() || !q.exec(counter) || !q.next())
            return QString();
        n = q.value(0).toString();
        schema = q.value(1).toString();
    }
    if (schema.isEmpty())
        return QString();
    schema.replace(u'"', QStringLiteral("\"\""));
    // Commits of other connections (the command line, a second program) show in the file's version.
    VTKeptQuery kept(db, QStringLiteral("PRAGMA \"%1\".data_version").arg(schema));
    QSqlQuery &q = kept.query();
    if (!kept.isPrepared() || !q.exec() || !q.next())
        return QString();
    // Joins this connection's trigger count with the file's version, e.g. n 123 and data_version 7
    // give "123/7"; a change in either makes shared() reload.
    return n + u'/' + q.value(0).toString();
}

QString TComboZmst::serverMasterVersion(QSqlDatabase db)
{
    // The count the master's trigger moves on in every changing transaction, of whichever program,
    // with what tells this database apart from another one of the same count (a clone, another
    // server), and this session's open writing transaction if any: a list read inside it may hold
    // changes that are rolled back, and is not taken for any count outside it. A database made
    // before the count was kept has none: the list is read on every use.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL, d.oid::text || '/' || pg_postmaster_start_time()::text "
                               "|| '/' || coalesce(txid_current_if_assigned()::text, '') "
                               "FROM pg_database d WHERE d.datname = current_database()")
                    .arg(VTSqlDialect::masterVersionTable()))
        || !q.next() || !q.value(0).toBool())
        return QString();
    const QString database = q.value(1).toString();
    // finish() releases the first result before the same query object runs the second statement.
    q.finish();
    if (!q.exec(QStringLiteral("SELECT n FROM %1").arg(VTSqlDialect::masterVersionTable())) || !q.next())
        return QString();
    // E.g. oid 16384, start time T, no open transaction and count 42 give "16384/T//42".
    return database + u'/' + q.value(0).toString();
}

std::shared_ptr<TComboZmst> TComboZmst::shared(QSqlDatabase db, QString *error)
{
    // One cached list for all connections; only the version string decides whether it is reused.
    static std::shared_ptr<TComboZmst> current;
    static QString currentVersion;
    const QString version = masterVersion(db);
    // An empty version never matches, so a connection without a version reads the list on every
    // call; a failed load leaves the previous list and version in place.
    if (current && !version.isEmpty() && version == currentVersion)
        return current;
    auto list = std::make_shared<TComboZmst>();
    if (!list->load(db)) {
        if (error)
            *error = list->lastError();
        return nullptr;
    }
    current = list;
    currentVersion = version;
    return list;
}

int TComboZmst::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QModelIndex TComboZmst::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || row >= int(m_rows.size()) || column != 0 || parent.isValid())
        return QModelIndex();
    return createIndex(row, column);
}

QVariant TComboZmst::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (row < 0 || row >= int(m_rows.size()) || index.column() != 0)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return comboText(row);
    case PecNoRole:
        return m_rows[row].PecNo;
    case CodeRole:
        return code(row);
    case NameRole:
        return name(row);
    default:
        return QVariant();
    }
}

int TComboZmst::rowOfPecNo(int pecNo) const
{
    // Searching for (pecNo, 0) lands on the first pair with that PecNo, since rows are never
    // negative.
    const auto it = std::lower_bound(m_byPecNo.begin(), m_byPecNo.end(), std::make_pair(pecNo, 0));
    return it != m_byPecNo.end() && it->first == pecNo ? it->second : -1;
}

int TComboZmst::pecNo(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[row].PecNo : 0;
}

QString TComboZmst::code(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    return m_text.mid(m_rows[row].codeAt, m_rows[row].nameAt - m_rows[row].codeAt);
}

QString TComboZmst::name(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QString();
    // The name runs to the next row's codeAt, or to the end of the buffer for the last row.
    const int end = row + 1 < int(m_rows.size()) ? m_rows[row + 1].codeAt : int(m_text.size());
    return m_text.mid(m_rows[row].nameAt, end - m_rows[row].nameAt);
}

QString TComboZmst::comboText(int row) const
{
    return code(row) + u'\u3000' + name(row);
}

QStringView TComboZmst::codeView(int row) const
{
    // Callers must pass a row in range; unlike code(), nothing is checked here.
    return QStringView(m_text).mid(m_rows[row].codeAt, m_rows[row].nameAt - m_rows[row].codeAt);
}

int TComboZmst::CodeZaiFilter(const QString &text, int pecNo, int current) const
{
    // An exact match on both number and record number keeps the current food when several foods
    // share a number.
    if (pecNo > 0) {
        const int row = rowOfPecNo(pecNo);
        if (row >= 0 && codeView(row) == text)
            return pecNo;
    }
    // The rows are ordered by number (then record number): the first number not below the text is the
    // first that can start with it.
    int lo = 0, hi = int(m_rows.size());
    while (lo < hi) {
        // E.g. text "010" over "00999", "01001", "01002" stops at "01001", which starts with "010"
        // and is chosen.
        const int mid = (lo + hi) / 2;
        if (codeView(mid).compare(QStringView(text)) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // If the first row not below the text does not start with it, no later row can, so current is
    // kept.
    if (lo < int(m_rows.size()) && codeView(lo).startsWith(text))
        return m_rows[lo].PecNo;
    return current;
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
    // Backslash is escaped first so the escapes added for % and _ are not doubled; "10_%" becomes
    // "10\_\%" and matches only as a literal prefix.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    // LIMIT 1 after ORDER BY Code, PecNo takes the lowest matching number.
    q.prepare(QStringLiteral("SELECT PecNo FROM ComboZmst WHERE Code LIKE ? ESCAPE '\\' ORDER BY Code, PecNo LIMIT 1"));
    q.addBindValue(t + u'%');
    if (q.exec() && q.next())
        return q.value(0).toInt();
    return current;
}
