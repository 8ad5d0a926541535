// vortana report food|setmenu CODE --kind groups|diabetes|kidney: for a set menu built through the
// command line from published foods, every figure the PDF prints (read back with pdftotext -layout)
// is the calc command's figure for the same row, every total is the sum of the rows printed above it,
// and the file is sound for independent readers.

#include "CliRunner.h"
#include "PdfReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// One printed row: its leading words (a food number, a group name or a total's label) and its figures.
struct PrintedRow
{
    QString head;
    // Only the leading run of number-shaped tokens after the head; name words before it and footer
    // words after it are not kept.
    QStringList figures;
};

bool isFigure(const QString &token)
{
    // An optional minus, digits, then an optional point and more digits: "12", "-0.50" and "3."
    // match, while "1,234", ".5" and "1e3" do not, so such a token ends a row's figures.
    static const QRegularExpression number(QStringLiteral("^-?\\d+\\.?\\d*$"));
    return number.match(token).hasMatch();
}

// The rows of pdftotext -layout text that carry figures, in order. A food number at the start of a
// line is the row's head, not a figure. A name too long for its column wraps: its food number
// stands on a line of its own and the figures come beside a later line of the name.
QList<PrintedRow> printedRows(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Only a token of exactly five digits counts as a food number.
    static const QRegularExpression foodNumber(QStringLiteral("^\\d{5}$"));
    QList<PrintedRow> rows;
    QString wrappedHead;
    for (const QString &line : text.split(u'\n')) {
        QStringList tokens = line.split(space, Qt::SkipEmptyParts);
        if (tokens.isEmpty())
            continue;
        PrintedRow row;
        // The first token is always taken as the head, even when it is number-shaped, so a food
        // number is never counted among the figures.
        row.head = tokens.takeFirst();
        // Words of a name between the head and the first figure are dropped.
        while (!tokens.isEmpty() && !isFigure(tokens.first()))
            tokens.removeFirst();
        // A line without figures yields no row; if it starts with a food number, that number is
        // kept for the figure line of the wrapped name that follows.
        if (tokens.isEmpty()) {
            if (foodNumber.match(row.head).hasMatch())
                wrappedHead = row.head;
            continue;
        }
        // A head that is neither a food number nor a label ending in 計 (食品計, メニュー計, 合計) takes the
        // waiting number, so a line holding only "01088" followed by a line of name words and
        // figures gives one row headed 01088.
        if (!wrappedHead.isEmpty() && !foodNumber.match(row.head).hasMatch() && !row.head.endsWith(u'計'))
            row.head = wrappedHead;
        // Any figure line clears the waiting number, so it is applied to one row at most, and a
        // total row drops it unused.
        wrappedHead.clear();
        // Figures run to the end of the line; words after them (the footer) end the row.
        for (const QString &t : std::as_const(tokens)) {
            if (!isFigure(t))
                break;
            row.figures.append(t);
        }
        rows.append(row);
    }
    return rows;
}

QString fixed(double v, int decimals)
{
    // Adding 0.0 turns a negative zero into a positive one, so it formats as "0.00" and not
    // "-0.00"; rounding is QString::number's, for example fixed(106.6666, 2) gives "106.67".
    return QString::number(v + 0.0, 'f', decimals);
}

} // namespace

// Builds one data folder in initTestCase, writes reports through the command line and compares
// each PDF, read back with outside tools, with the JSON the calc command gives for the same menu
// or food.
class TestCliExchangeReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void foodGroupFiguresAreTheCalcFigures();
    void exchangeFiguresAreTheCalcFigures_data();
    void exchangeFiguresAreTheCalcFigures();
    void foodReportAndPageSizes();
    void refusals_data();
    void refusals();
    void aTableThatCannotBeShownWritesNoFile();

