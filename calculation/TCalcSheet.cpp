/*
 * Turns the report tables into the texts of the calculation window, formatting each figure with
 * TCalc so that the grid and its clipboard copy show the same digits as the printed reports.
 * Groups lays out a whole food-group table. Exchange lays out one day of an exchange table, with
 * the unit columns before the nutrient columns, the same order its day totals are stored in.
 */
#include "calculation/TCalcSheet.h"

#include "calculation/ExchangeReportLayout.h"
#include "calculation/TCalc.h"
#include "calculation/TExchangePrint.h"
#include "calculation/TGunPrint.h"
#include "core/TNutritionPropertys.h"

QString TCalcSheet::ClipboardText(int firstColumn) const
{
    QString text;
    for (const QStringList &row : Cells) {
        // A negative firstColumn counts as 0. A row shorter than firstColumn adds only its CR LF,
        // and an empty sheet gives an empty string.
        for (int c = qMax(0, firstColumn); c < row.size(); ++c) {
            text += row.at(c);
            text += u'\t';
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

TCalcSheet TCalcSheet::Groups(const TGunPrint &table, const TNutritionPropertys &catalogue)
{
    // These are catalogue indices of the visible entries. The same index picks the figure out of
    // both a group's Nutrition and SumRec, so with entries 0, 2 and 4 visible, the columns after
    // the net weight show values 0, 2 and 4.
    QList<int> entries;
    for (int i = 0; i < catalogue.Count(); ++i)
        if (catalogue.Get(i)->Visible)
            entries.append(i);

    TCalcSheet s;
    QStringList h0 = {QStringLiteral("食品群"), QStringLiteral("詳細"), QStringLiteral("正味量")};
    QStringList h1 = {QString(), QString(), QStringLiteral("(g)")};
    for (int i : std::as_const(entries)) {
        h0.append(catalogue.Get(i)->Name);
        h1.append(catalogue.Get(i)->PTanni);
    }
    s.Cells = {h0, h1};
    s.Numeric = {false, false};
    for (int c = 2; c < h0.size(); ++c)
        s.Numeric.append(true);

    // A value list shorter than the catalogue yields 0 for the missing entries, shown in that
    // entry's format.
    auto figures = [&](QStringList &row, double net, const QList<double> &values) {
        row.append(TCalc::formatText(2, net));
        for (int i : std::as_const(entries))
            row.append(TCalc::formatText(catalogue.Get(i), values.value(i)));
    };
    for (const GunDataRec &rec : table.GunData()) {
        QStringList row = {rec.Dai_Name, rec.Syou_Name};
        figures(row, rec.Syoumi, rec.Nutrition);
        s.Cells.append(row);
    }
    QStringList total = {QString(), QStringLiteral("合計")};
    figures(total, table.SumRec().value(table.NetSlot()), table.SumRec());
    s.Cells.append(total);
    return s;
}

TCalcSheet TCalcSheet::Exchange(const TExchangePrint &table, int day, const QString &dishCaption)
{
    TCalcSheet s;
    QStringList h0 = {QStringLiteral("食事"), dishCaption, QStringLiteral("材料名"), QStringLiteral("正味量")};
    QStringList h1 = {QString(), QString(), QString(), QStringLiteral("(g)")};
    for (const ExchangeHeading &h : table.Headings()) {
        h0.append(h.Name);
        h1.append(h.SubName);
    }
    for (int i = 0; i < table.ValueCount(); ++i) {
        const ExchangeValueColumn &v = table.ValueColumns().at(i);
        const NutritionProperty *e = table.ValueEntry(i);
        // The heading is the layout's caption if it has one, else the catalogue name, else the raw
        // entry name when the catalogue does not know the entry.
        h0.append(!v.Caption.isEmpty() ? v.Caption : e ? e->Name : v.Entry);
        h1.append(e ? e->PTanni : QString());
    }
    s.Cells = {h0, h1};
    s.Numeric = {false, false, false};
    for (int c = 3; c < h0.size(); ++c)
        s.Numeric.append(true);
    if (day < 0 || day >= table.DaysCnt())
        return s;

    const ExchangeDay &d = table.Data().at(day);
    for (const ExchangeRec &rec : d.Data) {
        QStringList row = {rec.MealName, rec.RName, rec.Name, TCalc::formatText(2, rec.Syoumi)};
        for (int i = 0; i < table.UnitCount(); ++i)
            row.append(ExchangeReportLayout::UnitText(rec.Units.value(i)));
        for (int i = 0; i < table.ValueCount(); ++i)
            row.append(TCalc::formatText(table.ValueEntry(i), rec.Values.value(i)));
        s.Cells.append(row);
    }
    QStringList total = {QString(), QString(), QStringLiteral("合計"), TCalc::formatText(2, d.SumRec.value(table.NetSlot()))};
    // SumRec holds the unit totals first and the nutrient totals after them, the order in which
    // TExchangePrint adds them, so one running slot walks both lists. Unit totals go through
    // formatText rather than UnitText, so a total of 0.0 is still shown.
    int slot = 0;
    for (int i = 0; i < table.UnitCount(); ++i)
        total.append(TCalc::formatText(1, d.SumRec.value(slot++)));
    for (int i = 0; i < table.ValueCount(); ++i)
        total.append(TCalc::formatText(table.ValueEntry(i), d.SumRec.value(slot++)));
    s.Cells.append(total);
    return s;
}
