// The same work on a PostgreSQL server and on a SQLite data folder, side by side in the same run:
//   start    a session opened as the programs open one (the main and work databases, the views, the
//            nutrient catalogue read), until its first query has answered;
//   library  the food library of 5,000 foods in 50 folders read (what the library window and
//            "foodlib list" read);
//   calc     a set menu of 8 foods x 15 lines calculated as "calc setmenu" does (set-menu library read,
//            work rows reloaded, calculation table filled, food-group, diabetes and kidney tables),
//            first in the new session, then once more in it (a dietitian calculates many times in one
//            session; the first calculation of a session also pays the server's cold caches).
// Both engines get the same rows first. Prints the median of each figure and the ratio server / SQLite.
//
//   bench_server CONNINFO [ROUNDS]     (bench/server/run.sh starts a throw-away server and calls it)

#include "calculation/TCalcFlags.h"
#include "calculation/TGunPrint.h"
#include "calculation/TKyoTouPrint.h"
#include "calculation/TKyoZinPrint.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "core/VTSettings.h"
#include "dishes/TKyoRyouriFiles.h"
#include "documents/TVTClipBord.h"
#include "menus/TKyoKoFile.h"
#include "menus/TKyoKoFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

const int kFolders = 50;
const int kFoods = 5000;
const int kFoodLines = 12;
const int kKo = 500;
const int kSetFoods = 8;
const int kSetLines = 15;

struct Engine
{
    const char *name;
    QString server; // empty: the SQLite files of the data folder
    QString scratch;
};

// A session as the command line opens one.
struct Session
{
    // Where the start went: the application object (its check of the ingredient master), the check of
    // the data databases, the main connection (main and work tables, views), the catalogue read.
    qint64 phase[4] = {};
    std::unique_ptr<TVortana> app;
    std::unique_ptr<TNutritionPropertys> catalogue;

    QSqlDatabase db() const { return app->RWCon()->db(); }
};

std::unique_ptr<Session> openSession(const Engine &e, const QString &dataDir, QString *error)
{
    VTSettings::setServer(e.server);
    auto s = std::make_unique<Session>();
    QElapsedTimer t;
    t.start();
    s->app = std::make_unique<TVortana>(QString(), TVortana::MainProgram, dataDir, e.scratch);
    if (!s->app->constructed()) {
        *error = s->app->constructError();
        return nullptr;
    }
    s->phase[0] = t.nsecsElapsed();
    if (!s->app->ClearWorks() || !s->app->OpenDummy()) {
        *error = s->app->lastError();
        return nullptr;
    }
    s->phase[1] = t.nsecsElapsed();
    if (!s->app->CreateConnection()) {
        *error = s->app->lastError();
        return nullptr;
    }
    s->app->CloseDummy();
    s->phase[2] = t.nsecsElapsed();
    s->catalogue = std::make_unique<TNutritionPropertys>(s->db());
    if (!s->catalogue->loaded() || s->catalogue->Count() == 0) {
        *error = QStringLiteral("the nutrient catalogue cannot be read");
        return nullptr;
    }
    TNutritionPropertys::setInstance(s->catalogue.get());
    s->app->LoadCalcBaseSeting();
    s->phase[3] = t.nsecsElapsed();
    for (int i = 3; i > 0; --i)
        s->phase[i] -= s->phase[i - 1];
    return s;
}

void closeSession(std::unique_ptr<Session> s)
{
    TNutritionPropertys::setInstance(nullptr);
    s.reset();
}

