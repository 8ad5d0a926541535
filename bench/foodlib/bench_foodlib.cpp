// The food library at the size of a large institution: 5,000 foods of 12 lines each in 50 folders.
// Loading the collection (the library view read into objects, folders linked) against the bare SQL
// of the same view stepped through the SQLite API on the same connection, in the same run; then
// saving one food and importing one food file.
//
//   bench_foodlib [ROUNDS]     (a data folder is made from the built templates in a temporary folder)

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "dishes/TKyoRyFileImport.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTClipBord.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {

// Folders take codes 15 to 64 and foods follow from 65 to 5,064, so the view must give kFolders +
// kFoods = 5,050 rows, which bareView checks.
const int kFolders = 50;
const int kFoods = 5000;
const int kLines = 12;

// Sorts a copy and takes the element at size/2, the upper middle for an even count: 7 rounds give
// the 4th smallest, 4 values the 3rd. An empty list gives 0.
double median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : double(v[v.size() / 2]);
}

// Writes 50 folder rows and 5,000 food rows to Ry_Lib and 12 lines per food to Ry_Lib_s inside one
// transaction. It returns false at the first statement that fails. The ingredients are the tan_m
// entries with tan_cd = 1, joined to their Zmst code and ordered by PecNo.
bool makeLibrary(VTConnection *con)
{
    QSqlDatabase db = con->db();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT tan_m.PecNo, Zmst.Code FROM tan_m JOIN Zmst ON Zmst.PecNo = tan_m.PecNo "
                               "WHERE tan_m.tan_cd = 1 ORDER BY tan_m.PecNo")))
        return false;
    QList<QPair<int, QString>> ingredients;
    while (q.next())
        ingredients.append({q.value(0).toInt(), q.value(1).toString()});
    // With fewer than 100 ingredients, or a refused BeginTrans, the setup ends before any row is
    // written.
    if (ingredients.size() < 100 || !con->BeginTrans())
        return false;
    // One prepared statement serves both folders and foods. addBindValue appends positionally, so
    // each exec needs exactly five binds in the order Code, Parent, Type, Name, Ninzu.
    QSqlQuery head(db);
    head.prepare(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun) "
                                "VALUES (?, ?, ?, '2024-04-01 12:00:00', ?, ?, '', 100)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (?, ?, ?, ?, ?, ?, 1)"));
    for (int f = 0; f < kFolders; ++f) {
        head.addBindValue(15 + f);
        head.addBindValue(0);
        head.addBindValue(1);
        head.addBindValue(QStringLiteral("フォルダ%1").arg(f));
        head.addBindValue(1);
        if (!head.exec())
            return false;
    }
    // Food i goes into folder 15 + i % 50, so each folder holds 100 foods. Ninzu cycles through 1
    // to 4.
    for (int i = 0; i < kFoods; ++i) {
        const int code = 15 + kFolders + i;
        head.addBindValue(code);
        head.addBindValue(15 + i % kFolders);
        head.addBindValue(8);
        head.addBindValue(QStringLiteral("食品%1").arg(i));
        head.addBindValue(1 + i % 4);
        if (!head.exec())
            return false;
        for (int l = 0; l < kLines; ++l) {
            const auto &z = ingredients[(i * 7 + l * 13) % ingredients.size()];
            line.addBindValue(code);
            line.addBindValue(z.second);
            line.addBindValue(z.first);
            line.addBindValue(l);
            line.addBindValue(10.0 + l);
            line.addBindValue(12.0 + l);
            if (!line.exec())
                return false;
        }
    }
    // The result of the commit is the result of the whole setup.
    return con->CommitTrans();
}

