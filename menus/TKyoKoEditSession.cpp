/*
 * Drives the editing of one set menu. Open loads its work rows and the foods collection. The move,
 * scaling and save operations change them and set the unsaved mark. Close drops the collection
 * before closing the set menu. Open, the moves, Save and FillCalcTable clear m_lastError first and
 * leave a message there on failure. Totals only sums values already held by the foods.
 */
#include "menus/TKyoKoEditSession.h"

#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "menus/TKyoKoEditRules.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoRyouriFile.h"
#include "menus/TKyoKo_RyouriFiles.h"

TKyoKoEditSession::TKyoKoEditSession(TKyoKoFile *setMenu)
    : m_set(setMenu)
{
}

TKyoKoEditSession::~TKyoKoEditSession()
{
    // Destruction closes without discarding, so the set menu's own unsaved mark is left as it is.
    if (m_open)
        Close(false);
}

bool TKyoKoEditSession::Open()
{
    m_lastError.clear();
    if (!m_set) {
        m_lastError = QStringLiteral("no set menu");
        return false;
    }
    // A set menu already marked as being edited is refused before OpenWorks, so its work rows are
    // not replaced under another editor.
    if (m_set->Editing()) {
        m_lastError = QStringLiteral("%1 is open in another editor").arg(m_set->FileName());
        return false;
    }
    if (!m_set->OpenWorks(nullptr)) {
        m_lastError = m_set->lastError();
        return false;
    }
    m_foods = m_set->GetRyourifiles();
    // OpenWorks has already marked the set menu open, so a failure here closes it again and
    // nothing stays open.
    if (!m_foods) {
        m_lastError = m_set->lastError();
        m_set->Close();
        return false;
    }
    m_open = true;
    m_edit = false;
    return true;
}

void TKyoKoEditSession::Attach(QObject *form)
{
    if (m_set && m_open)
        m_set->EditForm = form;
}

void TKyoKoEditSession::Close(bool discard)
{
    if (!m_open)
        return;
    // Clearing m_open first makes a second Close, or the destructor after Close, return at once.
    m_open = false;
    if (discard) {
        m_edit = false;
        if (m_set)
            m_set->pEdited = false;
    }
    // The collection refers to the set menu and must not outlive it, so it is released before the
    // set menu closes.
    m_foods.reset();
    if (m_set)
        m_set->Close();
}

QList<TKyoKoRyouriFile *> TKyoKoEditSession::FoodList() const
{
    return m_foods ? m_foods->Foods() : QList<TKyoKoRyouriFile *>();
}

QList<TKyoKoRyouriFile *> TKyoKoEditSession::OpenFoods() const
{
    QList<TKyoKoRyouriFile *> out;
    for (TKyoKoRyouriFile *f : FoodList())
        if (f->Editing())
            out.append(f);
    return out;
}

bool TKyoKoEditSession::Edited() const
{
    return m_edit || (m_set && m_set->pEdited);
}

QList<TKyoKoEditSession::Total> TKyoKoEditSession::Totals(const QList<const TRyouriFile *> &foods,
                                                          const TNutritionPropertys &catalogue)
{
    QList<Total> out;
    for (int c = 0; c < catalogue.Count(); ++c) {
        const NutritionProperty *p = catalogue.Get(c);
        // Hidden entries give no row, so the result can be shorter than the catalogue. With no
        // foods, each visible entry gets a row with value 0.
        if (!p->Visible)
            continue;
        Total t;
        t.field = p->FieldName;
        t.name = p->Name;
        for (const TRyouriFile *f : foods) {
            // The values are held in catalogue order; the lookup by name is the fallback.
            const Nutritions *n = f->Nuts().Get(c);
            t.value += (n && n->FieldName == p->FieldName) ? n->Value : f->Get(p->FieldName);
        }
        t.text = p->formatValue(t.value);
        out.append(t);
    }
    return out;
}

