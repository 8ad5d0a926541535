// vortana calc: the tables of a stored food and set menu on the command line.

#include "CliRunner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Writes fixture rows straight into one data database of the folder.
void writeRows(const QString &file, const QStringList &statements)
{
    // The connection name is unique per file, so each call gets its own connection. The inner
    // block destroys the database and query handles before removeDatabase, which Qt needs to drop
    // the connection cleanly.
    const QString name = QStringLiteral("fixture-") + file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // qFatal ends the whole test run, so a broken fixture fails loudly instead of letting
        // later comparisons mislead.
        if (!db.open())
            qFatal("cannot open %s", qPrintable(file));
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

class TestCliCalc : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void foodGroups();
    void setMenuDiabetes();
    void setMenuKidneyProteinBasis();
    void textOutputHasHeader();
    void failures_data();
    void failures();

private:
    // Runs with the shared data folder and --json. A non-zero exit prints stderr as a warning, so
    // the comparison that then fails has the tool's message beside it.
    QJsonObject calc(const QStringList &args);
    // The temporary directory lives as long as the test object, so the data folder built in
    // initTestCase serves every test.
    QTemporaryDir m_tmp;
    QString m_dir;
};

// Runs once before all tests. "init" creates the folder's databases, then the group tables are
// emptied and refilled so the group indices in the expected rows are fixed.
void TestCliCalc::initTestCase()
{
    m_dir = m_tmp.path() + QStringLiteral("/data");
    QCOMPARE(runCli({QStringLiteral("--data"), m_dir, QStringLiteral("init")}).exitCode, 0);
    // Two groups of each kind. Food 900101: 200 kcal, 9 g protein per 100 g, animal, first groups;
    // food 900102: 40 kcal, 1.5 g protein, plant, second groups.
    writeRows(m_dir + QStringLiteral("/ZMSTF.mdb"),
              {QStringLiteral("DELETE FROM bun_m"), QStringLiteral("DELETE FROM tounyou_m"), QStringLiteral("DELETE FROM zin_m"),
               QStringLiteral("INSERT INTO bun_m VALUES (1, 1, '主', 11, '主食'), (2, 2, '副', 21, '副菜')"),
               QStringLiteral("INSERT INTO tounyou_m VALUES (1, 5, '表1', 'a'), (2, 3, '表2', 'b')"),
               QStringLiteral("INSERT INTO zin_m VALUES (1, 7, '表1', 'a', 'A'), (2, 4, '表2', 'b', 'B')"),
               QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd, tou_cd, zin_cd, Ene, Pro, Esa) "
                              "VALUES (900101, '90101', '試験一', 1, 11, 5, 7, 200, 9, 0.5), "
                              "(900102, '90102', '試験二', 2, 21, 3, 4, 40, 1.5, 0)"),
               QStringLiteral("INSERT INTO tan_m VALUES ('90101', 900101, 1, 'g', 1, 1), ('90102', 900102, 1, 'g', 1, 1), "
                              "('90102', 900102, 3, '個', 3, 60)")});
    // Library food 20 serves 4 and has 200 g of the first food plus 2 pieces of the second. Going
    // by the expected 30 g per serving, each piece weighs 60 g (2 × 60 / 4).
    writeRows(m_dir + QStringLiteral("/VTR.mdb"),
              {QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Ninzu) VALUES (20, 0, 8, '試験食品', 4)"),
               QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES "
                              "(20, '90101', 900101, 0, 200, 200, 1), (20, '90102', 900102, 1, 2, 2, 3)")});
    // Code 30 is the set menu. Code 31 has another Type and is the folder the failure case
    // rejects. Dish 1 has 120 g for 1 serving, and dish 2 has one 60 g piece for 2 servings, which
    // is 30 g.
    writeRows(m_dir + QStringLiteral("/VTK.mdb"),
              {QStringLiteral("INSERT INTO Ko_Lib (Code, Parent, Type, Name) VALUES (30, 0, 7, '試験セット'), (31, 0, 1, 'フォルダ')"),
               QStringLiteral("INSERT INTO Ko_Lib_Ry (Ko, sort_no, Code, Meal, Name, Ninzu) VALUES "
                              "(30, 1, 1, 0, '主菜', 1), (30, 2, 2, 0, '副菜', 2)"),
               QStringLiteral("INSERT INTO Ko_Lib_Ry_s (Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) VALUES "
                              "(30, 0, 1, 0, '90101', 900101, 120, 120, 1), (30, 0, 2, 0, '90102', 900102, 1, 1, 3)")});
}

