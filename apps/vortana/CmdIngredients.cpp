// nutrients, groups, foods search|show (its maintenance verbs: CmdZaiEdit.cpp), update

#include "CliCommands.h"
#include "CliContext.h"
#include "CmdZaiEdit.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "ingredients/GroupLists.h"
#include "ingredients/TMasterUpdate.h"
#include "ingredients/TZmstLookup.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// Lists each catalogue property as one row, in the catalogue's iteration order.
int cmdNutrients(CliContext &ctx)
{
    QString err;
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("nutrients takes no arguments"), 2);
    // The session is opened before ctx.catalogue() is read.
    if (!ctx.openSession(&err))
        return cliFail(err);
    const QStringList cols = {QStringLiteral("Col"), QStringLiteral("Name"), QStringLiteral("Format"),
                              QStringLiteral("Digit"), QStringLiteral("Visible"), QStringLiteral("PName1"),
                              QStringLiteral("PName2"), QStringLiteral("PName3"), QStringLiteral("PTanni")};
    QList<QVariantList> rows;
    // Cells follow the order of cols, with FieldName under "Col".
    for (const NutritionProperty *p : *ctx.catalogue())
        rows.append({p->FieldName, p->Name, p->Format, p->Digit, p->Visible, p->PName1, p->PName2, p->PName3, p->PTanni});
    ctx.out.printTable(cols, rows);
    return 0;
}

int cmdGroups(CliContext &ctx)
{
    QString err;
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("groups takes no arguments"), 2);
    if (!ctx.openSession(&err))
        return cliFail(err);
    const QSqlDatabase db = ctx.con()->db();
    // The three group lists are read from the same session database.
    TGunList gun(db);
    TTouList tou(db);
    TZinList zin(db);
    // Arrays hold the food groups, the diabetes exchange groups and the kidney exchange groups,
    // under the keys printed below.
    QJsonArray food, diabetes, kidney;
    for (const GunRecord *r : gun)
        food.append(QJsonObject{{QStringLiteral("dai_cd"), r->dai_cd}, {QStringLiteral("dai_name"), r->dai_name},
                                {QStringLiteral("syou_cd"), r->syou_cd}, {QStringLiteral("syou_name"), r->syou_name}});
    for (const TouRecord *r : tou)
        diabetes.append(QJsonObject{{QStringLiteral("tou_cd"), r->tou_cd}, {QStringLiteral("name"), r->name},
                                    {QStringLiteral("name2"), r->name2}});
    for (const ZinRecord *r : zin)
        kidney.append(QJsonObject{{QStringLiteral("zin_cd"), r->Zin_cd}, {QStringLiteral("name"), r->name},
                                  {QStringLiteral("name2"), r->name2}, {QStringLiteral("name3"), r->name3}});
    // JSON mode prints one object holding all three arrays; text mode falls through to three
    // tables.
    if (ctx.json) {
        ctx.out.printObject(QJsonObject{{QStringLiteral("food"), food}, {QStringLiteral("diabetes"), diabetes},
                                        {QStringLiteral("kidney"), kidney}});
        return 0;
    }
    // As text: three tables, each under a "# name" line.
    fputs("# food\n", stdout);
    ctx.out.printArray(food, {QStringLiteral("dai_cd"), QStringLiteral("dai_name"), QStringLiteral("syou_cd"), QStringLiteral("syou_name")});
    fputs("# diabetes\n", stdout);
    ctx.out.printArray(diabetes, {QStringLiteral("tou_cd"), QStringLiteral("name"), QStringLiteral("name2")});
    fputs("# kidney\n", stdout);
    ctx.out.printArray(kidney, {QStringLiteral("zin_cd"), QStringLiteral("name"), QStringLiteral("name2"), QStringLiteral("name3")});
    return 0;
}

int foodsSearch(CliContext &ctx, const QString &text)
{
    QString err;
    const QList<TZmstLookup::Hit> hits = TZmstLookup::Search(ctx.con()->db(), text, &err);
    // Failure is detected by a non-empty err rather than by empty hits, so a search with no
    // matches prints an empty table.
    if (!err.isEmpty())
        return cliFail(err);
    QList<QVariantList> rows;
    for (const TZmstLookup::Hit &h : hits)
        rows.append({h.Code, h.PecNo, h.Name});
    ctx.out.printTable({QStringLiteral("Code"), QStringLiteral("PecNo"), QStringLiteral("Name")}, rows);
    return 0;
}

