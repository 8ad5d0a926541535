// vortana report food|setmenu: the detail reports, the ingredient list and the nutrient list of a food
// and a set menu built through the command line from published foods, read back with poppler, qpdf
// and mutool, and every figure compared with the calc command's.

#include "CliRunner.h"
#include "PdfReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Half away from zero, as a reader of the tables rounds a figure.
QString fixed(double v, int decimals)
{
    // Scale for the decimals: 10^2 = 100 for two places, 10^0 = 1 for none.
    const double scale = std::pow(10.0, decimals);
    // std::round already rounds halves away from zero; nudging by 1e-9 in the value's direction
    // carries a product that lands just under a half, such as 4.4999999, to 4.5 first. fixed(0.04,
    // 1): 0.4 plus the nudge rounds to 0, giving "0.0".
    double r = std::round(v * scale + std::copysign(1e-9, v)) / scale;
    // -0.0 compares equal to 0, so this clears the sign: fixed(-0.04, 1) prints "0.0", not "-0.0".
    if (r == 0)
        r = 0;
    return QString::number(r, 'f', decimals);
}

struct Nutrient
{
    // The catalogue's Col name, also the key of that nutrient in the calc JSON rows.
    QString Field;
    // Digits after the dot in the catalogue's Format; 0 when the format has no dot.
    int Decimals = 0;
};

// One printed row: its label (food number or total caption) and the figures right of it, joined
// over the pages a wide grid takes.
struct PrintedRow
{
    QString Label;
    QStringList Figures;
};

// A line's label is its food number.
bool isLine(const QString &label)
{
    // Only the length and the first character are checked: five characters, the first a digit.
    return label.size() == 5 && label.at(0).isDigit();
}

bool isFigure(const QString &t)
{
    // An optional minus, digits and an optional fraction: "-1.5" and "120" count, "1,234" and
    // "12." do not.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    return number.match(t).hasMatch();
}

} // namespace

// Qt Test fixture: initTestCase creates the data folder, two foods and a set menu that every test
// reads; init gives each test an empty output folder.
class TestCliReportDetail : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void foodDetailFiguresAreTheCalculation_data();
    void foodDetailFiguresAreTheCalculation();
    void setMenuDetailFiguresAreTheCalculation_data();
    void setMenuDetailFiguresAreTheCalculation();
    void totalsAreTheSumOfPrintedFigures();
    void everyReportReadsInEveryReader_data();
    void everyReportReadsInEveryReader();
    void existingFileIsKeptUnlessForced();
    void failures_data();
    void failures();

private:
    CliResult cli(const QStringList &args) const;
    QJsonValue json(const QStringList &args) const;
    int foodCode(const QString &name, int servings, const QStringList &lines) const;
    QList<Nutrient> columns(bool sixFixed) const;
    // The rows of a detail PDF whose label is a food number or one of totals.
    QList<PrintedRow> rows(const QString &pdf, int figureCount) const;
    QString sqlValue(const QString &file, const QString &sql) const;

    QTemporaryDir m_tmp;
    QString m_data;
    std::unique_ptr<QTemporaryDir> m_out;
    // Output of the nutrients command; columns() reads Col, Visible and Format from each entry.
    QJsonArray m_catalogue;
    int m_food = 0;
    int m_tiny = 0;
    int m_set = 0;
    // Code of the lowest-numbered master food with Lip 0.2; both lines of m_tiny use it.
    QString m_tinyFood; // food number of the 0.04 case
};

CliResult TestCliReportDetail::cli(const QStringList &args) const
{
    // Every call runs against the shared data folder with JSON output.
    return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json")} + args);
}

