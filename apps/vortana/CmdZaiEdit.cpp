// foods new|edit|units|unit-add|unit-delete|reset|delete|recalc

#include "CmdZaiEdit.h"

#include "CliContext.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "ingredients/TTanUnits.h"
#include "ingredients/TZaiReculc.h"
#include "ingredients/TZaiStore.h"
#include "ingredients/TZmstLookup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// Implements the foods maintenance verbs. runFoodsMaintenance removes the verb from ctx.args,
// checks the operand count against the verb (printing kUsage with status 2 otherwise), opens a
// session and dispatches. Verbs that take a CODE first turn it into a PecNo through foodOf, where
// 0 means no such food. new and edit fill a TZaiFood through applyOptions and store it through
// save, which checks the three group codes first. unit-delete and reset load the stored record,
// change it and store it through TZaiStore::Save too, while unit-add, delete and recalc each use
// their own store call.
const QString kUsage = QStringLiteral(
    "usage: foods new --number N --name NAME --group SYOU_CD --diabetes TOU_CD --kidney ZIN_CD --class animal|plant "
    "[--ref R] [--wca W] [--value COLUMN=VALUE]... | foods edit CODE [the same options] | foods units CODE | "
    "foods unit-add CODE NAME GRAMS | foods unit-delete CODE TAN_CD | foods reset CODE | foods delete CODE... | "
    "foods recalc");

// Trims and parses; a value that is not finite is refused as well, so no infinity or NaN reaches
// the record, and *value is left unchanged on failure.
bool parseNumber(const QString &text, double *value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Trims and parses as an int; *value is left unchanged on failure.
bool parseWhole(const QString &text, int *value)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    *value = v;
    return true;
}

// Callers treat 0 as an unknown code.
int foodOf(CliContext &ctx, const QString &code)
{
    return TZmstLookup::PecNoOfCode(ctx.con()->db(), code);
}

// Takes the options of new and edit into the record; false (message printed) on a bad option.
int applyOptions(CliContext &ctx, TZaiFood *rec, bool creating, bool *ok)
{
    *ok = false;
    // An absent option yields an empty problem and leaves *into as it was. A problem comes back as
    // text so that the loop below can report it.
    auto takeWhole = [&](const QString &name, int *into) -> QString {
        const QString v = ctx.takeOption(name);
        if (v.isNull())
            return QString();
        int n = 0;
        if (!parseWhole(v, &n))
            return QStringLiteral("%1: \"%2\" is not a whole number").arg(name, v);
        *into = n;
        return QString();
    };
    auto takeDouble = [&](const QString &name, double *into) -> QString {
        const QString v = ctx.takeOption(name);
        if (v.isNull())
            return QString();
        double n = 0;
        if (!parseNumber(v, &n))
            return QStringLiteral("%1: \"%2\" is not a number").arg(name, v);
        *into = n;
        return QString();
    };
    // Whatever the take calls leave in ctx.args is refused as unexpected further down.
    const QString number = ctx.takeOption(QStringLiteral("--number"));
    if (!number.isNull()) {
        // "123" or "00042" pass; "123456", "12a" or an empty value fail with status 2.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        if (!digits.match(number).hasMatch())
            return cliFail(QStringLiteral("--number: \"%1\" is not a food number of up to five digits").arg(number), 2);
        rec->Code = TZaiStore::CodeText(number);
    }
    const QString name = ctx.takeOption(QStringLiteral("--name"));
    if (!name.isNull())
        rec->Name = name;
    const QString cls = ctx.takeOption(QStringLiteral("--class"));
    // D_S becomes 1 for animal and 2 for plant; when the option is absent an edit keeps the loaded
    // value, while new fails.
    if (cls == QStringLiteral("animal"))
        rec->D_S = 1;
    else if (cls == QStringLiteral("plant"))
        rec->D_S = 2;
    else if (!cls.isNull())
        return cliFail(QStringLiteral("--class: \"%1\" is neither animal nor plant").arg(cls), 2);
    else if (creating)
        return cliFail(QStringLiteral("--class is missing"), 2);
    // All five takes run while the list is built, before any problem is looked at, so every valid
    // one is already written into rec. The first problem in the order group, diabetes, kidney,
    // ref, wca is the one reported.
    for (const QString &problem : {takeWhole(QStringLiteral("--group"), &rec->syou_cd), takeWhole(QStringLiteral("--diabetes"), &rec->tou_cd),
                                   takeWhole(QStringLiteral("--kidney"), &rec->zin_cd), takeDouble(QStringLiteral("--ref"), &rec->Ref),
                                   takeDouble(QStringLiteral("--wca"), &rec->Wca)})
        if (!problem.isEmpty())
            return cliFail(problem, 2);
    const QStringList values = ctx.takeOptions(QStringLiteral("--value"));
    for (const QString &v : values) {
        // "COL=12.5" gives column COL and value 12.5. Without '=' the whole text is the column, so
        // an unknown name fails as an unknown column and a known one as not COLUMN=NUMBER.
        const qsizetype eq = v.indexOf(u'=');
        const QString col = eq < 0 ? v : v.left(eq);
        // The column must be known both to NutrientColumns and to the catalogue.
        if (!NutrientColumns::isKnown(col) || !ctx.catalogue()->NameGet(col))
            return cliFail(QStringLiteral("--value: unknown nutrient column \"%1\"").arg(col), 2);
        double n = 0;
        if (eq < 0 || !parseNumber(v.mid(eq + 1), &n))
            return cliFail(QStringLiteral("--value: \"%1\" is not COLUMN=NUMBER").arg(v), 2);
        // insert replaces an earlier value for the same column, so the last --value given wins.
        rec->Values.insert(col, n);
    }
    if (!ctx.args.isEmpty())
        return cliFail(QStringLiteral("unexpected argument \"%1\"").arg(ctx.args.first()), 2);
    // On new, a group code of 0 counts as missing; on edit the loaded values stand. On any failure
    // the status from cliFail is returned with *ok still false, and callers pass it on.
    if (creating && (rec->syou_cd == 0 || rec->tou_cd == 0 || rec->zin_cd == 0 || rec->Code.isEmpty() || rec->Name.isEmpty()))
        return cliFail(QStringLiteral("--number, --name, --group, --diabetes and --kidney are required"), 2);
    *ok = true;
    return 0;
}

