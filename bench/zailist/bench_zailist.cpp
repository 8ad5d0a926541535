// The ingredient selection window's list of the whole master (every food, every nutrient formatted as
// the list shows it) against the bare SQLite query plus the same formatting in the same run; and the
// recalculation of stored amounts over 50,000 stored lines against the three bare UPDATE statements.
//
//   bench_zailist [ROUNDS]     (a data folder is made from the built templates in a temporary folder)

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "ingredients/TZaiListModel.h"
#include "ingredients/TZaiReculc.h"
#include "ingredients/TZaiSctQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// Counts the non-empty cells exactly as programList does, so the two results can be compared.
long long bareList(sqlite3 *db, const TNutritionPropertys &cat)
{
    // The cells the list shows: the caption and the visible nutrients (the hidden ones have no width).
    QByteArray sql = "SELECT PecNo, Code, Name";
    // Every catalogue field is selected, so nutrient i sits at column 3 + i, but only the visible
    // ones are formatted below.
    for (int i = 0; i < cat.Count(); ++i)
        sql += ", " + cat.Get(i)->FieldName.toLatin1();
    // Rows with a NULL name are kept explicitly, because NULL <> '（欠番）' is NULL and would drop
    // them.
    sql += " FROM Zmst WHERE (Name IS NULL OR Name <> '（欠番）') ORDER BY Code, PecNo";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    long long cells = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString caption = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))) + u' '
                                + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
        // The caption always contains the space, so each row adds exactly one cell here.
        cells += caption.size() > 0;
        for (int i = 0; i < cat.Count(); ++i)
            if (cat.Get(i)->Visible)
                cells += cat.Get(i)->formatValue(sqlite3_column_double(st, 3 + i)).size() > 0;
    }
    sqlite3_finalize(st);
    // The published markers of the shown columns, as the list reads them.
    QByteArray cols;
    for (int i = 0; i < cat.Count(); ++i)
        if (cat.Get(i)->Visible)
            cols += (cols.isEmpty() ? "'" : ",'") + cat.Get(i)->FieldName.toLatin1() + "'";
    if (!cols.isEmpty()) {
        sqlite3_prepare_v2(db,
                           "SELECT ZmstMark.PecNo, ZmstMark.Col, ZmstMark.Mark FROM ZmstMark INNER JOIN Zmst ON Zmst.PecNo = ZmstMark.PecNo "
                           "WHERE (Zmst.Name IS NULL OR Zmst.Name <> '（欠番）') AND ZmstMark.Col IN (" + cols + ")",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            cells += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))).isEmpty() ? 0 : 0;
        sqlite3_finalize(st);
    }
    return cells;
}

// Column 0 is the caption and columns 1 to nutrientCount are the nutrients; hidden nutrient
// columns are skipped, as in bareList.
long long programList(TVortana &app)
{
    TZaiListModel model;
    TZaiSctQuery::Node root;
    (void)model.Load(app.ROCon()->db(), TZaiSctQuery::Build(root, QString()));
    long long cells = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c <= model.nutrientCount(); ++c)
            if (c == 0 || model.entryOf(c)->Visible)
                cells += model.cellText(r, c).size() > 0;
    return cells;
}

// On failure it prints the statement and SQLite's message, frees the message and carries on.
void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "bench_zailist: %s: %s\n", sql, err);
        sqlite3_free(err);
    }
}

// 50,000 stored lines over 500 foods, and those foods on the change list.
void seedLines(sqlite3 *db)
{
    // The attached schemas r, k, c and z are set up in main; everything is seeded in one
    // transaction.
    exec(db, "BEGIN");
    exec(db, "DELETE FROM r.Ry_Lib_s; DELETE FROM k.Ko_Lib_Ry_s; DELETE FROM c.D_Ry_s");
    // 25,000 recipe lines (10 per recipe), plus 15,000 set-menu lines and 10,000 diary lines, make
    // 50,000; PecNo cycles through 1 to 2000.
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 24999) "
             "INSERT INTO r.Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) SELECT 15 + i / 10, '', 1 + i % 2000, i % 10, 90, 90, 1 FROM n");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 14999) "
             "INSERT INTO k.Ko_Lib_Ry_s (Ko, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) SELECT 15 + i / 50, i / 10, i % 10, '', 1 + i % 2000, 90, 90, 1 FROM n");
    exec(db, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
             "INSERT INTO c.D_Ry_s (Diary, Ko, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) SELECT 1, i / 20, i / 10, i % 10, '', 1 + i % 2000, 90, 90, 1 FROM n");
    exec(db, "DELETE FROM z.w_chg_zai");
    // At most 500 foods, every fourth food number, go on the change list with refuse 10 and weight
    // change 0.
    exec(db, "INSERT INTO z.w_chg_zai (Z_Code, PecNo, Ref, Wca) SELECT Code, PecNo, 10, 0 FROM z.Zmst WHERE PecNo % 4 = 0 LIMIT 500");
    exec(db, "COMMIT");
}

