#include "ui/dishes/TListRy.h"

#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "dishes/TRyouriFile.h"
#include "dishes/TRyouriFiles.h"
#include "ui/documents/TVTFileView.h"

#include <QHeaderView>

TListRy::TListRy(TRyouriFiles *dishes, QWidget *parent)
    : TBaseFileList(dishes, parent)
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

void TListRy::InitList()
{
    QStringList captions{QStringLiteral("ﾌｧｲﾙ名")};
    QList<int> widths{200};
    QList<bool> right{false};
    // A visible nutrient is 80 wide, or as wide as its name needs.
    const QFontMetrics fm = ListView1->header()->fontMetrics();
    if (const TNutritionPropertys *catalogue = TNutritionPropertys::instance()) {
        for (const NutritionProperty *p : *catalogue) {
            // The unit in the heading: kcal, g, mg and μg columns sit side by side.
            captions.append(p->NameWithUnit());
            widths.append(p->Visible ? qMax(80, fm.horizontalAdvance(captions.last()) + 24) : 0);
            right.append(true);
        }
    }
    captions.append(QStringLiteral("更新日時"));
    widths.append(200);
    right.append(true);
    setListColumns(captions, widths, right);
    // A heading cut by a narrow column still tells its name and unit.
    for (int c = 1; c + 1 < captions.size(); ++c)
        ListView1->headerItem()->setToolTip(c, captions[c]);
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
    fillList(
        rootCode,
        [catalogue](const TVTFile *f) {
            QStringList values;
            const auto *dish = dynamic_cast<const TRyouriFile *>(f);
            if (!catalogue)
                return values;
            for (int c = 0; c < catalogue->Count(); ++c) {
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
