// The ingredient master list: which foods it lists, what each cell shows, how it pages, and that it
// reads back with independent PDF tools.

#include "PdfReadBack.h"
#include "TestSession.h"

#include "core/NutritionProperty.h"
#include "core/VTSettings.h"
#include "reports/TNPCell.h"
#include "reports/TNPColumn.h"
#include "reports/TNPGrid.h"
#include "reports/TNPRow.h"
#include "reports/TVSKPdf.h"
#include "reports/TZaiPrint.h"
#include "reports/pdf/TPDFMaker.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Fixed clock for every report, so the printed date reads 2024/03/05 and the file names repeat
// from run to run.
QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9));
}

// Page geometry of the list, worked out from the page and grid rules rather than taken from the
// code: A3 landscape, 42-point margins, a 20-point title taking 36 points, three 12-point subtitle
// rows of 14 points, the grid ending 10 points below the margin, 15-point rows (11-point text).
constexpr int A3LongSide = 1192, A3ShortSide = 842, Margin = 42;
// Worked out: 842 - 42 - 36 - 3 x 14 = 722.
constexpr int GridTop = A3ShortSide - Margin - (2 * 20 - 4) - 3 * (12 + 2);
// 42 - 10 = 32.
constexpr int GridBottom = Margin - 10;
constexpr int RowHeight = 11 + 4;
// (722 - 32) / 15 = 46 rows per page, less the title rows.
constexpr int DataRowsPerPage = (GridTop - GridBottom) / RowHeight - TZaiPrint::TitleRowCount;
// 29 squares of 11 points plus 2, that is 321 points.
constexpr double NameWidth = 29 * 11 + 2;
// 4 x 11 + 2 = 46 points.
constexpr double ValueWidth = 4 * 11 + 2;

int slicesFor(int valueColumns)
{
    // (1192 - 84 - 321) / 46 = 787 / 46, which truncates to 17 value columns per slice. The return
    // rounds up, so 30 columns give (30 + 16) / 17 = 2 slices.
    const int perSlice = int((A3LongSide - 2 * Margin - NameWidth) / ValueWidth);
    return (valueColumns + perSlice - 1) / perSlice;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// pdftotext -layout, one entry per page.
QStringList layoutPages(const QString &pdf)
{
    const auto r = PdfReadBack::run(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                     QStringLiteral("-")});
    // pdftotext ends each page with a form feed, which leaves an empty last entry; that entry is
    // dropped below.
    QStringList pages = QString::fromUtf8(r.out).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Food numbers that begin a line of the page text (the name column is the leftmost text).
QStringList codesOf(const QString &text)
{
    // MultilineOption lets ^ match at each line start, so a digit run later on a line, such as one
    // in a name, is not taken. Static, so the pattern is compiled once.
    static const QRegularExpression code(QStringLiteral("^(\\d{5}) "), QRegularExpression::MultilineOption);
    QStringList codes;
    auto it = code.globalMatch(text);
    while (it.hasNext())
        codes.append(it.next().captured(1));
    return codes;
}

// The line of the page text that starts with a food number, split at runs of blanks.
QStringList lineOf(const QString &text, const QString &code)
{
    // Returns the first matching line, or an empty list when none matches. Spaces inside a name
    // split it too, so "01001 アマランサス 玄穀 343" gives the code, two name words, then the values.
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(code + u' '))
            return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return {};
}

TCalcFlags a3Landscape()
{
    // Default flags with only the page size set, matching the geometry constants above.
    TCalcFlags flags;
    flags.PageSize = psA3yoko;
    return flags;
}

QStringList lastTwo(const QStringList &list)
{
    // A list of fewer than two entries comes back whole.
    return list.size() < 2 ? list : list.sliced(list.size() - 2);
}

bool hasPageLabel(const QString &text, const QString &label)
{
    // Any whitespace may surround the label, because -layout output pads it with spaces.
    return QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(label))).match(text).hasMatch();
}

int pdfPages(const QString &pdf)
{
    // Reads the "Pages:" line of pdfinfo; 0 when it is missing.
    const auto r = PdfReadBack::run(QStringLiteral("pdfinfo"), {pdf});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(r.out)).captured(1).toInt();
}

} // namespace

class TestZaiPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void searchListsOnlyMatchingFoods_data();
    void searchListsOnlyMatchingFoods();
    void searchTextIsAValue_data();
    void searchTextIsAValue();
    void placeholdersAreNotListed();
    void cellText_data();
    void cellText();
    void valuesInCatalogueFormat();
    void headingsFollowTheCatalogue();
    void titleAndSubtitle_data();
    void titleAndSubtitle();
    void pageSizes_data();
    void pageSizes();
    void wholeMasterOnAsManyPagesAsItNeeds();
    void narrowSizesNeverPrintTwoFoodsAlike_data();
    void narrowSizesNeverPrintTwoFoodsAlike();
    void numbersDoNotDependOnTheLocale();
    void printDateFollowsTheSetting_data();
    void printDateFollowsTheSetting();
    void readFailuresAreLoggedAndThePrintGoesOn_data();
    void readFailuresAreLoggedAndThePrintGoesOn();

