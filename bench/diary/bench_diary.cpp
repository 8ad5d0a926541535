// The period calculation of a diary of 365 days x 3 meals x 3 dishes x 8 lines: the day menus read,
// the calculation table emptied and every day of the period appended as the diary does it, against
// the bare SQL of the same fills (one prepared statement stepped once per day) through the SQLite
// API on the same connection, in the same run.
//
//   bench_diary [ROUNDS]     (a data folder is made from the built templates in a temporary folder)

#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TDiKoFiles.h"
#include "diaries/TDiaryPeriod.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// Diary code 15; day d gets day-menu code 15 + d (15 to 379), and both sides select by these
// codes.
const int kDiary = 15;
const int kDays = 365;
const int kMeals = 3;
const int kDishes = 3;
const int kLines = 8;
// 365 days from this date end on 2025-12-31.
const QDate kFirst(2025, 1, 1);

// In one transaction: the diary row, 365 day menus, 9 dishes per day and 8 lines per dish, 26280
// lines from 200 foods used in turn; false when the food read gives fewer than 200 rows or the
// transaction or an insert fails.
bool setUpDiary(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT PecNo, Z_Code FROM tan_m WHERE tan_cd = 1 ORDER BY PecNo LIMIT 200")))
        return false;
    QList<QPair<int, QString>> foods;
    while (q.next())
        foods.append({q.value(0).toInt(), q.value(1).toString()});
    if (foods.size() < 200 || !db.transaction())
        return false;
    q.exec(QStringLiteral("INSERT INTO Diary (Code, Name, Mk_Date, Type, Parent) VALUES (15, '一年', '2025-01-01 00:00:00', 2, 0)"));
    QSqlQuery day(db), dish(db), line(db);
    day.prepare(QStringLiteral("INSERT INTO D_Ko (Diary, Code, Name, Day, Mk_Date, Type, Parent) VALUES (?, ?, ' ', ?, ?, 3, 0)"));
    dish.prepare(QStringLiteral("INSERT INTO D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    line.prepare(QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"));
    int n = 0;
    for (int d = 0; d < kDays; ++d) {
        const int ko = 15 + d;
        // The values follow the placeholders: Diary, Code, Day, Mk_Date.
        for (const QVariant &v : QVariantList{kDiary, ko, kFirst.addDays(d).toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                                              QStringLiteral("2025-01-01 00:00:00")})
            day.addBindValue(v);
        if (!day.exec())
            return false;
        // The dish code runs on over the meals (meal 1: 15 to 17, meal 2: 18 to 20, meal 3: 21 to
        // 23) while sort_no restarts at 1 in each meal; Ninzu 1 + s % 2 gives 2, 1, 2.
        int code = 15;
        for (int m = 1; m <= kMeals; ++m)
            for (int s = 1; s <= kDishes; ++s, ++code) {
                for (const QVariant &v : QVariantList{kDiary, ko, s, code, m, QStringLiteral("料理%1").arg(code), 1 + s % 2})
                    dish.addBindValue(v);
                if (!dish.exec())
                    return false;
                for (int l = 0; l < kLines; ++l, ++n) {
                    const auto &f = foods.at(n % foods.size());
                    for (const QVariant &v : QVariantList{kDiary, ko, m, code, l, f.second, f.first, 5.0 + l, 6.0 + l})
                        line.addBindValue(v);
                    if (!line.exec())
                        return false;
                }
            }
    }
    // The commit's result is the function's result.
    return db.commit();
}

// The same fills as bare statements: one transaction, the table emptied, one insert per day.
struct Bare
{
    sqlite3 *db = nullptr;
    // Prepared once in the constructor and finalized in the destructor; ?1 diary name, ?2 day, ?3
    // diary code, ?4 day-menu code.
    sqlite3_stmt *insert = nullptr;

