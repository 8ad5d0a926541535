// calc food|setmenu: the food-group and exchange tables of a stored food or set menu

#include "CliCalcSource.h"
#include "CliCalcTables.h"
#include "CliCommands.h"
#include "CliContext.h"

#include "calculation/TCalc.h"
#include "calculation/TGunPrint.h"
#include "calculation/TKyoTouPrint.h"
#include "calculation/TKyoZinPrint.h"
#include "core/TNutritionPropertys.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

// Written into the name column of every total row of the text output: syou_name for the food-group
// table, and Name for each exchange day.
const QString kTotal = QStringLiteral("合計");

// Builds one JSON row per GunData record: the five fixed keys, then one key per catalogue entry,
// named by its FieldName and valued by the record's Nutrition at the same index.
QJsonObject groupsObject(const TGunPrint &gun, const TNutritionPropertys &cat)
{
    QJsonArray rows;
    for (const GunDataRec &r : gun.GunData()) {
        QJsonObject o{{QStringLiteral("dai_cd"), r.Dai_CD},
                      {QStringLiteral("dai_name"), r.Dai_Name},
                      {QStringLiteral("syou_cd"), r.Syou_CD},
                      {QStringLiteral("syou_name"), r.Syou_Name},
                      {QStringLiteral("Syoumi"), r.Syoumi}};
        // QList::value gives 0.0 when a record holds fewer figures than the catalogue has entries,
        // so such a row still has every key.
        for (int i = 0; i < cat.Count(); ++i)
            o.insert(cat.Get(i)->FieldName, r.Nutrition.value(i));
        rows.append(o);
    }
    // The sums of rounded figures are rounded once more only to drop floating-point noise.
    QJsonObject total{{QStringLiteral("Syoumi"), TCalc::formatRound(2, gun.SumRec().value(gun.NetSlot()))}};
    // SumRec holds the nutrient sums at the catalogue's indexes and the weight sum at NetSlot();
    // each nutrient sum is rounded with its own catalogue property.
    for (int i = 0; i < cat.Count(); ++i)
        total.insert(cat.Get(i)->FieldName, TCalc::formatRound(cat.Get(i), gun.SumRec().value(i)));
    return QJsonObject{{QStringLiteral("rows"), rows}, {QStringLiteral("total"), total}};
}

void printGroupsText(CliContext &ctx, const QJsonObject &table, const TNutritionPropertys &cat)
{
    // The columns are the five fixed keys followed by the catalogue field names in catalogue
    // order, which are the same keys groupsObject wrote.
    QStringList cols = {QStringLiteral("dai_cd"), QStringLiteral("dai_name"), QStringLiteral("syou_cd"),
                        QStringLiteral("syou_name"), QStringLiteral("Syoumi")};
    cols.append(cat.fieldNames());
    QJsonArray rows = table.value(QStringLiteral("rows")).toArray();
    QJsonObject total = table.value(QStringLiteral("total")).toObject();
    // The total is printed as the last row, labelled in syou_name; its code and dai_name cells
    // stay absent.
    total.insert(QStringLiteral("syou_name"), kTotal);
    rows.append(total);
    ctx.out.printArray(rows, cols);
}

// The names of the value columns of an exchange table, as the output shows them.
struct ExchangeKeys
{
    // values are the output keys; formats holds, at the same index, the catalogue property that
    // rounds that value in a total.
    QStringList values;
    QList<const NutritionProperty *> formats;
};

// Ingredient rows keep raw numbers. A total (total true) rounds units to 1 place, Syoumi to 2, and
// each value by keys.formats at its index; values.value(i) gives 0 where values is short.
QJsonObject figures(const QList<double> &units, const QList<double> &values, double net, const ExchangeKeys &keys,
                    bool total)
{
    QJsonArray u;
    for (double v : units)
        u.append(total ? TCalc::formatRound(1, v) : v);
    QJsonObject o{{QStringLiteral("Syoumi"), total ? TCalc::formatRound(2, net) : net}, {QStringLiteral("units"), u}};
    for (qsizetype i = 0; i < keys.values.size(); ++i)
        o.insert(keys.values.at(i), total ? TCalc::formatRound(keys.formats.at(i), values.value(i)) : values.value(i));
    return o;
}