QList<TKyoKoEditSession::Total> TKyoKoEditSession::Totals(const TNutritionPropertys &catalogue) const
{
    QList<const TRyouriFile *> foods;
    for (const TKyoKoRyouriFile *f : FoodList())
        foods.append(f);
    return Totals(foods, catalogue);
}

bool TKyoKoEditSession::move(TVTFile *food, bool up)
{
    m_lastError.clear();
    if (!m_foods || !food)
        return false;
    const bool moved = up ? m_foods->SortNoUp(food) : m_foods->SortNoDown(food);
    if (moved)
        m_edit = true;
    else
        m_lastError = m_foods->lastError();
    return moved;
}

bool TKyoKoEditSession::MoveUp(TVTFile *food)
{
    return move(food, true);
}

bool TKyoKoEditSession::MoveDown(TVTFile *food)
{
    return move(food, false);
}

TKyoKoEditSession::BatchResult TKyoKoEditSession::BatchChangeTheQuantity(const QList<TVTFile *> &foods, int percent)
{
    BatchResult r;
    // The percent goes through the same rule as typed text: 150 becomes 120 and 10 becomes 30. The
    // result can be ignored because the text of an int always parses.
    int p = percent;
    (void)TKyoKoEditRules::ClampQuantity(QString::number(percent), &p, nullptr);
    for (TVTFile *doc : foods) {
        auto *food = dynamic_cast<TKyoKoRyouriFile *>(doc);
        // Documents that are not set-menu foods are skipped without a message and are not counted.
        if (!food || food->FileType() != ftKyoCook)
            continue;
        // A food open in its own editor is reported as refused, not as failed, and is not scaled.
        if (food->Editing()) {
            r.refused.append(food->FileName() + QStringLiteral("は編集中のため、分量の変更が出来ませんでした。"));
            continue;
        }
        if (food->ChangeTheQuantity(p)) {
            ++r.changed;
            // One success is enough to mark the session edited, even when later foods fail.
            m_edit = true;
        } else {
            r.failed.append(food->FileName() + QStringLiteral(": ") + food->lastError());
        }
    }
    return r;
}

bool TKyoKoEditSession::Save(const QString &name)
{
    m_lastError.clear();
    if (!m_set || name.isEmpty()) {
        m_lastError = QStringLiteral("no name");
        return false;
    }
    // The new name is set before Save runs. On failure the previous name is put back, and m_edit
    // stays as it was.
    const QString before = m_set->FileName();
    m_set->AssignName(name);
    if (!m_set->Save()) {
        m_lastError = m_set->lastError();
        m_set->AssignName(before);
        return false;
    }
    m_edit = false;
    return true;
}

bool TKyoKoEditSession::FillCalcTable()
{
    m_lastError.clear();
    if (!m_set || !m_set->InsertCalcTable()) {
        m_lastError = m_set ? m_set->lastError() : QStringLiteral("no set menu");
        return false;
    }
    return true;
}

QString TKyoKoEditSession::titleName() const
{
    const QString name = m_set ? m_set->FileName() : QString();
    return name.isEmpty() ? QStringLiteral("新規セットメニュー") : name;
}

TCalcFlags TKyoKoEditSession::CalcFlags() const
{
    TCalcFlags f;
    // Without a set menu, the type falls back to the set-menu type and the code to 0. DCode and
    // RCode are always 0 here.
    f.FileType = m_set ? int(m_set->FileType()) : int(ftKyoMenu);
    f.DCode = 0;
    f.KCode = m_set ? m_set->FileCode() : 0;
    f.RCode = 0;
    f.Title1 = titleName();
    return f;
}

TCalcFlags TKyoKoEditSession::ReportFlags() const
{
    // The report flags start from the calculation flags and then replace the titles. Title2 and
    // Title3 are a single space rather than empty.
    TCalcFlags f = CalcFlags();
    f.MainTitle = QStringLiteral("セットメニュー明細表");
    f.Title1 = QStringLiteral("ファイル名: ") + titleName();
    f.Title2 = QStringLiteral(" ");
    f.Title3 = QStringLiteral(" ");
    return f;
}
