// The diary command end to end on a fresh data folder: days built with `diary add` from foods of
// the food library, the period calculation checked against the one-day calculations of the same
// days, the detail report read back with pdftotext, refusals that change nothing, a copy, and the
// verbs that change one day (delete, paste, scale) or one dish of a day (move, delete, rename).

#include "CliRunner.h"
#include "pg/CliOnServer.h"
#include "reports/PdfReadBack.h"


#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The diary name holds a single quote, a double quote and a semicolon, so every command that
// stores, copies or shows it must carry them through unchanged.
const QString kName = QStringLiteral("朝'昼\"夕;日誌");
// Three days with dishes; kEmptyDay is a fourth day whose only dish has no lines.
const QStringList kDays = {QStringLiteral("2026-01-05"), QStringLiteral("2026-01-06"), QStringLiteral("2026-01-07")};
const QString kEmptyDay = QStringLiteral("2026-01-08");

// Rounds half away from zero to the given digits, with a 1e-9 nudge so a value just below the half
// in binary still rounds up. For example, 0.125 to 2 digits scales to 12.5, trunc(13.000000001) /
// 100 gives 0.13, and -0.125 gives -0.13.
double rounded(double x, int digits)
{
    const double scale = std::pow(10.0, digits);
    const double s = x * scale;
    return (s < 0 ? -std::trunc(-s + 0.5 + 1e-9) : std::trunc(s + 0.5 + 1e-9)) / scale;
}

// A temporary data folder set up by the command-line tool's init; QTemporaryDir removes it with
// the object.
class Data
{
public:
    Data()
    {
        m_data = m_dir.path() + QStringLiteral("/data");
        // A failed init ends the whole run, since no case can work without the folder.
        if (runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")}).exitCode != 0)
            qFatal("init failed");
    }
    CliResult run(const QStringList &args) const
    {
        // Every call names the folder and asks for JSON output, with the case's arguments after.
        return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json")} + args);
    }
    QJsonValue json(const QStringList &args) const
    {
        const CliResult r = run(args);
        // A non-zero exit is only logged; the output is still parsed and returned, so the caller's
        // own check fails.
        if (r.exitCode != 0)
            qWarning("%s: %s", qPrintable(args.join(u' ')), r.err.constData());
        const QJsonDocument d = r.json();
        // An array document comes back as an array value, anything else as its object.
        return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
    }
    // A missing Code reads as 0, which the cases treat as a failed command.
    int code(const QStringList &args) const { return json(args).toObject().value(QStringLiteral("Code")).toInt(); }
    QString path() const { return m_data; }
    QString tmp(const QString &name) const { return m_dir.path() + u'/' + name; }
    // Digits of every catalogue column, as the figures are shown.
    QHash<QString, int> digits() const
    {
        CliDataConnection con(m_data, QStringLiteral("ZMSTF.mdb"), true);
        QSqlQuery q(con.db());
        QHash<QString, int> d;
        // An unreadable ColName table ends the run, since every rounding check depends on these
        // digits.
        if (!q.exec(QStringLiteral("SELECT Col, Digit FROM ColName")))
            qFatal("ColName cannot be read");
        while (q.next())
            d.insert(q.value(0).toString(), q.value(1).toInt());
        return d;
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
};

// The days of a shown diary: date -> its dishes as "meal/position/code/name:net,net...".
QMap<QString, QStringList> digests(const QJsonObject &shown)
{
    QMap<QString, QStringList> out;
    for (const QJsonValue &day : shown.value(QStringLiteral("days")).toArray()) {
        QStringList dishes;
        for (const QJsonValue &dv : day.toObject().value(QStringLiteral("dishes")).toArray()) {
            const QJsonObject dish = dv.toObject();
            QStringList nets;
            for (const QJsonValue &l : dish.value(QStringLiteral("lines")).toArray())
                nets << QString::number(l.toObject().value(QStringLiteral("Syoumi")).toDouble(), 'g', 10);
            dishes << QStringLiteral("%1/%2/%3/%4:%5")
                          .arg(dish.value(QStringLiteral("Meal")).toInt())
                          .arg(dish.value(QStringLiteral("sort_no")).toInt())
                          .arg(dish.value(QStringLiteral("Code")).toInt())
                          .arg(dish.value(QStringLiteral("Name")).toString(), nets.join(u','));
        }
        // Days are keyed by date in a QMap, so two digests compare day by day regardless of the
        // order the diary lists them.
        out.insert(day.toObject().value(QStringLiteral("Day")).toString(), dishes);
    }
    return out;
}

} // namespace

class TestCliDiary : public QObject
{
    Q_OBJECT

private:
    // Built once in initTestCase and shared by every case. Cases that change days work on copies
    // of the diary, and refusals must leave it as it was.
    std::unique_ptr<Data> m_data;
    // Code of the diary built in initTestCase; 0 until then.
    int m_diary = 0;