QJsonObject exchangeObject(const TExchangePrint &ex, const ExchangeKeys &keys)
{
    QJsonArray days;
    for (const ExchangeDay &day : ex.Data()) {
        QJsonArray rows;
        for (const ExchangeRec &r : day.Data) {
            QJsonObject o = figures(r.Units, r.Values, r.Syoumi, keys, false);
            o.insert(QStringLiteral("RName"), r.RName);
            o.insert(QStringLiteral("Name"), r.Name);
            rows.append(o);
        }
        // SumRec lays out UnitCount unit sums, then ValueCount value sums, with the weight sum at
        // NetSlot(). For example, with UnitCount 6 and ValueCount 2, the units are s[0..5] and the
        // values s[6..7].
        const QList<double> &s = day.SumRec;
        const QJsonObject total =
            figures(s.mid(0, ex.UnitCount()), s.mid(ex.UnitCount(), ex.ValueCount()), s.value(ex.NetSlot()), keys, true);
        days.append(QJsonObject{{QStringLiteral("rows"), rows}, {QStringLiteral("total"), total}});
    }
    return QJsonObject{{QStringLiteral("days"), days}};
}

// Text form: one line per ingredient line, the units spread over H1..Hn, and a total line per day.
void printExchangeText(CliContext &ctx, const QJsonObject &table, int unitCount, const ExchangeKeys &keys)
{
    // The columns are the two names and Syoumi, then H1..Hn for the n units, then the value keys
    // in ExchangeKeys order.
    QStringList cols = {QStringLiteral("RName"), QStringLiteral("Name"), QStringLiteral("Syoumi")};
    for (int i = 1; i <= unitCount; ++i)
        cols.append(QStringLiteral("H%1").arg(i));
    cols.append(keys.values);
    QJsonArray flat;
    auto spread = [unitCount](QJsonObject o) {
        // take removes the units array so the row carries only the flat H columns; unit i goes to
        // H(i+1), so the first unit is H1.
        const QJsonArray u = o.take(QStringLiteral("units")).toArray();
        for (int i = 0; i < unitCount; ++i)
            o.insert(QStringLiteral("H%1").arg(i + 1), u.at(i));
        return o;
    };
    for (const QJsonValue &day : table.value(QStringLiteral("days")).toArray()) {
        for (const QJsonValue &row : day.toObject().value(QStringLiteral("rows")).toArray())
            flat.append(spread(row.toObject()));
        QJsonObject total = spread(day.toObject().value(QStringLiteral("total")).toObject());
        // Each day's rows are followed by that day's total, named by kTotal, so several days print
        // as consecutive blocks.
        total.insert(QStringLiteral("Name"), kTotal);
        flat.append(total);
    }
    ctx.out.printArray(flat, cols);
}

ExchangeKeys keysFor(const TNutritionPropertys &cat, const QStringList &values, const QStringList &formats)
{
    ExchangeKeys k;
    k.values = values;
    // Formats are looked up by name in the catalogue, one per value key, in the same order as
    // values.
    for (const QString &f : formats)
        k.formats.append(cat.NameGet(f));
    return k;
}

