// The whole ingredient master list (every food, A3 landscape) from the data to the file, against
// libharu writing the same grid of text and lines (uncompressed, the same Japanese CID font and
// CMap) after reading the same rows with plain SQLite calls, in the same run, alternating.
//
//   bench_zai [ROUNDS] [OUTPUT FOLDER]   (a data folder is made from the built templates)

#include "core/Cp932Codec.h"
#include "core/NutrientColumns.h"
#include "core/NutritionProperty.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTDataFolder.h"
#include "core/VTErr.h"
#include "reports/TVSKPdf.h"
#include "reports/TZaiPrint.h"
#include "reports/pdf/TPDFMaker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <hpdf.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Four heading rows sit above each page's data: the three name lines of a nutrient and its unit,
// as filled in readPlain.
constexpr int TitleRows = 4;
constexpr double FontSize = 11;
constexpr double RowHeight = FontSize + 4;
// A3 landscape in points, with a 42-point margin on every side.
constexpr double PageWidth = 1192, PageHeight = 842, Margin = 42;

// All cell texts are already encoded in code page 932, so they can go straight to the font's CMap
// without converting each time they are drawn.
struct Grid
{
    // Flat array: the text of heading row r, column c is at r * columns + c.
    std::vector<QByteArray> heading;                 // TitleRows x columns, code page 932
    std::vector<std::vector<QByteArray>> rows;       // one per food
    // Number of columns: the name column, one per visible nutrient, then refuse and weight change.
    int columns = 0;
};

// The rows of the list read with bare SQLite calls: the food number and name, the refuse and
// weight change and the visible nutrients, with the published markers; formatted as the list
// prints them.
Grid readPlain(const QString &masterFile, const TNutritionPropertys &catalogue)
{
    // Only nutrients that are visible and whose field is known get a column, so the SELECT below
    // names only existing fields.
    QList<const NutritionProperty *> visible;
    QStringList cols;
    for (const NutritionProperty *p : catalogue)
        if (p->Visible && NutrientColumns::isKnown(p->FieldName)) {
            visible.append(p);
            cols.append(p->FieldName);
        }
    Grid g;
    // With 20 visible nutrients this gives 1 + 20 + 2 = 23 columns: 0 for the name, 1 to 20 for
    // the nutrients, 21 for refuse and 22 for weight change.
    g.columns = 1 + int(visible.size()) + 2;
    g.heading.resize(size_t(TitleRows * g.columns));
    auto head = [&](int r, int c, const QString &s) { g.heading[size_t(r * g.columns + c)] = Cp932Codec::encode(s); };
    head(0, 0, QStringLiteral("材料名"));
    for (int v = 0; v < visible.size(); ++v) {
        head(0, 1 + v, visible[v]->PName1);
        head(1, 1 + v, visible[v]->PName2);
        head(2, 1 + v, visible[v]->PName3);
        head(3, 1 + v, visible[v]->PTanni);
    }
    // The last two columns use only some heading rows; the others stay empty and writeHaru draws
    // nothing in empty cells.
    head(0, g.columns - 2, QStringLiteral("廃棄率"));
    head(3, g.columns - 2, QStringLiteral("(%)"));
    head(0, g.columns - 1, QStringLiteral("重量"));
    head(1, g.columns - 1, QStringLiteral("変化率"));
    head(3, g.columns - 1, QStringLiteral("(%)"));

    sqlite3 *db = nullptr;
    // A separate read-only connection to the master file, so the timed side reads without the
    // program's database layer.
    sqlite3_open_v2(masterFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Markers keyed by food number, then by field name.
    QHash<int, QHash<QString, QString>> marks;
    sqlite3_stmt *st = nullptr;
    // The quoted IN list is made by joining with "', '" inside outer quotes; for fields A and B it
    // reads IN ('A', 'B').
    const QByteArray markSql = QStringLiteral("SELECT PecNo, Col, Mark FROM ZmstMark WHERE Col IN ('%1')")
                                   .arg(cols.join(QStringLiteral("', '")))
                                   .toUtf8();
    sqlite3_prepare_v2(db, markSql.constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        marks[sqlite3_column_int(st, 0)].insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))),
                                                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))));
    sqlite3_finalize(st);
    // Columns 0 to 4 are PecNo, Code, Name, Ref and Wca, so nutrient v is read from column 5 + v
    // below; foods whose name is （欠番） are left out.
    const QByteArray sql = QStringLiteral("SELECT PecNo, Code, Name, Ref, Wca, %1 FROM Zmst WHERE Name <> '（欠番）' ORDER BY Code, PecNo")
                               .arg(cols.join(QStringLiteral(", ")))
                               .toUtf8();
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<QByteArray> row;
        row.reserve(size_t(g.columns));
        // Each row's caption is the code, a space, then the name.
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))) + u' '
                             + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
        row.push_back(Cp932Codec::encode(name));
        // A food with no markers gets an empty hash, so every lookup below yields an empty marker.
        const auto &m = marks.value(sqlite3_column_int(st, 0));
        for (int v = 0; v < visible.size(); ++v)
            row.push_back(Cp932Codec::encode(
                TZaiPrint::CellText(*visible[v], sqlite3_column_double(st, 5 + v), m.value(visible[v]->FieldName))));
        // Refuse and weight change are rounded half up to whole numbers: 12.5 becomes 13 and 12.4
        // becomes 12.
        row.push_back(QByteArray::number(std::floor(sqlite3_column_double(st, 3) + 0.5), 'f', 0));
        row.push_back(QByteArray::number(std::floor(sqlite3_column_double(st, 4) + 0.5), 'f', 0));
        g.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return g;
}