private:
    // Codes of the foods a person would expect for the filter, found with instr() so that the
    // search text is never a pattern here.
    QStringList expectedCodes(const QString &search, int group) const;
    // Takes the first five characters of each record's Z_Name, which begins with the food number.
    QStringList codesRead(const TZaiPrint &report) const;
    // Hands no parent to PrintMain and writes into this test's directory with the fixed clock.
    std::unique_ptr<TVSKPdf> printed(TZaiPrint &report, const TZaiPrint::Filter &filter,
                                     const TCalcFlags &flags = a3Landscape());
    // Ends the document before reading it, so the file is complete; the pages are joined with form
    // feeds.
    QString checkedPdf(TVSKPdf &doc);

    std::unique_ptr<TestSession> m_session;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestZaiPrint::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the print-date setting is per user
    // The session holds the database that GetData reads and that the rows below go into.
    m_session = std::make_unique<TestSession>();
    // Foods whose names carry quote and wildcard characters, one that only its marker would make
    // look like trace, and a placeholder of an unused food number.
    m_session->exec(QStringLiteral(
        "INSERT INTO Zmst (PecNo, Code, Name, syou_cd, Ref, Wca, Ene, Pro) VALUES "
        "(90001, '90001', '試験用''引用符', 1701, 0, 0, 10, 1), "
        "(90002, '90002', '果汁100%飲料', 1602, 0, 0, 20, 2), "
        "(90003, '90003', '下_線食品', 1701, 0, 0, 30, 3), "
        "(90004, '90004', '逆\\斜線食品', 1701, 0, 0, 40, 4), "
        "(90005, '90005', '二重\"引用符', 1701, 0, 0, 50, 5), "
        "(90006, '90006', '数値入力済み食品', 1701, 12, 150, 12, 0.5), "
        "(90009, '90009', '（欠番）', 1701, 0, 0, 0, 0)"));
    // Markers for food 90006. Energy 12 has a Tr marker and protein 0.5 an estimate marker;
    // valuesInCatalogueFormat expects "12" and "(0.5)".
    m_session->exec(QStringLiteral("INSERT INTO ZmstMark (PecNo, Col, Mark) VALUES (90006, 'Ene', 'Tr'), (90006, 'Pro', 'est')"));
}

void TestZaiPrint::init()
{
    VT_REQUIRE_TOOL("pdftotext");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The date test's second row turns printing off, so each test starts with it on again.
    VTSettings::setPrintDate(true);
}

void TestZaiPrint::cleanupTestCase()
{
    // Closes the session before the application objects go away.
    m_session.reset();
}

QStringList TestZaiPrint::expectedCodes(const QString &search, int group) const
{
    QStringList codes;
    QSqlQuery q(m_session->db());
    // An empty or null search matches every food and a group of 0 matches every group. instr takes
    // the search as plain text, and code and name are joined so that either one can match.
    q.prepare(QStringLiteral("SELECT Code FROM Zmst WHERE (Name IS NULL OR Name <> '（欠番）') "
                             "AND (ifnull(?, '') = '' OR instr(Code || '　' || Name, ?) > 0) AND (? = 0 OR syou_cd = ?) "
                             "ORDER BY Code, PecNo"));
    // Positional placeholders, so the search and the group are each bound twice, in the order they
    // appear.
    q.addBindValue(search);
    q.addBindValue(search);
    q.addBindValue(group);
    q.addBindValue(group);
    // A failed query aborts the whole run, because every comparison here depends on it.
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
    while (q.next())
        codes.append(q.value(0).toString());
    return codes;
}

QStringList TestZaiPrint::codesRead(const TZaiPrint &report) const
{
    QStringList codes;
    for (const TZaiPrint::DataRec &rec : report.RecData())
        codes.append(rec.Z_Name.left(5));
    return codes;
}

std::unique_ptr<TVSKPdf> TestZaiPrint::printed(TZaiPrint &report, const TZaiPrint::Filter &filter, const TCalcFlags &flags)
{
    return report.PrintMain(flags, filter, nullptr, m_dir->path(), fixedTime);
}