    // Runs diary calc over the period for one table kind and returns its object.
    QJsonObject calc(const QString &from, const QString &to, const QString &table = QStringLiteral("groups")) const
    {
        return m_data->json({QStringLiteral("diary"), QStringLiteral("calc"), QString::number(m_diary), QStringLiteral("--from"), from,
                             QStringLiteral("--to"), to, QStringLiteral("--table"), table})
            .toObject();
    }
    // Returns the raw output of diary show, so two shows can be compared byte for byte.
    QByteArray show(int diary) const
    {
        return m_data->run({QStringLiteral("diary"), QStringLiteral("show"), QString::number(diary)}).out;
    }

private slots:
    void initTestCase()
    {
        m_data = std::make_unique<Data>();
        const Data &d = *m_data;
        // Four library foods with one, two, one and no ingredient lines; each --line gives a code,
        // then the amount after the colon.
        const int rice = d.code({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("ごはん"), QStringLiteral("--servings"),
                                 QStringLiteral("1"), QStringLiteral("--line"), QStringLiteral("01088:150")});
        const int egg = d.code({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("卵焼き"), QStringLiteral("--servings"),
                                QStringLiteral("2"), QStringLiteral("--line"), QStringLiteral("12004:110"), QStringLiteral("--line"),
                                QStringLiteral("06267:33.3")});
        const int milk = d.code({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("牛乳"), QStringLiteral("--servings"),
                                 QStringLiteral("1"), QStringLiteral("--line"), QStringLiteral("13003:206.7")});
        const int nothing = d.code({QStringLiteral("foodlib"), QStringLiteral("new"), QStringLiteral("水"), QStringLiteral("--servings"),
                                    QStringLiteral("1")});
        // code gives 0 on failure, so one zero stops the setup.
        QVERIFY(rice && egg && milk && nothing);
        m_diary = d.code({QStringLiteral("diary"), QStringLiteral("new"), kName});
        QVERIFY(m_diary);
        // Three days of two meals each, each day a little different.
        const QList<QStringList> meals = {{QString::number(rice), QString::number(egg)}, {QString::number(milk)}};
        // Day i gets i extra milk dishes at breakfast (meal 1): the first day has rice and egg
        // only, the second adds one milk, the third two. Meal 3 always holds one milk.
        for (qsizetype i = 0; i < kDays.size(); ++i) {
            QStringList breakfast = meals[0];
            for (qsizetype k = 0; k < i; ++k)
                breakfast << QString::number(milk);
            QVERIFY(d.code(QStringList{QStringLiteral("diary"), QStringLiteral("add"), QString::number(m_diary), kDays[i],
                                       QStringLiteral("1")} + breakfast));
            QVERIFY(d.code(QStringList{QStringLiteral("diary"), QStringLiteral("add"), QString::number(m_diary), kDays[i],
                                       QStringLiteral("3")} + meals[1]));
        }
        // A fourth day whose only dish has no lines.
        QVERIFY(d.code({QStringLiteral("diary"), QStringLiteral("add"), QString::number(m_diary), kEmptyDay, QStringLiteral("2"),
                        QString::number(nothing)}));
    }

