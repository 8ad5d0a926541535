// A set menu of 8 foods with 15 lines each: filling the calculation table and computing the
// food-group, diabetes and kidney tables, against the bare SQL of the same work through the SQLite
// API on the same connection, in the same run.
//
//   bench_calc [ROUNDS]     (a data folder is made from the built templates in a temporary folder)

#include "calculation/TCalcTable.h"
#include "calculation/TGunPrint.h"
#include "calculation/TKyoTouPrint.h"
#include "calculation/TKyoZinPrint.h"
#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "ingredients/GroupLists.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

const int kKo = 500;
const int kFoods = 8;
const int kLines = 15;

// Reads the first 120 (8 x 15) unit rows with tan_cd 1 in PecNo order and inserts them as the
// lines of set menu 500; false when the read fails, gives fewer than 120 rows, or any insert
// fails.
bool setUpMenu(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT PecNo FROM tan_m WHERE tan_cd = 1 ORDER BY PecNo LIMIT %1").arg(kFoods * kLines)))
        return false;
    QList<int> pecNos;
    while (q.next())
        pecNos.append(q.value(0).toInt());
    // Too few rows stops the benchmark instead of reusing foods, so every line of the menu has its
    // own PecNo.
    if (pecNos.size() < kFoods * kLines)
        return false;
    QSqlQuery food(db);
    food.prepare(QStringLiteral("INSERT INTO w_Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu) VALUES (?, ?, ?, 0, ?, ?)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("INSERT INTO w_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                "VALUES (?, 0, ?, ?, '', ?, ?, ?, 1)"));
    // Code and sort_no are both f + 1, and Ninzu cycles 1, 2, 3 (f = 4 gets 2), so the per-person
    // division is done with more than one divisor.
    for (int f = 0; f < kFoods; ++f) {
        food.addBindValue(kKo);
        food.addBindValue(f + 1);
        food.addBindValue(f + 1);
        food.addBindValue(QStringLiteral("食品%1").arg(f + 1));
        food.addBindValue(1 + f % 3);
        if (!food.exec())
            return false;
        for (int l = 0; l < kLines; ++l) {
            line.addBindValue(kKo);
            line.addBindValue(f + 1);
            line.addBindValue(l);
            line.addBindValue(pecNos.at(f * kLines + l));
            line.addBindValue(5.0 + 7 * l);
            line.addBindValue(6.0 + 7 * l);
            if (!line.exec())
                return false;
        }
    }
    return true;
}

// The same work as bare statements: the fill in one transaction, then the three tables read row by row.
struct Bare
{
    // The connection is borrowed from the Qt driver; the statement texts are built once in the
    // constructor so that run() times only SQLite's work.
    sqlite3 *db = nullptr;
    QList<QByteArray> fill;
    QList<QByteArray> reads;

    explicit Bare(sqlite3 *handle, const TNutritionPropertys &cat)
        : db(handle)
    {
        const QByteArray cols = "INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, MealName, RSort_no, RCode, "
                                "RName, ZSort_no, Z_Code, PecNo, Syoumi) ";
        // The per-person amount times the unit's jyuuryou, with a Ninzu below 1 counted as 1:
        // Syoumi 12 with Ninzu 2 gives 6 * jyuuryou.
        const QByteArray amount = "(S.Syoumi * 1.0 / (CASE WHEN W.Ninzu >= 1 THEN W.Ninzu ELSE 1 END)) * T.jyuuryou";
        const QByteArray joins = " INNER JOIN w_Ko_Lib_Ry_s AS S ON S.Ry = W.Code AND S.Ko = W.Ko AND S.Meal = W.Meal "
                                 "INNER JOIN tan_m AS T ON T.PecNo = S.PecNo AND T.tan_cd = S.Tanni ";
        const QByteArray ko = QByteArray::number(kKo);
        // Inside one transaction the table is emptied, then the lines whose Meal has a row in Meal
        // are inserted with its name, then those whose Meal has none (LEFT JOIN ... IS NULL) with
        // meal 0 and name ' '; the two inserts split the lines by that test.
        fill = {"BEGIN", "DELETE FROM w_CalcData",
                cols + "SELECT 0, ' ', W.Ko, ' ', '2024-01-01 00:00:00', W.Meal, M.Name, W.sort_no, W.Code, W.Name, "
                       "S.sort_no, S.Z_code, S.PecNo, " + amount + " FROM w_Ko_Lib_Ry AS W INNER JOIN Meal AS M ON M.Code = W.Meal"
                    + joins + "WHERE W.Ko = " + ko,
                cols + "SELECT 0, ' ', W.Ko, ' ', '2024-01-01 00:00:00', 0, ' ', W.sort_no, W.Code, W.Name, "
                       "S.sort_no, S.Z_code, S.PecNo, " + amount + " FROM w_Ko_Lib_Ry AS W LEFT JOIN Meal AS M ON M.Code = W.Meal"
                    + joins + "WHERE W.Ko = " + ko + " AND M.Code IS NULL",
                "COMMIT"};
        // The food-group read sums each nutrient per syou_cd after rounding it to the digits the
        // catalogue gives, and left-joins bun_m so that every group comes out in jun order, even
        // one with no lines.
        QByteArray inner = "SELECT syou_cd, SUM(round(Syoumi, 2)) AS Syoumi";
        QByteArray outer = "SELECT bun_m.jun, bun_m.dai_cd, bun_m.dai_name, bun_m.syou_cd, bun_m.syou_name, F.Syoumi";
        for (const NutritionProperty *p : cat) {
            // Only columns that NutrientColumns accepts are put into the SQL text.
            if (!NutrientColumns::isKnown(p->FieldName))
                continue;
            const QByteArray f = p->FieldName.toLatin1();
            inner += ", SUM(round(" + f + ", " + QByteArray::number(p->Digit) + ")) AS " + f;
            outer += ", F." + f;
        }
        reads = {outer + " FROM bun_m LEFT JOIN (" + inner + " FROM w_CalcData_Nutrition GROUP BY syou_cd) AS F "
                         "ON bun_m.syou_cd = F.syou_cd ORDER BY bun_m.jun",
                 "SELECT * FROM P_Tounyou WHERE KCode = " + ko + " ORDER BY KDay, Meal, RSort_no, RCode, ZSort_no",
                 "SELECT * FROM P_zinzou WHERE KCode = " + ko + " ORDER BY KDay, Meal, RSort_no, RCode, ZSort_no"};
    }