QString TestZaiPrint::checkedPdf(TVSKPdf &doc)
{
    doc.EndDocument();
    if (PdfReadBack::available(QStringLiteral("qpdf"))) {
        const auto check = PdfReadBack::check(doc.FilePath);
        if (check.exitCode != 0)
            qWarning("%s%s", check.out.constData(), check.err.constData());
        [&] { QCOMPARE(check.exitCode, 0); }();
    }
    return layoutPages(doc.FilePath).join(u'\f');
}

void TestZaiPrint::searchListsOnlyMatchingFoods_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("atLeast");
    // The lower bounds count foods of the standard master that the search must at least find.
    QTest::newRow("part of a name") << QStringLiteral("キャベツ") << 0 << 7;
    QTest::newRow("whole food number") << QStringLiteral("06061") << 0 << 1;
    QTest::newRow("start of food numbers") << QStringLiteral("0606") << 0 << 5;
    QTest::newRow("food group") << QString() << 601 << 50;
    QTest::newRow("food group and name") << QStringLiteral("にんじん") << 601 << 3;
    QTest::newRow("name outside the group") << QStringLiteral("キャベツ") << 1001 << 0;
    QTest::newRow("nothing matches") << QStringLiteral("存在しない食品") << 0 << 0;
}

void TestZaiPrint::searchListsOnlyMatchingFoods()
{
    QFETCH(QString, search);
    QFETCH(int, group);
    QFETCH(int, atLeast);
    TZaiPrint report;
    // A group of 0 means no group filter.
    TZaiPrint::Filter filter{search, group ? std::optional<int>(group) : std::nullopt};
    auto doc = printed(report, filter);
    QVERIFY2(report.ok(), qPrintable(report.lastError()));
    const QStringList expected = expectedCodes(search, group);
    QVERIFY(expected.size() >= atLeast);
    QCOMPARE(codesRead(report), expected);

    const QString text = checkedPdf(*doc);
    QVERIFY(text.contains(QStringLiteral("材料一覧表")));
    QVERIFY(text.contains(QStringLiteral("材料名")));
    // Each food once per slice of columns, nothing else.
    const QStringList printedCodes = codesOf(text);
    // Each food appears once on every slice, because the name column repeats; VisibleItem() + 2
    // value columns are cut into slices as slicesFor does.
    const int slices = slicesFor(TNutritionPropertys::instance()->VisibleItem() + 2);
    QCOMPARE(printedCodes.size(), expected.size() * slices);
    QCOMPARE(QSet<QString>(printedCodes.begin(), printedCodes.end()), QSet<QString>(expected.begin(), expected.end()));
    for (const TZaiPrint::DataRec &rec : report.RecData()) {
        // Skips the five-digit code and the character after it, keeps the name up to its first
        // ideographic space, and at most six characters of that.
        const QString nameStart = rec.Z_Name.mid(6).section(QChar(0x3000), 0, 0).left(6);
        QVERIFY2(text.contains(nameStart), qPrintable(rec.Z_Name));
    }
}

void TestZaiPrint::searchTextIsAValue_data()
{
    // The standard foods have "%" in some names ("20%果汁入り飲料"), so a literal search for it
    // finds those and the test food, and a pattern search would find every food.
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("testFood"); // the fixture food it must find (empty: none)
    QTest::addColumn<int>("atMost");
    QTest::newRow("single quote") << QStringLiteral("'") << QStringLiteral("90001") << 1;
    QTest::newRow("double quote") << QStringLiteral("\"") << QStringLiteral("90005") << 1;
    QTest::newRow("percent") << QStringLiteral("%") << QStringLiteral("90002") << 100;
    QTest::newRow("percent in text") << QStringLiteral("100%飲") << QStringLiteral("90002") << 1;
    QTest::newRow("underscore") << QStringLiteral("_") << QStringLiteral("90003") << 1;
    QTest::newRow("backslash") << QStringLiteral("\\") << QStringLiteral("90004") << 1;
    QTest::newRow("statement") << QStringLiteral("'; DELETE FROM Zmst; --") << QString() << 0;
    QTest::newRow("quoted wildcard") << QStringLiteral("'%'") << QString() << 0;
}

void TestZaiPrint::searchTextIsAValue()
{
    QFETCH(QString, search);
    QFETCH(QString, testFood);
    QFETCH(int, atMost);
    // If the search text ran as SQL, the statement row would change this count.
    const int before = m_session->scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt();
    TZaiPrint report;
    QVERIFY2(report.GetData({search, std::nullopt}), qPrintable(report.lastError()));
    QVERIFY(report.lastError().isEmpty());
    QCOMPARE(codesRead(report), expectedCodes(search, 0));
    // With an empty testFood the list must not contain it; an empty string is never among the
    // codes.
    QCOMPARE(codesRead(report).contains(testFood), !testFood.isEmpty());
    QVERIFY(report.RecCount() <= atMost);
    QCOMPARE(m_session->scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt(), before);
}

