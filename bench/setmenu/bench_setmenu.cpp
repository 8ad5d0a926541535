// Opening a set menu of 8 foods with 15 lines each in its editor (work rows reloaded, the foods read,
// the list with a column per nutrient and the totals filled) against the bare SQL of the same loads
// through the SQLite API on the same connection, in the same run. The editor closed last is kept and
// made over for the next set menu: each round opens the set menu once in a new window (the kept one
// discarded first) and, after closing it, once more in the kept window; both are shown.
//
//   bench_setmenu [ROUNDS]     (offscreen; a data folder is made from the built templates)

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "documents/TVTClipBord.h"
#include "menus/TKyoKoEditSession.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"
#include "ui/menus/TKyoEdit_Ko.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

const int kKo = 500;
const int kFoods = 8;
const int kLines = 15;

bool setUpSetMenu(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT PecNo, Code FROM Zmst WHERE PecNo IN (SELECT PecNo FROM tan_m WHERE tan_cd = 1) "
                               "ORDER BY PecNo LIMIT %1").arg(kFoods * kLines)))
        return false;
    QList<std::pair<int, QString>> ingredients;
    while (q.next())
        ingredients.append({q.value(0).toInt(), q.value(1).toString()});
    if (ingredients.size() < kFoods * kLines)
        return false;
    if (!q.exec(QStringLiteral("INSERT INTO Ko_Lib (Code, Parent, Type, Mk_Date, Name) VALUES (%1, 0, 7, '2024-01-01 00:00:00', "
                               "'ベンチ定食')").arg(kKo)))
        return false;
    QSqlQuery food(db);
    food.prepare(QStringLiteral("INSERT INTO Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, Rymemo, kijun) "
                                "VALUES (?, ?, ?, 0, ?, ?, '2024-01-01 00:00:00', '', 100)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("INSERT INTO Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                "VALUES (?, 0, ?, ?, ?, ?, ?, ?, 1)"));
    for (int f = 0; f < kFoods; ++f) {
        for (const QVariant &v : QVariantList{kKo, f + 1, 15 + f, QStringLiteral("食品%1").arg(f + 1), 1 + f % 3})
            food.addBindValue(v);
        if (!food.exec())
            return false;
        for (int l = 0; l < kLines; ++l) {
            const auto &[pecNo, code] = ingredients.at(f * kLines + l);
            for (const QVariant &v : QVariantList{kKo, 15 + f, l, code, pecNo, 5.0 + 7 * l, 6.0 + 7 * l})
                line.addBindValue(v);
            if (!line.exec())
                return false;
        }
    }
    return true;
}

// The same loads as bare statements: the work rows replaced in one transaction, then every row of
// the set menu's foods read from the view with all its columns.
struct Bare
{
    sqlite3 *db = nullptr;
    QList<QByteArray> load;
    QByteArray read;

    explicit Bare(sqlite3 *handle)
        : db(handle)
    {
        const QByteArray ko = QByteArray::number(kKo);
        const QByteArray foodCols = "Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, kijun, Rymemo";
        const QByteArray lineCols = "Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni";
        load = {"BEGIN",
                "DELETE FROM w_Ko_Lib_Ry WHERE Ko = " + ko,
                "DELETE FROM w_Ko_Lib_Ry_s WHERE Ko = " + ko,
                "INSERT INTO w_Ko_Lib_Ry (" + foodCols + ") SELECT " + foodCols + " FROM Ko_Lib_Ry WHERE Ko = " + ko,
                "INSERT INTO w_Ko_Lib_Ry_s (" + lineCols + ") SELECT S.Ko, S.Meal, S.Ry, S.sort_no, S.Z_code, S.PecNo, S.Syoumi, "
                    "S.Junbi, S.Tanni FROM Ko_Lib_Ry AS D INNER JOIN Ko_Lib_Ry_s AS S ON D.Meal = S.Meal AND D.Code = S.Ry "
                    "AND D.Ko = S.Ko WHERE S.Ko = " + ko,
                "COMMIT"};
        read = "SELECT * FROM w_Ko_Lib_RyTree WHERE Ko = " + ko;
    }

    long long run() const
    {
        for (const QByteArray &sql : load)
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        long long cells = 0;
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, read.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int n = sqlite3_column_count(st);
            for (int c = 0; c < n; ++c)
                (void)sqlite3_column_text(st, c);
            cells += n;
        }
        sqlite3_finalize(st);
        return cells;
    }
};

// Processor time of this thread: what the open itself costs, without the time other programs of a
// busy machine take from it (file syncs, which the processor does not wait for, are left out too).
qint64 threadNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