    explicit Bare(sqlite3 *handle) : db(handle)
    {
        const char *sql =
            "INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, MealName, RSort_no, RCode, RName, ZSort_no, "
            "Z_Code, PecNo, Syoumi, Junbi, TanSyoumi, TanJunbi, Tanni) "
            "SELECT W.Diary, ?1, W.Ko, ' ', ?2, W.Meal, M.Name, W.sort_no, W.Code, W.Name, S.sort_no, S.Z_code, S.PecNo, "
            "(S.Syoumi * 1.0 / (CASE WHEN W.Ninzu >= 1 THEN W.Ninzu ELSE 1 END)) * T.jyuuryou, "
            "(S.Junbi * 1.0 / (CASE WHEN W.Ninzu >= 1 THEN W.Ninzu ELSE 1 END)) * T.jyuuryou, "
            "S.Syoumi * 1.0 / (CASE WHEN W.Ninzu >= 1 THEN W.Ninzu ELSE 1 END), "
            "S.Junbi * 1.0 / (CASE WHEN W.Ninzu >= 1 THEN W.Ninzu ELSE 1 END), T.tan_cd "
            "FROM D_Ry AS W INNER JOIN Meal AS M ON M.Code = W.Meal "
            "INNER JOIN D_Ry_s AS S ON S.Meal = W.Meal AND S.Ko = W.Ko AND S.Ry = W.Code AND S.Diary = W.Diary "
            "INNER JOIN tan_m AS T ON T.tan_cd = S.Tanni AND T.PecNo = S.PecNo "
            "INNER JOIN Zmst AS Z ON Z.PecNo = T.PecNo WHERE W.Diary = ?3 AND W.Ko = ?4";
        sqlite3_prepare_v2(db, sql, -1, &insert, nullptr);
    }
    ~Bare() { sqlite3_finalize(insert); }

    // One transaction: the table is emptied, then the statement is rebound, stepped once (that
    // day's 72 lines in one INSERT ... SELECT) and reset for each day; results are not checked.
    void run() const
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "DELETE FROM w_CalcData", nullptr, nullptr, nullptr);
        for (int d = 0; d < kDays; ++d) {
            // The day in the stored form, for example "2025-01-01 00:00:00".
            const QByteArray day = kFirst.addDays(d).toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toLatin1();
            sqlite3_bind_text(insert, 1, "一年", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, day.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, kDiary);
            sqlite3_bind_int(insert, 4, 15 + d);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// Same as in the calculation benchmark: sorted copy, upper middle for an even count, 0 when empty.
double median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : double(v.at(v.size() / 2));
}

// -1 when the count cannot be read.
int rowCount(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM w_CalcData")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Default 9 rounds.
    const int rounds = argc > 1 ? atoi(argv[1]) : 9;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_diary: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.OpenDummy() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_diary: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    QSqlDatabase db = vortana.RWCon()->db();
    if (!setUpDiary(db)) {
        fprintf(stderr, "bench_diary: the diary cannot be made\n");
        return 1;
    }
    const QVariant handle = db.driver()->handle();
    sqlite3 *raw = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                                    : nullptr;
    if (!raw) {
        fprintf(stderr, "bench_diary: no SQLite handle\n");
        return 1;
    }
    const Bare bare(raw);
    TDiFiles diaries(vortana.RWCon(), vortana.DBName());
    if (!diaries.LoadLibrary()) {
        fprintf(stderr, "bench_diary: the diary library cannot be read\n");
        return 1;
    }
    auto *diary = dynamic_cast<TDiFile *>(diaries.GetItem(kDiary));
    QList<qint64> ours, bareNs;
    QElapsedTimer t;
    int oursRows = 0, bareRows = 0, days = 0;
    // Side by side, alternating, so that drift of the machine hits both.
    for (int r = 0; r < rounds; ++r) {
        t.start();
        // The program's time includes building the day-menu list, reading the days and the fill,
        // as the diary does it.
        TDiKoFiles dayMenus(vortana.RWCon(), vortana.DBName(), diary);
        QList<QDate> periodDays;
        QString err;
        if (!dayMenus.LoadDays() || !TDiaryPeriod::Fill(dayMenus, kFirst, kFirst.addDays(kDays - 1), &periodDays, &err)) {
            fprintf(stderr, "bench_diary: %s\n", qPrintable(err));
            return 1;
        }
        ours.append(t.nsecsElapsed());
        // Rows are counted outside the timed spans, after each side has filled the table.
        oursRows = rowCount(db);
        days = int(periodDays.size());
        t.start();
        bare.run();
        bareNs.append(t.nsecsElapsed());
        bareRows = rowCount(db);
    }
    // The last round's counts must match and Fill must report all 365 days, else the times are not
    // of the same work and the run fails.
    if (oursRows != bareRows || days != kDays) {
        fprintf(stderr, "bench_diary: the fills differ (%d rows against %d, %d days)\n", oursRows, bareRows, days);
        return 1;
    }
    const double o = median(ours), b = median(bareNs);
    printf("diary of %d days x %d meals x %d dishes x %d lines: period calculation fill of w_CalcData (%d rounds, %d rows)\n",
           kDays, kMeals, kDishes, kLines, rounds, oursRows);
    printf("  program  %9.3f ms (median; day menus read, table emptied, %d days appended)\n", o / 1e6, days);
    printf("  bare SQL %9.3f ms (median)\n", b / 1e6);
    printf("  ratio    %9.2f (target <= 2)\n", o / b);
    return 0;
}
