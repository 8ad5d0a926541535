// The set-menu detail report (TKyoMeisaiPrint, A3 landscape, every visible nutrient) of a set menu of
// 8 foods with 15 lines each, from the filled calculation table to the finished file, against libharu
// writing the same grid (uncompressed, the same Japanese CID font and CMap) after reading the same
// view rows with plain SQLite calls on the same connection, in the same run, alternating.
//
//   bench_meisai [ROUNDS] [OUTPUT FOLDER]   (a data folder is made from the built templates)

#include "calculation/TCalcTable.h"
#include "core/Cp932Codec.h"
#include "core/NutrientColumns.h"
#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "reports/ReportFormat.h"
#include "reports/TMeisaiPrint.h"
#include "reports/TVSKPdfDocument.h"
#include "reports/pdf/TPDFMaker.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <hpdf.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// This one set-menu number keys every work-table row and flags.KCode, so the report reads back
// exactly what setUpMenu wrote.
const int kKo = 500;
const int kFoods = 8;
const int kLines = 15;
// Every page spends four of its rows on the heading before any data rows.
constexpr int TitleRows = 4;
constexpr double FontSize = 11;
// A row is 18 points: the 11-point font plus 7.
constexpr double RowHeight = FontSize + 7;
// Page size in PDF points, landscape, with a 42-point margin on each side.
constexpr double PageWidth = 1192, PageHeight = 842, Margin = 42;

// Takes the first 120 PecNo of tan_m with tan_cd = 1, each used once. It writes 8 foods to
// w_Ko_Lib_Ry and their lines to w_Ko_Lib_Ry_s under set menu kKo, meal 0. Fewer than 120
// ingredients returns false.
bool setUpMenu(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT PecNo FROM tan_m WHERE tan_cd = 1 ORDER BY PecNo LIMIT %1").arg(kFoods * kLines)))
        return false;
    QList<int> pecNos;
    while (q.next())
        pecNos.append(q.value(0).toInt());
    if (pecNos.size() < kFoods * kLines)
        return false;
    QSqlQuery food(db);
    food.prepare(QStringLiteral("INSERT INTO w_Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu) VALUES (?, ?, ?, 0, ?, ?)"));
    QSqlQuery line(db);
    line.prepare(QStringLiteral("INSERT INTO w_Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                "VALUES (?, 0, ?, ?, '', ?, ?, ?, 1)"));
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

// A printed line: name, net quantity, one cell per visible nutrient, then the share. Total rows
// get a grey fill in writeHaru.
struct Row
{
    std::vector<QByteArray> cells;
    bool total = false;
};

struct Grid
{
    // The heading is stored flat: heading row r, column c sits at r*columns + c.
    std::vector<QByteArray> heading; // TitleRows x columns
    std::vector<Row> rows;
    int columns = 0;
};

// The same rows as the report: the view read with bare SQLite calls, a heading row per food, the
// lines, a total per food as the sum of the printed figures, and the menu total.
Grid readPlain(sqlite3 *db, const TNutritionPropertys &catalogue)
{
    // Only catalogue entries marked Visible whose FieldName NutrientColumns knows become columns,
    // in catalogue order. Their field names go straight into the SELECT list, so visible[v]
    // matches result column 6 + v.
    QList<const NutritionProperty *> visible;
    QStringList cols;
    for (const NutritionProperty *p : catalogue)
        if (p->Visible && NutrientColumns::isKnown(p->FieldName)) {
            visible.append(p);
            cols.append(p->FieldName);
        }
    Grid g;
    // Name, net quantity, the nutrients and the share: 40 visible nutrients would give 43 columns.
    g.columns = 2 + int(visible.size()) + 1;
    g.heading.resize(size_t(TitleRows * g.columns));
    auto head = [&](int r, int c, const QString &s) { g.heading[size_t(r * g.columns + c)] = Cp932Codec::encode(s); };
    head(0, 0, QStringLiteral("食品名"));
    head(2, 0, QStringLiteral("材料名"));
    head(0, 1, QStringLiteral("正味量"));
    head(3, 1, QStringLiteral("(g)"));
    for (int v = 0; v < visible.size(); ++v) {
        head(0, 2 + v, visible[v]->PName1);
        head(1, 2 + v, visible[v]->PName2);
        head(2, 2 + v, visible[v]->PName3);
        head(3, 2 + v, visible[v]->PTanni);
    }
    head(0, g.columns - 1, QStringLiteral("構成比"));
    head(3, g.columns - 1, QStringLiteral("(%)"));

    // A heading and a total are emitted each time ry_sortNo changes, so the rows of one food must
    // arrive together.
    const QByteArray sql = QStringLiteral("SELECT ry_sortNo, Ry_Name, Z_Code, Z_Name, syoumi, Kousei, %1 FROM P_ko_meisai")
                               .arg(cols.join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const size_t n = size_t(visible.size());
    // Index 0 sums net quantity and v + 1 sums nutrient v. dish is cleared after each food total,
    // menu after the final one.
    std::vector<double> dish(n + 1, 0.0), menu(n + 1, 0.0);
    int current = -1;
    // Appends a total row: the label, the net sum to two places, each nutrient formatted as a line
    // would be, and an empty share cell. It then zeroes the sums it printed.
    auto totalRow = [&](const QString &label, std::vector<double> &sums) {
        Row r;
        r.total = true;
        r.cells.push_back(Cp932Codec::encode(label));
        r.cells.push_back(ReportFormat::fixed(sums[0], 2).toLatin1());
        for (size_t v = 0; v < n; ++v)
            r.cells.push_back(ReportFormat::nutrient(*visible[int(v)], sums[v + 1]).toLatin1());
        r.cells.emplace_back();
        g.rows.push_back(std::move(r));
        std::fill(sums.begin(), sums.end(), 0.0);
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int ry = sqlite3_column_int(st, 0);
        // The first row finds current at -1, so no total comes before the first heading.
        if (ry != current) {
            if (current >= 0)
                totalRow(QStringLiteral("食品計"), dish);
            current = ry;
            Row h;
            h.cells.push_back(Cp932Codec::encode(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))));
            // The heading row is padded with empty cells to the full column count, so writeHaru
            // can index any column.
            h.cells.resize(size_t(g.columns));
            g.rows.push_back(std::move(h));
        }
        Row r;
        r.cells.push_back(Cp932Codec::encode(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))) + u' '
                                             + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)))));
        const double net = sqlite3_column_double(st, 4);
        r.cells.push_back(ReportFormat::fixed(net, 2).toLatin1());
        // Totals add the figures as printed, not the raw values, so a total matches its shown
        // lines. Two lines of 1.234 printed as 1.23 add up to 2.46.
        dish[0] += ReportFormat::printed(net, 2);
        menu[0] += ReportFormat::printed(net, 2);
        for (size_t v = 0; v < n; ++v) {
            const double value = sqlite3_column_double(st, 6 + int(v));
            r.cells.push_back(ReportFormat::nutrient(*visible[int(v)], value).toLatin1());
            const double shown = ReportFormat::printed(*visible[int(v)], value);
            dish[v + 1] += shown;
            menu[v + 1] += shown;
        }
        // Kousei is read from column 5 but placed last, under the share heading.
        r.cells.push_back(ReportFormat::fixed(sqlite3_column_double(st, 5), 2).toLatin1());
        g.rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    // The last food's total is never triggered by a change of food, so it is written after the
    // loop, then the menu total. With no rows at all, both totals are still written, at zero.
    totalRow(QStringLiteral("食品計"), dish);
    totalRow(QStringLiteral("メニュー計"), menu);
    return g;
}

