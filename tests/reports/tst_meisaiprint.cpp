// The report objects of the detail reports and the nutrient list on a data folder of their own:
// read failures print nothing, the clipboard text, the day sections of the menu detail, the nutrient
// list's further band, and the rounding of every report figure.

#include "PdfReadBack.h"
#include "TestSession.h"

#include "core/NutritionProperty.h"
#include "reports/ReportFormat.h"
#include "reports/TMeisaiPrint.h"
#include "reports/TREiyouPrint.h"
#include "reports/TRMeisaiPrint.h"
#include "reports/TVSKPdfDocument.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

// Reads a whole file, or gives an empty array when it can't be opened, so a missing log reads as
// zero bytes and a slice from a start offset is simply empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A single fixed moment handed to WriteFile and PrintMain as their time argument, so each run
// passes the same time.
QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 3, 5), QTime(9, 30));
}

using ReportFactory = std::function<std::unique_ptr<TReportBase>(VTConnection *con, bool *read)>;

// Builds a ReportFactory that constructs an R, runs its GetData on the given connection, stores
// the outcome through read, and hands the report back as a TReportBase, so one data-driven test
// can drive every report type; read must point to a bool.
template <typename R>
ReportFactory factory()
{
    return [](VTConnection *con, bool *read) {
        auto r = std::make_unique<R>();
        *read = r->GetData(con);
        return std::unique_ptr<TReportBase>(std::move(r));
    };
}

} // namespace

// The session is opened once for all tests, while init gives each test an empty w_CalcData and a
// new, empty temporary folder.
class TestMeisaiPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void unreadableDataPrintsNothing_data();
    void unreadableDataPrintsNothing();
    void clipboardText();
    void diaryDaysStartTheirOwnPages();
    void nutrientListContinuesPastSixty();
    void parGram_data();
    void parGram();
    void figuresRoundHalfAwayFromZero_data();
    void figuresRoundHalfAwayFromZero();