bool exec(QSqlQuery &q, const QVariantList &values, QString *error)
{
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

// The same rows on either engine: 50 folders of 100 foods of 12 lines on real ingredients, and one
// set menu of 8 foods of 15 lines.
bool fill(Session &s, QString *error)
{
    QSqlDatabase db = s.db();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT PecNo, Code FROM Zmst WHERE PecNo IN (SELECT PecNo FROM tan_m WHERE tan_cd = 1) "
                               "ORDER BY PecNo"))) {
        *error = q.lastError().text();
        return false;
    }
    QList<std::pair<int, QString>> ingredients;
    while (q.next())
        ingredients.append({q.value(0).toInt(), q.value(1).toString()});
    if (ingredients.size() < kSetFoods * kSetLines) {
        *error = QStringLiteral("too few ingredients with a gram unit");
        return false;
    }
    const QString date = QStringLiteral("2026-01-01 00:00:00");
    if (!s.app->RWCon()->BeginTrans()) {
        *error = QStringLiteral("cannot begin");
        return false;
    }
    QSqlQuery lib(db), line(db);
    lib.prepare(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun) "
                               "VALUES (?, ?, ?, ?, ?, ?, '', ?)"));
    line.prepare(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (?, ?, ?, ?, ?, ?, 1)"));
    for (int f = 1; f <= kFolders; ++f)
        if (!exec(lib, {14 + f, 0, 1, date, QStringLiteral("フォルダ%1").arg(f), 1, 0}, error))
            return false;
    for (int n = 1; n <= kFoods; ++n) {
        if (!exec(lib, {100 + n, 15 + n % kFolders, 8, date, QStringLiteral("食品%1").arg(n), 1 + n % 4, 100}, error))
            return false;
        for (int k = 0; k < kFoodLines; ++k) {
            const auto &[pecNo, code] = ingredients.at((n * 7 + k * 131) % ingredients.size());
            if (!exec(line, {100 + n, code, pecNo, k, 10 + k, 10 + k}, error))
                return false;
        }
    }
    QSqlQuery ko(db), food(db), koLine(db);
    ko.prepare(QStringLiteral("INSERT INTO Ko_Lib (Code, Parent, Type, Mk_Date, Name) VALUES (?, 0, 7, ?, 'ベンチ定食')"));
    food.prepare(QStringLiteral("INSERT INTO Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu, Mk_Date, Rymemo, kijun) "
                                "VALUES (?, ?, ?, 0, ?, ?, ?, '', 100)"));
    koLine.prepare(QStringLiteral("INSERT INTO Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                  "VALUES (?, 0, ?, ?, ?, ?, ?, ?, 1)"));
    if (!exec(ko, {kKo, date}, error))
        return false;
    for (int f = 0; f < kSetFoods; ++f) {
        if (!exec(food, {kKo, f + 1, 15 + f, QStringLiteral("食品%1").arg(f + 1), 1 + f % 3, date}, error))
            return false;
        for (int l = 0; l < kSetLines; ++l) {
            const auto &[pecNo, code] = ingredients.at(f * kSetLines + l);
            if (!exec(koLine, {kKo, 15 + f, l, code, pecNo, 5.0 + 7 * l, 6.0 + 7 * l}, error))
                return false;
        }
    }
    if (!s.app->RWCon()->CommitTrans()) {
        *error = QStringLiteral("cannot commit");
        return false;
    }
    return true;
}

// What the three tables of a calculation add up to, to show that both engines computed the same.
struct Figures
{
    double sum = 0;
    int rows = 0;
};

// Where a calculation goes: the set-menu library read, the work rows reloaded, the calculation table
// filled, the food-group, diabetes and kidney tables read.
const int kCalcPhases = 6;

bool calculate(Session &s, Figures *figures, qint64 *phase, QString *error)
{
    QElapsedTimer t;
    t.start();
    const auto lap = [&t, phase](int i) { phase[i] = t.nsecsElapsed(); t.start(); };
    TKyoKoFiles sets(s.app->RWCon(), s.app->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
    if (!sets.LoadLibrary()) {
        *error = sets.lastError();
        return false;
    }
    lap(0);
    TKyoKoFile *set = sets.GetSetMenu(kKo);
    if (!set || !set->ReloadWorks()) {
        *error = set ? set->lastError() : QStringLiteral("no set menu");
        return false;
    }
    lap(1);
    if (!set->InsertCalcTable()) {
        *error = set->lastError();
        return false;
    }
    lap(2);
    TCalcFlags flags;
    flags.FileType = int(set->FileType());
    flags.Title1 = set->FileName();
    flags.KCode = kKo;
    const TGunPrint gun(flags, false, s.app->RWCon(), s.catalogue.get());
    lap(3);
    const TKyoTouPrint tou(flags, s.app->RWCon(), s.catalogue.get());
    lap(4);
    const TKyoZinPrint zin(flags, s.app->RWCon(), s.catalogue.get());
    lap(5);
    Figures f;
    for (double v : gun.SumRec())
        f.sum += v;
    f.rows = gun.RecCount();
    for (const TExchangePrint *ex : {static_cast<const TExchangePrint *>(&tou), static_cast<const TExchangePrint *>(&zin)})
        for (const ExchangeDay &day : ex->Data()) {
            f.rows += day.RecCount();
            for (double v : day.SumRec)
                f.sum += v;
        }
    *figures = f;
    return true;
}

double median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : double(v.at(v.size() / 2)) / 1e6;
}

int fail(const char *what, const QString &why)
{
    fprintf(stderr, "bench_server: %s: %s\n", what, qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return fail("usage", QStringLiteral("bench_server CONNINFO [ROUNDS]"));
    const QString conninfo = QString::fromLocal8Bit(argv[1]);
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
    QTemporaryDir tmp;
    const QString dataDir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dataDir);
    if (!made.ok)
        return fail("data folder", made.message);
    // The data folder keeps the log in server mode too; each engine has its own scratch folder.
    VTErr log(dataDir + u'/', false);
    TVTClipBord clipboard;
    const QList<Engine> engines = {{"SQLite", QString(), tmp.path() + QStringLiteral("/sqlite")},
                                   {"server", conninfo, tmp.path() + QStringLiteral("/server")}};
    for (const Engine &e : engines) {
        QDir().mkpath(e.scratch);
        QString err;
        auto s = openSession(e, dataDir, &err);
        if (!s)
            return fail(e.name, err);
        if (!fill(*s, &err))
            return fail(e.name, QStringLiteral("filling: ") + err);
        // A server's statistics are kept up to date by autovacuum shortly after a load this size;
        // taking them now keeps that from landing in the middle of a measurement.
        if (!e.server.isEmpty()) {
            QSqlQuery q(s->db());
            if (!q.exec(QStringLiteral("ANALYZE")))
                return fail(e.name, q.lastError().text());
        }
        closeSession(std::move(s));
    }

    struct Times
    {
        QList<qint64> start, library, calc, again, phase[4], calcPhase[kCalcPhases];
        Figures figures;
        int items = 0;
    };
    Times times[2];
    QElapsedTimer t;
    // The first round warms the caches of both and is not counted; the engines take turns, so that
    // drift of a busy machine hits both.
    for (int r = 0; r <= rounds; ++r) {
        for (int i = 0; i < 2; ++i) {
            const Engine &e = engines.at(i);
            QString err;
            t.start();
            auto s = openSession(e, dataDir, &err);
            const qint64 start = t.nsecsElapsed();
            if (!s)
                return fail(e.name, err);
            t.start();
            TKyoRyouriFiles foods(s->app->RWCon(), s->app->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
            if (!foods.LoadLibrary())
                return fail(e.name, foods.lastError());
            const qint64 library = t.nsecsElapsed();
            times[i].items = foods.FileCnt();
            t.start();
            qint64 calcPhase[kCalcPhases] = {};
            if (!calculate(*s, &times[i].figures, calcPhase, &err))
                return fail(e.name, err);
            const qint64 calc = t.nsecsElapsed();
            Figures againFigures;
            qint64 againPhase[kCalcPhases] = {};
            t.start();
            if (!calculate(*s, &againFigures, againPhase, &err))
                return fail(e.name, err);
            const qint64 again = t.nsecsElapsed();
            if (againFigures.rows != times[i].figures.rows || againFigures.sum != times[i].figures.sum)
                return fail(e.name, QStringLiteral("the second calculation of a session gave other figures"));
            if (r > 0) {
                for (int p = 0; p < 4; ++p)
                    times[i].phase[p].append(s->phase[p]);
                for (int p = 0; p < kCalcPhases; ++p)
                    times[i].calcPhase[p].append(calcPhase[p]);
            }
            closeSession(std::move(s));
            if (r > 0) {
                times[i].start.append(start);
                times[i].library.append(library);
                times[i].calc.append(calc);
                times[i].again.append(again);
            }
        }
    }

    printf("SQLite data folder and PostgreSQL server, medians of %d rounds (ms)\n", rounds);
    printf("%-44s %10s %10s %8s\n", "", "SQLite", "server", "ratio");
    auto row = [](const char *what, const QList<qint64> &a, const QList<qint64> &b) {
        const double ma = median(a), mb = median(b);
        printf("%-44s %10.2f %10.2f %8.2f%s\n", what, ma, mb, ma > 0 ? mb / ma : 0.0,
               ma > 0 && mb / ma > 2 ? "  (above 2)" : "");
    };
    row("start: session open, first query answered", times[0].start, times[1].start);
    const char *phases[4] = {"  of which application object", "  of which data databases checked",
                             "  of which main connection, tables, views", "  of which catalogue and settings read"};
    for (int p = 0; p < 4; ++p)
        row(phases[p], times[0].phase[p], times[1].phase[p]);
    char what[64];
    snprintf(what, sizeof what, "library: %d entries read", times[0].items);
    row(what, times[0].library, times[1].library);
    snprintf(what, sizeof what, "calc: set menu %d x %d, three tables", kSetFoods, kSetLines);
    row(what, times[0].calc, times[1].calc);
    const char *calcPhases[kCalcPhases] = {"  of which set-menu library read", "  of which work rows reloaded",
                                           "  of which calculation table filled", "  of which food-group table",
                                           "  of which diabetes table", "  of which kidney table"};
    for (int p = 0; p < kCalcPhases; ++p)
        row(calcPhases[p], times[0].calcPhase[p], times[1].calcPhase[p]);
    row("calc again, in the same session", times[0].again, times[1].again);
    const Figures &a = times[0].figures, &b = times[1].figures;
    const bool same = times[0].items == times[1].items && a.rows == b.rows
                      && std::abs(a.sum - b.sum) <= 1e-9 * std::max(1.0, std::abs(a.sum));
    printf("same results on both engines: %s (%d entries; %d table rows, sum of totals %.6f)\n", same ? "yes" : "NO",
           times[0].items, a.rows, a.sum);
    return same ? 0 : 1;
}