// Stores rec and prints its identity. The three group checks run first, in the order group,
// diabetes, kidney, and each failure returns before Save.
int save(CliContext &ctx, TZaiFood &rec)
{
    // Checked before storing so that each refusal names the option.
    if (!TZaiStore::GroupExists(ctx.con()->db(), TZaiStore::grFood, rec.syou_cd))
        return cliFail(QStringLiteral("--group: no food group %1").arg(rec.syou_cd));
    if (!TZaiStore::GroupExists(ctx.con()->db(), TZaiStore::grDiabetes, rec.tou_cd))
        return cliFail(QStringLiteral("--diabetes: no diabetes exchange group %1").arg(rec.tou_cd));
    if (!TZaiStore::GroupExists(ctx.con()->db(), TZaiStore::grKidney, rec.zin_cd))
        return cliFail(QStringLiteral("--kidney: no kidney exchange group %1").arg(rec.zin_cd));
    TZaiStore::SaveResult result;
    QString err;
    TVortana *app = ctx.app();
    // Save is handed a function that draws a new number from the app. Carriage returns in its
    // error become spaces so that the message stays on one line.
    if (!TZaiStore::Save(*ctx.con(), *ctx.catalogue(), &rec, [app]() { return app->NewPecNo(); }, &result, &err))
        return cliFail(err.replace(u'\r', u' '));
    // PecNo and Code are printed as they stand after Save, with whether any ratios changed.
    ctx.out.printObject(QJsonObject{{QStringLiteral("PecNo"), rec.PecNo}, {QStringLiteral("Code"), rec.Code},
                                    {QStringLiteral("changed_ratios"), result.ratiosChanged}},
                        {QStringLiteral("PecNo"), QStringLiteral("Code"), QStringLiteral("changed_ratios")});
    return 0;
}

int foodsNew(CliContext &ctx)
{
    TZaiFood rec;
    bool ok = false;
    if (const int code = applyOptions(ctx, &rec, true, &ok); !ok)
        return code;
    // A new food starts from the default units derived from its code.
    rec.Units = TZaiFood::DefaultUnits(rec.Code);
    return save(ctx, rec);
}

int foodsEdit(CliContext &ctx, const QString &code)
{
    // The stored record is loaded first, so any option not given keeps its value.
    const int pecNo = foodOf(ctx, code);
    if (pecNo == 0)
        return cliFail(QStringLiteral("no food %1").arg(code));
    TZaiFood rec;
    QString err;
    if (!TZaiStore::Load(ctx.con()->db(), *ctx.catalogue(), pecNo, &rec, &err))
        return cliFail(err);
    bool ok = false;
    if (const int c = applyOptions(ctx, &rec, false, &ok); !ok)
        return c;
    return save(ctx, rec);
}