// Registered with HPDF_New; it only prints the error and detail codes, and the run goes on.
void haruError(HPDF_STATUS error, HPDF_STATUS detail, void *)
{
    fprintf(stderr, "libharu error %04x detail %u\n", unsigned(error), unsigned(detail));
}

void line(HPDF_Page page, double x1, double y1, double x2, double y2)
{
    HPDF_Page_MoveTo(page, HPDF_REAL(x1), HPDF_REAL(y1));
    HPDF_Page_LineTo(page, HPDF_REAL(x2), HPDF_REAL(y2));
    HPDF_Page_Stroke(page);
}

// Each call opens its own text object and sets the font itself, so calls need no state from
// earlier ones.
void text(HPDF_Page page, HPDF_Font font, double size, double x, double y, const QByteArray &s)
{
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(size));
    HPDF_Page_TextOut(page, HPDF_REAL(x), HPDF_REAL(y), s.constData());
    HPDF_Page_EndText(page);
}

// The same pages: header, the heading rows and a band of rows per page, the name column repeated
// on each slice of columns, borders, fills of the total rows, right-aligned figures, footer and
// page label.
void writeHaru(const Grid &g, const QString &path)
{
    HPDF_Doc pdf = HPDF_New(haruError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
    HPDF_UseJPFonts(pdf);
    HPDF_UseJPEncodings(pdf);
    // The text calls take raw bytes under this CMap, which is why every cell and title is encoded
    // with Cp932Codec.
    HPDF_Font font = HPDF_GetFont(pdf, "MS-Gothic", "90msp-RKSJ-H");
    const QByteArray title = Cp932Codec::encode(QStringLiteral("献立明細表"));
    const QByteArray sub = Cp932Codec::encode(QStringLiteral("ベンチマーク献立"));
    const QByteArray date = Cp932Codec::encode(QStringLiteral("作成日:") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    const double left = Margin, right = PageWidth - Margin, bottom = Margin - 10;
    // The header band takes 36 + 56 points below the top margin: top is 708 and bottom is 32.
    const double top = PageHeight - Margin - 36 - 56;
    // Figure columns are 46 points wide and the name column 321.
    std::vector<double> width(size_t(g.columns), 4 * FontSize + 2);
    width[0] = 29 * FontSize + 2;
    const int dataRows = int(g.rows.size());
    // (708 - 32) / 18 = 37.5, cut to 37; minus the four heading rows, that leaves 33 data rows per
    // page.
    const int perPage = int((top - bottom) / RowHeight) - TitleRows;

    // Rows are cut into bands of up to perPage rows. Each band is printed over as many pages as it
    // takes to fit every column, and band numbers count from 1.
    int first = 0, band = 1;
    while (first < dataRows) {
        const int count = std::min(dataRows - first, perPage);
        int firstCol = 1, slice = 0;
        while (firstCol < g.columns) {
            HPDF_Page page = HPDF_AddPage(pdf);
            HPDF_Page_SetWidth(page, HPDF_REAL(PageWidth));
            HPDF_Page_SetHeight(page, HPDF_REAL(PageHeight));
            HPDF_Page_SetLineWidth(page, 1);
            HPDF_Page_SetLineCap(page, HPDF_PROJECTING_SCUARE_END);
            text(page, font, 11, right - 100, PageHeight - Margin - 11, date);
            text(page, font, 20, PageWidth / 2 - 50, PageHeight - Margin - 20, title);
            text(page, font, 12, left, PageHeight - Margin - 48, sub);
            int lastCol = firstCol;
            double x = left + width[0];
            // Columns are added while they fit before right (1,150): 1,150 - 363 = 787 points
            // holds 17 columns of 46. So 42 columns after the name would take three pages per
            // band: 17, 17 and 8.
            while (lastCol < g.columns && x + width[size_t(lastCol)] <= right)
                x += width[size_t(lastCol++)];
            double y = top;
            for (int k = -TitleRows; k < count; ++k) {
                const bool head = k < 0;
                const Row *row = head ? nullptr : &g.rows[size_t(first + k)];
                if (row && row->total) {
                    HPDF_Page_SetRGBFill(page, 0.75f, 0.75f, 0.75f);
                    // The fill runs from the left edge to x, the width of this slice only.
                    HPDF_Page_Rectangle(page, HPDF_REAL(left), HPDF_REAL(y - RowHeight), HPDF_REAL(x - left), HPDF_REAL(RowHeight));
                    HPDF_Page_Fill(page);
                    HPDF_Page_SetRGBFill(page, 0, 0, 0);
                }
                double cx = left;
                // c starts at the name column and then jumps to firstCol, so every page repeats
                // column 0 before its own slice.
                for (int c = 0; c < lastCol; c = (c == 0 ? firstCol : c + 1)) {
                    const double w = width[size_t(c)];
                    // The top border is drawn only on the first heading row. A right edge is
                    // closed only at the grid's last column.
                    if (k == -TitleRows)
                        line(page, cx, y, cx + w, y);
                    line(page, cx, y, cx, y - RowHeight);
                    if (c == g.columns - 1)
                        line(page, cx + w, y, cx + w, y - RowHeight);
                    // Bottom lines are drawn under every data row but only under the last heading
                    // row, so the four heading rows form one box.
                    if (!head || k == -1)
                        line(page, cx, y - RowHeight, cx + w, y - RowHeight);
                    const QByteArray &s = head ? g.heading[size_t((k + TitleRows) * g.columns + c)] : row->cells[size_t(c)];
                    if (!s.isEmpty()) {
                        HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(FontSize));
                        const double tw = HPDF_Page_TextWidth(page, s.constData());
                        // Heading cells are centred, and data figures are right-aligned 2 points
                        // in from the edge. The name column is left-aligned in both.
                        const double tx = head ? (c == 0 ? cx + 2 : cx + (w - tw) / 2) : (c == 0 ? cx + 2 : cx + w - tw - 2);
                        // The baseline sits (18 - 11 + 1) / 2 = 4 points above the row's bottom
                        // edge.
                        text(page, font, FontSize, tx, y - RowHeight + (RowHeight - FontSize + 1) / 2, s);
                    }
                    cx += w;
                }
                y -= RowHeight;
            }
            // The label reads band, then slice; slice restarts at 1 in each band.
            const QByteArray label = QByteArray::number(band) + " - " + QByteArray::number(++slice);
            text(page, font, 10, (right + 40) / 2, bottom - 12, label);
            text(page, font, 10, right - 110, Margin - 22, "Vortana V3 - Kirabune");
            firstCol = lastCol;
        }
        first += count;
        ++band;
    }
    HPDF_SaveToFile(pdf, QFile::encodeName(path).constData());
    HPDF_Free(pdf);
}

// Same upper-middle median as elsewhere: 30 rounds take the 16th smallest time.
double median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : double(v[v.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    QTemporaryDir tmp;
    // A second argument sets where both PDFs are written; otherwise they go inside the temporary
    // folder.
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_meisai: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.OpenDummy() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_meisai: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    QSqlDatabase db = vortana.RWCon()->db();
    TNutritionPropertys catalogue(db);
    TNutritionPropertys::setInstance(&catalogue);
    // InsertSetMenu needs the rows setUpMenu wrote in order to fill the calculation tables for
    // kKo.
    if (!setUpMenu(db) || !TCalcTable::InsertSetMenu(kKo, TCalcTable::WorkTables)) {
        fprintf(stderr, "bench_meisai: the set menu cannot be made\n");
        return 1;
    }
    const QVariant handle = db.driver()->handle();
    sqlite3 *raw = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(handle.data())
                                                                                    : nullptr;
    if (!raw) {
        fprintf(stderr, "bench_meisai: no SQLite handle\n");
        return 1;
    }

    // KCode must be kKo and FileType the set-menu kind for the report to read this menu.
    TCalcFlags flags;
    flags.FileType = TCalcFlags::ftKyoMenu;
    flags.KCode = kKo;
    flags.PageSize = psA3yoko;
    flags.Title1 = QStringLiteral("ベンチマーク献立");
    const QString haruPath = QDir(out).filePath(QStringLiteral("libharu-meisai.pdf"));
    std::vector<qint64> ours, haru;
    QString oursPath;
    int pages = 0, lines = 0;
    size_t haruRows = 0;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        {
            TKyoMeisaiPrint report(&catalogue);
            if (!report.GetData()) {
                fprintf(stderr, "bench_meisai: %s\n", qPrintable(report.lastError()));
                return 1;
            }
            const std::unique_ptr<TVSKPdfDocument> doc = report.PrintMain(flags, out);
            if (!doc) {
                fprintf(stderr, "bench_meisai: %s\n", qPrintable(report.lastError()));
                return 1;
            }
            doc->EndDocument();
            pages = doc->pdfMaker()->Page();
            lines = report.RowsPrinted();
            // A round may name a new file. The earlier one is removed, so only the last remains,
            // and its size is printed.
            if (!oursPath.isEmpty() && oursPath != doc->FilePath)
                QFile::remove(oursPath);
            oursPath = doc->FilePath;
        }
        // The time is taken after the block, so destroying the report and the document counts
        // toward its time.
        ours.push_back(t.nsecsElapsed());
        t.start();
        // The libharu side is timed from reading the view to the saved file. Every round
        // overwrites the same path.
        const Grid g = readPlain(raw, catalogue);
        writeHaru(g, haruPath);
        haru.push_back(t.nsecsElapsed());
        haruRows = g.rows.size();
    }
    TNutritionPropertys::setInstance(nullptr);
    const double o = median(ours), h = median(haru);
    printf("set-menu detail report: %d foods x %d lines (%d lines printed), %d pages, A3 landscape, %d rounds\n", kFoods,
           kLines, lines, pages, rounds);
    printf("  TKyoMeisaiPrint  median %7.2f ms  best %7.2f ms  %lld bytes\n", o / 1e6,
           *std::min_element(ours.begin(), ours.end()) / 1e6, qint64(QFileInfo(oursPath).size()));
    printf("  libharu          median %7.2f ms  best %7.2f ms  %lld bytes (%zu rows)\n", h / 1e6,
           *std::min_element(haru.begin(), haru.end()) / 1e6, qint64(QFileInfo(haruPath).size()), haruRows);
    // Below 1 means the program's report is faster than libharu.
    printf("  ratio ours/libharu  median %.2f (target <= 1)\n", o / h);
    return 0;
}