QJsonValue TestCliReportDetail::json(const QStringList &args) const
{
    const CliResult r = cli(args);
    // A failing command only logs a warning here; callers check the codes or counts read from the
    // result.
    if (r.exitCode != 0)
        qWarning("%s: %s", qPrintable(args.join(u' ')), r.err.constData());
    const QJsonDocument d = r.json();
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

int TestCliReportDetail::foodCode(const QString &name, int servings, const QStringList &lines) const
{
    // --base 250 is the reference amount that the detail report prints as its 基準量250 row. Each
    // line is passed as "code:grams".
    QStringList args = {QStringLiteral("foodlib"), QStringLiteral("new"), name, QStringLiteral("--servings"),
                        QString::number(servings), QStringLiteral("--base"), QStringLiteral("250")};
    for (const QString &l : lines)
        args << QStringLiteral("--line") << l;
    // toInt gives 0 when "Code" is absent, which the checks in initTestCase reject.
    return json(args).toObject().value(QStringLiteral("Code")).toInt();
}

QString TestCliReportDetail::sqlValue(const QString &file, const QString &sql) const
{
    const QString name = QStringLiteral("detail-test");
    QString value;
    {
        // Same scoped-connection pattern as the other master queries: db and q go out of scope
        // before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_data + u'/' + file);
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        // Only the first column of the first row is read; no row leaves the result empty.
        if (q.next())
            value = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

void TestCliReportDetail::initTestCase()
{
    m_data = m_tmp.path() + QStringLiteral("/data");
    const CliResult init = runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")});
    QVERIFY2(init.exitCode == 0, init.err.constData());
    m_catalogue = json({QStringLiteral("nutrients")}).toArray();
    // At least six nutrients, enough for the six fixed columns of the A4 layout.
    QVERIFY(m_catalogue.size() >= 6);

    // Published foods: amaranth grain, cabbage, pork loin, and a food whose fat is 0.2 g per 100 g,
    // so that 20 g of it carries 0.04 g.
    m_tinyFood = sqlValue(QStringLiteral("ZMSTF.mdb"),
                          QStringLiteral("SELECT Code FROM Zmst WHERE Lip = 0.2 AND Name <> '（欠番）' ORDER BY Code LIMIT 1"));
    QVERIFY(!m_tinyFood.isEmpty());
    // Three lines and 2 servings; the totals, per-serving and reference rows all derive from
    // these.
    m_food = foodCode(QStringLiteral("豚肉とキャベツの炒め物"), 2,
                      {QStringLiteral("06061:120"), QStringLiteral("11123:160"), QStringLiteral("01001:12.5")});
    // Two lines of 20 g each carry 0.2 * 20 / 100 = 0.04 g of fat. Each prints as 0.0 at one
    // decimal, while the unrounded sum of 0.08 would round to 0.1, so a total computed from
    // unrounded values would differ from the printed sum.
    m_tiny = foodCode(QStringLiteral("少量"), 1, {m_tinyFood + QStringLiteral(":20"), m_tinyFood + QStringLiteral(":20")});
    QVERIFY(m_food > 0 && m_tiny > 0);
    m_set = json({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("昼食A")}).toObject().value(QStringLiteral("Code")).toInt();
    QVERIFY(m_set > 0);
    // Adds m_food, then m_tiny: 3 + 2 = 5 lines, in that print order.
    const CliResult add = cli({QStringLiteral("setlib"), QStringLiteral("add"), QString::number(m_set), QString::number(m_food),
                               QString::number(m_tiny)});
    QVERIFY2(add.exitCode == 0, add.err.constData());
}

void TestCliReportDetail::init()
{
    VT_REQUIRE_TOOL("pdftotext");
    m_out = std::make_unique<QTemporaryDir>();
    QVERIFY(m_out->isValid());
}

QList<Nutrient> TestCliReportDetail::columns(bool sixFixed) const
{
    static const QStringList six = {QStringLiteral("Ene"), QStringLiteral("Pro"), QStringLiteral("Lip"),
                                    QStringLiteral("Car"), QStringLiteral("Nat"), QStringLiteral("Esa")};
    QList<Nutrient> cols;
    for (const QJsonValue &v : m_catalogue) {
        const QJsonObject o = v.toObject();
        const QString field = o.value(QStringLiteral("Col")).toString();
        // Order always follows the catalogue, not the six-name list; with sixFixed only those
        // names are kept, otherwise the Visible flag decides.
        const bool printed = sixFixed ? six.contains(field) : o.value(QStringLiteral("Visible")).toBool();
        if (!printed)
            continue;
        const QString format = o.value(QStringLiteral("Format")).toString();
        const qsizetype dot = format.indexOf(u'.');
        // Format "0.00" has its dot at index 1 and size 4, so 4 - 1 - 1 = 2 decimals.
        cols.append({field, dot < 0 ? 0 : int(format.size() - dot - 1)});
    }
    return cols;
}

QList<PrintedRow> TestCliReportDetail::rows(const QString &pdf, int figureCount) const
{
    static const QRegularExpression label(
        QStringLiteral("^\\s*(\\d{5} |合計|1食あたり|基準量\\S*あたり|食品計|メニュー計)"));
    const QString info = QString::fromUtf8(PdfReadBack::run(QStringLiteral("pdfinfo"), {pdf}).out);
    // The page count comes from pdfinfo so that each page can be extracted on its own.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QList<PrintedRow> all;
    QStringList firstLabels; // the rows of the first page of a band: later slices of it repeat them
    for (int page = 1; page <= pages; ++page) {
        const QString text = QString::fromUtf8(
            PdfReadBack::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                          QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                          QString::number(page), pdf, QStringLiteral("-")})
                .out);
        QList<PrintedRow> onPage;
        bool pending = false; // a name wrapped onto the next line: its figures come there
        for (const QString &line : text.split(u'\n')) {
            const QRegularExpressionMatch m = label.match(line);
            QStringList tokens = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            QStringList figures;
            // Takes trailing numeric tokens from the right, stopping at the first non-number or at
            // figureCount, so digits inside a name to the left are never taken.
            while (!tokens.isEmpty() && isFigure(tokens.last()) && figures.size() < figureCount)
                figures.prepend(tokens.takeLast());
            if (m.hasMatch()) {
                // Trimming drops the space that the pattern requires after a food code.
                onPage.append({m.captured(1).trimmed(), figures});
                pending = figures.isEmpty();
            } else if (pending && !figures.isEmpty()) {
                // A line without a label fills the figures of the last labelled row only while
                // that row is still waiting for them; otherwise it is ignored as heading or page
                // text.
                onPage.last().Figures = figures;
                pending = false;
            }
        }
        QStringList labels;
        for (const PrintedRow &r : onPage)
            labels.append(r.Label);
        // Index in all of the first row of the current band.
        const qsizetype base = all.size() - firstLabels.size();
        // Same labels as the band's first page means another column slice of the same rows:
        // figures are appended row by row. With a six-row band, page 1 adds six rows; page 2
        // repeats the labels, base = 6 - 6 = 0, and rows 0 to 5 are extended. New labels start a
        // new band.
        if (page > 1 && labels == firstLabels) {
            for (qsizetype i = 0; i < onPage.size(); ++i)
                all[base + i].Figures += onPage[i].Figures;
        } else {
            all += onPage;
            firstLabels = labels;
        }
    }
    return all;
}

void TestCliReportDetail::foodDetailFiguresAreTheCalculation_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sixFixed");
    QTest::newRow("A3 landscape, visible nutrients") << QStringLiteral("detail") << false;
    QTest::newRow("A4 portrait, six nutrients") << QStringLiteral("detail-a4") << true;
}