int foodsUnits(CliContext &ctx, const QString &code)
{
    const int pecNo = foodOf(ctx, code);
    if (pecNo == 0)
        return cliFail(QStringLiteral("no food %1").arg(code));
    QList<TTaniRec> units;
    QString err;
    if (!TTanUnits::Units(ctx.con()->db(), pecNo, &units, &err))
        return cliFail(err);
    QList<QVariantList> rows;
    for (const TTaniRec &u : units)
        rows.append({u.cd, u.tan, u.jun, u.jyuuryou});
    ctx.out.printTable({QStringLiteral("tan_cd"), QStringLiteral("tan"), QStringLiteral("jun"), QStringLiteral("jyuuryou")}, rows);
    return 0;
}

int foodsUnitAdd(CliContext &ctx, const QString &code, const QString &name, const QString &grams)
{
    const int pecNo = foodOf(ctx, code);
    if (pecNo == 0)
        return cliFail(QStringLiteral("no food %1").arg(code));
    TTaniRec rec;
    rec.PecNo = pecNo;
    rec.tan = name;
    QString err;
    // Name and grams are validated together before the grams are converted; any result other than
    // tfNone fails with the message Check wrote.
    if (TTanUnits::Check(name, grams, &err) != TTanUnits::tfNone)
        return cliFail(err);
    rec.jyuuryou = TTanUnits::WeightOf(grams);
    if (!TTanUnits::AddUnit(*ctx.con(), &rec, &err))
        return cliFail(err);
    // Prints the cd and jun held by rec after AddUnit.
    ctx.out.printObject(QJsonObject{{QStringLiteral("tan_cd"), rec.cd}, {QStringLiteral("jun"), rec.jun}},
                        {QStringLiteral("tan_cd"), QStringLiteral("jun")});
    return 0;
}

int foodsUnitDelete(CliContext &ctx, const QString &code, const QString &tanText)
{
    const int pecNo = foodOf(ctx, code);
    if (pecNo == 0)
        return cliFail(QStringLiteral("no food %1").arg(code));
    int tanCd = 0;
    if (!parseWhole(tanText, &tanCd))
        return cliFail(QStringLiteral("\"%1\" is not a unit code").arg(tanText), 2);
    // Codes 1 and 2 are refused before anything is loaded.
    if (tanCd == 1 || tanCd == 2)
        return cliFail(QStringLiteral("the units g and kg cannot be deleted"));
    TZaiFood rec;
    QString err;
    if (!TZaiStore::Load(ctx.con()->db(), *ctx.catalogue(), pecNo, &rec, &err))
        return cliFail(err);
    qsizetype at = -1;
    // With duplicate codes the last match is the one removed.
    for (qsizetype i = 0; i < rec.Units.size(); ++i)
        if (rec.Units[i].cd == tanCd)
            at = i;
    if (at < 0)
        return cliFail(QStringLiteral("food %1 has no unit %2").arg(code).arg(tanCd));
    rec.Units.removeAt(at);
    // The order values are renumbered from 0 in list order, as the editor does.
    for (qsizetype i = 0; i < rec.Units.size(); ++i)
        rec.Units[i].jun = int(i);
    TZaiStore::SaveResult result;
    // No number function is passed here: the loaded record already has its PecNo.
    if (!TZaiStore::Save(*ctx.con(), *ctx.catalogue(), &rec, {}, &result, &err))
        return cliFail(err.replace(u'\r', u' '));
    ctx.out.printMessage(QStringLiteral("deleted"));
    return 0;
}

int foodsReset(CliContext &ctx, const QString &code)
{
    const int pecNo = foodOf(ctx, code);
    if (pecNo == 0)
        return cliFail(QStringLiteral("no food %1").arg(code));
    TZaiFood rec;
    QString err;
    if (!TZaiStore::Load(ctx.con()->db(), *ctx.catalogue(), pecNo, &rec, &err))
        return cliFail(err);
    bool found = false;
    // The standard values are loaded over the record just read; when there are none, nothing is
    // saved.
    if (!TZaiStore::LoadStandard(ctx.con()->db(), *ctx.catalogue(), pecNo, &rec, &found, &err))
        return cliFail(err);
    if (!found)
        return cliFail(QStringLiteral("food %1 has no standard values; nothing changed").arg(code));
    // Goes through save, so the group codes are checked again.
    return save(ctx, rec);
}

