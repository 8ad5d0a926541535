#include "ui/dishes/TListRy.h"

#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "dishes/TRyouriFile.h"
#include "dishes/TRyouriFiles.h"
#include "ui/documents/TVTFileView.h"

#include <QHeaderView>

TListRy::TListRy(TRyouriFiles *dishes, QWidget *parent, FolderPane pane)
    : TBaseFileList(dishes, parent, pane)
    , RyFs(dishes)
{
    setObjectName(QStringLiteral("ListRy"));
    UsingVTFileType = ftCook;
}

void TListRy::SetRyFs(TRyouriFiles *dishes)
{
    RyFs = dishes;
    SetFiles(dishes);
}

TRyouriFiles *TListRy::GetRyFs() const
{
    return RyFs;
}

namespace {

// The columns of the food lists follow the catalogue's names, units and visible flags and the
// heading font alone; measuring every heading costs more than filling the list, so the columns are
// worked out once and again only when one of those changed.
struct NutrientColumns
{
    QString fontKey;
    QStringList names;
    QStringList units;
    QList<bool> visible;
    QStringList captions;
    QStringList toolTips;
    QList<int> widths;
    QList<bool> right;

    bool matches(const TNutritionPropertys *catalogue, const QString &font) const
    {
        const int n = catalogue ? catalogue->Count() : 0;
        if (font != fontKey || n != names.size())
            return false;
        for (int c = 0; c < n; ++c) {
            const NutritionProperty *p = catalogue->Get(c);
            if (p->Visible != visible.at(c) || p->Name != names.at(c) || p->PTanni != units.at(c))
                return false;
        }
        return true;
    }
};

const NutrientColumns &nutrientColumns(const TNutritionPropertys *catalogue, const QFont &font)
{
    static NutrientColumns cols;
    static bool made = false;
    const QString key = font.key();
    if (made && cols.matches(catalogue, key))
        return cols;
    cols = NutrientColumns();
    cols.fontKey = key;
    cols.captions = {QStringLiteral("ﾌｧｲﾙ名")};
    cols.toolTips = {QString()};
    cols.widths = {200};
    cols.right = {false};
    // A visible nutrient is 80 wide, or as wide as its name needs.
    const QFontMetrics fm(font);
    if (catalogue) {
        for (const NutritionProperty *p : *catalogue) {
            cols.names.append(p->Name);
            cols.units.append(p->PTanni);
            cols.visible.append(p->Visible);
            // The unit in the heading: kcal, g, mg and μg columns sit side by side.
            cols.captions.append(p->NameWithUnit());
            // A heading cut by a narrow column still tells its name and unit.
            cols.toolTips.append(cols.captions.last());
            cols.widths.append(p->Visible ? qMax(80, fm.horizontalAdvance(cols.captions.last()) + 24) : 0);
            cols.right.append(true);
        }
    }
    cols.captions.append(QStringLiteral("更新日時"));
    cols.toolTips.append(QString());
    cols.widths.append(200);
    cols.right.append(true);
    made = true;
    return cols;
}

} // namespace

void TListRy::InitList()
{
    const NutrientColumns &cols = nutrientColumns(TNutritionPropertys::instance(), ListView1->header()->font());
    setListColumns(cols.captions, cols.widths, cols.right, cols.toolTips);
}

void TListRy::MakeList(int rootCode)
{
    const TNutritionPropertys *catalogue = TNutritionPropertys::instance();
    // The values of the rows about to be shown, in a few queries rather than one per row.
    if (RyFs) {
        QList<TRyouriFile *> shown;
        const TVTFileList *items = RyFs->Items();
        for (int i = 1; i < items->Count(); ++i)
            if (auto *dish = dynamic_cast<TRyouriFile *>(items->Get(i)); dish && dish->NutrientsPending() && listShows(dish, rootCode))
                shown.append(dish);
        // A failure is logged by the library; the rows then show 0, as a food without lines does.
        (void)RyFs->LoadNutrients(shown);
    }
    // Most nutrients are not shown: their never-shown columns are left empty rather than formatted
    // (formatting is the dearest part of filling a row).
    QList<bool> shownColumns;
    if (catalogue)
        for (int c = 0; c < catalogue->Count(); ++c)
            shownColumns.append(!listColumnHidden(c + 1));
    fillList(
        rootCode,
        [catalogue, shownColumns](const TVTFile *f) {
            QStringList values;
            const auto *dish = dynamic_cast<const TRyouriFile *>(f);
            if (!catalogue)
                return values;
            values.reserve(catalogue->Count());
            for (int c = 0; c < catalogue->Count(); ++c) {
                if (!shownColumns.value(c)) {
                    values.append(QString());
                    continue;
                }
                const NutritionProperty *p = catalogue->Get(c);
                double v = 0;
                if (dish) {
                    // The values are held in catalogue order; the lookup by name is the fallback.
                    const Nutritions *n = dish->Nuts().Get(c);
                    v = (n && n->FieldName == p->FieldName) ? n->Value : dish->Get(p->FieldName);
                }
                values.append(p->formatValue(v));
            }
            return values;
        },
        false);
}