QJsonObject TestCliCalc::calc(const QStringList &args)
{
    const CliResult r = runCli(QStringList{QStringLiteral("--data"), m_dir, QStringLiteral("--json"), QStringLiteral("calc")}
                               + args);
    if (r.exitCode != 0)
        qWarning("%s", r.err.constData());
    return r.json().object();
}

// The rows are per food group, with the first food's group first. Protein is 50 g × 9% = 4.5 g and
// 30 g × 1.5% = 0.45 g, and the expected total takes the second as 0.5.
void TestCliCalc::foodGroups()
{
    const QJsonObject o = calc({QStringLiteral("food"), QStringLiteral("20"), QStringLiteral("--table"), QStringLiteral("groups")});
    const QJsonArray rows = o.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 2);
    const QJsonObject main = rows.at(0).toObject();
    QCOMPARE(main.value(QStringLiteral("syou_name")).toString(), QStringLiteral("主食"));
    QCOMPARE(main.value(QStringLiteral("dai_cd")).toInt(), 1);
    // Per serving of 4: 50 g of the first food (100 kcal), 30 g of the second (12 kcal).
    QCOMPARE(main.value(QStringLiteral("Syoumi")).toDouble(), 50.0);
    QCOMPARE(main.value(QStringLiteral("Ene")).toDouble(), 100.0);
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("Ene")).toDouble(), 12.0);
    QVERIFY(main.contains(QStringLiteral("Esa")));
    const QJsonObject total = o.value(QStringLiteral("total")).toObject();
    QCOMPARE(total.value(QStringLiteral("Syoumi")).toDouble(), 80.0);
    QCOMPARE(total.value(QStringLiteral("Ene")).toDouble(), 112.0);
    QCOMPARE(total.value(QStringLiteral("Pro")).toDouble(), 4.5 + 0.5);
}

// A set menu yields one day. Both 240 kcal → 3 units and 12 kcal → 0.15 units match 80 kcal per
// unit, and 0.15 rounds up to 0.2 in the second group's slot. Salt is 120 g × 0.5% = 0.6 g.
void TestCliCalc::setMenuDiabetes()
{
    const QJsonObject o = calc({QStringLiteral("setmenu"), QStringLiteral("30"), QStringLiteral("--table"), QStringLiteral("diabetes")});
    const QJsonArray days = o.value(QStringLiteral("days")).toArray();
    QCOMPARE(days.size(), 1);
    const QJsonArray rows = days.at(0).toObject().value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 2);
    // 120 g of the first food: 240 kcal, 3 units in the first group; 30 g of the second: 12 kcal, 0.15 → 0.2.
    const QJsonObject first = rows.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("RName")).toString(), QStringLiteral("主菜"));
    QCOMPARE(first.value(QStringLiteral("Name")).toString(), QStringLiteral("90101 試験一"));
    QCOMPARE(first.value(QStringLiteral("units")).toArray().size(), 9);
    QCOMPARE(first.value(QStringLiteral("units")).toArray().at(0).toDouble(), 3.0);
    QCOMPARE(rows.at(1).toObject().value(QStringLiteral("units")).toArray().at(1).toDouble(), 0.2);
    const QJsonObject total = days.at(0).toObject().value(QStringLiteral("total")).toObject();
    QCOMPARE(total.value(QStringLiteral("Ene")).toDouble(), 252.0);
    QCOMPARE(total.value(QStringLiteral("Syoumi")).toDouble(), 150.0);
    QCOMPARE(total.value(QStringLiteral("Esa")).toDouble(), 0.6);
}

