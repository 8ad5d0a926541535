/*
 * Presents a dish's ingredient lines as an editable table model, with one extra blank row at the
 * end where a new line is entered. Foods come from ComboZmst and TTanniList, and are placed by a
 * typed food number (putTypedNumber) or by record number (putFood, insertFoods). Typed net and
 * prepare amounts are parsed by parseAmount and kept in step through AmountRules. The model owns
 * the TRyData lines, the current-row marker and the last error. Every successful change goes
 * through everyRowChanged, which repaints all rows because each line's ratio depends on the net
 * total, and then emits linesEdited.
 */
#include "dishes/TRyLineTable.h"

#include "core/VTCommon.h"
#include "dishes/AmountRules.h"
#include "ingredients/TComboZmst.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

TRyLineTable::TRyLineTable(QSqlDatabase db, int dishCode, QObject *parent)
    : QAbstractTableModel(parent), m_db(db), m_dishCode(dishCode)
{
}

int TRyLineTable::rowCount(const QModelIndex &parent) const
{
    // The extra row is the blank new-line row, so a table with three lines reports four rows and
    // the new row's index equals lineCount().
    return parent.isValid() ? 0 : m_lines.Count() + 1;
}

int TRyLineTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

// Fixed two decimals, for example 3.456 shows as "3.46" and 0 as "0.00".
QString TRyLineTable::amountText(double v)
{
    return QString::number(v, 'f', 2);
}

QVariant TRyLineTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // For the blank new row Get yields null, which the branches below handle.
    const RyDataRecord *l = m_lines.Get(index.row());
    const int col = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (col == ColNet || col == ColPrepare || col == ColRatio)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // The marker follows m_current, which may be the blank row as well as a line.
    if (col == ColMark)
        return index.row() == m_current ? QStringLiteral("*") : QString();
    if (!l)
        return col == ColRatio ? amountText(0) : QString();
    switch (col) {
    case ColCode:
        return l->ZaiCode;
    case ColName:
        return l->Name;
    case ColNet:
        return amountText(l->Syoumi);
    case ColPrepare:
        return amountText(l->Junbi);
    case ColUnit:
        return l->UnitMissing ? QStringLiteral("(単位なし)") : l->TanniName;
    case ColRatio:
        return amountText(ratio(index.row()));
    default:
        return QVariant();
    }
}

QVariant TRyLineTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Stored heading sizes are answered only when exactly one size per column was given; otherwise
    // the base class decides.
    if (orientation == Qt::Horizontal && role == Qt::SizeHintRole && m_headingSizes.size() == ColCount && section >= 0
        && section < ColCount)
        return m_headingSizes.at(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char16_t *const captions[ColCount] = {u"", u"食品番号", u"材料名", u"正味量(g)", u"準備量", u"単位", u"構成比(%)"};
    return section >= 0 && section < ColCount ? QString::fromUtf16(captions[section]) : QVariant();
}

Qt::ItemFlags TRyLineTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const bool isLine = index.row() < m_lines.Count();
    // The food-number cell is editable on the blank row too, so typing a number there creates a
    // line; amounts exist only on real lines.
    if (index.column() == ColCode || (isLine && (index.column() == ColNet || index.column() == ColPrepare)))
        f |= Qt::ItemIsEditable;
    if (isLine)
        f |= Qt::ItemIsDragEnabled;
    return f;
}

bool TRyLineTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    if (index.column() == ColNet)
        return setNet(index.row(), value.toString());
    if (index.column() == ColPrepare)
        return setPrepare(index.row(), value.toString());
    return false;
}

void TRyLineTable::setHeadingSizes(const QList<QSize> &sizes)
{
    // Skipping an unchanged list avoids a header repaint each time a grid passes the same sizes
    // again.
    if (sizes == m_headingSizes)
        return;
    m_headingSizes = sizes;
    emit headerDataChanged(Qt::Horizontal, 0, ColCount - 1);
}

void TRyLineTable::clearFor(int dishCode)
{
    beginResetModel();
    m_lines.DeleteAll();
    m_dishCode = dishCode;
    m_current = 0;
    m_lastError.clear();
    endResetModel();
}

void TRyLineTable::linesReset()
{
    beginResetModel();
    // Lines loaded from outside may be fewer than before, so the marker is clamped to the range
    // 0..lineCount(), with the blank row allowed.
    m_current = qBound(0, m_current, m_lines.Count());
    endResetModel();
}

