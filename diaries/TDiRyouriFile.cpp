/*
 * Binds a menu dish to one day menu of a diary. The dish's rows, its edit marking, its window
 * caption and its clipboard record each add the diary's code next to the day's menu code. rows()
 * gives the work-row access keyed on Diary and Ko. markEdited() passes on to the day's PreSave.
 * SendData() packs SQL tails that select the dish's own columns and ingredient lines by diary, day
 * and dish code. With no day bound, the diary code is 0.
 */
#include "diaries/TDiRyouriFile.h"

#include "diaries/TDiKoFile.h"
#include "documents/ClipRecord.h"
#include "documents/VTSqlName.h"

TDiRyouriFile::TDiRyouriFile(const TFileInfo &info, TDiKoFile *day)
    : TKoRyouriFile(info, day)
    , m_day(day)
{
}

int TDiRyouriFile::diaryCode() const
{
    // Without a day the diary code is 0, so the row filters and clipboard tails then select Diary
    // = 0.
    return m_day ? m_day->DiaryCode() : 0;
}

TKoDishRows TDiRyouriFile::rows() const
{
    // Rows are filtered on two columns, Diary with the day's diary code and Ko with this dish's
    // menu code; the names and values are matched by position.
    return TKoDishRows(connection(), DataTbl, DataTbl_s, {QStringLiteral("Diary"), QStringLiteral("Ko")}, {diaryCode(), menuCode()});
}

void TDiRyouriFile::markEdited()
{
    if (m_day)
        m_day->PreSave();
}

QString TDiRyouriFile::EditWindowCaption() const
{
    const QString owner = m_day ? m_day->EditWindowCaption() : QStringLiteral("献立");
    // Example: a day captioned X and a dish named 汁 give "X > 汁"; an unnamed dish shows 新規料理 after
    // the owner instead.
    return owner + QStringLiteral(" > ") + (Name.isEmpty() ? QStringLiteral("新規料理") : Name);
}

std::unique_ptr<ClipRecord> TDiRyouriFile::SendData() const
{
    // Folder-like entries, and table names that are not plain, give no record, because both names
    // go straight into the SQL text below.
    if (isFolderLike() || !VTSqlName::allPlain({DataTbl, DataTbl_s}))
        return nullptr;
    const QString &W = DataTbl;
    const QString &S = DataTbl_s;
    const QString d = QString::number(diaryCode());
    const QString k = QString::number(menuCode());
    const QString c = QString::number(Code);
    auto rec = std::make_unique<ClipRecord>();
    rec->Code1 = Code;
    rec->Code2 = menuCode();
    rec->Code4 = diaryCode();
    rec->FolderCode = 0;
    // Info selects the dish's own row by Diary, Ko and Code; Data below selects its ingredient
    // lines, whose dish column is Ry, with the same diary and day codes.
    rec->Info = QStringLiteral(" %1.Name,%1.Ninzu,%1.Rymemo FROM %1 WHERE (((%1.Diary)=%2) AND ((%1.Ko)=%3) AND ((%1.Code)=%4));")
                    .arg(W, d, k, c);
    rec->Data = QStringLiteral(" %1.Z_Code,%1.PecNo,%1.sort_no, %1.Syoumi,%1.Junbi,%1.Tanni FROM %1 "
                               "WHERE (((%1.Diary)=%2) AND ((%1.Ko)=%3) AND ((%1.Ry)=%4));")
                    .arg(S, d, k, c);
    rec->VTFile = const_cast<TDiRyouriFile *>(this);
    rec->PastEnd = false;
    rec->FileType = FType;
    return rec;
}