private:
    // Looks up Zmst's PecNo for a food code, so each inserted line carries the number that belongs
    // with its Z_Code.
    int pecNo(const QString &code) const
    {
        return m_session->scalar(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = ?"), {code}).toInt();
    }
    // A line of the calculation table.
    void addLine(const QString &day, int meal, const QString &mealName, int ry, const QString &ryName, int z,
                 const QString &code, double grams) const
    {
        // The D and K columns are fixed at 1 with blank names, so every line falls in one group;
        // only day, meal, dish, food and grams vary between lines.
        QSqlQuery q(m_session->db());
        q.prepare(QStringLiteral("INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, MealName, RSort_no, RCode, "
                                 "RName, ZSort_no, Z_Code, PecNo, Syoumi) VALUES (1, ' ', 1, ' ', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Bind order must follow the column list of the INSERT: ry is bound twice, to RSort_no and
        // to RCode, so a dish's sort number equals its code, and the food's PecNo is looked up
        // from its code.
        for (const QVariant &v : QVariantList{day, meal, mealName, ry, ry, ryName, z, code, pecNo(code), grams})
            q.addBindValue(v);
        // A failed insert is reported with the database's own error text, so a wrong column or
        // bind count shows up as the cause.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // Shared by every test; created in initTestCase and released in cleanupTestCase.
    std::unique_ptr<TestSession> m_session;
    // Replaced in init, which deletes the previous folder, so each test writes into an empty one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestMeisaiPrint::initTestCase()
{
    // QStandardPaths then points at test locations, so the session's files stay apart from the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    m_session = std::make_unique<TestSession>();
}

void TestMeisaiPrint::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Clears the lines of the previous test, so counts such as RowsPrinted see only the current
    // test's lines.
    m_session->exec(QStringLiteral("DELETE FROM w_CalcData"));
}

void TestMeisaiPrint::cleanupTestCase()
{
    m_session.reset();
}

// Each row pairs a report factory with the view its GetData reads and the line expected in the
// error log; the food detail and nutrient reports read P_ry_meisai, the menu detail reports
// P_ko_meisai, and the row with no view closes the connection instead.
void TestMeisaiPrint::unreadableDataPrintsNothing_data()
{
    QTest::addColumn<ReportFactory>("make");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("food detail A4") << factory<TKyoRMeisaiPrint>() << QStringLiteral("P_ry_meisai")
                                    << QStringLiteral("TRMeisaiPrint.GetData-ADODataSet[P_ry_meisai]Reading ERR!");
    QTest::newRow("food detail A3") << factory<TKyoMeisaiPrintR2>() << QStringLiteral("P_ry_meisai")
                                    << QStringLiteral("TRMeisaiPrint.GetData-ADODataSet[P_ry_meisai]Reading ERR!");
    QTest::newRow("dish detail") << factory<TRMeisaiPrint>() << QStringLiteral("P_ry_meisai")
                                 << QStringLiteral("TRMeisaiPrint.GetData-ADODataSet[P_ry_meisai]Reading ERR!");
    QTest::newRow("nutrient list") << factory<TREiyouPrint>() << QStringLiteral("P_ry_meisai")
                                   << QStringLiteral("TRMeisaiPrint.GetData-ADODataSet[P_ry_meisai]Reading ERR!");
    QTest::newRow("menu detail") << factory<TMeisaiPrint>() << QStringLiteral("P_ko_meisai")
                                 << QStringLiteral("TMeisaiPrint.GetData-ADODataSet[P_ko_meisai]Reading ERR!");
    QTest::newRow("set-menu detail") << factory<TKyoMeisaiPrint>() << QStringLiteral("P_ko_meisai")
                                     << QStringLiteral("TMeisaiPrint.GetData-ADODataSet[P_ko_meisai]Reading ERR!");
    QTest::newRow("set-menu detail A4") << factory<TKyoMeisaiPrint2>() << QStringLiteral("P_ko_meisai")
                                        << QStringLiteral("TMeisaiPrint.GetData-ADODataSet[P_ko_meisai]Reading ERR!");
    QTest::newRow("closed connection") << factory<TKyoMeisaiPrint>() << QString()
                                       << QStringLiteral("TMeisaiPrint.GetData-ADOConnection ERR!");
}

void TestMeisaiPrint::unreadableDataPrintsNothing()
{
    QFETCH(ReportFactory, make);
    QFETCH(QString, view);
    QFETCH(QString, logLine);
    // One valid line, so the failure comes from the broken view or connection and not from an
    // empty table.
    addLine(QStringLiteral("2024-01-01 00:00:00"), 0, QStringLiteral(" "), 1, QStringLiteral("A"), 1, QStringLiteral("01001"), 50);
    const QString logFile = VTErr::instance()->fileName();
    // Size of the log before the run, so only text appended by this GetData is searched.
    const qint64 logStart = fileBytes(logFile).size();
    // A connection of its own, so closing it leaves the session's connection open for the other
    // tests.
    std::unique_ptr<VTConnection> con = m_session->app()->OpenConnection(false);
    QVERIFY(con);
    if (view.isEmpty()) {
        QSqlDatabase db = con->db();
        db.close();
    } else {
        // A table of this connection hides the view, and lacks its columns.
        QVERIFY(con->exec(QStringLiteral("DROP VIEW %1").arg(view)));
        QVERIFY(con->exec(QStringLiteral("CREATE TEMP TABLE %1 (Z_sortNo INTEGER)").arg(view)));
    }
    // Starts true so the check below proves GetData itself set it false.
    bool read = true;
    std::unique_ptr<TReportBase> report = make(con.get(), &read);
    QVERIFY(!read);
    QVERIFY(!report->lastError().isEmpty());
    // On failure the newly appended log text is shown.
    QVERIFY2(fileBytes(logFile).mid(logStart).contains(logLine.toLatin1()), fileBytes(logFile).mid(logStart).constData());
    // Neither a file where the caller asked nor a document for the viewer.
    const QString target = m_dir->filePath(QStringLiteral("report.pdf"));
    TCalcFlags flags;
    QVERIFY(!report->WriteFile(flags, target, false));
    QVERIFY(!report->PrintMain(flags, m_dir->path(), fixedTime));
    // Hidden entries are listed too, so even a dot-file or partial temporary file left in the
    // folder fails the test.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestMeisaiPrint::clipboardText()
{
    addLine(QStringLiteral("2024-01-01 00:00:00"), 1, QStringLiteral("朝食"), 1, QStringLiteral("ごはん"), 1, QStringLiteral("01001"), 50);
    // 12.345 grams must show as 12.35 in the clipboard text, rounded to two places.
    addLine(QStringLiteral("2024-01-01 00:00:00"), 1, QStringLiteral("朝食"), 1, QStringLiteral("ごはん"), 2, QStringLiteral("06061"), 12.345);
    TMeisaiPrint report;
    QVERIFY(report.GetData(m_session->con()));
    const QString text = report.ClipBordOut();
    // The text ends with CRLF, so splitting gives heading, two data lines and an empty last
    // element: four in all.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 4); // heading, two lines, and the end of the last line
    QVERIFY(lines.last().isEmpty());
    QVERIFY(lines[0].startsWith(QStringLiteral("日付\t食事名\t料理名\t材料名\t正味量\t")));
    int visible = 0;
    // Each visible nutrient adds a column after the five fixed ones, so a row of 5 + visible
    // fields has 4 + visible tabs.
    for (const NutritionProperty *p : *TNutritionPropertys::instance())
        visible += p->Visible ? 1 : 0;
    QCOMPARE(lines[0].count(u'\t'), 4 + visible);
    QCOMPARE(lines[2].count(u'\t'), 4 + visible);
    // The food column starts with the food code followed by a space.
    QVERIFY2(lines[2].startsWith(QStringLiteral("2024/01/01\t朝食\tごはん\t06061 ")), qPrintable(lines[2]));
    QCOMPARE(lines[2].split(u'\t')[4], QStringLiteral("12.35"));
    // Each line feed must belong to a CRLF pair; a bare LF would make the two counts differ.
    QVERIFY(!text.contains(u'\n') || text.count(u'\n') == text.count(QStringLiteral("\r\n")));
}

void TestMeisaiPrint::diaryDaysStartTheirOwnPages()
{
    // The page text is read back from the PDF with the pdftotext tool.
    VT_REQUIRE_TOOL("pdftotext");
    // One line on the first day and two on the second with different meals, so the second day
    // needs its own page and shows both meal subtotals.
    addLine(QStringLiteral("2024-01-01 00:00:00"), 1, QStringLiteral("朝食"), 1, QStringLiteral("ごはん"), 1, QStringLiteral("01001"), 50);
    addLine(QStringLiteral("2024-01-02 00:00:00"), 1, QStringLiteral("朝食"), 1, QStringLiteral("パン"), 1, QStringLiteral("06061"), 40);
    addLine(QStringLiteral("2024-01-02 00:00:00"), 2, QStringLiteral("昼食"), 1, QStringLiteral("サラダ"), 1, QStringLiteral("06061"), 30);
    TMeisaiPrint report;
    QVERIFY(report.GetData(m_session->con()));
    TCalcFlags flags;
    flags.DCode = 1;
    flags.PageSize = psA3yoko;
    const QString target = m_dir->filePath(QStringLiteral("diary.pdf"));
    ReportFile::Result written;
    QVERIFY2(report.WriteFile(flags, target, false, &written, fixedTime), qPrintable(report.lastError()));
    QCOMPARE(report.RowsPrinted(), 3);
    // At least two pages: the first holds only the first day, the last holds the second day.
    QVERIFY(written.Pages >= 2);
    const QString first = PdfReadBack::text(target, 1);
    const QString last = PdfReadBack::text(target, written.Pages);
    QVERIFY(first.contains(QStringLiteral("2024/01/01")) && !first.contains(QStringLiteral("2024/01/02")));
    QVERIFY(last.contains(QStringLiteral("2024/01/02")));
    // Each page carries the title and the day, meal and dish totals.
    for (const QString &page : {first, last})
        QVERIFY(page.contains(QStringLiteral("献立明細表")) && page.contains(QStringLiteral("日計"))
                && page.contains(QStringLiteral("食事計")) && page.contains(QStringLiteral("料理計")));
    QVERIFY(last.contains(QStringLiteral("昼食")) && last.contains(QStringLiteral("サラダ")));
}

void TestMeisaiPrint::nutrientListContinuesPastSixty()
{
    VT_REQUIRE_TOOL("pdftotext");
    addLine(QStringLiteral("2024-01-01 00:00:00"), 0, QStringLiteral(" "), 0, QStringLiteral(" "), 1, QStringLiteral("01001"), 50);
    TNutritionPropertys *catalogue = TNutritionPropertys::instance();
    QList<bool> saved;
    // Saves every Visible flag and then shows them all, so the list needs more than sixty rows.
    for (NutritionProperty *p : *catalogue) {
        saved.append(p->Visible);
        p->Visible = true;
    }
    QVERIFY(catalogue->Count() > 60);
    TREiyouPrint report;
    // Printed later in the heading as 50.00g当り.
    report.parGram = 50;
    QVERIFY(report.GetData(m_session->con()));
    TCalcFlags flags;
    const QString target = m_dir->filePath(QStringLiteral("nutrients.pdf"));
    ReportFile::Result written;
    const bool ok = report.WriteFile(flags, target, false, &written, fixedTime);
    // The flags are put back before the verdicts on the write, so a failed write leaves the shared
    // catalogue as it was.
    for (int i = 0; i < catalogue->Count(); ++i)
        catalogue->Get(i)->Visible = saved[i];
    QVERIFY2(ok, qPrintable(report.lastError()));
    // One row per catalogue entry, since all are visible.
    QCOMPARE(report.RowsPrinted(), catalogue->Count());
    // Exactly two pages: the first sixty nutrients, then the rest in the further band.
    QCOMPARE(written.Pages, 2);
    // Names too long for their column wrap onto a further line: compare without the line breaks.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]"));
    QString all = PdfReadBack::text(target);
    // The pattern also takes U+3000, the ideographic space, so wrapped Japanese names compare
    // whole.
    all.remove(blanks);
    for (const NutritionProperty *p : *catalogue) {
        QString name = p->Name;
        QVERIFY2(all.contains(name.remove(blanks)), qPrintable(p->Name));
    }
    // The 61st comes after the first sixty, on the further page.
    QString second = PdfReadBack::text(target, 2);
    // Get(60) is the 61st entry, counting from zero.
    QString last = catalogue->Get(60)->Name;
    QVERIFY(second.remove(blanks).contains(last.remove(blanks)));
    QVERIFY(all.contains(QStringLiteral("50.00g当り")));
}

// A blank entry means 100 grams and surrounding spaces are trimmed; zero, negatives, text and a
// value that overflows to infinity are refused.
void TestMeisaiPrint::parGram_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("grams");
    QTest::newRow("blank is 100") << QString() << true << 100.0;
    QTest::newRow("whole") << QStringLiteral("80") << true << 80.0;
    QTest::newRow("decimal") << QStringLiteral(" 62.5 ") << true << 62.5;
    QTest::newRow("zero") << QStringLiteral("0") << false << 0.0;
    QTest::newRow("negative") << QStringLiteral("-5") << false << 0.0;
    QTest::newRow("text") << QStringLiteral("abc") << false << 0.0;
    QTest::newRow("infinite") << QStringLiteral("1e400") << false << 0.0;
}

void TestMeisaiPrint::parGram()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, grams);
    // Starts at -1 so a refused entry proves the value was left untouched while an error text was
    // set.
    double value = -1;
    QString error;
    QCOMPARE(TREiyouPrint::ParseParGram(text, &value, &error), ok);
    if (ok)
        QCOMPARE(value, grams);
    else
        QVERIFY(!error.isEmpty() && value == -1);
}

// Halves round away from zero on both signs, a small negative that rounds to zero prints without a
// minus sign, and 2.675, whose binary double lies just below the half, must still print 2.68.
void TestMeisaiPrint::figuresRoundHalfAwayFromZero_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("half up") << 0.05 << 1 << QStringLiteral("0.1");
    QTest::newRow("negative half away from zero") << -0.05 << 1 << QStringLiteral("-0.1");
    QTest::newRow("negative whole half") << -2.5 << 0 << QStringLiteral("-3");
    QTest::newRow("no negative zero") << -0.04 << 1 << QStringLiteral("0.0");
    QTest::newRow("stored just below a half") << 2.675 << 2 << QStringLiteral("2.68");
    QTest::newRow("negative stored just below a half") << -2.675 << 2 << QStringLiteral("-2.68");
}

void TestMeisaiPrint::figuresRoundHalfAwayFromZero()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(ReportFormat::fixed(value, decimals), text);
    // printed gives the rounded number itself, equal to parsing the expected text.
    QCOMPARE(ReportFormat::printed(value, decimals), text.toDouble());
    // The catalogue's own format, which every nutrient figure of every report goes through.
    NutritionProperty item;
    // The format has as many zero digits after the point as decimals: 0 gives "0", 2 gives "0.00".
    item.Format = decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0');
    QCOMPARE(item.formatValue(value), text);
    QCOMPARE(ReportFormat::nutrient(item, value), text);
}

QTEST_GUILESS_MAIN(TestMeisaiPrint)
#include "tst_meisaiprint.moc"