void TestCliReportDetail::foodDetailFiguresAreTheCalculation()
{
    QFETCH(QString, kind);
    QFETCH(bool, sixFixed);
    const QString out = m_out->filePath(QStringLiteral("food.pdf"));
    const CliResult r = cli({QStringLiteral("report"), QStringLiteral("food"), QString::number(m_food),
                             QStringLiteral("--kind"), kind, QStringLiteral("--out"), out});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // One row per line of the food: three.
    QCOMPARE(r.json().object().value(QStringLiteral("rows")).toInt(), 3);

    const QList<Nutrient> cols = columns(sixFixed);
    // Each row carries the net amount first, the nutrient columns next, and the composition share
    // last.
    const QList<PrintedRow> printed = rows(out, int(cols.size()) + 2);
    // The calculation's own figures: the diabetes table carries net, energy and salt per line, the
    // kidney table potassium and phosphorus.
    const QJsonArray diabetes = json({QStringLiteral("calc"), QStringLiteral("food"), QString::number(m_food),
                                      QStringLiteral("--table"), QStringLiteral("diabetes")})
                                    .toObject().value(QStringLiteral("days")).toArray()[0].toObject()
                                    .value(QStringLiteral("rows")).toArray();
    const QJsonArray kidney = json({QStringLiteral("calc"), QStringLiteral("food"), QString::number(m_food),
                                    QStringLiteral("--table"), QStringLiteral("kidney")})
                                  .toObject().value(QStringLiteral("days")).toArray()[0].toObject()
                                  .value(QStringLiteral("rows")).toArray();
    QCOMPARE(diabetes.size(), 3);
    // The three lines, then the 合計, 1食あたり and 基準量 rows.
    QVERIFY(printed.size() >= 3 + 3);
    int compared = 0;
    for (int i = 0; i < 3; ++i) {
        const PrintedRow &row = printed[i];
        QCOMPARE(row.Figures.size(), cols.size() + 2);
        const QJsonObject d = diabetes[i].toObject();
        const QJsonObject k = kidney[i].toObject();
        // The calc row's name begins with the food number that labels the printed row.
        QVERIFY(d.value(QStringLiteral("Name")).toString().startsWith(row.Label));
        QCOMPARE(row.Figures[0], fixed(d.value(QStringLiteral("Syoumi")).toDouble(), 2));
        for (int c = 0; c < cols.size(); ++c) {
            // A field comes from the diabetes row when present there, otherwise from the kidney
            // row; a field in neither is skipped and not counted.
            const QJsonObject &source = d.contains(cols[c].Field) ? d : k;
            if (!source.contains(cols[c].Field))
                continue;
            QCOMPARE(row.Figures[1 + c], fixed(source.value(cols[c].Field).toDouble(), cols[c].Decimals));
            ++compared;
        }
    }
    // Guards against most columns being skipped without notice.
    QVERIFY(compared >= 6);
    // Composition: each line's share of the net total.
    double net = 0;
    for (const QJsonValue &d : diabetes)
        net += d.toObject().value(QStringLiteral("Syoumi")).toDouble();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(printed[i].Figures.last(),
                 fixed(diabetes[i].toObject().value(QStringLiteral("Syoumi")).toDouble() * 100 / net, 2));
    QCOMPARE(printed[3].Label, QStringLiteral("合計"));
    QCOMPARE(printed[4].Label, QStringLiteral("1食あたり"));
    QVERIFY(printed[5].Label.startsWith(QStringLiteral("基準量250")));
    // Per reference amount: the totals scaled from the net total to 250 g.
    const double netTotal = printed[3].Figures[0].toDouble();
    QCOMPARE(printed[5].Figures[0], QStringLiteral("250.00"));
    for (int c = 0; c < cols.size(); ++c)
        QCOMPARE(printed[5].Figures[1 + c], fixed(printed[3].Figures[1 + c].toDouble() * 250 / netTotal, cols[c].Decimals));
}

