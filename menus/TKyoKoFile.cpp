/*
 * Gives the set menu its caption, work-table names and dish columns, the collection of its foods,
 * the calculation-table fill and its export. buildExport reads the rows of DataTbl and DataTbl_s
 * and writes the foods, their lines and the ingredients those lines use. FileExport only checks
 * the type before the shared export runs.
 */
#include "menus/TKyoKoFile.h"

#include "calculation/TCalcTable.h"
#include "core/VTConnection.h"
#include "dishes/AmountRules.h"
#include "documents/TVTFiles.h"
#include "documents/VTCatalogue.h"
#include "menus/TKyoKoExportFile.h"
#include "menus/TKyoKo_RyouriFiles.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

TKyoKoFile::TKyoKoFile(const TFileInfo &info) : TKoFile(info) {}

QString TKyoKoFile::EditWindowCaption() const
{
    return QStringLiteral("セットメニューライブラリ > セットメニュー作成:")
           + (Name.isEmpty() ? QStringLiteral("新規セットメニュー") : Name);
}

QString TKyoKoFile::dishColumns() const
{
    return QStringLiteral("Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, kijun, Rymemo");
}

std::unique_ptr<TKyoKo_RyouriFiles> TKyoKoFile::GetRyourifiles(QObject *parent)
{
    if (!connection()) {
        m_lastError = QStringLiteral("no database connection");
        return nullptr;
    }
    // The work rows must be prepared before the collection is built, because the collection loads
    // from them.
    if (!prepareWorks())
        return nullptr;
    auto foods = std::make_unique<TKyoKo_RyouriFiles>(connection(), DBPath, QStringLiteral("w_Ko_Lib_RyTree"),
                                                      QStringLiteral("w_Ko_Lib_Ry"), this, parent);
    // On a load failure the collection is destroyed on return and only its message is kept.
    if (!foods->LoadLibrary()) {
        m_lastError = foods->lastError();
        return nullptr;
    }
    return foods;
}

bool TKyoKoFile::InsertCalcTable()
{
    QString err;
    // The calculation reads the work tables, so unsaved changes are included.
    if (!TCalcTable::InsertSetMenu(Code, TCalcTable::WorkTables, &err)) {
        m_lastError = err;
        return false;
    }
    return true;
}

bool TKyoKoFile::buildExport(QByteArray &out)
{
    const QString D = DataTbl, DS = DataTbl_s;
    TKyoKoExportFile file;
    file.header = VTExportHeader::current(FType);
    file.hasInfo = true;
    file.info.Code = Code;
    file.info.Name = Name;

    QSqlQuery q(connection()->db());
    q.setForwardOnly(true);
    // Foods are written in position order, with the code breaking ties.
    q.prepare(QStringLiteral("SELECT Ko, sort_no, Code, Name, Ninzu, kijun, Rymemo FROM %1 WHERE Ko = ? ORDER BY sort_no, Code")
                  .arg(D));
    q.addBindValue(Code);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        TKyoKoRInfoRecord f;
        f.Ko = q.value(0).toInt();
        f.Sort = q.value(1).toInt();
        f.Code = q.value(2).toInt();
        f.Name = q.value(3).toString();
        f.Ninzu = q.value(4).toInt();
        f.kijun = q.value(5).toDouble();
        f.Memo = q.value(6).toString();
        file.foods.append(f);
    }

    // The lines a reader can take back: each with its food row, its unit and its ingredient.
    const QString exported = QStringLiteral(
                                 "FROM %2 INNER JOIN %1 ON %1.Ko = %2.Ko AND %1.Code = %2.Ry AND %1.Meal = %2.Meal "
                                 "INNER JOIN Zmst ON %2.PecNo = Zmst.PecNo "
                                 "INNER JOIN tan_m ON %2.Tanni = tan_m.tan_cd AND %2.PecNo = tan_m.PecNo "
                                 "WHERE %2.Ko = ?")
                                 .arg(D, DS);
    // Besides dropping lines without an ingredient or a unit, the join to the food row also
    // requires the same meal slot.
    q.prepare(QStringLiteral("SELECT %1.Ko, %1.Ry, %1.sort_no, %1.Z_code, %1.PecNo, Zmst.Name, %1.Syoumi, tan_m.jyuuryou, "
                             "Zmst.Ref, Zmst.Wca ").arg(DS)
              + exported + QStringLiteral(" ORDER BY %1.sort_no, %1.Code, %2.sort_no").arg(D, DS));
    q.addBindValue(Code);
    if (!q.exec()) {
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next()) {
        TKyoSDataRecord l;
        l.Ko = q.value(0).toInt();
        l.Ry = q.value(1).toInt();
        const int sort = q.value(2).toInt();
        // The file holds a line position in 16 bits. A position such as 40000 fails the whole
        // export rather than being cut down.
        if (sort < std::numeric_limits<qint16>::min() || sort > std::numeric_limits<qint16>::max()) {
            m_lastError = QStringLiteral("line position %1 of food %2 does not fit the file").arg(sort).arg(l.Ry);
            return false;
        }
        l.Sort = qint16(sort);
        l.ZCode = q.value(3).toString();
        l.PecNo = q.value(4).toInt();
        l.ZName = q.value(5).toString();
        // The amount is turned into grams with the unit weight, and the preparation amount is
        // derived from those grams with the ingredient's Ref and Wca. Every line is then written
        // with unit 1.
        const double grams = AmountRules::grams(q.value(6).toDouble(), q.value(7).toDouble());
        l.Syoumi = grams;
        l.Junbi = AmountRules::junbi(grams, q.value(8).toDouble(), q.value(9).toDouble());
        l.Tanni = 1;
        file.lines.append(l);
    }
    out = file.toBytes();

    // The ingredients are selected through the same joins as the lines, bound to the same code,
    // and written under tags 3 and 4.
    return writeIngredients(out, QStringLiteral("(SELECT %1.PecNo ").arg(DS) + exported + u')', {Code}, 3, 4);
}

bool TKyoKoFile::FileExport(const QString &expDir, QString *writtenPath)
{
    // Only the set-menu type is exported here. Any other type held by this object is refused with
    // a message.
    if (FType != ftKyoMenu) {
        m_lastError = QStringLiteral("%1 is not a set menu").arg(Name);
        return false;
    }
    return TKoFile::FileExport(expDir, writtenPath);
}