private:
    // Every call runs against this test's own data folder, m_data.
    CliResult vortana(const QStringList &args) const;
    // Adds --json and logs standard error on a non-zero exit; the returned document is whatever
    // the output parses to, so callers check the fields they need.
    QJsonDocument json(const QStringList &args) const;
    // Writes a report and checks the file as independent readers see it; returns its text.
    QString writeAndCheck(const QStringList &reportArgs, const QString &name, QJsonObject *answer = nullptr);

    // Holds the data folder and every report written by writeAndCheck; all of it is deleted when
    // the test object is destroyed.
    QTemporaryDir m_tmp;
    QString m_data;
    // Set menu and food codes, stored as decimal strings so they can be passed straight to the
    // command line.
    QString m_set;
    QString m_food;
    QMap<QString, int> m_decimals; // catalogue Format decimals by column
    QStringList m_visible;         // visible catalogue columns in order
};

CliResult TestCliExchangeReport::vortana(const QStringList &args) const
{
    return runCli(QStringList{QStringLiteral("--data"), m_data} + args);
}

QJsonDocument TestCliExchangeReport::json(const QStringList &args) const
{
    const CliResult r = vortana(QStringList{QStringLiteral("--json")} + args);
    if (r.exitCode != 0)
        qWarning("%s", r.err.constData());
    return r.json();
}

void TestCliExchangeReport::initTestCase()
{
    // The data folder is a subfolder, so reports written to m_tmp's root stay apart from the
    // catalogue files.
    m_data = m_tmp.path() + QStringLiteral("/data");
    QCOMPARE(vortana({QStringLiteral("init")}).exitCode, 0);
    // Published foods; servings of 3 make amounts per person such as 106.666... g.
    const QList<QStringList> foods = {
        {QStringLiteral("ごはん"), QStringLiteral("1"), QStringLiteral("01088:150")},
        {QStringLiteral("豚肉の生姜焼き"), QStringLiteral("3"), QStringLiteral("11123:320"), QStringLiteral("06103:20"),
         QStringLiteral("17007:36")},
        {QStringLiteral("キャベツのサラダ"), QStringLiteral("2"), QStringLiteral("06061:120"), QStringLiteral("06212:30"),
         QStringLiteral("17042:13")},
        {QStringLiteral("牛乳"), QStringLiteral("1"), QStringLiteral("13003:206")},
        {QStringLiteral("りんご"), QStringLiteral("4"), QStringLiteral("07148:250")},
    };
    QStringList codes;
    // Each food is created from its name, a --servings count and one --line per "food
    // number:grams" entry; the returned Code identifies it in the set menu.
    for (const QStringList &food : foods) {
        QStringList args = {QStringLiteral("foodlib"), QStringLiteral("new"), food[0], QStringLiteral("--servings"), food[1]};
        for (qsizetype i = 2; i < food.size(); ++i)
            args << QStringLiteral("--line") << food[i];
        const QJsonObject made = json(args).object();
        // A response without Code fails here and names the food, before a 0 code could reach
        // setlib add.
        QVERIFY2(made.contains(QStringLiteral("Code")), qPrintable(food[0]));
        codes.append(QString::number(made.value(QStringLiteral("Code")).toInt()));
    }
    // The second food, 豚肉の生姜焼き with three servings, is the one foodReportAndPageSizes looks for by
    // name.
    m_food = codes.at(1);
    m_set = QString::number(json({QStringLiteral("setlib"), QStringLiteral("new"), QStringLiteral("昼食Aセット")})
                                .object()
                                .value(QStringLiteral("Code"))
                                .toInt());
    // setlib add takes the set code followed by all five food codes, in the order of foods.
    QCOMPARE(vortana(QStringList{QStringLiteral("setlib"), QStringLiteral("add"), m_set} + codes).exitCode, 0);

    for (const QJsonValue &v : json({QStringLiteral("nutrients")}).array()) {
        const QJsonObject n = v.toObject();
        const QString format = n.value(QStringLiteral("Format")).toString();
        const qsizetype dot = format.indexOf(u'.');
        // Decimals come from the Format pattern: "0.0" gives 3 - 1 - 1 = 1, "0.00" gives 2, and a
        // pattern with no point gives 0.
        m_decimals.insert(n.value(QStringLiteral("Col")).toString(), dot < 0 ? 0 : int(format.size() - dot - 1));
        // Visible columns are kept in catalogue order, which is the order the groups test expects
        // after Syoumi.
        if (n.value(QStringLiteral("Visible")).toBool())
            m_visible.append(n.value(QStringLiteral("Col")).toString());
    }
    QVERIFY(m_visible.size() > 10);
}

