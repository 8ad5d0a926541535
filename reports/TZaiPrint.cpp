#include "reports/TZaiPrint.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTCommon.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "ingredients/TZmstLookup.h"
#include "ingredients/ZmstMarks.h"
#include "reports/ReportFormat.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdf.h"
#include "reports/pdf/TPDFContents.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {

const QString ConnectionErr = QStringLiteral("TZaiPrint.GetData-ADOConnection ERR!");
const QString ReadingErr = QStringLiteral("TZaiPrint.GetData-ADODataSet[Zmst]Reading ERR!");

// The WHERE part of both statements and its bound values. The search text goes through the same
// pattern as the in-grid lookup, so a food number prefix and a part of the name both find a food,
// and "%", "_" and quotes in it are plain characters.
struct WhereClause
{
    QString Sql;
    QVariantList Binds;
};

WhereClause whereOf(const TZaiPrint::Filter &filter)
{
    WhereClause w;
    w.Sql = QStringLiteral(" WHERE (Zmst.Name IS NULL OR Zmst.Name <> ?)");
    w.Binds.append(QStringLiteral("（欠番）"));
    if (!filter.Search.isEmpty()) {
        w.Sql += filter.SearchNameOnly ? QStringLiteral(" AND (Zmst.Name LIKE ? ESCAPE '\\')")
                                       : QStringLiteral(" AND ((Zmst.Code || '　' || Zmst.Name) LIKE ? ESCAPE '\\')");
        w.Binds.append(TZmstLookup::likePattern(filter.Search));
    }
    if (filter.SyouCd) {
        w.Sql += QStringLiteral(" AND (Zmst.syou_cd = ?)");
        w.Binds.append(*filter.SyouCd);
    }
    if (!filter.SyouCds.isEmpty()) {
        w.Sql += QStringLiteral(" AND (Zmst.syou_cd IN (") + QStringList(filter.SyouCds.size(), QStringLiteral("?")).join(u',')
                 + QStringLiteral("))");
        for (int code : filter.SyouCds)
            w.Binds.append(code);
    }
    for (const auto &[code, column] : {std::pair{filter.TouCd, QStringLiteral("Zmst.tou_cd")}, std::pair{filter.ZinCd, QStringLiteral("Zmst.zin_cd")}}) {
        if (!code)
            continue;
        w.Sql += *code == 0 ? QStringLiteral(" AND (") + column + QStringLiteral(" > 0)") : QStringLiteral(" AND (") + column + QStringLiteral(" = ?)");
        if (*code != 0)
            w.Binds.append(*code);
    }
    return w;
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &b : binds)
        q.addBindValue(b);
    return q.exec();
}

// A ratio of the master, shown as a whole number.
QString wholeNumber(double v)
{
    return ReportFormat::fixed(v, 0);
}

// Names of the 2020 tables are often longer than the name column; the end of a name is what tells
// its forms apart ("乾", "ゆで", "調理後全体"), so a long name is set smaller, and below MinNameSize it
// wraps onto a further line of a taller row: two foods never print the same text.
constexpr double MinNameSize = 7;

TNPPageSize pageSizeOf(int ordinal)
{
    return ordinal >= psA4tate && ordinal <= psB4yoko ? TNPPageSize(ordinal) : psA3yoko;
}

} // namespace

TZaiPrint::TZaiPrint(const TNutritionPropertys *catalogue)
    : m_catalogue(catalogue ? catalogue : TNutritionPropertys::instance())
{
}

TZaiPrint::~TZaiPrint() = default;

void TZaiPrint::fail(const QString &logLine, const QString &detail)
{
    VTErr::log(logLine);
    m_lastError = detail.isEmpty() ? logLine : detail;
}

