#pragma once

#include "core/NutritionProperty.h"
#include "core/TVSKList.h"

#include <QSqlDatabase>

class VTConnection;

// The nutrient catalogue: which nutrient columns exist, in which order they are shown and computed,
// their names, formats, headings and units, and which the user chose to see. Owns its entries.
// Loaded once at start; a load failure is logged and leaves the entries read so far.
class TNutritionPropertys : public TVSKOwningList<NutritionProperty>
{
public:
    // Loads the table NutritionPropertys whole in its stored order.
    explicit TNutritionPropertys(QSqlDatabase readConnection);
    // An empty catalogue (tests, tools that fill it themselves).
    TNutritionPropertys() = default;

    static TNutritionPropertys *instance();
    static void setInstance(TNutritionPropertys *catalogue);

    bool loaded() const { return m_loaded; }

    // First entry whose FieldName equals name exactly, or nullptr.
    NutritionProperty *NameGet(const QString &name) const;
    // "Head.Col1, Head.Col2, ..." in catalogue order; bare names when head is empty.
    QString SELECTQCode(const QString &head) const;
    int VisibleItem() const { return m_visibles; }
    QStringList fieldNames() const;

    // Stores the Visible flags of the entries into ColName in one transaction.
    // Failure lines: "TConfigForm.Save-TableOpen-Error", "TConfigForm.Save-WriteError".
    bool SaveVisibility(VTConnection &rw) const;

private:
    int m_visibles = 0;
    bool m_loaded = false;
};