QString TestCliExchangeReport::writeAndCheck(const QStringList &reportArgs, const QString &name, QJsonObject *answer)
{
    // Reports go to the root of m_tmp, the same folder the temporary-file check below lists.
    const QString file = m_tmp.path() + u'/' + name;
    // A file from an earlier call is removed first, since the refusals test shows that an existing
    // file is refused without --force.
    QFile::remove(file);
    const CliResult r = vortana(QStringList{QStringLiteral("--json"), QStringLiteral("report")} + reportArgs
                                + QStringList{QStringLiteral("--out"), file});
    if (r.exitCode != 0)
        qWarning("%s", r.err.constData());
    const QJsonObject o = r.json().object();
    // The answer is handed back before the checks, so callers can still read pages and rows if a
    // check fails.
    if (answer)
        *answer = o;
    // Every failed check returns an empty string, which callers turn into a failure with
    // QVERIFY(!text.isEmpty()).
    if (o.value(QStringLiteral("file")).toString() != QDir::toNativeSeparators(file))
        return QString();
    // No temporary file stays beside the report.
    if (QDir(m_tmp.path()).entryList(QStringList{QStringLiteral(".vortana-report-*")}, QDir::AllEntries | QDir::Hidden)
            .size()
        != 0)
        return QString();

    const PdfReadBack::Result check = PdfReadBack::check(file);
    // qpdf's standard output is logged on failure.
    if (check.exitCode != 0) {
        qWarning("qpdf --check: %s", check.out.constData());
        return QString();
    }
    // The page count comes from the program's answer; each page must render at 20 dpi, since
    // render returns a null image when pdftoppm writes no PNG.
    const int pages = o.value(QStringLiteral("pages")).toInt();
    for (int p = 1; p <= pages; ++p)
        if (PdfReadBack::render(file, p, 20).isNull())
            return QString();
    // The Japanese font, named and not embedded, in the code page of the program's text.
    const QList<QByteArray> fonts = PdfReadBack::fonts(file);
    // Without this check a file with no font rows would pass the loop below unchecked.
    if (fonts.isEmpty())
        return QString();
    // Every font row must show a CID TrueType font, the 90msp-RKSJ-H encoding and a " no " column.
    for (const QByteArray &line : fonts)
        if (!line.contains("CID TrueType") || !line.contains("90msp-RKSJ-H") || !line.contains(" no "))
            return QString();
    // A second reader opens every page.
    if (PdfReadBack::available(QStringLiteral("mutool"))) {
        // mutool is optional; it writes page1.png, page2.png and so on into m_tmp, and the word
        // "error" on standard error fails the check even when the exit code is 0.
        const PdfReadBack::Result drawn = PdfReadBack::run(
            QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-o"), m_tmp.path() + QStringLiteral("/page%d.png"),
                                       QStringLiteral("-r"), QStringLiteral("20"), file});
        if (drawn.exitCode != 0 || drawn.err.contains("error")) {
            qWarning("mutool: %s", drawn.err.constData());
            return QString();
        }
        for (int p = 1; p <= pages; ++p)
            if (!QFile::exists(m_tmp.path() + QStringLiteral("/page%1.png").arg(p)))
                return QString();
    }
    // -layout keeps each printed row on one text line and puts a form feed between pages, which
    // printedRows and the page split in the groups test rely on.
    const PdfReadBack::Result text = PdfReadBack::run(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), file,
                                      QStringLiteral("-")});
    return QString::fromUtf8(text.out);
}

