/*
 * The food library's collection. It makes every document a TKyoRyouriFile on the Ry_Lib tables.
 * For each registry row it reads the memo, servings and base weight, plus the nutrient values when
 * the row has them. It lists rows from the registry table with defaults for missing values.
 */
#include "dishes/TKyoRyouriFiles.h"

#include "core/VTErr.h"
#include "dishes/TKyoRyouriFile.h"
#include "documents/VTSqlName.h"

#include <QSqlQuery>

TKyoRyouriFiles::TKyoRyouriFiles(VTConnection *con, const QString &db, const QString &tbl, const QString &infoTbl,
                                 QObject *parent)
    : TRyouriFiles(con, db, tbl, infoTbl, parent)
{
    RootName = QStringLiteral("食品");
}

TVTFile *TKyoRyouriFiles::CreateItem(const TFileInfo &info)
{
    TFileInfo i = info;
    // The table names are fixed here, whatever the template carries, so every document of this
    // library uses Ry_Lib and Ry_Lib_s.
    i.InfoTbl = QStringLiteral("Ry_Lib");
    i.DataTbl = QStringLiteral("Ry_Lib_s");
    return new TKyoRyouriFile(i);
}

TVTFile *TKyoRyouriFiles::ReadRowData(const QSqlQuery &row, const TFileInfo &tmpl)
{
    TFileInfo info = tmpl;
    if (m_dishCols.memo >= 0)
        info.Memo = row.value(m_dishCols.memo).toString();
    auto *food = dynamic_cast<TKyoRyouriFile *>(TVTFiles::ReadRowData(row, info));
    if (!food)
        return nullptr;
    // Folders carry no servings or base weight, so they skip the checks below.
    if (food->FileType() <= ftFolder)
        return food;
    const QVariant ninzu = m_dishCols.ninzu >= 0 ? row.value(m_dishCols.ninzu) : QVariant();
    const QVariant kijun = m_dishCols.kijun >= 0 ? row.value(m_dishCols.kijun) : QVariant();
    bool okN = false, okK = false;
    const int n = ninzu.toInt(&okN);
    const double k = kijun.toDouble(&okK);
    const bool withValues = m_dishCols.hasNutrients();
    if (ninzu.isNull() || kijun.isNull() || !okN || !okK || (withValues && !readNutrients(row, food, false))) {
        VTErr::log(QStringLiteral("TKyoRyouriFiles.ReadRowData-") + food->FileName() + QStringLiteral("エラー"));
        delete food;
        return nullptr;
    }
    food->setServings(n);
    food->BaseWeight = k;
    food->setNutrientsPending(!withValues);
    return food;
}

QString TKyoRyouriFiles::itemsSelect() const
{
    // A table name that is not plain yields an empty select instead of being spliced into SQL.
    // COALESCE turns missing values into 0 or '', so these rows pass the NULL check in
    // ReadRowData.
    if (!VTSqlName::isPlain(InfoTbl))
        return {};
    // Spelled as the view spells these columns, so that a row reads the same either way.
    return QStringLiteral("SELECT Code, Name, Mk_Date, Type, COALESCE(Parent, 0) AS Parent, COALESCE(Rymemo, '') AS Rymemo, "
                          "COALESCE(Ninzu, 0) AS Ninzu, COALESCE(kijun, 0) AS kijun FROM ")
           + InfoTbl;
}