// Times prepare, every step and finalize of the whole view. Every column is read as a double so
// each value is actually fetched. A wrong row count is reported, but the time is still returned.
qint64 bareView(sqlite3 *db)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Ry_LibTree", -1, &st, nullptr);
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            (void)sqlite3_column_double(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    if (rows != kFolders + kFoods)
        fprintf(stderr, "bench_foodlib: the view gave %ld rows\n", rows);
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_foodlib: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_foodlib: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    VTConnection *con = vortana.RWCon();
    TNutritionPropertys cat(con->db());
    TNutritionPropertys::setInstance(&cat);
    TVTClipBord clipboard;
    if (!makeLibrary(con)) {
        fprintf(stderr, "bench_foodlib: the library cannot be made\n");
        return 1;
    }
    const QVariant handle = con->db().driver()->handle();
    // Qt's SQLite driver hands out its sqlite3* inside a QVariant. The type-name check comes
    // before the cast, and raw then works on the program's own connection.
    sqlite3 *raw = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                                    : nullptr;
    if (!raw) {
        fprintf(stderr, "bench_foodlib: no SQLite handle\n");
        return 1;
    }

    QList<qint64> loadNs, bareNs;
    QElapsedTimer t;
    int items = 0;
    // Side by side, alternating, so that drift of the machine hits both.
    for (int r = 0; r < rounds; ++r) {
        t.start();
        {
            TKyoRyouriFiles lib(con, vortana.DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
            lib.LoadLibrary();
            items = lib.FileCnt();
            // The time is taken before the block closes, so tearing down the collection is not
            // part of the load figure.
            loadNs.append(t.nsecsElapsed());
        }
        bareNs.append(bareView(raw));
    }

    // This collection is kept for the rest of the run. The chosen food sits mid-range: 15 + 50 +
    // 2,500 = code 2,565.
    TKyoRyouriFiles lib(con, vortana.DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    lib.LoadLibrary();
    auto *food = dynamic_cast<TKyoRyouriFile *>(lib.GetItem(15 + kFolders + kFoods / 2));
    TRyData lines;
    food->LoadLines(lines);
    QList<qint64> saveNs, exportNs, importNs;
    // The lambda captures vortana by reference; both it and the importer live until main returns.
    TKyoRyFileImport importer(&lib, [&vortana] { return vortana.NewPecNo(); });
    for (int r = 0; r < rounds; ++r) {
        t.start();
        // A failed save is reported, and its time is still recorded with the rest.
        if (!food->SaveLines(lines, QStringLiteral("2"), QStringLiteral("150")))
            fprintf(stderr, "bench_foodlib: save failed: %s\n", qPrintable(food->lastError()));
        saveNs.append(t.nsecsElapsed());
        // Each round gets a fresh folder, removed when the iteration ends. FileExport fills path,
        // which the import then reads within the same round.
        QTemporaryDir out;
        QString path;
        t.start();
        if (!food->FileExport(out.path(), &path))
            fprintf(stderr, "bench_foodlib: export failed: %s\n", qPrintable(food->lastError()));
        exportNs.append(t.nsecsElapsed());
        t.start();
        if (!importer.LoadFile(path, lib.Root()))
            fprintf(stderr, "bench_foodlib: import failed: %s\n", qPrintable(importer.lastError()));
        importNs.append(t.nsecsElapsed());
    }

    const double l = median(loadNs), b = median(bareNs);
    printf("food library of %d foods x %d lines in %d folders (%d entries loaded, %d rounds, medians)\n", kFoods, kLines,
           kFolders, items, rounds);
    printf("  load collection   %9.3f ms  (view read, objects, folder links)\n", l / 1e6);
    printf("  bare SQL of view  %9.3f ms  (sqlite3_step over SELECT * FROM Ry_LibTree)\n", b / 1e6);
    // Loading over bare SQL: for example, 30 ms against 20 ms gives 1.5, exactly the target.
    printf("  ratio             %9.2f     (target <= 1.5)\n", l / b);
    printf("  save one food     %9.3f ms  (%d lines, values read back from the view)\n", median(saveNs) / 1e6, lines.Count());
    printf("  export one food   %9.3f ms\n", median(exportNs) / 1e6);
    printf("  import one file   %9.3f ms  (new food pasted, its values read back)\n", median(importNs) / 1e6);
    TNutritionPropertys::setInstance(nullptr);
    return 0;
}
