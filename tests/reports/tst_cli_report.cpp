// vortana report ingredients: the ingredient master list written to a file from the command line.

#include "CliRunner.h"
#include "PdfReadBack.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

QByteArray fileBytes(const QString &path)
{
    // Returns an empty array when the file cannot be opened, so a missing file and an empty file
    // look the same to callers; the prefix and content checks then fail instead of crashing.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Any failure to open, or a short write, ends the whole run through qFatal, because later
    // checks depend on exactly this seeded content being on disk.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QSet<QString> codesAtLineStart(const QString &text)
{
    // MultilineOption lets ^ match at every line start, and the code must be exactly five digits
    // followed by a space: "06061 name" yields "06061", while "123456 name" yields nothing because
    // a sixth digit stands where the space must be.
    static const QRegularExpression code(QStringLiteral("^(\\d{5}) "), QRegularExpression::MultilineOption);
    QSet<QString> codes;
    // globalMatch walks all non-overlapping matches; a code printed on several lines collapses to
    // one set entry.
    auto it = code.globalMatch(text);
    while (it.hasNext())
        codes.insert(it.next().captured(1));
    return codes;
}

// Every five-digit number anywhere in the text (food numbers, and large values that may look alike).
QSet<QString> fiveDigitTokens(const QString &text)
{
    // The lookarounds reject a five-digit run that touches another digit or a dot, so "123456" and
    // "12345.6" give nothing, while "(06061)" or "06061," yield "06061".
    static const QRegularExpression token(QStringLiteral("(?<![\\d.])(\\d{5})(?![\\d.])"));
    QSet<QString> tokens;
    auto it = token.globalMatch(text);
    while (it.hasNext())
        tokens.insert(it.next().captured(1));
    return tokens;
}

} // namespace

// Qt Test fixture: initTestCase builds one data folder that every test reads, and init gives each
// test function (and each data row) its own empty output folder.
class TestCliReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void searchPrintsOnlyTheMatchingFoods();
    void pageSizes_data();
    void pageSizes();
    void groupAndSearchTogether();
    void replacesAnExistingFile();
    void failures_data();
    void failures();

private:
    // Food number -> name of the foods whose number or name contains text (literally).
    QMap<QString, QString> matching(const QString &text, int group = 0) const;
    CliResult report(const QStringList &args) const;

    // Owns the data folder for the whole run; it is deleted when the fixture is destroyed.
    QTemporaryDir m_tmp;
    QString m_data;
    // Recreated before every test, which deletes the previous folder, so the entry-list checks
    // start from an empty folder.
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestCliReport::initTestCase()
{
    m_data = m_tmp.path() + QStringLiteral("/data");
    // The init command creates the data folder, including the master database that matching()
    // queries as the expected result.
    const CliResult init = runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")});
    QVERIFY2(init.exitCode == 0, init.err.constData());
}

void TestCliReport::init()
{
    VT_REQUIRE_TOOL("pdftotext");
    // Replacing the pointer destroys the previous QTemporaryDir and removes its files.
    m_out = std::make_unique<QTemporaryDir>();
    QVERIFY(m_out->isValid());
}

QMap<QString, QString> TestCliReport::matching(const QString &text, int group) const
{
    QMap<QString, QString> foods;
    // A fixed connection name is safe because the connection is added and removed within each
    // call.
    const QString name = QStringLiteral("cli-report-master");
    {
        // The inner scope destroys db and q before removeDatabase runs; otherwise Qt warns that
        // the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_data + QStringLiteral("/ZMSTF.mdb"));
        // Opened read-only so that computing the expected foods can never change the master that
        // the command reads.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // Ends the run rather than letting the tests compare against an empty map.
        if (!db.open())
            qFatal("cannot open the master");
        QSqlQuery q(db);
        // Searches the code and the name joined by a U+3000 space with instr, so "キャベツ" matches by
        // name and "06061" by code. A group of 0 disables the syou_cd filter. The three positional
        // binds follow the placeholders in order: text, group, group.
        q.prepare(QStringLiteral("SELECT Code, Name FROM Zmst WHERE Name <> '（欠番）' AND instr(Code || '　' || Name, ?) > 0 "
                                 "AND (? = 0 OR syou_cd = ?)"));
        q.addBindValue(text);
        q.addBindValue(group);
        q.addBindValue(group);
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next())
            foods.insert(q.value(0).toString(), q.value(1).toString());
    }
    QSqlDatabase::removeDatabase(name);
    return foods;
}

CliResult TestCliReport::report(const QStringList &args) const
{
    // Every call shares this prefix; each test appends --out and its own options.
    return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json"), QStringLiteral("report"),
                              QStringLiteral("ingredients")}
                  + args);
}