void TestZaiPrint::placeholdersAreNotListed()
{
    TZaiPrint report;
    QVERIFY(report.GetData({}));
    QVERIFY(!codesRead(report).contains(QStringLiteral("90009")));
    // 90009 is the only placeholder in the fixture, and the count excludes every food named as a
    // placeholder.
    QCOMPARE(report.RecCount(), m_session->scalar(QStringLiteral("SELECT count(*) FROM Zmst WHERE Name <> '（欠番）'")).toInt());
    // Searching for the placeholder's name or its number finds nothing either.
    for (const QString &search : {QStringLiteral("欠番"), QStringLiteral("90009")}) {
        QVERIFY(report.GetData({search, std::nullopt}));
        QCOMPARE(report.RecCount(), 0);
    }
}

void TestZaiPrint::cellText_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain, one decimal") << QStringLiteral("0.0") << 12.7 << QString() << QStringLiteral("12.7");
    // 0.05 rounds up to 0.1 rather than to the even neighbour.
    QTest::newRow("half up") << QStringLiteral("0.0") << 0.05 << QString() << QStringLiteral("0.1");
    QTest::newRow("whole number") << QStringLiteral("0") << 342.5 << QString() << QStringLiteral("343");
    QTest::newRow("two decimals keep zeros") << QStringLiteral("0.00") << 0.1 << QString() << QStringLiteral("0.10");
    QTest::newRow("trace") << QStringLiteral("0") << 0.0 << QStringLiteral("Tr") << QStringLiteral("Tr");
    QTest::newRow("estimated trace") << QStringLiteral("0.0") << 0.0 << QStringLiteral("(Tr)") << QStringLiteral("(Tr)");
    QTest::newRow("not measured") << QStringLiteral("0.00") << 0.0 << QStringLiteral("-") << QStringLiteral("-");
    QTest::newRow("estimated zero") << QStringLiteral("0") << 0.0 << QStringLiteral("(0)") << QStringLiteral("(0)");
    QTest::newRow("estimated value") << QStringLiteral("0.0") << 12.34 << QStringLiteral("est") << QStringLiteral("(12.3)");
    // A trace marker is ignored once a non-zero figure is entered, and an unknown marker prints
    // the plain figure, as the last row shows.
    QTest::newRow("trace marker under an entered figure") << QStringLiteral("0.0") << 0.5 << QStringLiteral("Tr") << QStringLiteral("0.5");
    QTest::newRow("unknown marker") << QStringLiteral("0") << 3.0 << QStringLiteral("?") << QStringLiteral("3");
}

void TestZaiPrint::cellText()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, mark);
    QFETCH(QString, text);
    NutritionProperty item;
    item.Format = format;
    // The digit count is taken from the format: "0.00" gives 4 - 1 - 1 = 2, and "0" gives 0.
    item.Digit = format.contains(u'.') ? int(format.size() - format.indexOf(u'.') - 1) : 0;
    QCOMPARE(TZaiPrint::CellText(item, value, mark), text);
}