void TestCliExchangeReport::foodGroupFiguresAreTheCalcFigures()
{
    // Without qpdf or pdftotext the test is skipped rather than failed.
    VT_REQUIRE_TOOL("qpdf");
    VT_REQUIRE_TOOL("pdftotext");
    const QJsonObject calc =
        json({QStringLiteral("calc"), QStringLiteral("setmenu"), m_set, QStringLiteral("--table"), QStringLiteral("groups")})
            .object();
    const QJsonArray rows = calc.value(QStringLiteral("rows")).toArray();
    QVERIFY(rows.size() > 20);
    QJsonObject answer;
    const QString text = writeAndCheck({QStringLiteral("setmenu"), m_set, QStringLiteral("--kind"), QStringLiteral("groups")},
                                       QStringLiteral("groups.pdf"), &answer);
    QVERIFY(!text.isEmpty());
    // The report counts data rows only, the same count calc returns.
    QCOMPARE(answer.value(QStringLiteral("rows")).toInt(), int(rows.size()));

    // The grid is wider than the page: each page holds the same rows with the next columns.
    QList<QStringList> printed(rows.size() + 1);
    QStringList heads;
    // Empty pieces, such as the one after a trailing form feed, are dropped.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 2);
    for (const QString &page : pages) {
        const QList<PrintedRow> onPage = printedRows(page);
        // The page number and footer line carry a figure too; data rows and the total come first.
        QVERIFY(onPage.size() >= printed.size());
        for (int i = 0; i < printed.size(); ++i) {
            printed[i].append(onPage.at(i).figures);
            // Heads are taken from the first page only, since every page repeats the same rows.
            if (heads.size() < printed.size())
                heads.append(onPage.at(i).head);
        }
    }
    // Syoumi prints first with two decimals, then each visible column with its catalogue decimals.
    QStringList columns = {QStringLiteral("Syoumi")};
    columns.append(m_visible);
    QList<double> sums(columns.size(), 0.0);
    // The loop runs one past the data rows: the last pass is the total, compared both with calc's
    // total and with the sum of the figures printed above it.
    for (int i = 0; i <= rows.size(); ++i) {
        const bool total = i == rows.size();
        const QJsonObject row = total ? calc.value(QStringLiteral("total")).toObject() : rows.at(i).toObject();
        if (!total)
            QCOMPARE(heads.at(i), row.value(QStringLiteral("syou_name")).toString());
        QCOMPARE(printed.at(i).size(), columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const int decimals = c == 0 ? 2 : m_decimals.value(columns.at(c));
            QCOMPARE(printed.at(i).at(c), fixed(row.value(columns.at(c)).toDouble(), decimals));
            if (total)
                QCOMPARE(printed.at(i).at(c), fixed(sums.at(c), decimals));
            else
                sums[c] += printed.at(i).at(c).toDouble();
        }
    }
    // The row right after the data rows must be labelled 合計.
    QCOMPARE(heads.last(), QStringLiteral("合計"));
}

void TestCliExchangeReport::exchangeFiguresAreTheCalcFigures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QStringList>("valueKeys");
    // Kidney rows print two unit-based columns, ap and pp, before the nutrient columns.
    const QStringList kidney = {QStringLiteral("ap"), QStringLiteral("pp"), QStringLiteral("Kal"), QStringLiteral("Pho"),
                                QStringLiteral("ViC"), QStringLiteral("Fol"), QStringLiteral("Esa")};
    // The diabetes table takes no --basis; an empty basis keeps it off both command lines and
    // gives the file name diabetes.pdf.
    QTest::newRow("diabetes") << QStringLiteral("diabetes") << QString() << QStringList{QStringLiteral("Ene"), QStringLiteral("Esa")};
    QTest::newRow("kidney, energy basis") << QStringLiteral("kidney") << QStringLiteral("energy") << kidney;
    QTest::newRow("kidney, protein basis") << QStringLiteral("kidney") << QStringLiteral("protein") << kidney;
}