void TRyLineTable::setCurrentRow(int row)
{
    // For example, with 3 lines a request for row 7 becomes row 3, the blank row.
    row = qBound(0, row, m_lines.Count());
    if (row == m_current)
        return;
    const int old = m_current;
    m_current = row;
    // Both the old and the new marker cell must repaint, or the old "*" would stay visible.
    emit dataChanged(index(old, ColMark), index(old, ColMark));
    emit dataChanged(index(row, ColMark), index(row, ColMark));
}

bool TRyLineTable::fail(const QString &why)
{
    m_lastError = why;
    return false;
}

void TRyLineTable::rowsChanged(int first, int last)
{
    emit dataChanged(index(first, 0), index(last, ColCount - 1));
}

void TRyLineTable::everyRowChanged()
{
    // The ratio of every line depends on the total.
    rowsChanged(0, m_lines.Count());
    emit linesEdited();
}

bool TRyLineTable::putFood(int row, int pecNo)
{
    // row == Count() is allowed and means the blank row, which turns into a new line.
    if (row < 0 || row > m_lines.Count())
        return fail(QStringLiteral("row %1 is not a row of the lines").arg(row));
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Code, name, ref, Wca FROM ComboZmst WHERE PecNo = ? LIMIT 1"));
    q.addBindValue(pecNo);
    if (!q.exec())
        return fail(q.lastError().text());
    if (!q.next())
        return fail(QStringLiteral("no food with record number %1").arg(pecNo));
    const QString code = q.value(0).toString();
    const QString name = q.value(1).toString();
    const double ref = q.value(2).toDouble();
    const double wca = q.value(3).toDouble();
    // The query is finished before the unit lookup runs its own query on the same connection.
    q.finish();
    TTanniList units;
    QString err;
    if (!TTanniList::Load(m_db, pecNo, &units, &err))
        return fail(err);
    // A food without units cannot be added, because a line always needs a unit with a weight.
    if (units.Items.isEmpty())
        return fail(QStringLiteral("the food %1 has no units").arg(code));
    const TanniRecord first = units.Items.first();

    RyDataRecord *l = m_lines.Get(row);
    // Here row equals Count(), so Add appends at exactly that index. The view gets a new blank row
    // at row + 1, and the former blank row's cells are repainted by everyRowChanged below.
    if (!l) {
        beginInsertRows(QModelIndex(), row + 1, row + 1);
        l = new RyDataRecord;
        l->Code = m_dishCode;
        m_lines.Add(l);
        endInsertRows();
    }
    // The unit resets only when the food changes; the same food put in again keeps the unit the
    // user chose.
    if (l->PecNo != pecNo) {
        l->Tanni = first.Code;
        l->TanniName = first.Name;
        l->Juuryou = first.Juuryou;
        l->UnitMissing = false;
    }
    l->ZaiCode = code;
    l->PecNo = pecNo;
    l->Name = name;
    l->Haiki = ref;
    l->Wca = wca;
    everyRowChanged();
    return true;
}

bool TRyLineTable::putTypedNumber(int row, const QString &typed, int fallbackPecNo)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("no food number"));
    const RyDataRecord *l = m_lines.Get(row);
    // A typed number that equals the line's current code changes nothing and reports success.
    if (l && l->ZaiCode == text)
        return true; // the line's own food
    const int pecNo = TComboZmst::CodeZaiFilter(m_db, text, 0, fallbackPecNo);
    // A result of zero or below means that neither the typed text nor the fallback found a food.
    if (pecNo <= 0)
        return fail(QStringLiteral("no food has the number %1").arg(text));
    if (l && l->PecNo == pecNo)
        return true;
    return putFood(row, pecNo);
}

int TRyLineTable::insertFoods(int row, const QList<int> &pecNos)
{
    // An out-of-range row is clamped, so -5 goes to row 0 and a large row goes to the blank row.
    const int at = qBound(0, row, m_lines.Count());
    int last = -1;
    for (int pecNo : pecNos) {
        if (last < 0) {
            // The first food that exists takes the row itself.
            if (putFood(at, pecNo))
                last = at;
            continue;
        }
        // Each later food is appended at the end and then moved just below the previous one. For
        // example, foods A, B and C at row 2 end up at rows 2, 3 and 4. A food that fails is
        // skipped without breaking the chain.
        if (putFood(m_lines.Count(), pecNo) && moveLine(m_lines.Count() - 1, last + 1))
            last = last + 1;
    }
    return last;
}

bool TRyLineTable::parseAmount(const QString &text, double *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    // The C locale is used, so "1.5" is accepted while "1,5", negatives, infinity and NaN are
    // refused.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return false;
    *value = v;
    return true;
}

