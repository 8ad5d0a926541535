/*
 * Builds the dish library on top of the generic document library. Each library row becomes a
 * TRyouriFile that uses the Ry_Lib and Ry_Lib_s tables, and rows of type ftCook also get servings
 * and nutrient values. PrepareRowRead finds the column positions once per result set and stores
 * them in m_dishCols, which ReadRowData then uses for every row, so it must run before any row is
 * read. Values that a read leaves out are filled in later by LoadNutrients, which queries the view
 * in chunks of codes for the dishes still marked pending.
 */
#include "dishes/TRyouriFiles.h"

#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "documents/VTCatalogue.h"
#include "documents/VTSqlName.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

TRyouriFiles::TRyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl, QObject *parent)
    : TVTFiles(con, db, tbl, infoTbl, std::make_unique<TRyouriList>(), parent)
{
    RootName = QStringLiteral("料理ライブラリ");
    FolderIconIndex = 0;
    FileIConIndex = 4;
    OpenIconIndex = 8;
}

TVTFile *TRyouriFiles::CreateItem(const TFileInfo &info)
{
    TFileInfo i = info;
    // Whatever tables the template names, every dish object is pointed at the dish registry table
    // and the dish line table.
    i.InfoTbl = QStringLiteral("Ry_Lib");
    i.DataTbl = QStringLiteral("Ry_Lib_s");
    return new TRyouriFile(i);
}

TVTFile *TRyouriFiles::CreateNewItem(TVTFile *parent)
{
    // A null parent means the root. The ParentCode line below still stores 0 if Root() itself is
    // null.
    if (!parent)
        parent = Root();
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    info.FileType = newItemType();
    info.ObjParent = parent;
    info.ParentCode = parent ? parent->FileCode() : 0;
    TVTFile *doc = CreateItem(info);
    // The new dish goes into tmpItem instead of the library's list; RegisterItem adds it to the
    // library once it is saved.
    tmpItem->Add(doc);
    return doc;
}

void TRyouriFiles::PrepareRowRead(const QSqlRecord &columns)
{
    TVTFiles::PrepareRowRead(columns);
    // QSqlRecord::indexOf gives -1 for a missing column, and every reader below treats -1 as "no
    // value".
    m_dishCols.memo = columns.indexOf(QStringLiteral("Rymemo"));
    m_dishCols.ninzu = columns.indexOf(QStringLiteral("Ninzu"));
    m_dishCols.kijun = columns.indexOf(QStringLiteral("kijun"));
    m_dishCols.nutrients.clear();
    // The nutrient columns are many: looked up by name in one pass over the record rather than one
    // search of the record each (the first of equal names, case aside, as QSqlRecord::indexOf).
    QHash<QString, int> byName;
    byName.reserve(columns.count());
    // Walking from the last column down lets an earlier column overwrite a later one with the same
    // folded name, so the map keeps the first, as indexOf does.
    for (int i = columns.count() - 1; i >= 0; --i)
        byName.insert(columns.fieldName(i).toCaseFolded(), i);
    for (const QString &c : VTCatalogue::columns())
        m_dishCols.nutrients.append(c.contains(u'.') ? columns.indexOf(c) : byName.value(c.toCaseFolded(), -1));
}

// Stores the values in catalogue order through PutAt. At the first column that is missing, NULL or
// not numeric, it stops and returns stopAtNull, and later positions keep what they held.
bool TRyouriFiles::readNutrients(const QSqlQuery &row, TRyouriFile *dish, bool stopAtNull) const
{
    for (qsizetype i = 0; i < m_dishCols.nutrients.size(); ++i) {
        const int col = m_dishCols.nutrients[i];
        const QVariant v = col >= 0 ? row.value(col) : QVariant();
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (v.isNull() || !ok)
            return stopAtNull;
        dish->PutAt(int(i), d);
    }
    return true;
}

TVTFile *TRyouriFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TFileInfo info = tmpl;
    if (m_dishCols.memo >= 0)
        info.Memo = row.value(m_dishCols.memo).toString();
    auto *dish = dynamic_cast<TRyouriFile *>(TVTFiles::ReadRowData(row, info));
    if (!dish)
        return nullptr;
    // Only dish rows of type ftCook carry servings and values; folder rows keep the defaults.
    if (dish->FileType() == ftCook) {
        dish->setServings(m_dishCols.ninzu >= 0 ? row.value(m_dishCols.ninzu).toInt() : 0);
        readNutrients(row, dish, true); // values from the first NULL on stay 0
    }
    return dish;
}

bool TRyouriFiles::LoadNutrients(const QList<TRyouriFile *> &dishes)
{
    // Keyed by code so that each result row finds its dish; if two dishes share a code, the one
    // passed last is kept.
    QHash<int, TRyouriFile *> pending;
    for (TRyouriFile *d : dishes)
        if (d && d->NutrientsPending())
            pending.insert(d->FileCode(), d);
    if (pending.isEmpty())
        return true;
    const QString openLine = QStringLiteral("TRyouriFiles.LoadNutrients-[") + TblName + QStringLiteral("]Open ERR!");
    const QList<int> codes = pending.keys();
    // A failed read is not repeated at every value asked for; the log has the reason.
    for (TRyouriFile *d : std::as_const(pending))
        d->setNutrientsPending(false);
    if (!m_con || !VTSqlName::isPlain(TblName)) {
        setError(openLine, QStringLiteral("the library view cannot be opened"));
        return false;
    }
    // The view sums per Code, so a condition on Code is applied before the lines are summed.
    constexpr qsizetype kChunk = 500;
    const QStringList cols = VTCatalogue::columns();
    QSqlQuery q(m_con->db());
    q.setForwardOnly(true);
    // Codes go in chunks to bound the placeholder count: 1200 codes run three queries, with 500,
    // 500 and 200 placeholders.
    for (qsizetype from = 0; from < codes.size(); from += kChunk) {
        const qsizetype n = std::min(kChunk, codes.size() - from);
        QStringList marks(n, QStringLiteral("?"));
        // TblName was checked by isPlain above, and every code is a bound value, so no data is
        // pasted into the text.
        if (!q.prepare(QStringLiteral("SELECT * FROM %1 WHERE Code IN (%2)").arg(TblName, marks.join(u',')))) {
            setError(openLine, q.lastError().text());
            return false;
        }
        for (qsizetype i = from; i < from + n; ++i)
            q.addBindValue(codes[i]);
        if (!q.exec()) {
            setError(openLine, q.lastError().text());
            return false;
        }
        const QSqlRecord rec = q.record();
        const int codeCol = rec.indexOf(QStringLiteral("Code"));
        QList<int> at;
        for (const QString &c : cols)
            at.append(rec.indexOf(c));
        while (q.next()) {
            TRyouriFile *d = pending.value(q.value(codeCol).toInt());
            if (!d)
                continue;
            for (qsizetype i = 0; i < at.size(); ++i)
                d->PutAt(int(i), at[i] >= 0 ? q.value(at[i]).toDouble() : 0.0);
        }
        // An error during next() ends the loop the same way the last row does, so lastError is
        // what tells the two apart.
        if (q.lastError().isValid()) {
            setError(QStringLiteral("TRyouriFiles.LoadNutrients-[") + TblName + QStringLiteral("]Reading ERR!"),
                     q.lastError().text());
            return false;
        }
    }
    return true;
}
