// The food editor with a food of 30 lines: opening it (editor made, lines loaded, grid and totals
// filled, window shown) against reading the same food's row of the food-library view; and typing food
// numbers into the food-number cell until the lookup pop-up has positioned, per keystroke, against the
// bare positioning query stepped through the SQLite API on the same connection. Side by side, same run.
//
// The first editor of a session also reads the lookup list, which the later ones share: that first
// opening is shown on its own line, the medians are of the openings after it. An editor closed is
// kept and made over for the next food: each round opens the food once in a new window (the kept
// one discarded first) and, after closing it, once more in the kept window; both are shown. Each
// figure is given in elapsed time and in the processor time of the whole program, every thread
// included (Qt paints in helper threads; the processor time is what to compare on a machine busy
// with other work).
//
//   bench_editor [ROUNDS]     (offscreen; a data folder is made from the built templates)

#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "dishes/TKyoRyouriFile.h"
#include "dishes/TKyoRyouriFiles.h"
#include "dishes/TRyLineTable.h"
#include "documents/TVTClipBord.h"
#include "ingredients/TComboZmst.h"
#include "ui/dishes/TFindZaiLite.h"
#include "ui/dishes/TKyoEditRyouri.h"
#include "ui/dishes/TRyLineGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

const int kLines = 30;

qint64 cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Elapsed and processor time of one piece of work.
struct Span
{
    QElapsedTimer wall;
    qint64 cpu0 = 0;
    void start()
    {
        cpu0 = cpuNow();
        wall.start();
    }
    void stop(QList<qint64> &wallNs, QList<qint64> &cpuNs)
    {
        wallNs.append(wall.nsecsElapsed());
        cpuNs.append(cpuNow() - cpu0);
    }
};

double median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : double(v[v.size() / 2]);
}

// The food numbers typed, keystroke by keystroke.
const QStringList &typing()
{
    static const QStringList t = {QStringLiteral("06061"), QStringLiteral("11123"), QStringLiteral("01088"), QStringLiteral("17007")};
    return t;
}

int makeFood(VTConnection *con)
{
    QSqlQuery q(con->db());
    q.exec(QStringLiteral("SELECT tan_m.PecNo, Zmst.Code FROM tan_m JOIN Zmst ON Zmst.PecNo = tan_m.PecNo WHERE tan_m.tan_cd = 1 ORDER BY tan_m.PecNo"));
    QList<QPair<int, QString>> foods;
    while (q.next())
        foods.append({q.value(0).toInt(), q.value(1).toString()});
    const int code = 15;
    q.prepare(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun) "
                             "VALUES (?, 0, 8, '2024-04-01 12:00:00', '三十品', 4, '', 100)"));
    q.addBindValue(code);
    if (!q.exec())
        return 0;
    q.prepare(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (?, ?, ?, ?, ?, ?, 1)"));
    for (int l = 0; l < kLines; ++l) {
        const auto &z = foods[(l * 37) % foods.size()];
        q.addBindValue(code);
        q.addBindValue(z.second);
        q.addBindValue(z.first);
        q.addBindValue(l);
        q.addBindValue(10.0 + l);
        q.addBindValue(12.0 + l);
        if (!q.exec())
            return 0;
    }
    return code;
}

// The food's row of the library view, as the library reads it for one food.
void bareViewRead(sqlite3 *db, int code, QList<qint64> &wallNs, QList<qint64> &cpuNs)
{
    Span t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Ry_Filter SET Code = ?1", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, code);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT * FROM Ry_LibTree WHERE Code = ?1", -1, &st, nullptr);
    sqlite3_bind_int(st, 1, code);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            (void)sqlite3_column_double(st, c);
    }
    sqlite3_finalize(st);
    t.stop(wallNs, cpuNs);
}