bool TRyLineTable::setNet(int row, const QString &text)
{
    RyDataRecord *l = m_lines.Get(row);
    if (!l)
        return fail(QStringLiteral("row %1 has no line").arg(row));
    double v = 0;
    if (!parseAmount(text, &v))
        return fail(QStringLiteral("\"%1\" is not an amount").arg(text));
    // The raw value is compared before rounding, so a retyped identical amount changes nothing and
    // emits nothing.
    if (v == l->Syoumi)
        return true;
    // The prepare amount is derived from the rounded net, so the two amounts stay consistent with
    // what is stored.
    const double n = VTCommon::Rounding(2, v);
    l->Junbi = AmountRules::junbiFromNet(n, l->Haiki, l->Wca);
    l->Syoumi = n;
    everyRowChanged();
    return true;
}

bool TRyLineTable::setPrepare(int row, const QString &text)
{
    RyDataRecord *l = m_lines.Get(row);
    if (!l)
        return fail(QStringLiteral("row %1 has no line").arg(row));
    double v = 0;
    if (!parseAmount(text, &v))
        return fail(QStringLiteral("\"%1\" is not an amount").arg(text));
    if (v == l->Junbi)
        return true;
    const double j = VTCommon::Rounding(2, v);
    l->Junbi = j;
    l->Syoumi = AmountRules::netFromJunbi(j, l->Haiki, l->Wca);
    everyRowChanged();
    return true;
}

bool TRyLineTable::setUnit(int row, const TanniRecord &unit)
{
    RyDataRecord *l = m_lines.Get(row);
    if (!l)
        return fail(QStringLiteral("row %1 has no line").arg(row));
    // The !(x > 0) form also refuses a NaN weight, not just zero or a negative one.
    if (unit.Code <= 0 || !(unit.Juuryou > 0))
        return fail(QStringLiteral("not a unit of the food"));
    // Choosing the unit the line already has changes nothing; a line marked UnitMissing is still
    // updated, which clears the mark.
    if (l->Tanni == unit.Code && l->TanniName == unit.Name && l->Juuryou == unit.Juuryou && !l->UnitMissing)
        return true;
    l->Tanni = unit.Code;
    l->TanniName = unit.Name;
    l->Juuryou = unit.Juuryou;
    l->UnitMissing = false;
    everyRowChanged();
    return true;
}

bool TRyLineTable::removeLine(int row)
{
    if (!canRemove(row, m_lines.Count()))
        return fail(QStringLiteral("row %1 has no line").arg(row));
    beginRemoveRows(QModelIndex(), row, row);
    m_lines.Delete(row);
    // Removing the last line while the blank row was current keeps the marker on the blank row,
    // which has moved up by one.
    if (m_current > m_lines.Count())
        m_current = m_lines.Count();
    endRemoveRows();
    everyRowChanged();
    return true;
}

bool TRyLineTable::moveLine(int from, int to)
{
    const int n = m_lines.Count();
    if (from < 0 || from >= n)
        return fail(QStringLiteral("row %1 has no line").arg(from));
    to = qBound(0, to, n - 1);
    if (to == from)
        return true;
    // beginMoveRows counts the destination before the move.
    if (!beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to))
        return fail(QStringLiteral("the line cannot move there"));
    m_lines.MoveItem(from, to);
    endMoveRows();
    everyRowChanged();
    return true;
}

double TRyLineTable::netTotal() const
{
    double t = 0;
    for (const RyDataRecord *l : m_lines)
        t += AmountRules::grams(l->Syoumi, l->UnitMissing ? 0 : l->Juuryou);
    return t;
}

double TRyLineTable::prepareTotal() const
{
    double t = 0;
    for (const RyDataRecord *l : m_lines)
        t += AmountRules::grams(l->Junbi, l->UnitMissing ? 0 : l->Juuryou);
    return t;
}

double TRyLineTable::ratio(int row) const
{
    const RyDataRecord *l = m_lines.Get(row);
    // A line with zero net weight, a missing unit or no line at all gives 0 without computing the
    // total.
    if (!l || l->UnitMissing || l->Syoumi == 0)
        return 0;
    const double total = netTotal();
    if (total == 0)
        return 0;
    // For example, net 50 with unit weight 2 and a net total of 400 gives 50 × 2 / 400 × 100 =
    // 25.00.
    return VTCommon::Rounding(2, l->Syoumi * l->Juuryou / total * 100.0);
}

QList<int> TRyLineTable::unitMissingRows() const
{
    QList<int> rows;
    // The row numbers returned are line indexes, which are also the model row numbers.
    for (int i = 0; i < m_lines.Count(); ++i)
        if (m_lines.Get(i)->UnitMissing)
            rows.append(i);
    return rows;
}