void bareReculc(sqlite3 *db)
{
    exec(db, "BEGIN");
    for (const char *t : {"c.D_Ry_s", "k.Ko_Lib_Ry_s", "r.Ry_Lib_s"}) {
        // Example: Syoumi 90 with Ref 10 and Wca 0 gives 90 / 0.9 * 1 = 100. Requiring Ref < 100
        // keeps the divisor above zero, and the table name after the dot qualifies PecNo.
        const QByteArray sql = QByteArray("UPDATE ") + t + " SET Junbi = (Syoumi / ((100 - w.Ref) / 100.0)) * (CASE WHEN w.Wca > 0 THEN 100.0 / w.Wca ELSE 1 END) "
                                                           "FROM z.w_chg_zai AS w WHERE w.PecNo = " + QByteArray(t).split('.').last() + ".PecNo AND w.Ref < 100";
        exec(db, sql.constData());
    }
    // The change list is emptied afterwards, which is why each run is seeded again.
    exec(db, "DELETE FROM z.w_chg_zai");
    exec(db, "COMMIT");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 10;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_zailist: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_zailist: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    TNutritionPropertys catalogue(vortana.RWCon()->db());
    TNutritionPropertys::setInstance(&catalogue);
    sqlite3 *bare = nullptr;
    // The main schema is the master file, so unqualified Zmst in bareList reads it; it is attached
    // again below as z for the qualified names.
    sqlite3_open_v2(QString(dir + QStringLiteral("/ZMSTF.mdb")).toUtf8().constData(), &bare, SQLITE_OPEN_READWRITE, nullptr);
    for (const auto &[file, schema] : {std::pair{"VTR.mdb", "r"}, std::pair{"VTK.mdb", "k"}, std::pair{"VTC.mdb", "c"}, std::pair{"ZMSTF.mdb", "z"}}) {
        const QByteArray sql = "ATTACH '" + QString(dir + u'/' + QString::fromLatin1(file)).toUtf8() + "' AS " + schema;
        exec(bare, sql.constData());
    }

    // Alternate the two so that neither profits from a warmer cache.
    long long oursNs = 0, bareNs = 0, oursCells = 0, bareCells = 0;
    // Each round overwrites the cell counts, so the last round's counts are the ones compared.
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        oursCells = programList(vortana);
        oursNs += t.nsecsElapsed();
        t.restart();
        bareCells = bareList(bare, catalogue);
        bareNs += t.nsecsElapsed();
    }
    printf("whole master list: %lld cells, %d rounds\n", oursCells, rounds);
    printf("  program     %8.2f ms\n", oursNs / double(rounds) / 1e6);
    printf("  bare sqlite %8.2f ms\n", bareNs / double(rounds) / 1e6);
    printf("  ratio       %8.2f (target <= 1.5)\n", double(oursNs) / double(bareNs));
    if (oursCells != bareCells)
        printf("  WARNING: cell counts differ (%lld vs %lld)\n", oursCells, bareCells);

    oursNs = bareNs = 0;
    int lines = 0;
    // Both sides start from a fresh seed, and the seeding is left outside the timed spans.
    for (int r = 0; r < rounds; ++r) {
        seedLines(bare);
        QElapsedTimer t;
        t.start();
        QString err;
        // lines receives how many stored lines the program rewrote.
        if (!TZaiReculc::Reculc(*vortana.RWCon(), &lines, &err))
            fprintf(stderr, "bench_zailist: %s\n", qPrintable(err));
        oursNs += t.nsecsElapsed();
        seedLines(bare);
        t.restart();
        bareReculc(bare);
        bareNs += t.nsecsElapsed();
    }
    printf("recalculation over 50000 stored lines (%d rewritten), %d rounds\n", lines, rounds);
    printf("  program     %8.2f ms\n", oursNs / double(rounds) / 1e6);
    printf("  bare sqlite %8.2f ms\n", bareNs / double(rounds) / 1e6);
    printf("  ratio       %8.2f (target <= 1.5)\n", double(oursNs) / double(bareNs));
    sqlite3_close(bare);
    TNutritionPropertys::setInstance(nullptr);
    return 0;
}