int foodsShow(CliContext &ctx, const QString &code)
{
    const QSqlDatabase db = ctx.con()->db();
    // A PecNo of 0 means the code matched no food.
    const int pecNo = TZmstLookup::PecNoOfCode(db, code);
    if (pecNo == 0)
        return cliFail(QStringLiteral("no food %1").arg(code));
    QSqlQuery q(db);
    // SELECTQCode appends the catalogue's columns after the nine fixed ones. Nutrient i is read at
    // index head.size()+i, so head must list the fixed columns in this query's order: the first
    // nutrient is at index 9.
    q.prepare(QStringLiteral("SELECT Code, PecNo, Name, D_S, syou_cd, tou_cd, zin_cd, Ref, Wca, %1 FROM Zmst WHERE PecNo = ?")
                  .arg(ctx.catalogue()->SELECTQCode(QString())));
    q.addBindValue(pecNo);
    if (!q.exec() || !q.next())
        return cliFail(QStringLiteral("no food %1").arg(code));
    QJsonObject o;
    const QStringList head = {QStringLiteral("Code"), QStringLiteral("PecNo"), QStringLiteral("Name"), QStringLiteral("D_S"),
                              QStringLiteral("syou_cd"), QStringLiteral("tou_cd"), QStringLiteral("zin_cd"),
                              QStringLiteral("Ref"), QStringLiteral("Wca")};
    for (int i = 0; i < head.size(); ++i)
        o.insert(head[i], CliOutput::toJson(q.value(i)));
    QJsonObject nutrients;
    for (int i = 0; i < ctx.catalogue()->Count(); ++i)
        nutrients.insert(ctx.catalogue()->Get(i)->FieldName, q.value(int(head.size()) + i).toDouble());
    o.insert(QStringLiteral("nutrients"), nutrients);
    QJsonObject marks;
    QSqlQuery m(db);
    m.prepare(QStringLiteral("SELECT Col, Mark FROM ZmstMark WHERE PecNo = ?"));
    m.addBindValue(pecNo);
    // Marks and units are optional. A failing query leaves an empty object or array instead of
    // failing the command.
    if (m.exec())
        while (m.next())
            marks.insert(m.value(0).toString(), m.value(1).toString());
    o.insert(QStringLiteral("marks"), marks);
    QJsonArray units;
    QSqlQuery u(db);
    // Units are listed by jun, then by tan_cd.
    u.prepare(QStringLiteral("SELECT tan_cd, tan, jun, jyuuryou FROM tan_m WHERE PecNo = ? ORDER BY jun, tan_cd"));
    u.addBindValue(pecNo);
    if (u.exec())
        while (u.next())
            units.append(QJsonObject{{QStringLiteral("tan_cd"), u.value(0).toInt()}, {QStringLiteral("tan"), u.value(1).toString()},
                                     {QStringLiteral("jun"), u.value(2).toInt()}, {QStringLiteral("jyuuryou"), u.value(3).toDouble()}});
    o.insert(QStringLiteral("units"), units);
    ctx.out.printObject(o, head + QStringList{QStringLiteral("nutrients"), QStringLiteral("marks"), QStringLiteral("units")});
    return 0;
}

int cmdFoods(CliContext &ctx)
{
    // Maintenance verbs are checked first, because they take argument counts other than the two
    // required below.
    if (!ctx.args.isEmpty() && isFoodsMaintenance(ctx.args[0]))
        return runFoodsMaintenance(ctx);
    // Only "search" and "show" with exactly one operand get through.
    if (ctx.args.size() != 2 || (ctx.args[0] != QStringLiteral("search") && ctx.args[0] != QStringLiteral("show")))
        return cliFail(QStringLiteral("usage: foods search TEXT | foods show CODE"), 2);
    QString err;
    if (!ctx.openSession(&err))
        return cliFail(err);
    return ctx.args[0] == QStringLiteral("search") ? foodsSearch(ctx, ctx.args[1]) : foodsShow(ctx, ctx.args[1]);
}

int cmdUpdate(CliContext &ctx)
{
    if (ctx.args.size() != 1)
        return cliFail(QStringLiteral("usage: update DIR"), 2);
    // A relative folder is resolved against the working directory. It is checked to be a folder
    // before any session is opened.
    const QString dir = QDir(ctx.args[0]).absolutePath();
    if (!QFileInfo(dir).isDir())
        return cliFail(QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(dir)));
    QString err;
    if (!ctx.openSession(&err))
        return cliFail(err);
    // DeliverAndRun reports success, an error text and the counts printed below.
    const TMasterUpdate::Result r = TMasterUpdate::DeliverAndRun(*ctx.con(), dir);
    if (!r.ok)
        return cliFail(QStringLiteral("the update was not applied: %1").arg(r.error));
    // The total of foods is printed first, then the added foods and added units.
    ctx.out.printObject(QJsonObject{{QStringLiteral("added_foods"), r.addedFoods},
                                    {QStringLiteral("added_units"), r.addedUnits},
                                    {QStringLiteral("foods"), r.foods}},
                        {QStringLiteral("foods"), QStringLiteral("added_foods"), QStringLiteral("added_units")});
    return 0;
}

// Built during static initialization of this translation unit. It registers four commands, each
// with its usage text and handler.
const CliRegistrar registrar{
    {QStringLiteral("nutrients"), QStringLiteral("nutrients                 the nutrient catalogue in order"), cmdNutrients},
    {QStringLiteral("groups"), QStringLiteral("groups                    food groups, diabetes and kidney exchange groups"), cmdGroups},
    {QStringLiteral("foods"), QStringLiteral("foods search TEXT | show CODE | new | edit CODE | units CODE | unit-add CODE NAME GRAMS | unit-delete CODE TAN_CD | reset CODE | delete CODE... | recalc   the ingredient master"), cmdFoods},
    {QStringLiteral("update"), QStringLiteral("update DIR                apply the standard tables of an update folder"), cmdUpdate},
};

} // namespace