void TestCliReportDetail::setMenuDetailFiguresAreTheCalculation_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("sixFixed");
    QTest::newRow("A3 landscape, visible nutrients") << QStringLiteral("detail") << false;
    QTest::newRow("A4 portrait, six nutrients") << QStringLiteral("detail-a4") << true;
}

void TestCliReportDetail::setMenuDetailFiguresAreTheCalculation()
{
    QFETCH(QString, kind);
    QFETCH(bool, sixFixed);
    const QString out = m_out->filePath(QStringLiteral("set.pdf"));
    const CliResult r = cli({QStringLiteral("report"), QStringLiteral("setmenu"), QString::number(m_set),
                             QStringLiteral("--kind"), kind, QStringLiteral("--out"), out});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // Five lines: three from m_food, two from m_tiny.
    QCOMPARE(r.json().object().value(QStringLiteral("rows")).toInt(), 5);
    const QList<Nutrient> cols = columns(sixFixed);
    const QList<PrintedRow> printed = rows(out, int(cols.size()) + 2);
    const QJsonArray diabetes = json({QStringLiteral("calc"), QStringLiteral("setmenu"), QString::number(m_set),
                                      QStringLiteral("--table"), QStringLiteral("diabetes")})
                                    .toObject().value(QStringLiteral("days")).toArray()[0].toObject()
                                    .value(QStringLiteral("rows")).toArray();
    QCOMPARE(diabetes.size(), 5);
    // Lines in print order, each food closed by its total, the menu total last.
    QStringList labels;
    for (const PrintedRow &p : printed)
        labels.append(isLine(p.Label) ? QStringLiteral("line") : p.Label);
    // Expected order: m_food's three lines and its 食品計, m_tiny's two lines and its 食品計, then the
    // menu total.
    QCOMPARE(labels, QStringList({QStringLiteral("line"), QStringLiteral("line"), QStringLiteral("line"), QStringLiteral("食品計"),
                                  QStringLiteral("line"), QStringLiteral("line"), QStringLiteral("食品計"),
                                  QStringLiteral("メニュー計")}));
    int line = 0;
    for (const PrintedRow &p : printed) {
        if (!isLine(p.Label))
            continue;
        // Calc rows follow the printed line order, so a running index pairs them.
        const QJsonObject d = diabetes[line++].toObject();
        QVERIFY(d.value(QStringLiteral("Name")).toString().startsWith(p.Label));
        QCOMPARE(p.Figures[0], fixed(d.value(QStringLiteral("Syoumi")).toDouble(), 2));
        for (int c = 0; c < cols.size(); ++c)
            if (d.contains(cols[c].Field))
                QCOMPARE(p.Figures[1 + c], fixed(d.value(cols[c].Field).toDouble(), cols[c].Decimals));
    }
}