// The positioning query for one typed text.
void barePosition(sqlite3 *db, const QByteArray &text, QList<qint64> &wallNs, QList<qint64> &cpuNs)
{
    Span t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT PecNo FROM ComboZmst WHERE Code LIKE ?1 ESCAPE '\\' ORDER BY Code, PecNo LIMIT 1", -1, &st, nullptr);
    const QByteArray pattern = text + '%';
    sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    int pecNo = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        pecNo = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    t.stop(wallNs, cpuNs);
    (void)pecNo;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_editor: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_editor: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    VTConnection *con = vortana.RWCon();
    TNutritionPropertys cat(con->db());
    TNutritionPropertys::setInstance(&cat);
    TVTClipBord clipboard;
    const int code = makeFood(con);
    TKyoRyouriFiles lib(con, vortana.DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    if (!code || !lib.LoadLibrary()) {
        fprintf(stderr, "bench_editor: the food cannot be made\n");
        return 1;
    }
    auto *food = dynamic_cast<TKyoRyouriFile *>(lib.GetItem(code));
    const QVariant handle = con->db().driver()->handle();
    sqlite3 *raw = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                                    : nullptr;
    if (!food || !raw) {
        fprintf(stderr, "bench_editor: no food or no SQLite handle\n");
        return 1;
    }

    QList<qint64> openNs, openCpu, viewNs, viewCpu, keyNs, keyCpu, queryNs, queryCpu, linesNs, linesCpu, comboNs, comboCpu;
    QList<qint64> firstNs, firstCpu, reuseNs, reuseCpu;
    Span t;
    int lines = 0;
    for (int r = 0; r <= rounds; ++r) {
        TKyoEditRyouri::discardKept();
        t.start();
        TKyoEditRyouri *e = TKyoEditRyouri::OpenFile(food, nullptr);
        t.stop(r == 0 ? firstNs : openNs, r == 0 ? firstCpu : openCpu);
        if (!e)
            return 1;
        lines = e->lineTable()->lineCount();
        bareViewRead(raw, code, viewNs, viewCpu);
        {
            // The parts of the opening that read the database.
            TRyData data;
            t.start();
            (void)food->LoadEditLines(data);
            t.stop(linesNs, linesCpu);
            TComboZmst combo;
            t.start();
            (void)combo.load(con->db());
            t.stop(comboNs, comboCpu);
        }

        // Typing into the new row's food-number cell.
        e->grid()->setCurrentIndex(e->lineTable()->index(e->lineTable()->newRow(), TRyLineTable::ColCode));
        QCoreApplication::processEvents();
        for (const QString &number : typing()) {
            e->grid()->setFocus();
            e->grid()->edit(e->grid()->currentIndex());
            auto *cell = e->grid()->viewport()->findChild<QLineEdit *>(QStringLiteral("CodeEditor"));
            if (!cell)
                return 1;
            cell->clear();
            for (int i = 0; i < number.size(); ++i) {
                t.start();
                QTest::keyClick(cell, number.at(i).toLatin1());
                t.stop(keyNs, keyCpu);
                barePosition(raw, number.left(i + 1).toUtf8(), queryNs, queryCpu);
            }
            if (e->lookUp()->currentPecNo() <= 0)
                fprintf(stderr, "bench_editor: the pop-up did not position on %s\n", qPrintable(number));
            QTest::keyClick(cell, Qt::Key_Escape);
        }
        e->close();
        QCoreApplication::processEvents();
        if (TKyoEditRyouri::keptEditor() != e) {
            fprintf(stderr, "bench_editor: the closed editor was not kept\n");
            return 1;
        }
        t.start();
        TKyoEditRyouri *again = TKyoEditRyouri::OpenFile(food, nullptr);
        t.stop(reuseNs, reuseCpu);
        if (again != e || again->lineTable()->lineCount() != lines) {
            fprintf(stderr, "bench_editor: the kept editor was not made over for the food\n");
            return 1;
        }
        bareViewRead(raw, code, viewNs, viewCpu);
        QCoreApplication::processEvents();
        again->close();
        QCoreApplication::processEvents();
    }
    TKyoEditRyouri::discardKept();
    auto row = [](const char *what, double wall, double cpu, const char *note) {
        printf("  %-26s %9.3f ms %9.3f ms  %s\n", what, wall / 1e6, cpu / 1e6, note);
    };
    auto ratio = [](const char *what, double wall, double cpu, const char *note) {
        printf("  %-26s %9.2f    %9.2f     %s\n", what, wall, cpu, note);
    };
    const double o = median(openNs), oc = median(openCpu), v = median(viewNs), vc = median(viewCpu);
    const double k = median(keyNs), kc = median(keyCpu), q = median(queryNs), qc = median(queryCpu);
    printf("food editor, a food of %d lines (%d rounds after the first, medians)\n", lines, rounds);
    printf("  %-26s %12s %12s\n", "", "elapsed", "processor");
    row("first open of the session", double(firstNs.value(0)), double(firstCpu.value(0)), "(lookup list read, then as below)");
    const double u = median(reuseNs), uc = median(reuseCpu);
    row("open in a new window", o, oc, "(editor built, lines, grid, totals, pop-up, shown)");
    row("open in the kept window", u, uc, "(the editor closed last made over, then as above)");
    row("library view of the food", v, vc, "(Ry_Filter written, SELECT * FROM Ry_LibTree for it)");
    ratio("ratio, new window", o / v, oc / vc, "(target <= 2)");
    ratio("ratio, kept window", u / v, uc / vc, "(target <= 2)");
    row("  of it: the lines read", median(linesNs), median(linesCpu), "");
    row("lookup list read", median(comboNs), median(comboCpu), "(every food of ComboZmst; first open only)");
    row("keystroke to pop-up", k, kc, "(key into the cell, pop-up positioned)");
    row("bare positioning query", q, qc, "(sqlite3_step of the number-prefix query)");
    ratio("ratio", k / q, kc / qc, "(target <= 1.5)");
    TNutritionPropertys::setInstance(nullptr);
    return 0;
}