int cmdCalc(CliContext &ctx)
{
    if (ctx.args.isEmpty())
        return cliFail(QStringLiteral("calc needs food or setmenu"), 2);
    // The kind is taken off the front; --table and --basis are then removed before the remaining
    // arguments are counted.
    const QString kind = ctx.args.takeFirst();
    if (kind != QStringLiteral("food") && kind != QStringLiteral("setmenu"))
        return cliFail(QStringLiteral("calc: unknown kind %1 (food or setmenu)").arg(kind), 2);
    // --table has no default, so leaving it out fails the check below with exit 2; --basis
    // defaults to energy.
    const QString table = ctx.takeOption(QStringLiteral("--table"));
    const QString basis = ctx.takeOption(QStringLiteral("--basis"), QStringLiteral("energy"));
    if (table != QStringLiteral("groups") && table != QStringLiteral("diabetes") && table != QStringLiteral("kidney"))
        return cliFail(QStringLiteral("calc: --table must be groups, diabetes or kidney"), 2);
    if (basis != QStringLiteral("energy") && basis != QStringLiteral("protein"))
        return cliFail(QStringLiteral("calc: --basis must be energy or protein"), 2);
    bool isNumber = false;
    // Exactly one argument must be left, and it must parse as an integer; "12 13" or "abc" leave
    // isNumber false and exit 2.
    const int code = ctx.args.size() == 1 ? ctx.args.first().toInt(&isNumber) : 0;
    if (!isNumber)
        return cliFail(QStringLiteral("calc %1: give one numeric code").arg(kind), 2);

    TCalcFlags flags;
    QString err;
    // fill loads the stored food or set menu into flags; its failure message names the kind and
    // the code.
    if (!CliCalcSource::fill(ctx, kind, code, &flags, &err))
        return cliFail(QStringLiteral("calc %1 %2: %3").arg(kind).arg(code).arg(err));
    return printCalcTables(ctx, flags, table, basis, QStringLiteral("%1 %2").arg(kind).arg(code));
}

const CliRegistrar registrar{
    {QStringLiteral("calc"),
     QStringLiteral("calc food|setmenu CODE --table groups|diabetes|kidney [--basis energy|protein]   tables of a calculation"),
     cmdCalc},
};

} // namespace

// Shared by calc and diary calc; what only labels the error messages, e.g. "food 12" or "diary 3".
// The table name must already be checked: anything other than groups or diabetes is treated as
// kidney.
int printCalcTables(CliContext &ctx, const TCalcFlags &flags, const QString &table, const QString &basis,
                    const QString &what)
{
    const TNutritionPropertys &cat = *ctx.catalogue();
    if (table == QStringLiteral("groups")) {
        const TGunPrint gun(flags, false, ctx.con(), &cat);
        // A table not read whole is not shown as if it were complete.
        if (!gun.ok())
            return cliFail(QStringLiteral("calc %1: the food-group table cannot be read: %2").arg(what, gun.lastError()));
        const QJsonObject o = groupsObject(gun, cat);
        if (ctx.json)
            ctx.out.printObject(o);
        else
            printGroupsText(ctx, o, cat);
        return 0;
    }
    std::unique_ptr<TExchangePrint> ex;
    ExchangeKeys keys;
    if (table == QStringLiteral("diabetes")) {
        ex = std::make_unique<TKyoTouPrint>(flags, ctx.con(), &cat);
        keys = keysFor(cat, {QStringLiteral("Ene"), QStringLiteral("Esa")}, {QStringLiteral("Ene"), QStringLiteral("Esa")});
    } else {
        auto zin = std::make_unique<TKyoZinPrint>(flags, ctx.con(), &cat);
        // DataTypeChg(1) is called only for the protein basis; energy keeps the object's own
        // setting, and basis has no effect on the other two tables.
        if (basis == QStringLiteral("protein"))
            zin->DataTypeChg(1);
        ex = std::move(zin);
        // The output keys and the rounding formats differ: ap and pp are rounded with Pro's
        // property, and the rest with their own.
        keys = keysFor(cat,
                       {QStringLiteral("ap"), QStringLiteral("pp"), QStringLiteral("Kal"), QStringLiteral("Pho"),
                        QStringLiteral("ViC"), QStringLiteral("Fol"), QStringLiteral("Esa")},
                       {QStringLiteral("Pro"), QStringLiteral("Pro"), QStringLiteral("Kal"), QStringLiteral("Pho"),
                        QStringLiteral("ViC"), QStringLiteral("Fol"), QStringLiteral("Esa")});
    }
    // The same rule as for the group table: a failed read stops here with the object's lastError,
    // and nothing is printed.
    if (!ex->ok())
        return cliFail(QStringLiteral("calc %1: the exchange table cannot be read: %2").arg(what, ex->lastError()));
    const QJsonObject o = exchangeObject(*ex, keys);
    if (ctx.json)
        ctx.out.printObject(o);
    else
        printExchangeText(ctx, o, ex->UnitCount(), keys);
    return 0;
}