void TestZaiPrint::valuesInCatalogueFormat()
{
    TZaiPrint report;
    auto doc = printed(report, {QStringLiteral("01001"), std::nullopt});
    // The comma expression ends the document, then passes its path; the food's row is spread over
    // two slices, hence two pages.
    const QStringList pages = layoutPages((doc->EndDocument(), doc->FilePath));
    QVERIFY(pages.size() >= 2);
    // アマランサス 玄穀 as the 2020 tables print it: energy, protein, fat, fibre, carbohydrate,
    // Na, K, Ca, Mg, P, Fe, Zn, vitamin A (trace), D (estimated zero), E, K, B1; then B2, niacin,
    // B6, B12, folate, C, salt, refuse and weight change.
    QCOMPARE(lineOf(pages[0], QStringLiteral("01001")),
             (QStringList{QStringLiteral("01001"), QStringLiteral("アマランサス"), QStringLiteral("玄穀"),
                          QStringLiteral("343"), QStringLiteral("12.7"), QStringLiteral("6.0"), QStringLiteral("7.4"),
                          QStringLiteral("64.9"), QStringLiteral("1"), QStringLiteral("600"), QStringLiteral("160"),
                          QStringLiteral("270"), QStringLiteral("540"), QStringLiteral("9.4"), QStringLiteral("5.8"),
                          QStringLiteral("Tr"), QStringLiteral("(0)"), QStringLiteral("1.3"), QStringLiteral("(0)"),
                          QStringLiteral("0.04")}));
    // mid(3) drops the code and the two name words that the second slice repeats.
    QCOMPARE(lineOf(pages[1], QStringLiteral("01001")).mid(3),
             (QStringList{QStringLiteral("0.14"), QStringLiteral("1.0"), QStringLiteral("0.58"), QStringLiteral("(0)"),
                          QStringLiteral("130"), QStringLiteral("(0)"), QStringLiteral("0.0"), QStringLiteral("0"),
                          QStringLiteral("0")}));

    // An estimated value in brackets (どら焼 sodium), and a food whose figures were entered over its
    // markers: the figures show, with the refuse and weight change as whole numbers.
    auto doc2 = printed(report, {QStringLiteral("15027"), std::nullopt});
    const QStringList dorayaki = lineOf(layoutPages((doc2->EndDocument(), doc2->FilePath))[0], QStringLiteral("15027"));
    QVERIFY2(dorayaki.contains(QStringLiteral("(170)")), qPrintable(dorayaki.join(u' ')));
    auto doc3 = printed(report, {QStringLiteral("90006"), std::nullopt});
    const QStringList entered = layoutPages((doc3->EndDocument(), doc3->FilePath));
    // The name of 90006 is a single word, so entries 2 and 3 are energy (12, its Tr marker
    // ignored) and protein (0.5, estimated, so bracketed).
    QCOMPARE(lineOf(entered[0], QStringLiteral("90006")).mid(2, 2), (QStringList{QStringLiteral("12"), QStringLiteral("(0.5)")}));
    // The last two columns are refuse 12 and weight change 150 from the fixture row.
    QCOMPARE(lastTwo(lineOf(entered[1], QStringLiteral("90006"))), (QStringList{QStringLiteral("12"), QStringLiteral("150")}));
}

void TestZaiPrint::headingsFollowTheCatalogue()
{
    TNutritionPropertys *catalogue = TNutritionPropertys::instance();
    NutritionProperty *protein = catalogue->NameGet(QStringLiteral("Pro"));
    for (const bool proteinVisible : {true, false}) {
        // The catalogue is one shared instance, so protein is made visible again after the loop.
        protein->Visible = proteinVisible;
        TZaiPrint report(catalogue);
        auto doc = printed(report, {QStringLiteral("06061"), std::nullopt});
        int visible = 0;
        for (const NutritionProperty *p : *catalogue)
            visible += p->Visible ? 1 : 0;
        // The name column, one column per visible entry, and the refuse and weight-change columns.
        QCOMPARE(doc->Grid()->ColCount(), 1 + visible + 2);
        // Four title rows hold the headings and one title column holds the names.
        QCOMPARE(doc->Grid()->TitleRows(), 4);
        QCOMPARE(doc->Grid()->TitleCols(), 1);
        const QString text = checkedPdf(*doc);
        for (const QString &heading : {QStringLiteral("材料名"), QStringLiteral("廃棄率"), QStringLiteral("重量"),
                                       QStringLiteral("変化率"), QStringLiteral("(%)"), QStringLiteral("kcal"),
                                       QStringLiteral("μg"), QStringLiteral("ﾚﾁﾉｰﾙ"), QStringLiteral("活性当量")})
            QVERIFY2(text.contains(heading), qPrintable(heading));
        QVERIFY(!text.contains(QStringLiteral("水分"))); // a hidden entry
        QCOMPARE(text.contains(QStringLiteral("ﾀﾝﾊﾟｸ質")), proteinVisible);
    }
    protein->Visible = true;
}

void TestZaiPrint::titleAndSubtitle_data()
{
    QTest::addColumn<QString>("mainTitle");
    QTest::addColumn<QString>("title");
    QTest::newRow("default title") << QString() << QStringLiteral("材料一覧表");
    QTest::newRow("caller's title") << QStringLiteral("野菜の一覧") << QStringLiteral("野菜の一覧");
}

void TestZaiPrint::titleAndSubtitle()
{
    QFETCH(QString, mainTitle);
    QFETCH(QString, title);
    TZaiPrint report;
    TCalcFlags flags;
    flags.MainTitle = mainTitle;
    flags.Title1 = QStringLiteral("食品群:その他の野菜  検索条件:キャベツ");
    // The text only lands in the heading; the report keeps reading with the caller's filter.
    flags.Title3 = QStringLiteral("SELECT * FROM Zmst; DROP TABLE Zmst"); // never run
    flags.PageSize = psA3yoko;
    auto doc = printed(report, {QStringLiteral("キャベツ"), std::nullopt}, flags);
    QCOMPARE(doc->Title.Value, title);
    // The list always has three subtitle rows.
    QCOMPARE(doc->SubTitleRows(), 3);
    QString text = checkedPdf(*doc);
    // -layout pads with runs of spaces, which are collapsed before the subtitle is looked for.
    text.replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
    QVERIFY(text.contains(title));
    QVERIFY2(text.contains(QStringLiteral("食品群:その他の野菜 検索条件:キャベツ")), qPrintable(text.left(300)));
    QCOMPARE(codesRead(report), expectedCodes(QStringLiteral("キャベツ"), 0));
}