// Passed to HPDF_New; it prints the error and status codes and does nothing else.
void haruError(HPDF_STATUS error, HPDF_STATUS detail, void *)
{
    fprintf(stderr, "libharu error %04x detail %u\n", unsigned(error), unsigned(detail));
}

// Each call strokes one separate segment.
void line(HPDF_Page page, double x1, double y1, double x2, double y2)
{
    HPDF_Page_MoveTo(page, HPDF_REAL(x1), HPDF_REAL(y1));
    HPDF_Page_LineTo(page, HPDF_REAL(x2), HPDF_REAL(y2));
    HPDF_Page_Stroke(page);
}

// The font and size are set inside every text block.
void text(HPDF_Page page, HPDF_Font font, double size, double x, double y, const QByteArray &s)
{
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(size));
    HPDF_Page_TextOut(page, HPDF_REAL(x), HPDF_REAL(y), s.constData());
    HPDF_Page_EndText(page);
}

// The same pages as the list: header, the heading rows and a band of rows per page, the name
// column repeated on each slice of columns, borders, right-aligned values, long names set smaller,
// footer and page label.
void writeHaru(const Grid &g, const QString &path)
{
    HPDF_Doc pdf = HPDF_New(haruError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
    // The Japanese fonts and encodings must be registered first, or HPDF_GetFont cannot find
    // MS-Gothic with the 90msp-RKSJ-H CMap, which reads code page 932 bytes.
    HPDF_UseJPFonts(pdf);
    HPDF_UseJPEncodings(pdf);
    HPDF_Font font = HPDF_GetFont(pdf, "MS-Gothic", "90msp-RKSJ-H");
    const QByteArray title = Cp932Codec::encode(QStringLiteral("材料一覧表"));
    const QByteArray date = Cp932Codec::encode(QStringLiteral("作成日:") + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    const double left = Margin, right = PageWidth - Margin, bottom = Margin - 10;
    // With these constants top is 842 - 42 - 36 - 42 = 722 and bottom is 32, which leaves room
    // above the grid for the date and title.
    const double top = PageHeight - Margin - 36 - 42;
    // Nutrient columns are 4 * 11 + 2 = 46 points wide and the name column is 29 * 11 + 2 = 321.
    std::vector<double> width(size_t(g.columns), 4 * FontSize + 2);
    width[0] = 29 * FontSize + 2;
    const int dataRows = int(g.rows.size());
    // (722 - 32) / 15 gives 46 rows; the 4 heading rows take some of them, so 42 foods fit on each
    // page.
    const int perPage = int((top - bottom) / RowHeight) - TitleRows;

    // band counts the groups of rows; slice counts the pages within a band, one for each group of
    // columns.
    int first = 0, band = 1;
    while (first < dataRows) {
        const int count = std::min(dataRows - first, perPage);
        // The slices start at column 1 because column 0, the name, is drawn again on every slice.
        int firstCol = 1, slice = 0;
        while (firstCol < g.columns) {
            HPDF_Page page = HPDF_AddPage(pdf);
            HPDF_Page_SetWidth(page, HPDF_REAL(PageWidth));
            HPDF_Page_SetHeight(page, HPDF_REAL(PageHeight));
            HPDF_Page_SetLineWidth(page, 1);
            HPDF_Page_SetLineCap(page, HPDF_PROJECTING_SCUARE_END);
            text(page, font, 11, right - 100, PageHeight - Margin - 11, date);
            text(page, font, 20, PageWidth / 2 - 50, PageHeight - Margin - 20, title);
            int lastCol = firstCol;
            double x = left + width[0];
            // Columns are added while the slice still ends inside the right margin. x starts at 42
            // + 321 = 363 and right is 1150, so (1150 - 363) / 46 gives 17 nutrient columns per
            // slice.
            while (lastCol < g.columns && x + width[size_t(lastCol)] <= right)
                x += width[size_t(lastCol++)];
            double y = top;
            // k runs from -4 to -1 for the heading rows, then from 0 to count - 1 for the band's
            // foods.
            for (int k = -TitleRows; k < count; ++k) {
                const bool head = k < 0;
                double cx = left;
                // Columns are visited in the order 0, then firstCol up to lastCol - 1, which skips
                // the columns of other slices.
                for (int c = 0; c < lastCol; c = (c == 0 ? firstCol : c + 1)) {
                    const double w = width[size_t(c)];
                    // The top border is drawn only above the first heading row.
                    if (k == -TitleRows)
                        line(page, cx, y, cx + w, y);
                    line(page, cx, y, cx, y - RowHeight);
                    // The closing right line is drawn only after the list's last column.
                    if (c == g.columns - 1)
                        line(page, cx + w, y, cx + w, y - RowHeight);
                    // A rule goes under every data row but only under the last heading row, so the
                    // four heading rows read as one block.
                    if (!head || k == -1)
                        line(page, cx, y - RowHeight, cx + w, y - RowHeight);
                    const QByteArray &s = head ? g.heading[size_t((k + TitleRows) * g.columns + c)] : g.rows[size_t(first + k)][size_t(c)];
                    if (!s.isEmpty()) {
                        double size = FontSize;
                        HPDF_Page_SetFontAndSize(page, font, HPDF_REAL(size));
                        double tw = HPDF_Page_TextWidth(page, s.constData());
                        // Only long food names shrink. With w = 321 and a width of 400 at 11
                        // points, the size becomes floor(11 * 317 / 400 * 2) / 2 = 8.5, never
                        // below 7, and the width scales to about 309.
                        if (c == 0 && !head && tw > w - 4) {
                            size = std::max(7.0, std::floor(size * (w - 4) / tw * 2) / 2);
                            tw = tw * size / FontSize;
                        }
                        // Headings are centred and values right-aligned with a 2-point gap; the
                        // name column is always left-aligned at cx + 2.
                        const double tx = head ? (c == 0 ? cx + 2 : cx + (w - tw) / 2) : (c == 0 ? cx + 2 : cx + w - tw - 2);
                        // The baseline centres the text in the row: at 11 points it sits 15 - 2.5
                        // = 12.5 below y.
                        text(page, font, size, tx, y - RowHeight + (RowHeight - size + 1) / 2, s);
                    }
                    cx += w;
                }
                y -= RowHeight;
            }
            // A page label such as "2 - 3" is the third column slice of the second band of rows.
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one round, so the means below never divide by zero.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir tmp;
    // Without a second argument the PDFs go inside the temporary folder and are removed with it.
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString dir = tmp.path() + QStringLiteral("/data");
    const VTDataFolder::Result made = VTDataFolder::initialise(dir);
    if (!made.ok) {
        fprintf(stderr, "bench_zai: %s\n", qPrintable(made.message));
        return 1;
    }
    VTErr log(dir + u'/', false);
    TVortana vortana(QString(), TVortana::MainProgram, dir, tmp.path());
    if (!vortana.ClearWorks() || !vortana.CreateConnection()) {
        fprintf(stderr, "bench_zai: %s\n", qPrintable(vortana.lastError()));
        return 1;
    }
    // The catalogue is installed as the shared instance and cleared again before return, while the
    // local it points to still exists.
    TNutritionPropertys catalogue(vortana.ROCon()->db());
    TNutritionPropertys::setInstance(&catalogue);

    TCalcFlags flags;
    flags.PageSize = psA3yoko;
    const QString haruPath = QDir(out).filePath(QStringLiteral("libharu-zai.pdf"));
    // -1 means no round has been timed yet.
    qint64 bestOurs = -1, bestHaru = -1, sumOurs = 0, sumHaru = 0;
    qint64 readNs = 0, layoutNs = 0, writeNs = 0; // where our time goes, summed over the rounds
    QString oursPath;
    int foods = 0, pages = 0;
    size_t haruFoods = 0;
    QElapsedTimer t;
    for (int i = 0; i < rounds; ++i) {
        t.start();
        {
            QElapsedTimer part;
            part.start();
            TZaiPrint report;
            report.GetData({});
            readNs += part.nsecsElapsed();
            part.start();
            const std::unique_ptr<TVSKPdf> doc = report.Print(flags, out);
            layoutNs += part.nsecsElapsed();
            part.start();
            // Writing the file is timed apart from layout, since EndDocument is called only after
            // Print has returned.
            doc->EndDocument();
            writeNs += part.nsecsElapsed();
            foods = report.RecCount();
            pages = doc->pdfMaker()->Page();
            // If the file path changes from round to round, the previous round's file is removed
            // so that only the last one remains.
            if (!oursPath.isEmpty() && oursPath != doc->FilePath)
                QFile::remove(oursPath);
            oursPath = doc->FilePath;
        }
        const qint64 ours = t.nsecsElapsed();
        t.start();
        // The libharu side reads the master file directly, not through the program's connection.
        const Grid g = readPlain(dir + QStringLiteral("/ZMSTF.mdb"), catalogue);
        writeHaru(g, haruPath);
        const qint64 haru = t.nsecsElapsed();
        haruFoods = g.rows.size();
        // The best time is the minimum over the rounds.
        bestOurs = bestOurs < 0 ? ours : std::min(bestOurs, ours);
        bestHaru = bestHaru < 0 ? haru : std::min(bestHaru, haru);
        sumOurs += ours;
        sumHaru += haru;
    }
    TNutritionPropertys::setInstance(nullptr);
    printf("ingredient master list: %d foods, %d pages, A3 landscape, %d rounds\n", foods, pages, rounds);
    printf("  TZaiPrint  best %8.1f ms  mean %8.1f ms  %lld bytes\n", bestOurs / 1e6, sumOurs / 1e6 / rounds,
           qint64(QFileInfo(oursPath).size()));
    printf("             read %.1f ms, layout and drawing %.1f ms, writing the file %.1f ms (mean)\n", readNs / 1e6 / rounds,
           layoutNs / 1e6 / rounds, writeNs / 1e6 / rounds);
    printf("  libharu    best %8.1f ms  mean %8.1f ms  %lld bytes (%zu foods)\n", bestHaru / 1e6, sumHaru / 1e6 / rounds,
           qint64(QFileInfo(haruPath).size()), haruFoods);
    // A ratio below 1 means the program was faster than libharu.
    printf("  ratio ours/libharu  best %.2f  mean %.2f (target <= 1)\n", double(bestOurs) / double(bestHaru),
           double(sumOurs) / double(sumHaru));
    return 0;
}