// With the protein basis, the first food's 120 g × 9% = 10.8 g of animal protein gives 3.6 units,
// which is 3 g per unit. The second food's 0.45 g of plant protein shows as 0.5, its 0.15 units as
// 0.2. The loop expects these keys even though the fixture sets no value for most of them.
void TestCliCalc::setMenuKidneyProteinBasis()
{
    const QJsonObject o = calc({QStringLiteral("setmenu"), QStringLiteral("30"), QStringLiteral("--table"),
                                QStringLiteral("kidney"), QStringLiteral("--basis"), QStringLiteral("protein")});
    const QJsonObject day = o.value(QStringLiteral("days")).toArray().at(0).toObject();
    const QJsonArray rows = day.value(QStringLiteral("rows")).toArray();
    QCOMPARE(rows.size(), 2);
    // 10.8 g of animal protein: 3.6 units in the first group; 0.45 g of plant protein: 0.15 → 0.2.
    const QJsonObject first = rows.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("units")).toArray().size(), 12);
    QCOMPARE(first.value(QStringLiteral("units")).toArray().at(0).toDouble(), 3.6);
    QCOMPARE(first.value(QStringLiteral("ap")).toDouble(), 10.8);
    QCOMPARE(first.value(QStringLiteral("pp")).toDouble(), 0.0);
    const QJsonObject second = rows.at(1).toObject();
    QCOMPARE(second.value(QStringLiteral("units")).toArray().at(1).toDouble(), 0.2);
    QCOMPARE(second.value(QStringLiteral("pp")).toDouble(), 0.5);
    for (const char *key : {"Kal", "Pho", "ViC", "Fol", "Esa"})
        QVERIFY2(second.contains(QLatin1StringView(key)), key);
    QCOMPARE(day.value(QStringLiteral("total")).toObject().value(QStringLiteral("units")).toArray().at(0).toDouble(), 3.6);
}

// Without --json the output is tab-separated text: a header row, one row per line and a total row.
// The net weight 120 is printed without decimals.
void TestCliCalc::textOutputHasHeader()
{
    const CliResult r = runCli({QStringLiteral("--data"), m_dir, QStringLiteral("calc"), QStringLiteral("setmenu"),
                                QStringLiteral("30"), QStringLiteral("--table"), QStringLiteral("diabetes")});
    QCOMPARE(r.exitCode, 0);
    const QList<QByteArray> lines = r.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 4); // header, two lines, total
    QVERIFY(lines.first().startsWith("RName\tName\tSyoumi\tH1\t"));
    QVERIFY(lines.first().endsWith("\tH9\tEne\tEsa"));
    QVERIFY(lines.at(1).startsWith("主菜\t90101 試験一\t120\t3\t"));
}

// The two cases the tool can only reject after reading data expect exit code 1. A bad table name
// or a non-numeric code expects 2.
void TestCliCalc::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("unknown food") << QStringList{QStringLiteral("food"), QStringLiteral("99"), QStringLiteral("--table"),
                                                 QStringLiteral("groups")}
                                  << 1;
    QTest::newRow("a folder is no set menu")
        << QStringList{QStringLiteral("setmenu"), QStringLiteral("31"), QStringLiteral("--table"), QStringLiteral("groups")} << 1;
    QTest::newRow("unknown table") << QStringList{QStringLiteral("food"), QStringLiteral("20"), QStringLiteral("--table"),
                                                  QStringLiteral("pfc")}
                                   << 2;
    QTest::newRow("code is no number") << QStringList{QStringLiteral("food"), QStringLiteral("x"), QStringLiteral("--table"),
                                                      QStringLiteral("groups")}
                                       << 2;
}

// Whatever the exit code, a failure must print nothing to stdout and exactly one line to stderr.
void TestCliCalc::failures()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    const CliResult r = runCli(QStringList{QStringLiteral("--data"), m_dir, QStringLiteral("calc")} + args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err.count('\n'), 1);
}

QTEST_GUILESS_MAIN(TestCliCalc)
#include "tst_cli_calc.moc"
