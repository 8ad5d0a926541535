// The food editor with a food of 30 lines: opening it (editor made, lines loaded, grid and totals
// filled) against reading the same food's row of the food-library view; and typing food numbers into
// the food-number cell until the lookup pop-up has positioned, per keystroke, against the bare
// positioning query stepped through the SQLite API on the same connection. Side by side, same run.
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

namespace {

const int kLines = 30;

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
qint64 bareViewRead(sqlite3 *db, int code)
{
    QElapsedTimer t;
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
    return t.nsecsElapsed();
}

// The positioning query for one typed text.
qint64 barePosition(sqlite3 *db, const QByteArray &text)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT PecNo FROM ComboZmst WHERE Code LIKE ?1 ESCAPE '\\' ORDER BY Code, PecNo LIMIT 1", -1, &st, nullptr);
    const QByteArray pattern = text + '%';
    sqlite3_bind_text(st, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    int pecNo = 0;
    if (sqlite3_step(st) == SQLITE_ROW)
        pecNo = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    (void)pecNo;
    return t.nsecsElapsed();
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

    QList<qint64> openNs, viewNs, keyNs, queryNs;
    QElapsedTimer t;
    int lines = 0;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        TKyoEditRyouri *e = TKyoEditRyouri::OpenFile(food, nullptr);
        openNs.append(t.nsecsElapsed());
        if (!e)
            return 1;
        lines = e->lineTable()->lineCount();
        viewNs.append(bareViewRead(raw, code));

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
                keyNs.append(t.nsecsElapsed());
                queryNs.append(barePosition(raw, number.left(i + 1).toUtf8()));
            }
            if (e->lookUp()->currentPecNo() <= 0)
                fprintf(stderr, "bench_editor: the pop-up did not position on %s\n", qPrintable(number));
            QTest::keyClick(cell, Qt::Key_Escape);
        }
        e->setAttribute(Qt::WA_DeleteOnClose, false);
        e->close();
        delete e;
    }
    const double o = median(openNs), v = median(viewNs), k = median(keyNs), q = median(queryNs);
    printf("food editor, a food of %d lines (%d rounds, medians)\n", lines, rounds);
    printf("  open the editor          %9.3f ms  (editor, lookup list, lines, grid, totals)\n", o / 1e6);
    printf("  library view of the food %9.3f ms  (Ry_Filter written, SELECT * FROM Ry_LibTree for it)\n", v / 1e6);
    printf("  ratio                    %9.2f     (target <= 2)\n", o / v);
    printf("  keystroke to pop-up      %9.3f ms  (key into the cell, pop-up positioned)\n", k / 1e6);
    printf("  bare positioning query   %9.3f ms  (sqlite3_step of the number-prefix query)\n", q / 1e6);
    printf("  ratio                    %9.2f     (target <= 1.5)\n", k / q);
    TNutritionPropertys::setInstance(nullptr);
    return 0;
}