    // Errors of the statements are not checked; each cell is fetched as a double so that reading
    // the values counts too, and the result is rows times columns summed over the three reads.
    long long run() const
    {
        for (const QByteArray &sql : fill)
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        long long cells = 0;
        for (const QByteArray &sql : reads) {
            sqlite3_stmt *st = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int n = sqlite3_column_count(st);
                for (int c = 0; c < n; ++c)
                    (void)sqlite3_column_double(st, c);
                cells += n;
            }
            sqlite3_finalize(st);
        }
        return cells;
    }
};

// Takes a copy and sorts it; with an even count the upper middle is taken (30 values: index 15);
// an empty list gives 0.
double median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : double(v.at(v.size() / 2));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Default 30 rounds.
    const int rounds = argc > 1 ? atoi(argv[1]) : 30;
    // The temporary folder and the data folder made inside it from the templates are removed when
    // tmp goes out of scope.
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_calc: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    // ClearWorks, OpenDummy and CreateConnection in this order; the first that fails ends the run
    // with its error.
    if (!vortana.ClearWorks() || !vortana.OpenDummy() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_calc: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    QSqlDatabase db = vortana.RWCon()->db();
    // The catalogue also chooses the nutrient columns of the bare food-group read, so both sides
    // compute the same columns.
    TNutritionPropertys cat(db);
    TNutritionPropertys::setInstance(&cat);
    TTouList tou(db);
    TZinList zin(db);
    TTouList::setInstance(&tou);
    TZinList::setInstance(&zin);
    if (!setUpMenu(db)) {
        fprintf(stderr, "bench_calc: the set menu cannot be made\n");
        return 1;
    }
    // The Qt SQLite driver hands out its handle as a QVariant of type "sqlite3*"; it is unwrapped
    // so the bare SQL runs on the same connection and tables, and any other driver ends the run.
    const QVariant handle = db.driver()->handle();
    sqlite3 *raw = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                                    : nullptr;
    if (!raw) {
        fprintf(stderr, "bench_calc: no SQLite handle\n");
        return 1;
    }
    const Bare bare(raw, cat);

    // Set-menu calculation of code 500, the menu setUpMenu made.
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoMenu;
    flags.KCode = kKo;
    QList<qint64> ours, bareNs, fillNs, gunNs, touNs, zinNs;
    QElapsedTimer t;
    long long oursLines = 0;
    // Side by side, alternating, so that drift of the machine hits both.
    for (int r = 0; r < rounds; ++r) {
        // One timer is read cumulatively: elapsed 2, 5, 9 and 12 ms give fill 2, food groups 3,
        // diabetes 4, kidney 3 and a total of 12.
        t.start();
        TCalcTable::InsertSetMenu(kKo, TCalcTable::WorkTables);
        fillNs.append(t.nsecsElapsed());
        const TGunPrint gun(flags);
        gunNs.append(t.nsecsElapsed() - fillNs.last());
        const TKyoTouPrint touPrint(flags);
        touNs.append(t.nsecsElapsed() - fillNs.last() - gunNs.last());
        const TKyoZinPrint zinPrint(flags);
        ours.append(t.nsecsElapsed());
        zinNs.append(ours.last() - fillNs.last() - gunNs.last() - touNs.last());
        // Overwritten each round, so the rows of the last round are printed.
        oursLines = touPrint.Data().value(0).RecCount() + zinPrint.Data().value(0).RecCount() + gun.RecCount();
        // Restarted so that the bare time excludes the program's; the bare fill empties and
        // refills w_CalcData, which the next round's program fill refills again.
        t.start();
        bare.run();
        bareNs.append(t.nsecsElapsed());
    }
    // The ratio is taken between the medians, not per round.
    const double o = median(ours), b = median(bareNs);
    printf("set menu of %d foods x %d lines: fill w_CalcData + food-group, diabetes and kidney tables (%d rounds, "
           "%lld rows read)\n",
           kFoods, kLines, rounds, oursLines);
    printf("  program  %8.3f ms (median): fill %.3f, food groups %.3f, diabetes %.3f, kidney %.3f\n", o / 1e6,
           median(fillNs) / 1e6, median(gunNs) / 1e6, median(touNs) / 1e6, median(zinNs) / 1e6);
    printf("  bare SQL %8.3f ms (median)\n", b / 1e6);
    printf("  ratio    %8.2f (target <= 2)\n", o / b);
    return 0;
}