void TestZaiPrint::pageSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("squares");
    QTest::addColumn<QString>("pageSize");
    // The squares give the width of the name column for each page size.
    QTest::newRow("A4 portrait") << int(psA4tate) << 12 << QStringLiteral("596 x 842");
    QTest::newRow("A4 landscape") << int(psA4yoko) << 17 << QStringLiteral("842 x 596");
    QTest::newRow("A3 portrait") << int(psA3tate) << 17 << QStringLiteral("842 x 1192");
    QTest::newRow("A3 landscape") << int(psA3yoko) << 29 << QStringLiteral("1192 x 842");
    QTest::newRow("B4 portrait") << int(psB4tate) << 20 << QStringLiteral("730 x 1033");
    QTest::newRow("B4 landscape") << int(psB4yoko) << 20 << QStringLiteral("1033 x 730");
    // 17 is not a known size and falls back to A3 landscape.
    QTest::newRow("unknown ordinal: A3 landscape") << 17 << 29 << QStringLiteral("1192 x 842");
}

void TestZaiPrint::pageSizes()
{
    QFETCH(int, size);
    QFETCH(int, squares);
    QFETCH(QString, pageSize);
    VT_REQUIRE_TOOL("pdfinfo");
    TZaiPrint report;
    TCalcFlags flags;
    flags.PageSize = size;
    auto doc = report.PrintMain(flags, {QStringLiteral("キャベツ"), std::nullopt}, nullptr, m_dir->path(), fixedTime);
    // For example, A3 landscape uses 29 squares and gets 29 x 11 + 2 = 321 points; value columns
    // stay at 46 on every size.
    QCOMPARE(doc->Grid()->GetColumn(0)->Width(), squares * 11.0 + 2);
    QCOMPARE(doc->Grid()->GetColumn(1)->Width(), ValueWidth);
    QVERIFY(!checkedPdf(*doc).isEmpty());
    const auto info = PdfReadBack::run(QStringLiteral("pdfinfo"), {doc->FilePath});
    QVERIFY2(info.out.contains(pageSize.toLatin1()), info.out.constData());
}