void TestCliReportDetail::totalsAreTheSumOfPrintedFigures()
{
    // Every total row equals the sum of the rows it closes, as printed; the two 0.04 g of fat print
    // 0.0 each and their total 0.0.
    const QList<Nutrient> cols = columns(false);
    int lipCol = -1;
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].Field == QStringLiteral("Lip"))
            lipCol = 1 + c;
    // lipCol indexes Figures, where the nutrients start after the net amount.
    QVERIFY(lipCol > 0);
    // One decimal is what makes each 0.04 g print as 0.0.
    QCOMPARE(cols[lipCol - 1].Decimals, 1);
    for (const QString &subject : {QStringLiteral("food"), QStringLiteral("setmenu")}) {
        const QString out = m_out->filePath(subject + QStringLiteral(".pdf"));
        // The food report uses m_tiny; the set menu includes it after m_food.
        const int code = subject == QStringLiteral("food") ? m_tiny : m_set;
        const CliResult r = cli({QStringLiteral("report"), subject, QString::number(code), QStringLiteral("--kind"),
                                 QStringLiteral("detail"), QStringLiteral("--out"), out});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        const QList<PrintedRow> printed = rows(out, int(cols.size()) + 2);
        // Net amount plus the nutrient columns; the composition share is not summed.
        QList<double> dish(cols.size() + 1, 0.0), menu(cols.size() + 1, 0.0);
        int totals = 0;
        for (const PrintedRow &p : printed) {
            if (isLine(p.Label)) {
                // Each line adds to both the running food sum and the running menu sum.
                for (int c = 0; c <= cols.size(); ++c) {
                    dish[c] += p.Figures[c].toDouble();
                    menu[c] += p.Figures[c].toDouble();
                }
                if (p.Label == m_tinyFood)
                    QCOMPARE(p.Figures[lipCol], QStringLiteral("0.0"));
                continue;
            }
            // Per-serving and reference rows are scaled values, not sums, so they are skipped.
            if (p.Label == QStringLiteral("1食あたり") || p.Label.startsWith(QStringLiteral("基準量")))
                continue;
            // The menu total is checked against the menu sum; every other total against the
            // current food's sum.
            const QList<double> &sum = p.Label == QStringLiteral("メニュー計") ? menu : dish;
            QCOMPARE(p.Figures[0], fixed(sum[0], 2));
            for (int c = 0; c < cols.size(); ++c)
                QCOMPARE(p.Figures[1 + c], fixed(sum[1 + c], cols[c].Decimals));
            if (p.Label != QStringLiteral("メニュー計"))
                dish.fill(0.0);
            ++totals;
        }
        QVERIFY(totals >= 1);
        if (subject == QStringLiteral("food")) {
            // For m_tiny the two lines come first, so its total is the third row; 0.0 + 0.0 prints
            // 0.0.
            QCOMPARE(printed[2].Label, QStringLiteral("合計"));
            QCOMPARE(printed[2].Figures[lipCol], QStringLiteral("0.0"));
        }
    }
}