void TestCliReport::searchPrintsOnlyTheMatchingFoods()
{
    const QString out = m_out->filePath(QStringLiteral("x.pdf"));
    const CliResult r = report({QStringLiteral("--out"), out, QStringLiteral("--search"), QStringLiteral("キャベツ")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject o = r.json().object();
    const QMap<QString, QString> foods = matching(QStringLiteral("キャベツ"));
    // Minimum count that makes the search a real selection, not one or two rows.
    QVERIFY(foods.size() >= 7);
    // The command reports the absolute path with native separators.
    QCOMPARE(o.value(QStringLiteral("file")).toString(), QDir::toNativeSeparators(QFileInfo(out).absoluteFilePath()));
    QCOMPARE(o.value(QStringLiteral("foods")).toInt(), foods.size());
    QCOMPARE(o.value(QStringLiteral("pages")).toInt(), 2); // one band of rows, two slices of columns

    // The file must start with the PDF 1.2 header; the structural check runs only where qpdf is
    // installed.
    QVERIFY(fileBytes(out).startsWith("%PDF-1.2"));
    if (PdfReadBack::available(QStringLiteral("qpdf"))) {
        const auto check = PdfReadBack::check(out);
        QVERIFY2(check.exitCode == 0, check.out.constData());
    }
    // -layout keeps each printed row on one text line, so a food code begins its line; "-" sends
    // the text to standard output.
    const auto layout = PdfReadBack::run(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), out,
                                          QStringLiteral("-")});
    const QString text = QString::fromUtf8(layout.out);
    QVERIFY(text.contains(QStringLiteral("材料一覧表")));
    QVERIFY(text.contains(QStringLiteral("検索条件：キャベツ")));
    // Set equality: every matching food is printed and no other code starts a line.
    QCOMPARE(codesAtLineStart(text), QSet<QString>(foods.keyBegin(), foods.keyEnd()));
    // No other food number anywhere on the pages.
    const QSet<QString> tokens = fiveDigitTokens(text);
    // QSet::contains(QSet) holds when every token is a matching code; on failure the message lists
    // all the tokens found.
    QVERIFY2(QSet<QString>(foods.keyBegin(), foods.keyEnd()).contains(tokens), qPrintable(QStringList(tokens.begin(), tokens.end()).join(u' ')));
    // The names as printed (pdftotext writes the ideographic spaces of the names as blanks).
    QString flat = text;
    // Collapsing whitespace makes column padding and line breaks irrelevant when looking for "code
    // name".
    flat.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (auto it = foods.cbegin(); it != foods.cend(); ++it) {
        QString name = it.value();
        name.replace(QChar(0x3000), u' ');
        QVERIFY2(flat.contains(it.key() + u' ' + name), qPrintable(it.key() + u' ' + it.value()));
    }

    VT_REQUIRE_TOOL("pdffonts");
    bool gothic = false;
    // "ＭＳ ゴシック" as the font name is written, in code page 932.
    const QByteArray gothicName("\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
    for (const QByteArray &line : PdfReadBack::fonts(out))
        gothic = gothic || (line.contains("90msp-RKSJ-H") && line.contains(gothicName));
    QVERIFY(gothic);
}

void TestCliReport::pageSizes_data()
{
    QTest::addColumn<QStringList>("sizeArgs");
    QTest::addColumn<QString>("pageSize");
    // Sizes are in points, as width x height; with no --size the page is A3 landscape.
    QTest::newRow("default A3 landscape") << QStringList() << QStringLiteral("1192 x 842");
    QTest::newRow("A4P") << QStringList{QStringLiteral("--size"), QStringLiteral("A4P")} << QStringLiteral("596 x 842");
    QTest::newRow("A4L") << QStringList{QStringLiteral("--size"), QStringLiteral("A4L")} << QStringLiteral("842 x 596");
    QTest::newRow("A3P") << QStringList{QStringLiteral("--size"), QStringLiteral("A3P")} << QStringLiteral("842 x 1192");
    // The size name is accepted in lower case.
    QTest::newRow("B4P lower case") << QStringList{QStringLiteral("--size"), QStringLiteral("b4p")} << QStringLiteral("730 x 1033");
    QTest::newRow("B4L") << QStringList{QStringLiteral("--size"), QStringLiteral("B4L")} << QStringLiteral("1033 x 730");
}

void TestCliReport::pageSizes()
{
    QFETCH(QStringList, sizeArgs);
    QFETCH(QString, pageSize);
    VT_REQUIRE_TOOL("pdfinfo");
    const QString out = m_out->filePath(QStringLiteral("size.pdf"));
    // Searching one code keeps the report small, so the size is the only variable.
    const CliResult r = report(QStringList{QStringLiteral("--out"), out, QStringLiteral("--search"), QStringLiteral("06061")} + sizeArgs);
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const auto info = PdfReadBack::run(QStringLiteral("pdfinfo"), {out});
    QVERIFY2(info.out.contains(pageSize.toLatin1()), info.out.constData());
    QVERIFY(QRegularExpression(QStringLiteral("PDF version:\\s+1\\.2\\n")).match(QString::fromLatin1(info.out)).hasMatch());
    QCOMPARE(r.json().object().value(QStringLiteral("pages")).toInt(),
             int(info.out.mid(info.out.indexOf("Pages:") + 6).trimmed().split('\n').first().toInt()));
}

void TestCliReport::groupAndSearchTogether()
{
    const QString out = m_out->filePath(QStringLiteral("group.pdf"));
    const CliResult r = report({QStringLiteral("--out"), out, QStringLiteral("--group"), QStringLiteral("601"),
                                QStringLiteral("--search"), QStringLiteral("にんじん")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // The expected foods use the same group and text, so the count must match the combined filter.
    const QMap<QString, QString> foods = matching(QStringLiteral("にんじん"), 601);
    QVERIFY(!foods.isEmpty());
    QCOMPARE(r.json().object().value(QStringLiteral("foods")).toInt(), foods.size());
    QString text = PdfReadBack::text(out);
    // Only runs of plain spaces collapse, so the header line stays one line.
    text.replace(QRegularExpression(QStringLiteral("[ ]+")), QStringLiteral(" "));
    QVERIFY2(text.contains(QStringLiteral("食品群:緑黄色野菜 検索条件:にんじん")), qPrintable(text.left(300)));
}

void TestCliReport::replacesAnExistingFile()
{
    const QString out = m_out->filePath(QStringLiteral("old.pdf"));
    // Non-PDF content, so the header check proves the file was replaced.
    writeFile(out, "an earlier list");
    const CliResult r = report({QStringLiteral("--out"), out, QStringLiteral("--search"), QStringLiteral("06061")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    QVERIFY(fileBytes(out).startsWith("%PDF-1.2"));
    // Only the replaced file remains: no temporary or backup file is left beside it.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("old.pdf")});
}

void TestCliReport::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");    // relative to the output folder; empty: none
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("no-such-folder/x.pdf");
    // The error must name the rejected option and value.
    QTest::newRow("bad size") << QStringList{QStringLiteral("--size"), QStringLiteral("A5")} << QStringLiteral("old.pdf")
                              << QStringLiteral("--size A5");
    QTest::newRow("unwritable folder") << QStringList() << missing << QStringLiteral("cannot write");
    // "." resolves to the output folder itself.
    QTest::newRow("folder as file") << QStringList() << QStringLiteral(".") << QStringLiteral("is a folder");
    QTest::newRow("no --out") << QStringList() << QString() << QStringLiteral("usage");
    QTest::newRow("--out without value") << QStringList{QStringLiteral("--out")} << QString() << QStringLiteral("usage");
    QTest::newRow("group not a number") << QStringList{QStringLiteral("--group"), QStringLiteral("野菜")} << QStringLiteral("old.pdf")
                                        << QStringLiteral("--group");
    QTest::newRow("unknown group") << QStringList{QStringLiteral("--group"), QStringLiteral("99999")} << QStringLiteral("old.pdf")
                                   << QStringLiteral("no such food group");
    QTest::newRow("extra argument") << QStringList{QStringLiteral("extra")} << QStringLiteral("old.pdf") << QStringLiteral("usage");
}

void TestCliReport::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);
    QFETCH(QString, message);
    const QString existing = m_out->filePath(QStringLiteral("old.pdf"));
    writeFile(existing, "an earlier list");
    QStringList all = args;
    // --out goes first, before the row's arguments; a row with an empty out passes no --out at
    // all.
    if (!out.isEmpty())
        all = QStringList{QStringLiteral("--out"), m_out->filePath(out)} + all;
    const CliResult r = report(all);
    QVERIFY(r.exitCode != 0);
    const QByteArray err = r.err.trimmed();
    // The error is one non-empty line on standard error, and standard output stays empty.
    QVERIFY2(!err.isEmpty() && !err.contains('\n'), r.err.constData());
    QVERIFY2(QString::fromUtf8(err).contains(message), r.err.constData());
    QVERIFY(r.out.isEmpty());
    // The earlier file is untouched and nothing else was left behind.
    QCOMPARE(fileBytes(existing), QByteArray("an earlier list"));
    QCOMPARE(QDir(m_out->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("old.pdf")});
}

QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