void TestCliExchangeReport::exchangeFiguresAreTheCalcFigures()
{
    QFETCH(QString, kind);
    QFETCH(QString, basis);
    QFETCH(QStringList, valueKeys);
    VT_REQUIRE_TOOL("qpdf");
    VT_REQUIRE_TOOL("pdftotext");
    QStringList calcArgs = {QStringLiteral("calc"), QStringLiteral("setmenu"), m_set, QStringLiteral("--table"), kind};
    QStringList reportArgs = {QStringLiteral("setmenu"), m_set, QStringLiteral("--kind"), kind};
    if (!basis.isEmpty()) {
        calcArgs << QStringLiteral("--basis") << basis;
        reportArgs << QStringLiteral("--basis") << basis;
    }
    // Rows and the total are read from the first entry of days.
    const QJsonObject day = json(calcArgs).object().value(QStringLiteral("days")).toArray().at(0).toObject();
    const QJsonArray rows = day.value(QStringLiteral("rows")).toArray();
    // Nine lines from the five foods' ingredient lines: 1 + 3 + 3 + 1 + 1.
    QCOMPARE(rows.size(), 9);
    QJsonObject answer;
    const QString text = writeAndCheck(reportArgs, kind + basis + QStringLiteral(".pdf"), &answer);
    QVERIFY(!text.isEmpty());
    // Both tables fit on one page, so printedRows over the whole text gives a single run of rows.
    QCOMPARE(answer.value(QStringLiteral("pages")).toInt(), 1);
    QCOMPARE(answer.value(QStringLiteral("rows")).toInt(), int(rows.size()));
    // The kidney heading names the unit of the chosen basis.
    if (kind == QStringLiteral("kidney"))
        QVERIFY(text.contains(basis == QStringLiteral("energy") ? QStringLiteral("1単位 ＝ ｴﾈﾙｷﾞｰ 80kcal")
                                                                : QStringLiteral("1単位 ＝ ﾀﾝﾊﾟｸ質 3g")));

    const QList<PrintedRow> printed = printedRows(text);
    // The unit count is taken from the first row and used to size every row's and total's figures.
    const int units = int(rows.at(0).toObject().value(QStringLiteral("units")).toArray().size());
    QList<int> decimals;
    for (const QString &key : valueKeys)
        decimals.append(m_decimals.value(key == QStringLiteral("ap") || key == QStringLiteral("pp") ? QStringLiteral("Pro") : key));

    // The figures of a row as printed: net "0.00", units "0.0" (blank for 0.0 in a line), values.
    auto expected = [&](const QJsonObject &o, bool line) {
        QStringList f = {fixed(o.value(QStringLiteral("Syoumi")).toDouble(), 2)};
        for (const QJsonValue &u : o.value(QStringLiteral("units")).toArray())
            if (!line || fixed(u.toDouble(), 1) != QStringLiteral("0.0"))
                f.append(fixed(u.toDouble(), 1));
        for (int k = 0; k < valueKeys.size(); ++k)
            f.append(fixed(o.value(valueKeys.at(k)).toDouble(), decimals.at(k)));
        return f;
    };
    // Column sums of the printed lines of a food and of the whole menu: net, units, values.
    const int slotCount = 1 + units + int(valueKeys.size());
    QList<double> dish(slotCount, 0.0), menu(slotCount, 0.0);
    auto addLine = [&](const QJsonObject &o) {
        // The net enters the sums as its printed two-decimal value while units and values enter
        // unrounded; 106.666... adds 106.67.
        QList<double> v = {fixed(o.value(QStringLiteral("Syoumi")).toDouble(), 2).toDouble()};
        for (const QJsonValue &u : o.value(QStringLiteral("units")).toArray())
            v.append(u.toDouble());
        for (const QString &key : valueKeys)
            v.append(o.value(key).toDouble());
        // Each line adds to both the current food's sums and the whole menu's sums.
        for (int s = 0; s < slotCount; ++s) {
            dish[s] += v.at(s);
            menu[s] += v.at(s);
        }
    };
    auto totalText = [&](const QList<double> &sum) {
        QStringList f = {fixed(sum.at(0), 2)};
        for (int u = 0; u < units; ++u)
            f.append(fixed(sum.at(1 + u), 1));
        for (int k = 0; k < valueKeys.size(); ++k)
            f.append(fixed(sum.at(1 + units + k), decimals.at(k)));
        return f;
    };

    // p walks the printed rows while i walks calc's rows; p moves ahead by one extra each time a
    // food's total row follows.
    int p = 0;
    QString food;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        food = row.value(QStringLiteral("RName")).toString();
        QVERIFY(p < printed.size());
        // The head a line prints is the first five characters of Name.
        QCOMPARE(printed.at(p).head, row.value(QStringLiteral("Name")).toString().left(5));
        QCOMPARE(printed.at(p).figures, expected(row, true));
        addLine(row);
        ++p;
        // A food ends at the last row or where the next row's RName differs, so one food's rows
        // must be adjacent.
        const bool lastOfFood = i + 1 == rows.size() || rows.at(i + 1).toObject().value(QStringLiteral("RName")).toString() != food;
        if (lastOfFood) {
            // "食品計": the sum of the food's printed lines, every group shown.
            QCOMPARE(printed.at(p).head, QStringLiteral("食品計"));
            QCOMPARE(printed.at(p).figures, totalText(dish));
            // The food's sums restart at zero for the next food; the menu sums keep growing.
            dish = QList<double>(slotCount, 0.0);
            ++p;
        }
    }
    // After the last food's total, p points at the menu total.
    QCOMPARE(printed.at(p).head, QStringLiteral("メニュー計"));
    QCOMPARE(printed.at(p).figures, totalText(menu));
    // The menu total must match the sum of the printed lines and calc's own total, with no unit
    // left blank.
    QCOMPARE(printed.at(p).figures, expected(day.value(QStringLiteral("total")).toObject(), false));
}