void TestCliReportDetail::everyReportReadsInEveryReader_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("rowsPrinted");
    QTest::newRow("food detail") << QStringList{QStringLiteral("food"), QStringLiteral("detail")} << 3;
    QTest::newRow("food detail A4") << QStringList{QStringLiteral("food"), QStringLiteral("detail-a4")} << 3;
    QTest::newRow("food detail B4 portrait") << QStringList{QStringLiteral("food"), QStringLiteral("detail"), QStringLiteral("--size"), QStringLiteral("B4P")} << 3;
    QTest::newRow("food ingredients") << QStringList{QStringLiteral("food"), QStringLiteral("ingredients")} << 3;
    // -1: the nutrients report prints one row per visible nutrient, checked against
    // columns(false).
    QTest::newRow("food nutrients") << QStringList{QStringLiteral("food"), QStringLiteral("nutrients"), QStringLiteral("--grams"), QStringLiteral("80")} << -1;
    QTest::newRow("set-menu detail") << QStringList{QStringLiteral("setmenu"), QStringLiteral("detail")} << 5;
    QTest::newRow("set-menu detail A4") << QStringList{QStringLiteral("setmenu"), QStringLiteral("detail-a4")} << 5;
}

void TestCliReportDetail::everyReportReadsInEveryReader()
{
    QFETCH(QStringList, args);
    QFETCH(int, rowsPrinted);
    VT_REQUIRE_TOOL("qpdf");
    VT_REQUIRE_TOOL("pdffonts");
    VT_REQUIRE_TOOL("pdftoppm");
    VT_REQUIRE_TOOL("mutool");
    const QString subject = args.takeFirst();
    // Subject and kind come off the list; what remains are extra options such as --size or
    // --grams.
    const QString kind = args.takeFirst();
    const QString out = m_out->filePath(QStringLiteral("r.pdf"));
    const int code = subject == QStringLiteral("food") ? m_food : m_set;
    const CliResult r = cli(QStringList{QStringLiteral("report"), subject, QString::number(code), QStringLiteral("--kind"), kind,
                                        QStringLiteral("--out"), out} + args);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject o = r.json().object();
    QCOMPARE(o.value(QStringLiteral("file")).toString(), QDir::toNativeSeparators(out));
    if (rowsPrinted >= 0)
        QCOMPARE(o.value(QStringLiteral("rows")).toInt(), rowsPrinted);
    else
        QCOMPARE(o.value(QStringLiteral("rows")).toInt(), int(columns(false).size()));
    // At least one page, and the same count is checked against mutool info below.
    const int pages = o.value(QStringLiteral("pages")).toInt();
    QVERIFY(pages >= 1);

    const auto check = PdfReadBack::check(out);
    // qpdf must exit 0 and print no warning.
    QVERIFY2(check.exitCode == 0 && !check.out.contains("WARNING"), check.out.constData());
    // The two Japanese fonts: the composite font and its descendant, in the file's encoding.
    const QList<QByteArray> fonts = PdfReadBack::fonts(out);
    int japanese = 0;
    for (const QByteArray &line : fonts)
        japanese += line.contains("CID TrueType") || line.contains("90msp-RKSJ-H") ? 1 : 0;
    QVERIFY2(japanese >= 1, fonts.join('\n').constData());
    QVERIFY(!PdfReadBack::render(out, 1, 30).isNull());
    // A second reader opens every page.
    const auto mu = PdfReadBack::run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-F"),
                                                               QStringLiteral("txt"), QStringLiteral("-o"), QStringLiteral("/dev/null"), out});
    QVERIFY2(mu.exitCode == 0 && !mu.err.contains("error"), mu.err.constData());
    const auto count = PdfReadBack::run(QStringLiteral("mutool"), {QStringLiteral("info"), out});
    QVERIFY2(count.out.contains(QStringLiteral("Pages: %1").arg(pages).toLatin1()), count.out.constData());
}

void TestCliReportDetail::existingFileIsKeptUnlessForced()
{
    const QString out = m_out->filePath(QStringLiteral("kept.pdf"));
    QFile f(out);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("earlier");
    f.close();
    const QStringList args = {QStringLiteral("report"), QStringLiteral("food"), QString::number(m_food),
                              QStringLiteral("--kind"), QStringLiteral("detail-a4"), QStringLiteral("--out"), out};
    // Without --force the command refuses an existing file, names --force, and leaves the content
    // as it was.
    const CliResult refused = cli(args);
    QVERIFY(refused.exitCode != 0);
    QVERIFY2(refused.err.contains("--force"), refused.err.constData());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
    f.close();
    // With --force the file is replaced by a PDF 1.2 document.
    const CliResult forced = cli(args + QStringList{QStringLiteral("--force")});
    QVERIFY2(forced.exitCode == 0, forced.err.constData());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith("%PDF-1.2"));
    // Nothing else is left beside it.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("kept.pdf")});
}