int foodsDelete(CliContext &ctx, const QStringList &codes)
{
    QList<int> pecNos;
    // Every code is resolved before anything is deleted, so one unknown code deletes nothing.
    for (const QString &code : codes) {
        const int pecNo = foodOf(ctx, code);
        if (pecNo == 0)
            return cliFail(QStringLiteral("no food %1").arg(code));
        pecNos.append(pecNo);
    }
    QList<int> deleted, refused;
    QString err;
    if (!TZaiStore::Delete(*ctx.con(), pecNos, &deleted, &refused, &err))
        return cliFail(err);
    QList<QVariantList> rows;
    QStringList used;
    for (int i = 0; i < pecNos.size(); ++i) {
        // A food counts as gone only when it is in deleted; every other one is reported as used. A
        // code given twice gives two rows.
        const bool gone = deleted.contains(pecNos[i]);
        rows.append({codes[i], pecNos[i], gone ? QStringLiteral("deleted") : QStringLiteral("used")});
        if (!gone)
            used.append(codes[i]);
    }
    ctx.out.printTable({QStringLiteral("Code"), QStringLiteral("PecNo"), QStringLiteral("result")}, rows);
    // The table is printed in full before the failure status for the foods that were kept.
    if (!used.isEmpty())
        return cliFail(QStringLiteral("used by stored lines, not deleted: %1").arg(used.join(u' ')));
    return 0;
}

int foodsRecalc(CliContext &ctx)
{
    int lines = 0;
    QString err;
    if (!TZaiReculc::Reculc(*ctx.con(), &lines, &err))
        return cliFail(QStringLiteral("the recalculation failed, nothing changed: %1").arg(err));
    ctx.out.printObject(QJsonObject{{QStringLiteral("lines"), lines}}, {QStringLiteral("lines")});
    return 0;
}

} // namespace

// Lets the caller tell these verbs apart before routing to runFoodsMaintenance.
bool isFoodsMaintenance(const QString &verb)
{
    static const QStringList verbs = {QStringLiteral("new"), QStringLiteral("edit"), QStringLiteral("units"),
                                      QStringLiteral("unit-add"), QStringLiteral("unit-delete"), QStringLiteral("reset"),
                                      QStringLiteral("delete"), QStringLiteral("recalc")};
    return verbs.contains(verb);
}

int runFoodsMaintenance(CliContext &ctx)
{
    // a refers to ctx.args, so after the verb is taken it holds only the operands, and edit's
    // later takeFirst shortens it too.
    const QString verb = ctx.args.takeFirst();
    const QStringList &a = ctx.args;
    // new takes any operands, since applyOptions checks them; edit and delete need at least one,
    // units and reset exactly one, unit-add three, unit-delete two, and recalc none. This runs
    // before openSession, so a usage error never opens the data.
    const bool shapeOk = (verb == QStringLiteral("new")) || (verb == QStringLiteral("edit") && !a.isEmpty())
                         || (verb == QStringLiteral("units") && a.size() == 1) || (verb == QStringLiteral("unit-add") && a.size() == 3)
                         || (verb == QStringLiteral("unit-delete") && a.size() == 2) || (verb == QStringLiteral("reset") && a.size() == 1)
                         || (verb == QStringLiteral("delete") && !a.isEmpty()) || (verb == QStringLiteral("recalc") && a.isEmpty());
    if (!shapeOk)
        return cliFail(kUsage, 2);
    QString err;
    if (!ctx.openSession(&err))
        return cliFail(err);
    if (verb == QStringLiteral("new"))
        return foodsNew(ctx);
    if (verb == QStringLiteral("edit")) {
        // The CODE is removed so that applyOptions sees only options.
        const QString code = ctx.args.takeFirst();
        return foodsEdit(ctx, code);
    }
    if (verb == QStringLiteral("units"))
        return foodsUnits(ctx, a[0]);
    if (verb == QStringLiteral("unit-add"))
        return foodsUnitAdd(ctx, a[0], a[1], a[2]);
    if (verb == QStringLiteral("unit-delete"))
        return foodsUnitDelete(ctx, a[0], a[1]);
    if (verb == QStringLiteral("reset"))
        return foodsReset(ctx, a[0]);
    if (verb == QStringLiteral("delete"))
        return foodsDelete(ctx, a);
    // Only recalc is left once the shape check has passed.
    return foodsRecalc(ctx);
}
