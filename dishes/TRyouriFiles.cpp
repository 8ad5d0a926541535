#include "dishes/TRyouriFiles.h"

#include "core/VTErr.h"
#include "documents/VTCatalogue.h"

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
    i.InfoTbl = QStringLiteral("Ry_Lib");
    i.DataTbl = QStringLiteral("Ry_Lib_s");
    return new TRyouriFile(i);
}

TVTFile *TRyouriFiles::CreateNewItem(TVTFile *parent)
{
    if (!parent)
        parent = Root();
    TFileInfo info = TemplateInfo();
    info.Code = NewCode();
    info.FileType = newItemType();
    info.ObjParent = parent;
    info.ParentCode = parent ? parent->FileCode() : 0;
    TVTFile *doc = CreateItem(info);
    tmpItem->Add(doc);
    return doc;
}

void TRyouriFiles::PrepareRowRead(const QSqlRecord &columns)
{
    TVTFiles::PrepareRowRead(columns);
    m_dishCols.memo = columns.indexOf(QStringLiteral("Rymemo"));
    m_dishCols.ninzu = columns.indexOf(QStringLiteral("Ninzu"));
    m_dishCols.kijun = columns.indexOf(QStringLiteral("kijun"));
    m_dishCols.nutrients.clear();
    for (const QString &c : VTCatalogue::columns())
        m_dishCols.nutrients.append(columns.indexOf(c));
}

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
    if (dish->FileType() == ftCook) {
        dish->setServings(m_dishCols.ninzu >= 0 ? row.value(m_dishCols.ninzu).toInt() : 0);
        readNutrients(row, dish, true); // values from the first NULL on stay 0
    }
    return dish;
}
