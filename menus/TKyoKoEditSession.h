#pragma once

#include "calculation/TCalcFlags.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class TKyoKoFile;
class TKyoKoRyouriFile;
class TKyoKo_RyouriFiles;
class TNutritionPropertys;
class TRyouriFile;
class TVTFile;

// The editing of one set menu, as its editor window drives it: the set menu's work rows loaded and
// the set menu marked open, the collection of its foods, their totals, their order, scaling, the
// unsaved-changes mark, saving under a name and closing. No widgets: the window shows what this
// returns and the messages it leaves.
//
// The set menu is not owned and must outlive the session; the foods collection is owned. Operations
// return false with lastError() on failure.
class TKyoKoEditSession
{
public:
    explicit TKyoKoEditSession(TKyoKoFile *setMenu);
    ~TKyoKoEditSession();
    TKyoKoEditSession(const TKyoKoEditSession &) = delete;
    TKyoKoEditSession &operator=(const TKyoKoEditSession &) = delete;

    // Replaces the work rows with the stored set menu, marks it open and reads its foods. On failure
    // nothing is open and the set menu is not marked open, so that no later save can store empty or
    // stale work rows over it.
    [[nodiscard]] bool Open();
    // The editor window that shows the set menu (the set menu's edit form).
    void Attach(QObject *form);
    // Leaves the set menu: it is no longer open. With discard the unsaved changes are dropped (the
    // next opening reads the stored set menu again).
    void Close(bool discard);
    // The set menu is being destroyed (its library going): it is let go unread. The foods stay until
    // Close, which then neither reads nor marks the set menu.
    void SetMenuDestroyed() { m_set = nullptr; }
    bool IsOpen() const { return m_open; }

    TKyoKoFile *SetMenu() const { return m_set; }
    TKyoKo_RyouriFiles *Foods() const { return m_foods.get(); }
    // The set menu's foods in their order.
    QList<TKyoKoRyouriFile *> FoodList() const;
    // The foods that are open in a food editor.
    QList<TKyoKoRyouriFile *> OpenFoods() const;

    // Unsaved changes: set by every change of the work rows (the set menu's mark) and by MarkEdited.
    bool Edited() const;
    void MarkEdited() { m_edit = true; }

    struct Total
    {
        QString field;
        QString name;
        double value = 0;
        QString text; // in the catalogue entry's format
    };
    // One row per visible catalogue entry: the sum of that nutrient over the foods given.
    static QList<Total> Totals(const QList<const TRyouriFile *> &foods, const TNutritionPropertys &catalogue);
    // The same over every food of the set menu.
    QList<Total> Totals(const TNutritionPropertys &catalogue) const;

    // Moves the food one place up or down; false when nothing moved (the first cannot go up, the last
    // not down) or the move failed (lastError() then says why).
    [[nodiscard]] bool MoveUp(TVTFile *food);
    [[nodiscard]] bool MoveDown(TVTFile *food);

    struct BatchResult
    {
        int changed = 0;
        // For the user, one per food left unchanged because it is open in an editor.
        QStringList refused;
        // For the user, one per food whose amounts could not be written.
        QStringList failed;
    };
    // Scales each of the foods, in the order given, to percent % (brought into 30..120 first).
    BatchResult BatchChangeTheQuantity(const QList<TVTFile *> &foods, int percent);

    // Saves the set menu under name (work rows copied back). On failure the set menu keeps its old
    // name and the unsaved mark.
    [[nodiscard]] bool Save(const QString &name);

    // Fills the calculation table from the work rows (unsaved changes included).
    [[nodiscard]] bool FillCalcTable();
    // What the calculation window and the two reports receive.
    TCalcFlags CalcFlags() const;
    TCalcFlags ReportFlags() const;

    QString lastError() const { return m_lastError; }

private:
    bool move(TVTFile *food, bool up);
    QString titleName() const;

    TKyoKoFile *m_set;
    std::unique_ptr<TKyoKo_RyouriFiles> m_foods;
    bool m_open = false;
    bool m_edit = false;
    QString m_lastError;
};