    void periodGroups_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("days");   // the days whose figures are summed
        QTest::addColumn<int>("divisor");
        // Each row gives the period, the days whose one-day figures are summed, and the number of
        // days divided by. The fourth day has no lines but still counts, so three days of figures
        // are divided by 4.
        QTest::newRow("three days") << kDays.first() << kDays.last() << kDays << 3;
        QTest::newRow("a day without lines counts") << kDays.first() << kEmptyDay << kDays << 4;
        QTest::newRow("days outside the period left out") << kDays[1] << kDays[1] << QStringList{kDays[1]} << 1;
        // A start before the first day adds no days, so the divisor stays 3.
        QTest::newRow("a period wider than the diary") << QStringLiteral("2025-12-01") << kDays.last() << kDays << 3;
    }

    // Each group's figure is the sum of the days' figures divided by the days, rounded to its
    // display format; the total is the sum of the printed figures.
    void periodGroups()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, days);
        QFETCH(int, divisor);
        // Column digits come from the catalogue, so each expected figure is rounded as it is
        // shown.
        const QHash<QString, int> digits = m_data->digits();
        QHash<int, QHash<QString, double>> sums; // syou_cd -> column -> sum over the days
        // Adds up, per group code and column, the figures of each summed day's one-day
        // calculation; only the net amount and catalogued columns are kept.
        for (const QString &day : days) {
            const QJsonObject one = calc(day, day);
            for (const QJsonValue &row : one.value(QStringLiteral("rows")).toArray()) {
                const QJsonObject o = row.toObject();
                QHash<QString, double> &s = sums[o.value(QStringLiteral("syou_cd")).toInt()];
                for (auto it = o.begin(); it != o.end(); ++it)
                    if (it.key() == QStringLiteral("Syoumi") || digits.contains(it.key()))
                        s[it.key()] += it.value().toDouble();
            }
        }
        const QJsonObject period = calc(from, to);
        const QJsonArray rows = period.value(QStringLiteral("rows")).toArray();
        QVERIFY(!rows.isEmpty());
        QHash<QString, double> printedSum;
        int nonZero = 0;
        for (const QJsonValue &row : rows) {
            const QJsonObject o = row.toObject();
            const QHash<QString, double> s = sums.value(o.value(QStringLiteral("syou_cd")).toInt());
            for (auto it = o.begin(); it != o.end(); ++it) {
                const bool net = it.key() == QStringLiteral("Syoumi");
                if (!net && !digits.contains(it.key()))
                    continue;
                // The expected figure is the sum over the days divided by the divisor, rounded to
                // the column's digits (2 for the net). A group net of 150 on each of three days
                // over 4 days gives 450 / 4 = 112.5.
                const double expected = rounded(s.value(it.key()) / divisor, net ? 2 : digits.value(it.key()));
                // Compared within 1e-9, since both sides are doubles reached by different
                // arithmetic.
                if (std::abs(it.value().toDouble() - expected) > 1e-9)
                    QFAIL(qPrintable(QStringLiteral("group %1 %2: %3, expected %4")
                                         .arg(o.value(QStringLiteral("syou_cd")).toInt()).arg(it.key())
                                         .arg(it.value().toDouble()).arg(expected)));
                // The total is built from the printed, already rounded figures, not from the raw
                // sums.
                printedSum[it.key()] += it.value().toDouble();
                if (net && it.value().toDouble() != 0)
                    ++nonZero;
            }
        }
        // At least three groups must have a non-zero net, so the checks cannot pass on empty rows
        // alone.
        QVERIFY(nonZero >= 3);
        const QJsonObject total = period.value(QStringLiteral("total")).toObject();
        for (auto it = printedSum.begin(); it != printedSum.end(); ++it) {
            const int d = it.key() == QStringLiteral("Syoumi") ? 2 : digits.value(it.key());
            // Each column's total is the rounded sum of its printed group figures. Printed 1.25
            // and 2.36 in a 1-digit column add to 3.61, shown as 3.6.
            QCOMPARE(total.value(it.key()).toDouble(), rounded(it.value(), d));
        }
    }

    void exchangeTablesHaveOneEntryPerDayWithLines()
    {
        // Both exchange tables list one entry per day with lines. The fourth day is left out,
        // three days remain, and each must have rows.
        for (const QString &table : {QStringLiteral("diabetes"), QStringLiteral("kidney")}) {
            const QJsonArray days = calc(kDays.first(), kEmptyDay, table).value(QStringLiteral("days")).toArray();
            QCOMPARE(days.size(), 3);
            for (const QJsonValue &d : days)
                QVERIFY(!d.toObject().value(QStringLiteral("rows")).toArray().isEmpty());
        }
    }

    void detailReportPrintsEachDayOnItsOwnPage()
    {
        VT_REQUIRE_TOOL("pdftotext");
        const QString out = m_data->tmp(QStringLiteral("diary.pdf"));
        const QJsonObject r = m_data->json({QStringLiteral("diary"), QStringLiteral("report"), QString::number(m_diary),
                                            QStringLiteral("--from"), kDays.first(), QStringLiteral("--to"), kDays.last(),
                                            QStringLiteral("--out"), out})
                                  .toObject();
        // Each day is a section of its own: it starts on a new page and its pages show its date only.
        const int pages = r.value(QStringLiteral("pages")).toInt();
        // Every day takes the same number of pages, so the count is a multiple of three. With 6
        // pages, the days cover pages 1-2, 3-4 and 5-6.
        QVERIFY(pages >= 3 && pages % 3 == 0);
        const int perDay = pages / 3;
        QCOMPARE(PdfReadBack::check(out).exitCode, 0);
        for (qsizetype day = 0; day < kDays.size(); ++day) {
            QString section;
            for (int page = int(day) * perDay + 1; page <= int(day + 1) * perDay; ++page) {
                const QString text = PdfReadBack::text(out, page);
                for (qsizetype i = 0; i < kDays.size(); ++i) {
                    // Dates are printed with slashes. Each page must contain its own day's date
                    // and no other day's.
                    const QString printed = QString(kDays[i]).replace(u'-', u'/');
                    QVERIFY2(text.contains(printed) == (i == day), qPrintable(QStringLiteral("page %1, %2").arg(page).arg(printed)));
                }
                section += text;
            }
            // The first page of each section must carry this heading, and the section's pages
            // together must contain the day-total text.
            QVERIFY(PdfReadBack::text(out, int(day) * perDay + 1).contains(QStringLiteral("正味量")));
            QVERIFY(section.contains(QStringLiteral("日計")));
        }
    }

    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        // %1 stands for the diary code and is replaced in refusalsChangeNothing.
        const QString d = QStringLiteral("%1");
        // A date missing from the calendar is refused the same way as text that is not in ISO
        // form.
        QTest::newRow("no such day") << QStringList{QStringLiteral("add"), d, QStringLiteral("2026-02-30"), QStringLiteral("1"), QStringLiteral("15")}
                                     << QStringLiteral("not a date");
        QTest::newRow("not ISO") << QStringList{QStringLiteral("add"), d, QStringLiteral("5/1/2026"), QStringLiteral("1"), QStringLiteral("15")}
                                 << QStringLiteral("not a date");
        QTest::newRow("no such meal") << QStringList{QStringLiteral("add"), d, kDays[0], QStringLiteral("9"), QStringLiteral("15")}
                                      << QStringLiteral("no such meal slot");
        QTest::newRow("no such food") << QStringList{QStringLiteral("add"), d, kDays[0], QStringLiteral("1"), QStringLiteral("15"), QStringLiteral("999")}
                                      << QStringLiteral("no such food");
        QTest::newRow("period backwards") << QStringList{QStringLiteral("calc"), d, QStringLiteral("--from"), kDays[2], QStringLiteral("--to"), kDays[0],
                                                         QStringLiteral("--table"), QStringLiteral("groups")}
                                          << QStringLiteral("lies after");
        QTest::newRow("empty period") << QStringList{QStringLiteral("calc"), d, QStringLiteral("--from"), QStringLiteral("2027-01-01"),
                                                     QStringLiteral("--to"), QStringLiteral("2027-01-02"), QStringLiteral("--table"), QStringLiteral("groups")}
                                      << QStringLiteral("has no day");
        // A 60-character name is refused; the message only has to mention the name.
        QTest::newRow("bad name") << QStringList{QStringLiteral("new"), QString(60, u'あ')} << QStringLiteral("name");
    }

    void refusalsChangeNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        for (QString &a : args)
            if (a == QStringLiteral("%1"))
                a = QString::number(m_diary);
        // The diary is shown before and after, so any change, even a partial one, fails the
        // comparison.
        const QByteArray before = show(m_diary);
        const CliResult r = m_data->run(QStringList{QStringLiteral("diary")} + args);
        QVERIFY(r.exitCode != 0);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        QCOMPARE(show(m_diary), before);
    }

    void dayVerbs_data()
    {
        QTest::addColumn<QStringList>("args");    // %D: a fresh copy of the diary, %O: a second copy
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");     // in the error output when refused
        QTest::addColumn<QString>("day");         // the day that changes (in %O when inOther)
        QTest::addColumn<QStringList>("dishes");  // its dishes afterwards; none: the day is gone
        QTest::addColumn<bool>("inOther");
        const QString D = QStringLiteral("%D");
        // day0 is the first day as digests writes it: meal/position/code/name:nets. The dish codes
        // on a day run on from 15 in the order the dishes were added.
        const QStringList day0 = {QStringLiteral("1/1/15/ごはん:150"), QStringLiteral("1/2/16/卵焼き:110,33.3"),
                                  QStringLiteral("3/1/17/牛乳:206.7")};
        const QString milk = QStringLiteral("牛乳:206.7");
        QTest::newRow("delete a day, the others stay")
            << QStringList{QStringLiteral("delete"), D, kDays[1]} << 0 << QString() << kDays[1] << QStringList() << false;
        QTest::newRow("paste a day onto a free date")
            << QStringList{QStringLiteral("paste"), D, kDays[0], QStringLiteral("2026-02-01")} << 0 << QString()
            << QStringLiteral("2026-02-01") << day0 << false;
        QTest::newRow("paste onto a taken date is refused without --force")
            << QStringList{QStringLiteral("paste"), D, kDays[0], kDays[1]} << 1
            << QStringLiteral("2026年1月6日には、既にデータが存在します。") << QString() << QStringList() << false;
        QTest::newRow("paste with --force replaces the day")
            << QStringList{QStringLiteral("paste"), D, kDays[0], kDays[1], QStringLiteral("--force")} << 0 << QString() << kDays[1]
            << day0 << false;
        QTest::newRow("paste into another diary")
            << QStringList{QStringLiteral("paste"), D, kDays[0], QStringLiteral("2026-03-01"), QStringLiteral("--into"), QStringLiteral("%O")}
            << 0 << QString() << QStringLiteral("2026-03-01") << day0 << true;
        // Scaling meal 1 by 80 % multiplies each of its nets: 150 becomes 120, 110 becomes 88 and
        // 33.3 becomes 26.64, while meal 3 keeps 206.7.
        QTest::newRow("scale 80 % changes that meal only")
            << QStringList{QStringLiteral("scale"), D, kDays[0], QStringLiteral("1"), QStringLiteral("80")} << 0 << QString() << kDays[0]
            << QStringList{QStringLiteral("1/1/15/ごはん:120"), QStringLiteral("1/2/16/卵焼き:88,26.64"), QStringLiteral("3/1/17/牛乳:206.7")}
            << false;
        // Moving dish 16 on the third day into meal 3 closes the gap in meal 1, leaving positions
        // 1 to 3. The moved dish goes after the dish already in meal 3, at position 2.
        QTest::newRow("move a dish: both meals numbered without a gap")
            << QStringList{QStringLiteral("move"), D, kDays[2], QStringLiteral("16"), QStringLiteral("3")} << 0 << QString() << kDays[2]
            << QStringList{QStringLiteral("1/1/15/ごはん:150"), QStringLiteral("1/2/17/") + milk, QStringLiteral("1/3/18/") + milk,
                           QStringLiteral("3/1/19/") + milk, QStringLiteral("3/2/16/卵焼き:110,33.3")}
            << false;
        QTest::newRow("delete a dish: its meal numbered without a gap")
            << QStringList{QStringLiteral("delete"), D, kDays[2], QStringLiteral("16")} << 0 << QString() << kDays[2]
            << QStringList{QStringLiteral("1/1/15/ごはん:150"), QStringLiteral("1/2/17/") + milk, QStringLiteral("1/3/18/") + milk,
                           QStringLiteral("3/1/19/") + milk}
            << false;
        // up trades places with the previous dish in the same meal, so dish 16 takes position 1
        // and dish 15 position 2.
        QTest::newRow("up swaps with the dish before")
            << QStringList{QStringLiteral("up"), D, kDays[0], QStringLiteral("16")} << 0 << QString() << kDays[0]
            << QStringList{QStringLiteral("1/1/16/卵焼き:110,33.3"), QStringLiteral("1/2/15/ごはん:150"), QStringLiteral("3/1/17/牛乳:206.7")}
            << false;
        QTest::newRow("rename a dish with quotes")
            << QStringList{QStringLiteral("rename"), D, kDays[0], QStringLiteral("15"), QStringLiteral("名'\";--")} << 0 << QString()
            << kDays[0]
            << QStringList{QStringLiteral("1/1/15/名'\";--:150"), QStringLiteral("1/2/16/卵焼き:110,33.3"), QStringLiteral("3/1/17/牛乳:206.7")}
            << false;
        // Malformed arguments exit with 2; valid arguments that name nothing, or a taken date,
        // exit with 1.
        QTest::newRow("bad date") << QStringList{QStringLiteral("delete"), D, QStringLiteral("2026-13-01")} << 2 << QStringLiteral("not a date")
                                  << QString() << QStringList() << false;
        QTest::newRow("bad target date") << QStringList{QStringLiteral("paste"), D, kDays[0], QStringLiteral("1/2/2026")} << 2
                                         << QStringLiteral("not a date") << QString() << QStringList() << false;
        QTest::newRow("no day on that date") << QStringList{QStringLiteral("scale"), D, QStringLiteral("2026-05-05"), QStringLiteral("1"),
                                                            QStringLiteral("80")}
                                             << 1 << QStringLiteral("has no day") << QString() << QStringList() << false;
        QTest::newRow("not a percentage") << QStringList{QStringLiteral("scale"), D, kDays[0], QStringLiteral("1"), QStringLiteral("-5")} << 2
                                          << QStringLiteral("not a percentage") << QString() << QStringList() << false;
        QTest::newRow("no such meal") << QStringList{QStringLiteral("move"), D, kDays[0], QStringLiteral("15"), QStringLiteral("9")} << 1
                                      << QStringLiteral("no such meal slot") << QString() << QStringList() << false;
        QTest::newRow("no such dish") << QStringList{QStringLiteral("delete"), D, kDays[0], QStringLiteral("99")} << 1
                                      << QStringLiteral("no such dish") << QString() << QStringList() << false;
    }

    // Each verb changes the one day (or dish) it names and nothing else; the diary keeps its name
    // with its quotes. A refusal changes nothing.
    void dayVerbs()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(QString, day);
        QFETCH(QStringList, dishes);
        QFETCH(bool, inOther);
        // Each row works on a fresh copy of the shared diary, so rows never see each other's
        // changes. A second copy is made only for the row that pastes into another diary.
        const int copy = m_data->code({QStringLiteral("diary"), QStringLiteral("copy"), QString::number(m_diary)});
        const int other = inOther ? m_data->code({QStringLiteral("diary"), QStringLiteral("copy"), QString::number(m_diary)}) : -1;
        // other is -1 when not needed, which passes this check; a failed copy gives 0 and stops
        // the row.
        QVERIFY(copy && other);
        // %D and %O become the codes of the two copies.
        for (QString &a : args)
            a = a == QStringLiteral("%D") ? QString::number(copy) : a == QStringLiteral("%O") ? QString::number(other) : a;
        // The expected state starts as the copy's days before the command. Only the named day is
        // then edited, so a change anywhere else fails the comparison.
        QMap<QString, QStringList> expected = digests(QJsonDocument::fromJson(show(copy)).object());
        QMap<QString, QStringList> expectedOther = inOther ? digests(QJsonDocument::fromJson(show(other)).object()) : expected;
        // Guards the setup: the first day must hold its three dishes before the verb runs.
        QCOMPARE(expected.value(kDays[0]).size(), 3);
        const CliResult r = m_data->run(QStringList{QStringLiteral("diary")} + args);
        QVERIFY2(r.exitCode == exitCode, r.err.constData());
        if (!message.isEmpty())
            QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        if (!day.isEmpty()) {
            QMap<QString, QStringList> &changed = inOther ? expectedOther : expected;
            // An empty dishes list means the day is expected to be gone.
            if (dishes.isEmpty())
                changed.remove(day);
            else
                changed.insert(day, dishes);
        }
        const QJsonObject after = QJsonDocument::fromJson(show(copy)).object();
        QCOMPARE(digests(after), expected);
        if (inOther)
            QCOMPARE(digests(QJsonDocument::fromJson(show(other)).object()), expectedOther);
        // The name with its quotes and semicolon must come through every verb unchanged.
        QCOMPARE(after.value(QStringLiteral("Name")).toString(), kName);
    }

    // The copy has every day with its date, dishes and amounts, under the unchanged name.
    void copyKeepsNameAndDays()
    {
        const int copy = m_data->code({QStringLiteral("diary"), QStringLiteral("copy"), QString::number(m_diary)});
        // The copy gets a code above the source's.
        QVERIFY(copy > m_diary);
        QJsonObject a = QJsonDocument::fromJson(show(m_diary)).object();
        QJsonObject b = QJsonDocument::fromJson(show(copy)).object();
        QCOMPARE(b.value(QStringLiteral("Name")).toString(), kName);
        // Days are compared as JSON values, so dates, dishes and amounts must all match.
        QCOMPARE(b.value(QStringLiteral("days")), a.value(QStringLiteral("days")));
        // Deleting the copy leaves the source as it was.
        const QByteArray before = show(m_diary);
        QCOMPARE(m_data->run({QStringLiteral("diary"), QStringLiteral("delete"), QString::number(copy)}).exitCode, 0);
        // Once deleted, the copy can no longer be shown, while the source's show output stays byte
        // for byte the same.
        QVERIFY(m_data->run({QStringLiteral("diary"), QStringLiteral("show"), QString::number(copy)}).exitCode != 0);
        QCOMPARE(show(m_diary), before);
    }
};

QTEST_GUILESS_MAIN(TestCliDiary)
#include "tst_cli_diary.moc"