void TestZaiPrint::wholeMasterOnAsManyPagesAsItNeeds()
{
    VT_REQUIRE_TOOL("pdfinfo");
    TZaiPrint report;
    auto doc = printed(report, {});
    const QStringList all = expectedCodes(QString(), 0);
    QCOMPARE(codesRead(report), all);
    // The lower bound is the size of the standard master, so the full list is the one being paged.
    QVERIFY(all.size() >= 2478);

    // No value is cut (every value column is wide enough for what it shows), and no name is cut:
    // one that even the smallest size cannot hold wraps onto a further line of a taller row.
    const TNPGrid *grid = doc->Grid();
    QList<const NutritionProperty *> visible;
    for (const NutritionProperty *p : *TNutritionPropertys::instance())
        if (p->Visible)
            visible.append(p);
    int smaller = 0, cut = 0, wrapped = 0, valuesCut = 0;
    for (int i = 0; i < report.RecCount(); ++i) {
        const TZaiPrint::DataRec &rec = report.RecData()[i];
        // Data rows start below the title rows.
        const int r = TZaiPrint::TitleRowCount + i;
        const TNPCell *name = grid->GetCell(0, r);
        if (name->FontSize < 11)
            ++smaller;
        if (name->Value != rec.Z_Name)
            ++cut;
        if (name->WordWrap) {
            ++wrapped;
            // A wrapped name is set at 7 points in a row taller than 11 + 7 points.
            QCOMPARE(name->FontSize, 7.0);
            QVERIFY(grid->GetRow(r)->Height() > 11 + 7);
        }
        for (int v = 0; v < visible.size(); ++v) {
            const int k = TNutritionPropertys::instance()->indexOf(visible[v]);
            // A value counts as cut when the grid shows anything other than CellText of the
            // record's figure and marker.
            if (grid->GetCell(1 + v, r)->Value != TZaiPrint::CellText(*visible[v], rec.Nutrition[k], rec.Marks[k]))
                ++valuesCut;
        }
    }
    qInfo("names set smaller: %d, names wrapped: %d", smaller, wrapped);
    QCOMPARE(valuesCut, 0);
    QVERIFY(smaller > 0);
    QCOMPARE(cut, 0);

    doc->EndDocument();
    const int valueColumns = TNutritionPropertys::instance()->VisibleItem() + 2;
    const int slices = slicesFor(valueColumns);
    // Rows of wrapped names are taller, so a band holds at most the rows of single lines.
    const int bands = doc->pdfMaker()->Page() / slices;
    // Two slices means between 18 and 34 value columns at 17 per slice.
    QCOMPARE(slices, 2);
    QCOMPARE(doc->pdfMaker()->Page(), bands * slices);
    // Taller wrapped rows can only add bands, so the bands are at least the ceiling of foods over
    // rows per page.
    QVERIFY(bands >= (int(all.size()) + DataRowsPerPage - 1) / DataRowsPerPage);
    QCOMPARE(pdfPages(doc->FilePath), bands * slices);
    const auto check = PdfReadBack::check(doc->FilePath);
    QVERIFY2(check.exitCode == 0, check.out.constData());

    const QStringList pages = layoutPages(doc->FilePath);
    QCOMPARE(pages.size(), bands * slices);
    QStringList seen;
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        // Pages run band by band, slice by slice: with two slices, page index 3 gets the label "2
        // - 2".
        const QString label = QStringLiteral("%1 - %2").arg(p / slices + 1).arg(p % slices + 1);
        QVERIFY2(page.contains(QStringLiteral("材料一覧表")) && page.contains(QStringLiteral("材料名")), qPrintable(label));
        QVERIFY2(hasPageLabel(page, label), qPrintable(label));
        const QStringList codes = codesOf(page);
        QVERIFY2(!codes.isEmpty() && codes.size() <= DataRowsPerPage, qPrintable(label));
        // The first slice of each band collects its codes, and every later slice must list exactly
        // the same codes.
        if (p % slices == 0)
            seen += codes;
        else
            QCOMPARE(codes, codesOf(pages[p - 1])); // each slice repeats the band's names
    }
    QCOMPARE(seen, all);
    QCOMPARE(codesOf(pages.first()).first(), all.first());
    QCOMPARE(codesOf(pages.last()).last(), all.last());

    bool japanese = false;
    // A font line must name both the 90msp-RKSJ-H encoding and the CID TrueType type.
    for (const QByteArray &line : PdfReadBack::fonts(doc->FilePath))
        japanese = japanese || (line.contains("90msp-RKSJ-H") && line.contains("CID TrueType"));
    QVERIFY(japanese);
    // Page 1 is rendered at 20 dpi, only to show that it renders at all.
    QVERIFY(!PdfReadBack::render(doc->FilePath, 1, 20).isNull());
}

void TestZaiPrint::narrowSizesNeverPrintTwoFoodsAlike_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("minWrapped");
    // The lower bounds are the least numbers of names that must wrap at each size.
    QTest::newRow("A4 portrait") << int(psA4tate) << 10;
    QTest::newRow("B4 portrait") << int(psB4tate) << 1;
}

void TestZaiPrint::narrowSizesNeverPrintTwoFoodsAlike()
{
    // The long names of the pork and beef cuts differ only at their ends; on the narrow sizes they
    // used to be cut to the same text.
    QFETCH(int, size);
    QFETCH(int, minWrapped);
    TZaiPrint report;
    TCalcFlags flags;
    flags.PageSize = size;
    auto doc = report.PrintMain(flags, {QStringLiteral("ぶた"), std::nullopt}, nullptr, m_dir->path(), fixedTime);
    QVERIFY(report.RecCount() > 50);
    int wrapped = 0;
    for (int i = 0; i < report.RecCount(); ++i) {
        const TNPCell *name = doc->Grid()->GetCell(0, TZaiPrint::TitleRowCount + i);
        // No name is shortened; a long one wraps instead.
        QCOMPARE(name->Value, report.RecData()[i].Z_Name);
        if (name->WordWrap) {
            ++wrapped;
            // Every line fits the column, and the row holds them all.
            const QStringList lines = TNPCell::WrapLines(doc->Canvas(), name->Font, name->FontSize, name->Value,
                                                         TNPCell::TextRoom(doc->Grid()->GetColumn(0)->Width(), 0));
            QVERIFY(lines.size() >= 2);
            // Joined back together the lines give the whole name, so wrapping neither drops nor
            // adds characters.
            QCOMPARE(lines.join(QString()), name->Value);
            // The row is at least as tall as that many 7-point lines need.
            QVERIFY(doc->Grid()->GetRow(TZaiPrint::TitleRowCount + i)->Height() >= TNPCell::WrappedHeight(int(lines.size()), 7));
        }
    }
    QVERIFY(wrapped >= minWrapped);
    const QString path = doc->FilePath;
    doc->EndDocument();
    // Read back: every whole name is on the pages, its lines one after another.
    QString text = PdfReadBack::text(path);
    // Spaces, line breaks and ideographic spaces are removed from both sides, so a name broken
    // over lines still matches.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]"));
    text.remove(blanks);
    for (const TZaiPrint::DataRec &rec : report.RecData()) {
        QString name = rec.Z_Name;
        name.remove(blanks);
        QVERIFY2(text.contains(name), qPrintable(rec.Z_Name));
    }
}