double median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : double(v.at(v.size() / 2));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 30;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_setmenu: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.OpenDummy() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_setmenu: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    QSqlDatabase db = vortana.RWCon()->db();
    TNutritionPropertys cat(db);
    TNutritionPropertys::setInstance(&cat);
    TVTClipBord clipboard;
    if (!setUpSetMenu(db)) {
        fprintf(stderr, "bench_setmenu: the set menu cannot be made\n");
        return 1;
    }
    TKyoKoFiles sets(vortana.RWCon(), vortana.DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
    if (!sets.LoadLibrary() || !sets.GetSetMenu(kKo)) {
        fprintf(stderr, "bench_setmenu: the set-menu library cannot be read\n");
        return 1;
    }
    TKyoKoFile *set = sets.GetSetMenu(kKo);
    const QVariant handle = db.driver()->handle();
    sqlite3 *raw = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                                    : nullptr;
    if (!raw) {
        fprintf(stderr, "bench_setmenu: no SQLite handle\n");
        return 1;
    }
    const Bare bare(raw);

    QList<qint64> ours, bareNs, oursCpu, bareCpu, keptNs, keptCpu;
    QElapsedTimer t;
    int rows = 0, totals = 0;
    long long cells = 0;
    auto bareRound = [&](bool keep) {
        const qint64 cpu = threadNs();
        t.start();
        cells = bare.run();
        const qint64 b = t.nsecsElapsed();
        const qint64 bc = threadNs() - cpu;
        if (keep) {
            bareNs.append(b);
            bareCpu.append(bc);
        }
    };
    // Side by side, alternating, so that drift of the machine hits both.
    for (int r = 0; r < rounds + 3; ++r) {
        // The first rounds warm the caches of all three.
        const bool keep = r >= 3;
        TKyoEdit_Ko::discardKept();
        qint64 cpu = threadNs();
        t.start();
        TKyoEdit_Ko *editor = TKyoEdit_Ko::OpenFile(set, nullptr, nullptr);
        const qint64 o = t.nsecsElapsed();
        const qint64 oc = threadNs() - cpu;
        if (!editor) {
            fprintf(stderr, "bench_setmenu: the editor did not open\n");
            return 1;
        }
        rows = editor->listView()->topLevelItemCount();
        totals = editor->totalsView()->topLevelItemCount();
        editor->close();
        if (TKyoEdit_Ko::keptEditor() != editor) {
            fprintf(stderr, "bench_setmenu: the closed editor was not kept\n");
            return 1;
        }
        bareRound(keep);

        cpu = threadNs();
        t.start();
        TKyoEdit_Ko *again = TKyoEdit_Ko::OpenFile(set, nullptr, nullptr);
        const qint64 k = t.nsecsElapsed();
        const qint64 kc = threadNs() - cpu;
        if (again != editor || again->listView()->topLevelItemCount() != rows || again->totalsView()->topLevelItemCount() != totals) {
            fprintf(stderr, "bench_setmenu: the kept editor was not made over for the set menu\n");
            return 1;
        }
        again->close();
        bareRound(keep);
        if (keep) {
            ours.append(o);
            oursCpu.append(oc);
            keptNs.append(k);
            keptCpu.append(kc);
        }
    }
    TKyoEdit_Ko::discardKept();
    const double o = median(ours), b = median(bareNs), k = median(keptNs);
    const double oc = median(oursCpu), bc = median(bareCpu), kc = median(keptCpu);
    printf("open a set menu of %d foods x %d lines in its editor (%d rounds, medians)\n", kFoods, kLines, rounds);
    printf("  (work rows reloaded, %d foods read, list of %d rows and %d totals filled, shown)\n", kFoods, rows, totals);
    printf("  %-34s %10s %12s\n", "", "elapsed", "processor");
    auto row = [](const char *what, double wall, double cpu) { printf("  %-34s %7.2f ms %9.2f ms\n", what, wall / 1e6, cpu / 1e6); };
    auto ratio = [](const char *what, double wall, double cpu) { printf("  %-34s %10.2f %12.2f   (target <= 2)\n", what, wall, cpu); };
    row("editor, new window", o, oc);
    row("editor, kept window", k, kc);
    printf("  bare SQL of the same loads (replace work rows, read %lld cells of w_Ko_Lib_RyTree)\n", cells);
    row("bare SQL", b, bc);
    ratio("ratio, new window", b > 0 ? o / b : 0.0, bc > 0 ? oc / bc : 0.0);
    ratio("ratio, kept window", b > 0 ? k / b : 0.0, bc > 0 ? kc / bc : 0.0);
    return 0;
}