void TestCliExchangeReport::foodReportAndPageSizes()
{
    VT_REQUIRE_TOOL("qpdf");
    VT_REQUIRE_TOOL("pdftotext");
    QJsonObject answer;
    const QString text = writeAndCheck({QStringLiteral("food"), m_food, QStringLiteral("--kind"), QStringLiteral("groups"),
                                        QStringLiteral("--size"), QStringLiteral("A4L")},
                                       QStringLiteral("food.pdf"), &answer);
    QVERIFY(!text.isEmpty());
    QVERIFY(text.contains(QStringLiteral("群別集計表")));
    QVERIFY(text.contains(QStringLiteral("豚肉の生姜焼き")));
    const PdfReadBack::Result info = PdfReadBack::run(QStringLiteral("pdfinfo"), {m_tmp.path() + QStringLiteral("/food.pdf")});
    // pdfinfo gives the page size in points; 842 x 596 is wider than tall.
    QVERIFY2(info.out.contains("842 x 596"), info.out.constData());
    // The other sizes only have to give a sound file; their dimensions are not compared, and
    // size.pdf is removed before each write.
    for (const QString &size : {QStringLiteral("A4P"), QStringLiteral("A3L"), QStringLiteral("B4P"), QStringLiteral("B4L")})
        QVERIFY(!writeAndCheck({QStringLiteral("setmenu"), m_set, QStringLiteral("--kind"), QStringLiteral("kidney"),
                                QStringLiteral("--size"), size},
                               QStringLiteral("size.pdf"))
                     .isEmpty());
}