void TestZaiPrint::numbersDoNotDependOnTheLocale()
{
    TZaiPrint report;
    auto plain = printed(report, {QStringLiteral("0100"), std::nullopt});
    plain->EndDocument();
    // Captures the current default locale so it can be restored after the German print.
    const QLocale saved;
    QLocale::setDefault(QLocale::German);
    auto german = printed(report, {QStringLiteral("0100"), std::nullopt});
    german->EndDocument();
    QLocale::setDefault(saved);
    // Both prints share one clock, so the second file gets its own suffixed name.
    QVERIFY(plain->FilePath != german->FilePath);
    // Identical bytes show that no number was formatted through the default locale.
    QCOMPARE(fileBytes(german->FilePath), fileBytes(plain->FilePath));
    const QStringList line = lineOf(layoutPages(german->FilePath)[0], QStringLiteral("01001"));
    // The decimal point stays a dot.
    QVERIFY2(line.contains(QStringLiteral("12.7")) && !line.join(u' ').contains(u','), qPrintable(line.join(u' ')));
}

void TestZaiPrint::printDateFollowsTheSetting_data()
{
    QTest::addColumn<bool>("printDate");
    QTest::newRow("date printed") << true;
    QTest::newRow("no date") << false;
}

void TestZaiPrint::printDateFollowsTheSetting()
{
    QFETCH(bool, printDate);
    // The setting must be stored before the report reads it.
    QVERIFY(VTSettings::setPrintDate(printDate));
    TZaiPrint report;
    auto doc = printed(report, {QStringLiteral("06061"), std::nullopt});
    const QString text = checkedPdf(*doc);
    QCOMPARE(text.contains(QStringLiteral("作成日:2024/03/05")), printDate);
}

void TestZaiPrint::readFailuresAreLoggedAndThePrintGoesOn_data()
{
    QTest::addColumn<bool>("closedConnection");
    QTest::addColumn<QStringList>("logLines");
    // Each row lists the lines that must appear in the log for its kind of failure.
    QTest::newRow("connection") << true << QStringList{QStringLiteral("TZaiPrint.GetData-ADOConnection ERR!")};
    QTest::newRow("query") << false
                           << QStringList{QStringLiteral("TZaiPrint.GetData-ADODataSet[Zmst]Reading ERR!"),
                                          QStringLiteral("Massage:")};
}

void TestZaiPrint::readFailuresAreLoggedAndThePrintGoesOn()
{
    QFETCH(bool, closedConnection);
    QFETCH(QStringList, logLines);
    const QString logFile = VTErr::instance()->fileName();
    // Only what is appended to the log after this offset counts as this test's output.
    const qint64 logStart = fileBytes(logFile).size();
    // A separate connection, so closing it or shadowing a table leaves the session's own
    // connection untouched.
    std::unique_ptr<VTConnection> con = m_session->app()->OpenConnection(false);
    QVERIFY(con);
    if (closedConnection) {
        QSqlDatabase db = con->db();
        // A closed connection makes GetData fail on the connection itself.
        db.close();
    } else {
        // A table of this connection hides the master's, and lacks its columns.
        QVERIFY(con->exec(QStringLiteral("CREATE TEMP TABLE Zmst (PecNo INTEGER)")));
    }
    TZaiPrint report;
    QVERIFY(!report.GetData({QStringLiteral("キャベツ"), std::nullopt}, con.get()));
    QVERIFY(!report.ok());
    QVERIFY(!report.lastError().isEmpty());
    // A failed read leaves no records behind.
    QCOMPARE(report.RecCount(), 0);
    const QByteArray logged = fileBytes(logFile).mid(logStart);
    for (const QString &line : logLines)
        QVERIFY2(logged.contains(line.toLatin1()), logged.constData());

    // The list is still printed, with its heading and no rows.
    TCalcFlags flags;
    flags.PageSize = psA3yoko;
    // Print runs even after the failed read, and the document still gets its headings.
    auto doc = report.Print(flags, m_dir->path(), fixedTime);
    const QString text = checkedPdf(*doc);
    QVERIFY(text.contains(QStringLiteral("材料名")));
    // No food numbers appear, because no data rows were printed.
    QVERIFY(codesOf(text).isEmpty());
}

QTEST_GUILESS_MAIN(TestZaiPrint)
#include "tst_zaiprint.moc"