bool TZaiPrint::GetData(const Filter &filter, VTConnection *con)
{
    m_data.clear();
    m_ok = false;
    m_lastError.clear();

    std::unique_ptr<VTConnection> own;
    if (!con) {
        QString err;
        if (TVortana::instance())
            own = TVortana::instance()->OpenConnection(true, &err);
        con = own.get();
        if (!con) {
            fail(ConnectionErr, err);
            return false;
        }
    }
    if (!m_catalogue || !con->isOpen()) {
        fail(ConnectionErr, QString());
        return false;
    }

    const int n = m_catalogue->Count();
    // Column names go into the statement only when the master is known to have them; any other
    // catalogue entry reads as 0.
    QStringList select = {QStringLiteral("Zmst.PecNo"), QStringLiteral("Zmst.Code"), QStringLiteral("Zmst.Name"),
                          QStringLiteral("Zmst.Ref"), QStringLiteral("Zmst.Wca")};
    constexpr int FirstNutrient = 5;
    for (int i = 0; i < n; ++i) {
        const QString field = m_catalogue->Get(i)->FieldName;
        select.append(NutrientColumns::isKnown(field) ? QStringLiteral("Zmst.") + field : QStringLiteral("NULL"));
    }
    const WhereClause where = whereOf(filter);
    QSqlQuery q(con->db());
    if (!run(q, QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM Zmst") + where.Sql
                    + QStringLiteral(" ORDER BY Zmst.Code, Zmst.PecNo"),
             where.Binds)) {
        const QString text = q.lastError().text();
        fail(ReadingErr, text);
        VTErr::log(QStringLiteral("Massage:") + text);
        return false;
    }

    QHash<int, int> rowOfPecNo;
    while (q.next()) {
        DataRec rec;
        const QString code = q.value(1).toString();
        rec.Z_Name = code + u' ' + q.value(2).toString();
        rec.Ref = q.value(3).toDouble();
        rec.Wca = q.value(4).toDouble();
        rec.Nutrition.resize(n);
        rec.Marks.resize(n);
        for (int i = 0; i < n; ++i)
            rec.Nutrition[i] = q.value(FirstNutrient + i).toDouble();
        rowOfPecNo.insert(q.value(0).toInt(), int(m_data.size()));
        m_data.append(std::move(rec));
    }
    if (q.lastError().isValid()) {
        fail(ReadingErr, q.lastError().text());
        return false;
    }
    q.finish();
    ReadMarks(*con, filter, rowOfPecNo);
    m_ok = true;
    return true;
}

void TZaiPrint::ReadMarks(VTConnection &con, const Filter &filter, const QHash<int, int> &rowOfPecNo)
{
    // Only what the list prints: the markers of the visible entries.
    QHash<QString, int> indexOfColumn;
    QStringList placeholders;
    for (int i = 0; i < m_catalogue->Count(); ++i) {
        if (m_catalogue->Get(i)->Visible) {
            indexOfColumn.insert(m_catalogue->Get(i)->FieldName, i);
            placeholders.append(QStringLiteral("?"));
        }
    }
    if (indexOfColumn.isEmpty())
        return;
    const WhereClause where = whereOf(filter);
    QVariantList binds = where.Binds;
    for (auto it = indexOfColumn.cbegin(); it != indexOfColumn.cend(); ++it)
        binds.append(it.key());
    QSqlQuery q(con.db());
    // The markers only refine what the numbers say: without them (a data folder from before they
    // were kept) the list shows the numbers as the calculation uses them.
    if (!run(q,
             QStringLiteral("SELECT ZmstMark.PecNo, ZmstMark.Col, ZmstMark.Mark FROM ZmstMark "
                            "INNER JOIN Zmst ON Zmst.PecNo = ZmstMark.PecNo")
                 + where.Sql + QStringLiteral(" AND ZmstMark.Col IN (") + placeholders.join(u',') + u')',
             binds))
        return;
    while (q.next()) {
        const auto row = rowOfPecNo.constFind(q.value(0).toInt());
        const auto col = indexOfColumn.constFind(q.value(1).toString());
        if (row != rowOfPecNo.cend() && col != indexOfColumn.cend())
            m_data[*row].Marks[*col] = q.value(2).toString();
    }
}

QString TZaiPrint::CellText(const NutritionProperty &item, double value, const QString &mark)
{
    // The same rule as the ingredient windows' list.
    return ZmstMarks::CellText(item, value, mark);
}

int TZaiPrint::NameColumnSquares(TNPPageSize size)
{
    switch (size) {
    case psA4tate:
        return 12;
    case psA4yoko:
    case psA3tate:
        return 17;
    case psA3yoko:
        return 29;
    case psB4tate:
    case psB4yoko:
        return 20;
    }
    return 29;
}

std::unique_ptr<TVSKPdf> TZaiPrint::PrintMain(const TCalcFlags &flags, const Filter &filter, VTConnection *con,
                                              const QString &folder, TVSKPdfDocument::Clock clock)
{
    GetData(filter, con);
    return Print(flags, folder, std::move(clock));
}

