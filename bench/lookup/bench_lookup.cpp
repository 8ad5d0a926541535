// The ingredient lookup as a person types, over the whole master, against the bare SQLite query on the
// same file in the same run; and the catalogue and classification lists as the start loads them.
//
//   bench_lookup [ROUNDS]     (a data folder is made from the built templates in a temporary folder)

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "ingredients/GroupLists.h"
#include "ingredients/TZmstLookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// What a person types, keystroke by keystroke: food numbers and parts of names.
const QStringList &typing()
{
    static const QStringList t = {
        QStringLiteral("0"), QStringLiteral("06"), QStringLiteral("060"), QStringLiteral("0606"), QStringLiteral("06061"),
        QStringLiteral("1"), QStringLiteral("11"), QStringLiteral("112"), QStringLiteral("1122"),
        QStringLiteral("キ"), QStringLiteral("キャ"), QStringLiteral("キャベ"), QStringLiteral("キャベツ"),
        QStringLiteral("ぶ"), QStringLiteral("ぶた"), QStringLiteral("にん"), QStringLiteral("にんじん"),
        QStringLiteral("牛"), QStringLiteral("牛乳"), QStringLiteral("しょうゆ")};
    return t;
}

long long bareLookup(sqlite3 *db, const QStringList &texts)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Code, PecNo, Name FROM Zmst WHERE (Name IS NULL OR Name <> '（欠番）') AND "
                       "(Code || '　' || Name) LIKE ?1 ESCAPE '\\' ORDER BY Code, PecNo",
                       -1, &st, nullptr);
    long long rows = 0;
    for (const QString &t : texts) {
        const QByteArray pattern = TZmstLookup::likePattern(t).toUtf8();
        sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Read the columns as the program does.
            (void)sqlite3_column_text(st, 0);
            (void)sqlite3_column_int(st, 1);
            (void)sqlite3_column_text(st, 2);
            ++rows;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? atoi(argv[1]) : 20;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_lookup: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_lookup: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    sqlite3 *bare = nullptr;
    sqlite3_open_v2(QString(dir + QStringLiteral("/ZMSTF.mdb")).toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);

    QElapsedTimer t;
    qint64 oursNs = 0, bareNs = 0;
    long long oursRows = 0, bareRows = 0;
    // Side by side, alternating, so that drift of the machine hits both.
    for (int r = 0; r < rounds; ++r) {
        t.start();
        for (const QString &text : typing())
            oursRows += TZmstLookup::Search(vortana.RWCon()->db(), text).size();
        oursNs += t.nsecsElapsed();
        t.start();
        bareRows += bareLookup(bare, typing());
        bareNs += t.nsecsElapsed();
    }
    sqlite3_close(bare);
    const double lookups = double(rounds) * double(typing().size());
    printf("lookup as typed: %d keystrokes x %d rounds, %lld rows\n", int(typing().size()), rounds, oursRows);
    printf("  program     %8.3f ms per keystroke\n", oursNs / lookups / 1e6);
    printf("  bare sqlite %8.3f ms per keystroke\n", bareNs / lookups / 1e6);
    printf("  ratio       %8.2f (target <= 1.5)\n", double(oursNs) / double(bareNs));
    if (oursRows != bareRows)
        printf("  WARNING: row counts differ (%lld vs %lld)\n", oursRows, bareRows);

    // Catalogue and classification lists, as the start sequence loads them.
    t.start();
    const int loads = 50;
    for (int i = 0; i < loads; ++i) {
        TNutritionPropertys cat(vortana.ROCon()->db());
        TGunList gun(vortana.ROCon()->db());
        TTouList tou(vortana.ROCon()->db());
        TZinList zin(vortana.ROCon()->db());
    }
    printf("catalogue and lists at start: %.3f ms\n", t.nsecsElapsed() / double(loads) / 1e6);
    return 0;
}