void TestCliExchangeReport::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // SET and FOOD are replaced with the codes in refusals(); exit code 1 goes with refusals that
    // depend on files or data, 2 with options refused as values or combinations.
    QTest::newRow("existing file without --force")
        << QStringList{QStringLiteral("setmenu"), QStringLiteral("SET"), QStringLiteral("--kind"), QStringLiteral("diabetes")}
        << true << 1 << QStringLiteral("exists");
    QTest::newRow("unknown set menu")
        << QStringList{QStringLiteral("setmenu"), QStringLiteral("999"), QStringLiteral("--kind"), QStringLiteral("groups")}
        << false << 1 << QStringLiteral("no such set menu");
    QTest::newRow("diabetes of a food")
        << QStringList{QStringLiteral("food"), QStringLiteral("FOOD"), QStringLiteral("--kind"), QStringLiteral("diabetes")}
        << false << 2 << QStringLiteral("set menus");
    QTest::newRow("unknown size")
        << QStringList{QStringLiteral("setmenu"), QStringLiteral("SET"), QStringLiteral("--kind"), QStringLiteral("groups"),
                       QStringLiteral("--size"), QStringLiteral("A5")}
        << false << 2 << QStringLiteral("--size");
    QTest::newRow("basis of the diabetes table")
        << QStringList{QStringLiteral("setmenu"), QStringLiteral("SET"), QStringLiteral("--kind"), QStringLiteral("diabetes"),
                       QStringLiteral("--basis"), QStringLiteral("protein")}
        << false << 2 << QStringLiteral("unexpected --basis");
}

void TestCliExchangeReport::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(bool, existing);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // replaceInStrings replaces substrings, so only whole tokens equal to SET or FOOD should hold
    // them.
    args.replaceInStrings(QStringLiteral("SET"), m_set);
    args.replaceInStrings(QStringLiteral("FOOD"), m_food);
    QTemporaryDir out;
    const QString file = out.path() + QStringLiteral("/r.pdf");
    // The existing file holds "kept" so the check below can tell it was not overwritten.
    if (existing) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
    }
    // Without --json the message is read as plain text from standard error.
    const CliResult r = vortana(QStringList{QStringLiteral("report")} + args + QStringList{QStringLiteral("--out"), file});
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    // Nothing written: an earlier file stays as it was, and no file or temporary folder appears.
    QFile f(file);
    if (existing) {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
    } else {
        QVERIFY(!f.exists());
    }
    // With an existing file exactly that file remains; otherwise the folder must be empty, which
    // also rules out hidden temporary files.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), existing ? 1 : 0);
}

void TestCliExchangeReport::aTableThatCannotBeShownWritesNoFile()
{
    // A thirteenth kidney group has no column of the table: its foods' units would be missing.
    const QString connection = QStringLiteral("zmstf");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // The QSQLITE driver opens ZMSTF.mdb in the data folder directly.
        db.setDatabaseName(m_data + QStringLiteral("/ZMSTF.mdb"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The added group stays in the data folder; Qt Test runs slots in declaration order and
        // this is the last test, so earlier tests do not see it.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO zin_m (jun, zin_cd, name, name2, name3) VALUES (13, 13, '別表6', 'x', 'x')")));
    }
    QSqlDatabase::removeDatabase(connection);
    QTemporaryDir out;
    const QString file = out.path() + QStringLiteral("/k.pdf");
    const CliResult r = vortana({QStringLiteral("report"), QStringLiteral("setmenu"), m_set, QStringLiteral("--kind"),
                                 QStringLiteral("kidney"), QStringLiteral("--out"), file});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("group code 13 has no column"), r.err.constData());
    // Neither the report nor any temporary file is left in the output folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 0);
    const CliResult calc = vortana({QStringLiteral("calc"), QStringLiteral("setmenu"), m_set, QStringLiteral("--table"),
                                    QStringLiteral("kidney")});
    // calc refuses the same table with exit code 1 and prints nothing on standard output.
    QCOMPARE(calc.exitCode, 1);
    QVERIFY(calc.out.isEmpty());
    // The diabetes table is not concerned.
    QVERIFY(!writeAndCheck({QStringLiteral("setmenu"), m_set, QStringLiteral("--kind"), QStringLiteral("diabetes")},
                           QStringLiteral("d.pdf"))
                 .isEmpty());
}

QTEST_GUILESS_MAIN(TestCliExchangeReport)
#include "tst_cli_exchangereport.moc"