void TestCliReportDetail::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // FOOD and SET stand for the fixture's codes, replaced in failures(); a leading BREAK asks for
    // a damaged master copy.
    QTest::newRow("unknown kind") << QStringList{QStringLiteral("food"), QStringLiteral("FOOD"), QStringLiteral("--kind"), QStringLiteral("graph")} << QStringLiteral("--kind graph");
    QTest::newRow("no kind") << QStringList{QStringLiteral("setmenu"), QStringLiteral("SET")} << QStringLiteral("usage");
    QTest::newRow("set-menu kind of a food") << QStringList{QStringLiteral("setmenu"), QStringLiteral("SET"), QStringLiteral("--kind"), QStringLiteral("ingredients")} << QStringLiteral("--kind ingredients");
    QTest::newRow("no such food") << QStringList{QStringLiteral("food"), QStringLiteral("99999"), QStringLiteral("--kind"), QStringLiteral("detail")} << QStringLiteral("no such food");
    QTest::newRow("no such set menu") << QStringList{QStringLiteral("setmenu"), QStringLiteral("99999"), QStringLiteral("--kind"), QStringLiteral("detail")} << QStringLiteral("no such set menu");
    QTest::newRow("bad size") << QStringList{QStringLiteral("food"), QStringLiteral("FOOD"), QStringLiteral("--kind"), QStringLiteral("detail"), QStringLiteral("--size"), QStringLiteral("A5")} << QStringLiteral("--size A5");
    QTest::newRow("grams not a number") << QStringList{QStringLiteral("food"), QStringLiteral("FOOD"), QStringLiteral("--kind"), QStringLiteral("nutrients"), QStringLiteral("--grams"), QStringLiteral("abc")} << QStringLiteral("--grams abc");
    QTest::newRow("grams zero") << QStringList{QStringLiteral("food"), QStringLiteral("FOOD"), QStringLiteral("--kind"), QStringLiteral("nutrients"), QStringLiteral("--grams"), QStringLiteral("0")} << QStringLiteral("--grams 0");
    QTest::newRow("extra argument") << QStringList{QStringLiteral("food"), QStringLiteral("FOOD"), QStringLiteral("--kind"), QStringLiteral("detail"), QStringLiteral("more")} << QStringLiteral("unexpected more");
    QTest::newRow("view unreadable") << QStringList{QStringLiteral("BREAK"), QStringLiteral("food"), QStringLiteral("FOOD"), QStringLiteral("--kind"), QStringLiteral("detail")} << QStringLiteral("cannot");
}

void TestCliReportDetail::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QString data = m_data;
    std::unique_ptr<QTemporaryDir> copy;
    // Damage is applied to a copy so the shared data folder stays intact for the other tests.
    if (args.first() == QStringLiteral("BREAK")) {
        // A master whose fat column is gone: the report's view cannot be read.
        args.removeFirst();
        copy = std::make_unique<QTemporaryDir>();
        data = copy->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        // Only the files at the top of the data folder are copied.
        for (const QString &f : QDir(m_data).entryList(QDir::Files))
            QVERIFY(QFile::copy(m_data + u'/' + f, data + u'/' + f));
        const QString name = QStringLiteral("break");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(data + QStringLiteral("/ZMSTF.mdb"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // With Lip renamed, the columns that the report reads are no longer there.
            QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Zmst RENAME COLUMN Lip TO Lip_gone")), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
    }
    args.replaceInStrings(QStringLiteral("FOOD"), QString::number(m_food));
    args.replaceInStrings(QStringLiteral("SET"), QString::number(m_set));
    const QString out = m_out->filePath(QStringLiteral("never.pdf"));
    // --out goes last, after any extra argument, and is never created on failure.
    const CliResult r = runCli(QStringList{QStringLiteral("--data"), data, QStringLiteral("report")} + args
                               + QStringList{QStringLiteral("--out"), out});
    QVERIFY(r.exitCode != 0);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // The output folder must stay empty: a failing report writes nothing.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestCliReportDetail)
#include "tst_cli_report_detail.moc"