std::unique_ptr<TVSKPdf> TZaiPrint::Print(const TCalcFlags &flags, const QString &folder,
                                          TVSKPdfDocument::Clock clock) const
{
    const TNPPageSize size = pageSizeOf(flags.PageSize);
    auto doc = std::make_unique<TVSKPdf>(size, folder, std::move(clock));
    doc->Title.Value = flags.MainTitle.isEmpty() ? QStringLiteral("材料一覧表") : flags.MainTitle;
    doc->PrintDate = TVortana::instance() ? TVortana::instance()->PrintDate() : true;
    doc->SetSubTitleRows(3);
    doc->SubTitle[0].Value = flags.Title1;

    // The visible entries and their positions in the catalogue (the slots of DataRec).
    QList<const NutritionProperty *> visible;
    QList<int> slot;
    if (m_catalogue) {
        for (int i = 0; i < m_catalogue->Count(); ++i) {
            if (m_catalogue->Get(i)->Visible) {
                visible.append(m_catalogue->Get(i));
                slot.append(i);
            }
        }
    }
    const int refCol = 1 + int(visible.size());
    const int wcaCol = refCol + 1;
    const int cols = wcaCol + 1;

    TNPGrid *grid = doc->Grid();
    grid->SetColCount(cols);
    grid->SetRowCount(TitleRowCount + RecCount());
    grid->SetTitleRows(TitleRowCount);
    grid->SetTitleCols(1);
    grid->GetColumn(0)->SetWidthOfStrLen(NameColumnSquares(size));
    for (int c = 1; c < cols; ++c)
        grid->GetColumn(c)->SetWidthOfStrLen(4);
    grid->GetColumn(cols - 1)->SetRLineWrite(true);

    // Heading: four lines per column, one frame around them.
    grid->GetRow(0)->SetBLineWrite(false);
    for (int r = 1; r < TitleRowCount; ++r) {
        grid->GetRow(r)->SetTLineWrite(false);
        grid->GetRow(r)->SetBLineWrite(r == TitleRowCount - 1);
    }
    grid->GetCell(0, 0)->Value = QStringLiteral("材料名");
    for (int v = 0; v < visible.size(); ++v) {
        const NutritionProperty *p = visible[v];
        const QString lines[TitleRowCount] = {p->PName1, p->PName2, p->PName3, p->PTanni};
        for (int r = 0; r < TitleRowCount; ++r)
            grid->GetCell(1 + v, r)->Value = lines[r];
    }
    const QString refLines[TitleRowCount] = {QStringLiteral("廃棄率"), QString(), QString(), QStringLiteral("(%)")};
    const QString wcaLines[TitleRowCount] = {QStringLiteral("重量"), QStringLiteral("変化率"), QString(), QStringLiteral("(%)")};
    for (int r = 0; r < TitleRowCount; ++r) {
        grid->GetCell(refCol, r)->Value = refLines[r];
        grid->GetCell(wcaCol, r)->Value = wcaLines[r];
        for (int c = 1; c < cols; ++c)
            grid->GetCell(c, r)->Align = alCenter;
    }

    // The name column's printed width, as the grid will compute it from its "□" count; the text
    // keeps 2 points from either border.
    TPDFContents *canvas = doc->Canvas();
    const TNPColumn *nameColumn = grid->GetColumn(0);
    canvas->SetFont(nameColumn->Font());
    canvas->SetFontSize(nameColumn->FontSize());
    const double nameRoom = canvas->TextWidth(canvas->Encode(QString(NameColumnSquares(size), u'□'))) + 2 - 4;

    for (int i = 0; i < RecCount(); ++i) {
        const DataRec &rec = m_data[i];
        const int r = TitleRowCount + i;
        TNPRow *row = grid->GetRow(r);
        row->SetTLineWrite(false);
        row->SetBLineWrite(true);
        row->SetAlign(alRight);
        TNPCell *name = grid->GetCell(0, r);
        name->Value = rec.Z_Name;
        name->Align = alLeft;
        name->FitText(canvas, nameRoom, MinNameSize);
        for (int v = 0; v < visible.size(); ++v) {
            const int k = slot[v];
            const double value = k < rec.Nutrition.size() ? rec.Nutrition[k] : 0.0;
            const QString mark = k < rec.Marks.size() ? rec.Marks[k] : QString();
            grid->GetCell(1 + v, r)->Value = CellText(*visible[v], value, mark);
        }
        grid->GetCell(refCol, r)->Value = wholeNumber(rec.Ref);
        grid->GetCell(wcaCol, r)->Value = wholeNumber(rec.Wca);
    }
    doc->Print();
    return doc;
}
