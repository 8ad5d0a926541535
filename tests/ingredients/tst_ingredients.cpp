/*
 * Checks the ingredient master that a fresh test data folder is installed with, the classes that
 * read it, and the standard update. Most tests open a Session on the folder and query its
 * read-write database through scalar(); others run the CLI, whose JSON output shows a food as the
 * programs present it. Where a test changes data and then runs the CLI, its Session lives in an
 * inner scope that closes before the CLI runs, and a new Session reads the result. Data-driven
 * tests that only read keep a static TestDataFolder, so the folder is made once for all rows.
 */
#include "CliRunner.h"
#include "TestDataFolder.h"

#include "core/NutrientColumns.h"
#include "core/TNutritionPropertys.h"
#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "ingredients/GroupLists.h"
#include "ingredients/TMasterUpdate.h"
#include "ingredients/TZmstLookup.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Returns the first column of the first row, with values bound in order to the ? placeholders. A
// failed query and an empty result both give an invalid QVariant, which toInt() turns into 0 and
// toString() into an empty string.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return QVariant();
    return q.value(0);
}

// MD5 of the whole file, used only to compare the file before and after a command.
QByteArray fileDigest(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// A session on a data folder, as the programs open one.
struct Session
{
    // log is declared before app, so it is built first and destroyed after app. The constructor
    // makes the calls that open the folder before any test queries db().
    explicit Session(const TestDataFolder &d)
        : log(d.path() + u'/', false)
        , app(QString(), TVortana::MainProgram, d.path(), d.scratch())
    {
        app.ClearWorks();
        app.OpenDummy();
        app.CreateConnection();
    }
    // The read-write connection's database. It belongs to app, so it is valid only while the
    // Session lives.
    QSqlDatabase db() const { return app.RWCon()->db(); }
    VTErr log;
    TVortana app;
};

// The CSV folder of the 2023 reference tables, fed to the CLI's update command. VT_SOURCE_DIR is
// fixed at build time.
const QString k2023 = QStringLiteral(VT_SOURCE_DIR "/data/reference/2023");

} // namespace

class TestIngredients : public QObject
{
    Q_OBJECT
private slots:
    void masterHoldsThePublishedTables();
    void spotValuesAndMarkers_data();
    void spotValuesAndMarkers();
    void catalogueInOrder();
    void everyFoodHasItsGroupsAndUnits();
    void classificationLists();
    void lookup_data();
    void lookup();
    void digitForFormat_data();
    void digitForFormat();
    void exchangeGroupsShown_data();
    void exchangeGroupsShown();
    void plainYogurtCountsAsMilk();
    void updateCorrectsGroupsTheUserKept_data();
    void updateCorrectsGroupsTheUserKept();
    void updateCarriesEveryReference();
    void refusedUpdateChangesNothing();
};

void TestIngredients::masterHoldsThePublishedTables()
{
    TestDataFolder d;
    Session s(d);
    // 2478 foods in the master and as many standard rows, numbered 1 to 2478.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst")).toInt(), 2478);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst2")).toInt(), 2478);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT min(PecNo) || '-' || max(PecNo) FROM Zmst")).toString(), QStringLiteral("1-2478"));
    // Record numbers follow the food numbers.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst a JOIN Zmst b ON b.PecNo = a.PecNo + 1 WHERE b.Code <= a.Code")).toInt(), 0);
    // The self-join above pairs each food with the next record number and counts pairs whose code
    // does not rise, so 0 means codes strictly increase with PecNo. Every installed food is 1 or 2
    // in D_S and has Wca and ManCD of 0.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst WHERE D_S NOT IN (1, 2) OR Wca <> 0 OR ManCD <> 0")).toInt(), 0);
}

void TestIngredients::spotValuesAndMarkers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("column");
    // value is the stored number and mark the marker text, empty where no marker is expected. Tr,
    // (0) and - all come with a stored 0, so only the marker tells those rows apart.
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mark");
    QTest::newRow("01001 kJ") << QStringLiteral("01001") << QStringLiteral("Enj") << 1452.0 << QString();
    QTest::newRow("01001 kcal") << QStringLiteral("01001") << QStringLiteral("Ene") << 343.0 << QString();
    QTest::newRow("01001 water") << QStringLiteral("01001") << QStringLiteral("Wat") << 13.5 << QString();
    QTest::newRow("01001 protein") << QStringLiteral("01001") << QStringLiteral("Pro") << 12.7 << QString();
    QTest::newRow("01001 refuse") << QStringLiteral("01001") << QStringLiteral("Ref") << 0.0 << QString();
    QTest::newRow("01001 estimated") << QStringLiteral("01001") << QStringLiteral("Ami") << 11.3 << QStringLiteral("est");
    QTest::newRow("01001 trace") << QStringLiteral("01001") << QStringLiteral("Ere") << 0.0 << QStringLiteral("Tr");
    QTest::newRow("01001 estimated zero") << QStringLiteral("01001") << QStringLiteral("ViC") << 0.0 << QStringLiteral("(0)");
    QTest::newRow("01001 not measured") << QStringLiteral("01001") << QStringLiteral("Alc") << 0.0 << QStringLiteral("-");
    QTest::newRow("horse mackerel refuse") << QStringLiteral("10003") << QStringLiteral("Ref") << 55.0 << QString();
    QTest::newRow("dorayaki bracketed sodium") << QStringLiteral("15027") << QStringLiteral("Nat") << 170.0 << QStringLiteral("est");
    QTest::newRow("brown sugar without fatty acids") << QStringLiteral("03001") << QStringLiteral("Sat") << 0.0 << QStringLiteral("-");
}

void TestIngredients::spotValuesAndMarkers()
{
    QFETCH(QString, code);
    QFETCH(QString, column);
    QFETCH(double, value);
    QFETCH(QString, mark);
    // Static, so one folder is made once for all rows; show only reads.
    static TestDataFolder d;
    const CliResult r = runCli({QStringLiteral("--data"), d.path(), QStringLiteral("--json"), QStringLiteral("foods"),
                                QStringLiteral("show"), code});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject food = r.json().object();
    QCOMPARE(food.value(QStringLiteral("Code")).toString(), code);
    // Ref is a top-level field of the food, while the nutrients sit in their own object.
    const double actual = column == QStringLiteral("Ref") ? food.value(column).toDouble()
                                                          : food.value(QStringLiteral("nutrients")).toObject().value(column).toDouble();
    QCOMPARE(actual, value);
    // An absent key reads as an empty string, so an empty expected mark passes whether the key is
    // missing or empty.
    QCOMPARE(food.value(QStringLiteral("marks")).toObject().value(column).toString(), mark);
    const QJsonArray units = food.value(QStringLiteral("units")).toArray();
    // Every food in these rows has just g and kg; the second unit is kg, weighing 1000.
    QCOMPARE(units.size(), 2);
    QCOMPARE(units[1].toObject().value(QStringLiteral("tan")).toString(), QStringLiteral("kg"));
    QCOMPARE(units[1].toObject().value(QStringLiteral("jyuuryou")).toDouble(), 1000.0);
}

void TestIngredients::catalogueInOrder()
{
    TestDataFolder d;
    Session s(d);
    TNutritionPropertys cat(s.db());
    // The catalogue is read from the database, and its field order must equal the standard
    // nutrient column list.
    QCOMPARE(cat.fieldNames(), NutrientColumns::standard());
    QCOMPARE(cat.NameGet(QStringLiteral("Ene"))->PTanni, QStringLiteral("kcal"));
    QVERIFY(cat.NameGet(QStringLiteral("Ene"))->Visible);
    QVERIFY(!cat.NameGet(QStringLiteral("Enj"))->Visible);
    QCOMPARE(cat.NameGet(QStringLiteral("Wat"))->Format, QStringLiteral("0.0"));
    QCOMPARE(cat.NameGet(QStringLiteral("Wat"))->Digit, 1);
    QVERIFY(cat.VisibleItem() > 10);
    // With a table name, each column is qualified by it; with an empty name, the bare names come
    // in the same order.
    QVERIFY(cat.SELECTQCode(QStringLiteral("Zmst")).startsWith(QStringLiteral("Zmst.Enj, Zmst.Ene, Zmst.Wat")));
    QVERIFY(cat.SELECTQCode(QString()).startsWith(QStringLiteral("Enj, Ene, Wat")));
    QCOMPARE(cat.NameGet(QStringLiteral("nope")), nullptr);
    // Visibility chosen in the settings is stored and read back in catalogue order.
    cat.Get(0)->Visible = true;
    // Item 0 starts hidden, as the count one higher after reloading shows. Saving writes the flag
    // through the read-write connection, and a new catalogue reads it back.
    QVERIFY(cat.SaveVisibility(*s.app.RWCon()));
    TNutritionPropertys again(s.db());
    QVERIFY(again.Get(0)->Visible);
    QCOMPARE(again.VisibleItem(), cat.VisibleItem() + 1);
}

void TestIngredients::everyFoodHasItsGroupsAndUnits()
{
    TestDataFolder d;
    Session s(d);
    // Every food's three group codes exist in bun_m, tounyou_m and zin_m.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst WHERE syou_cd NOT IN (SELECT syou_cd FROM bun_m) "
                                           "OR tou_cd NOT IN (SELECT tou_cd FROM tounyou_m) OR zin_cd NOT IN (SELECT zin_cd FROM zin_m)")).toInt(), 0);
    // Counts, per food, the unit rows matching g (code 1, order 1, weight 1) or kg (code 2, order
    // 2, weight 1000), tied by both record number and code. Extra units would not match, so this
    // checks that both standard units are present, not that they are the only ones.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst WHERE (SELECT count(*) FROM tan_m WHERE tan_m.PecNo = Zmst.PecNo "
                                           "AND tan_m.Z_Code = Zmst.Code AND ((tan_cd = 1 AND tan = 'g' AND jyuuryou = 1 AND jun = 1) "
                                           "OR (tan_cd = 2 AND tan = 'kg' AND jyuuryou = 1000 AND jun = 2))) <> 2")).toInt(), 0);
    // Animal foods: meat, fish and milk are animal; vegetables are not.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT D_S FROM Zmst WHERE Code = '11001'")).toInt(), 1);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT D_S FROM Zmst WHERE Code = '10003'")).toInt(), 1);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT D_S FROM Zmst WHERE Code = '13003'")).toInt(), 1);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT D_S FROM Zmst WHERE Code = '06061'")).toInt(), 2);
}

void TestIngredients::classificationLists()
{
    TestDataFolder d;
    Session s(d);
    TGunList gun(s.db());
    TTouList tou(s.db());
    TZinList zin(s.db());
    // 9 entries in the tou list, 12 in the zin list and 34 food groups; the first of each exchange
    // list is 表1.
    QCOMPARE(tou.Count(), 9);
    QCOMPARE(zin.Count(), 12);
    QCOMPARE(gun.Count(), 34);
    QCOMPARE(tou.Get(0)->name, QStringLiteral("表1"));
    QCOMPARE(zin.Get(0)->name, QStringLiteral("表1"));
    QVERIFY(!zin.Get(0)->name3.isEmpty());
    QCOMPARE(gun.Get(0)->dai_name, QStringLiteral("穀類"));
    // indexOfCode maps a code back to its position, so the code at position 5 gives 5; a code not
    // in the list gives -1.
    QVERIFY(gun.indexOfCode(gun.Get(5)->syou_cd) == 5);
    QCOMPARE(tou.indexOfCode(999), -1);
}

void TestIngredients::lookup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstCode");
    // text is what is typed, firstCode the code of the first hit (empty where no hit is expected),
    // and minimum a lower bound on the number of hits.
    QTest::addColumn<int>("minimum");
    QTest::newRow("number prefix") << QStringLiteral("0100") << QStringLiteral("01001") << 9;
    QTest::newRow("name part") << QStringLiteral("キャベツ") << QStringLiteral("06061") << 5;
    // % and _ must match themselves. As LIKE wildcards, "_" would match every food and "10%果汁"
    // many names; "_" expects no hit at all.
    QTest::newRow("percent is literal") << QStringLiteral("10%果汁") << QStringLiteral("07004") << 1;
    QTest::newRow("underscore is literal") << QStringLiteral("_") << QString() << 0;
    QTest::newRow("quote in text") << QStringLiteral("'") << QString() << 0;
}

void TestIngredients::lookup()
{
    QFETCH(QString, text);
    QFETCH(QString, firstCode);
    QFETCH(int, minimum);
    static TestDataFolder d;
    Session s(d);
    // Each hit must contain the text in its code or name, so for "0100" 01001 comes first and
    // every hit contains 0100.
    const QList<TZmstLookup::Hit> hits = TZmstLookup::Search(s.db(), text);
    QVERIFY(hits.size() >= minimum);
    if (firstCode.isEmpty()) {
        QVERIFY(hits.isEmpty());
    } else {
        QCOMPARE(hits.first().Code, firstCode);
        for (const TZmstLookup::Hit &h : hits)
            QVERIFY(h.Code.contains(text) || h.Name.contains(text));
    }
}

void TestIngredients::digitForFormat_data()
{
    QTest::addColumn<QString>("format");
    // previous is the digit count in use before. A format with 0 to 2 decimals gives its own
    // count, while "0.000", with three, keeps the previous value, 1 here.
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("digit");
    QTest::newRow("two") << QStringLiteral("0.00") << 0 << 2;
    QTest::newRow("one") << QStringLiteral("0.0") << 2 << 1;
    QTest::newRow("none") << QStringLiteral("0") << 2 << 0;
    QTest::newRow("three takes the previous") << QStringLiteral("0.000") << 1 << 1;
}

void TestIngredients::digitForFormat()
{
    QFETCH(QString, format);
    QFETCH(int, previous);
    QFETCH(int, digit);
    QCOMPARE(TMasterUpdate::DigitForFormat(format, previous), digit);
}

void TestIngredients::exchangeGroupsShown_data()
{
    QTest::addColumn<QString>("code");
    // syou, tou and zin are the stored food group and the diabetes and kidney exchange group
    // codes; touName and zinName are the names the CLI shows for the latter two.
    QTest::addColumn<int>("syou");
    QTest::addColumn<int>("tou");
    QTest::addColumn<int>("zin");
    QTest::addColumn<QString>("touName");
    QTest::addColumn<QString>("zinName");
    const QString milk = QStringLiteral("表4（牛乳と乳製品（チーズを除く））");
    const QString protein = QStringLiteral("表3（魚介・大豆とその製品・卵・チーズ・肉）");
    const QString kidneyProtein = QStringLiteral("表4（魚介・肉・卵・豆とその製品・乳とその製品）");
    QTest::newRow("plain yogurt is milk") << QStringLiteral("13025") << 1302 << 4 << 4 << milk << kidneyProtein;
    QTest::newRow("drinking yogurt is milk") << QStringLiteral("13027") << 1302 << 4 << 4 << milk << kidneyProtein;
    QTest::newRow("wheat protein is protein") << QStringLiteral("01071") << 102 << 3 << 4 << protein << kidneyProtein;
    QTest::newRow("ham printed [ハム類〕 is processed") << QStringLiteral("11303") << 1102 << 3 << 4 << protein << kidneyProtein;
    QTest::newRow("ししとう without its item group")
        << QStringLiteral("06093") << 601 << 6 << 3
        << QStringLiteral("表6（野菜（炭水化物の多い一部の野菜を除く）・海藻・きのこ・こんにゃく）") << QStringLiteral("表3（野菜）");
}

void TestIngredients::exchangeGroupsShown()
{
    QFETCH(QString, code);
    QFETCH(int, syou);
    QFETCH(int, tou);
    QFETCH(int, zin);
    QFETCH(QString, touName);
    QFETCH(QString, zinName);
    // Static, so one folder is made once for all rows; show only reads.
    static TestDataFolder d;
    const CliResult r = runCli({QStringLiteral("--data"), d.path(), QStringLiteral("--json"), QStringLiteral("foods"),
                                QStringLiteral("show"), code});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject food = r.json().object();
    QCOMPARE(food.value(QStringLiteral("syou_cd")).toInt(), syou);
    QCOMPARE(food.value(QStringLiteral("tou_cd")).toInt(), tou);
    QCOMPARE(food.value(QStringLiteral("zin_cd")).toInt(), zin);
    QCOMPARE(food.value(QStringLiteral("tou_name")).toString(), touName);
    QCOMPARE(food.value(QStringLiteral("zin_name")).toString(), zinName);
}

void TestIngredients::plainYogurtCountsAsMilk()
{
    // The inner scope closes the Session before the CLI opens the folder, so the CLI sees the two
    // inserts.
    TestDataFolder d;
    {
        Session s(d);
        const int pecNo = TZmstLookup::PecNoOfCode(s.db(), QStringLiteral("13025"));
        QVERIFY(pecNo > 0);
        // A stored food of type 8 with code 40, for one person with kijun 100, holding one line:
        // 100 g (unit 1) of 13025.
        QVERIFY(s.app.RWCon()->exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Ninzu, kijun) "
                                                   "VALUES (40, 0, 8, 'ヨーグルト', 1, 100)")));
        QVERIFY(s.app.RWCon()->exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) "
                                                   "VALUES (40, '13025', %1, 0, 100, 100, 1)")
                                        .arg(pecNo)));
    }
    const CliResult r = runCli({QStringLiteral("--data"), d.path(), QStringLiteral("--json"), QStringLiteral("calc"),
                                QStringLiteral("food"), QStringLiteral("40"), QStringLiteral("--table"), QStringLiteral("diabetes")});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    const QJsonObject day = r.json().object().value(QStringLiteral("days")).toArray().at(0).toObject();
    const QJsonArray units = day.value(QStringLiteral("total")).toObject().value(QStringLiteral("units")).toArray();
    // 100 g of 全脂無糖 yogurt: 56 kcal, 0.7 of a unit, all of it in 表4 (the fourth column), nothing elsewhere.
    QCOMPARE(units.size(), 9);
    for (int i = 0; i < units.size(); ++i)
        QCOMPARE(units.at(i).toDouble(), i == 3 ? 0.7 : 0.0);
}

// An installation made while yogurt was classified as a 嗜好食品 drink (tou_cd 8, zin_cd 8) takes the corrected
// codes where the user kept the standard's, and keeps the codes the user chose.
void TestIngredients::updateCorrectsGroupsTheUserKept_data()
{
    // How the corrected standard reaches the folder. The first row is the CLI update from the 2023
    // folder with the record table of taken codes. The second is the same update without that
    // table. The third has the standard rows corrected in place, then TMasterUpdate::Run on the
    // open connection.
    QTest::addColumn<QString>("delivery");
    QTest::newRow("vortana update DIR") << QStringLiteral("folder");
    QTest::newRow("data made before the record of taken codes") << QStringLiteral("folder, no record");
    QTest::newRow("VTFix after the tables were delivered") << QStringLiteral("delivered");
}

void TestIngredients::updateCorrectsGroupsTheUserKept()
{
    QFETCH(QString, delivery);
    TestDataFolder d;
    auto groups = [](QSqlDatabase db, const QString &code) {
        return scalar(db, QStringLiteral("SELECT syou_cd || '/' || tou_cd || '/' || zin_cd FROM Zmst WHERE Code = ?"), {code}).toString();
    };
    {
        Session s(d);
        // When a statement fails, exec marks the test failed and names the statement.
        auto exec = [&](const QString &sql) { QVERIFY2(s.app.RWCon()->exec(sql), qPrintable(sql)); };
        // The old classification, in the master, the standard rows and the record alike.
        for (const QString &t : {QStringLiteral("Zmst"), QStringLiteral("Zmst2"), QStringLiteral("Zmst2Groups")})
            exec(QStringLiteral("UPDATE %1 SET tou_cd = 8, zin_cd = 8 WHERE Code IN ('13025', '13053', '13054')").arg(t));
        // The user's own choices: 13053 counted in 表3 for diabetes; 13054 moved to another food group.
        exec(QStringLiteral("UPDATE Zmst SET tou_cd = 3 WHERE Code = '13053'"));
        exec(QStringLiteral("UPDATE Zmst SET syou_cd = 1301 WHERE Code = '13054'"));
        // A food of the user's own (not in the previous standard) whose number the new standard uses.
        exec(QStringLiteral("DELETE FROM Zmst2 WHERE Code = '13026'"));
        exec(QStringLiteral("DELETE FROM Zmst2Groups WHERE Code = '13026'"));
        exec(QStringLiteral("UPDATE Zmst SET tou_cd = 8, zin_cd = 8 WHERE Code = '13026'"));
        // Without the record table, the expected codes below stay the same.
        if (delivery == QStringLiteral("folder, no record"))
            exec(QStringLiteral("DROP TABLE Zmst2Groups"));
        if (delivery == QStringLiteral("delivered")) {
            // The delivery outside the program has put the corrected standard rows in place already.
            exec(QStringLiteral("UPDATE Zmst2 SET tou_cd = 4, zin_cd = 4 WHERE Code IN ('13025', '13053', '13054')"));
            // The standard rows are already corrected here, so only the update run on the open
            // connection is needed, and no CLI update follows for this row.
            const TMasterUpdate::Result r = TMasterUpdate::Run(*s.app.RWCon());
            QVERIFY2(r.ok, qPrintable(r.error));
        }
    }
    if (delivery != QStringLiteral("delivered")) {
        const CliResult r = runCli({QStringLiteral("--data"), d.path(), QStringLiteral("update"), k2023});
        QVERIFY2(r.exitCode == 0, r.err.constData());
    }
    Session s(d);
    // A group code is corrected only where the master still held the standard's old value. 13025
    // takes 4/4, and 13053 keeps the user's 3 for tou but takes 4 for zin. 13054 keeps the user's
    // 1301 and takes 4/4, while 13026, absent from the previous standard, keeps 8/8.
    QCOMPARE(groups(s.db(), QStringLiteral("13025")), QStringLiteral("1302/4/4"));
    QCOMPARE(groups(s.db(), QStringLiteral("13053")), QStringLiteral("1302/3/4"));
    QCOMPARE(groups(s.db(), QStringLiteral("13054")), QStringLiteral("1301/4/4"));
    QCOMPARE(groups(s.db(), QStringLiteral("13026")), QStringLiteral("1302/8/8"));
    // IS treats NULL as equal to NULL, so empty codes count as matching. The number of matching
    // rows must equal the number of standard rows.
    if (delivery != QStringLiteral("folder, no record")) {
        // The record now holds the codes of the standard the master took.
        QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst2Groups g JOIN Zmst2 ON Zmst2.Code = g.Code "
                                               "WHERE g.syou_cd IS Zmst2.syou_cd AND g.tou_cd IS Zmst2.tou_cd "
                                               "AND g.zin_cd IS Zmst2.zin_cd")),
                 scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst2")));
    }
}

void TestIngredients::updateCarriesEveryReference()
{
    TestDataFolder d;
    // One line of a stored document, recorded before the update by its food's code and name, which
    // still identify the food after record numbers change.
    struct Ref
    {
        QString table;
        int pecNo;
        QString code, name;
    };
    QList<Ref> refs;
    {
        Session s(d);
        auto exec = [&](const QString &sql) { QVERIFY2(s.app.RWCon()->exec(sql), qPrintable(sql)); };
        // A user's own value, an imported food that shares a food number, and lines of every kind.
        exec(QStringLiteral("UPDATE Zmst SET Ene = 999 WHERE Code = '01001'"));
        // Record number 2479 follows the installed 2478. Its code 06061 is also the standard
        // cabbage's, so the code alone cannot tell the two apart.
        exec(QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name, D_S, syou_cd, tou_cd, zin_cd, Ref, Wca, Ene) "
                            "VALUES (2479, '06061', '取り込んだキャベツ', 2, 601, 1, 1, 0, 0, 20)"));
        exec(QStringLiteral("INSERT INTO tan_m VALUES ('06061', 2479, 1, 'g', 1, 1), ('06061', 2479, 2, 'kg', 2, 1000), "
                            "('06061', 2479, 3, '玉', 3, 1200)"));
        exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Ninzu, kijun) VALUES (15, 0, 8, '試験', 1, 100)"));
        // Three food lines: 01001 in g, the imported cabbage in its own unit 3 (玉), and 18016
        // looked up by code.
        exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES "
                            "(15, '01001', 1, 0, 50, 50, 1), (15, '06061', 2479, 1, 1, 1, 3), (15, '18016', "
                            "(SELECT PecNo FROM Zmst WHERE Code = '18016'), 2, 10, 10, 1)"));
        exec(QStringLiteral("INSERT INTO Ko_Lib_Ry_s (Ko, Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (16, 1, '10003', "
                            "(SELECT PecNo FROM Zmst WHERE Code = '10003'), 0, 80, 178, 1)"));
        exec(QStringLiteral("INSERT INTO w_chg_zai (Z_Code, PecNo, Ref, Wca) VALUES ('06061', 2479, 0, 0)"));
        for (const QString &t : {QStringLiteral("Ry_Lib_s"), QStringLiteral("Ko_Lib_Ry_s"), QStringLiteral("w_chg_zai")}) {
            QSqlQuery q(s.db());
            QVERIFY(q.exec(QStringLiteral("SELECT t.PecNo, Zmst.Code, Zmst.Name FROM %1 t JOIN Zmst ON Zmst.PecNo = t.PecNo").arg(t)));
            while (q.next())
                refs.append({t, q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        }
        // 3 food lines, 1 set line and 1 change-list row.
        QCOMPARE(refs.size(), 5);
    }

    const CliResult r = runCli({QStringLiteral("--data"), d.path(), QStringLiteral("--json"), QStringLiteral("update"), k2023});
    QVERIFY2(r.exitCode == 0, r.err.constData());
    // 60 foods are new in the 2023 standard, so 2478 + 60 standard foods plus the imported one
    // make 2539.
    QCOMPARE(r.json().object().value(QStringLiteral("added_foods")).toInt(), 60);
    QCOMPARE(r.json().object().value(QStringLiteral("foods")).toInt(), 2539);

    Session s(d);
    // 2538 standard rows and 2538 distinct codes, because the imported food shares 06061.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst2")).toInt(), 2538);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(DISTINCT Code) FROM Zmst")).toInt(), 2538);
    // Every line still names the food it named before.
    for (const Ref &ref : std::as_const(refs)) {
        QSqlQuery q(s.db());
        q.prepare(QStringLiteral("SELECT Zmst.Code, Zmst.Name FROM %1 t JOIN Zmst ON Zmst.PecNo = t.PecNo WHERE t.Z_code = ? "
                                 "AND Zmst.Name = ?").arg(ref.table));
        q.addBindValue(ref.code);
        q.addBindValue(ref.name);
        QVERIFY2(q.exec() && q.next(), qPrintable(ref.table + u' ' + ref.code + u' ' + ref.name));
    }
    // The imported food keeps its own unit; the user's value stays; the standard row follows its food.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM tan_m JOIN Zmst ON Zmst.PecNo = tan_m.PecNo "
                                           "WHERE Zmst.Name = '取り込んだキャベツ' AND tan_m.tan = '玉'")).toInt(), 1);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT Ene FROM Zmst WHERE Code = '01001'")).toDouble(), 999.0);
    // Each standard row sits at the record number of a food with the same code. For the doubled
    // 06061, the standard row at its first record number has that food's name.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst2 JOIN Zmst ON Zmst.PecNo = Zmst2.PecNo "
                                           "WHERE Zmst.Code <> Zmst2.Code")).toInt(), 0);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT Zmst2.Name FROM Zmst2 JOIN Zmst ON Zmst.PecNo = Zmst2.PecNo "
                                           "WHERE Zmst.Code = '06061' ORDER BY Zmst.PecNo LIMIT 1")).toString(),
             scalar(s.db(), QStringLiteral("SELECT Name FROM Zmst WHERE Code = '06061' ORDER BY PecNo LIMIT 1")).toString());
    // New foods come first, with their units under their own food number, and markers.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM Zmst WHERE PecNo <= 60 AND Code NOT IN "
                                           "(SELECT Code FROM Zmst WHERE PecNo > 60)")).toInt(), 60);
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT count(*) FROM tan_m WHERE PecNo <= 60 AND Z_Code IS NOT NULL AND "
                                           "Z_Code = (SELECT Code FROM Zmst WHERE Zmst.PecNo = tan_m.PecNo)")).toInt(), 120);
    QVERIFY(scalar(s.db(), QStringLiteral("SELECT count(*) FROM ZmstMark WHERE PecNo <= 60")).toInt() > 0);
    // The range 1-2539 matches the 2539 foods.
    QCOMPARE(scalar(s.db(), QStringLiteral("SELECT min(PecNo) || '-' || max(PecNo) FROM Zmst")).toString(), QStringLiteral("1-2539"));

    // A second run finds nothing new and still keeps every line on its food.
    const CliResult again = runCli({QStringLiteral("--data"), d.path(), QStringLiteral("--json"), QStringLiteral("update"), k2023});
    QCOMPARE(again.exitCode, 0);
    QCOMPARE(again.json().object().value(QStringLiteral("added_foods")).toInt(), 0);
}

void TestIngredients::refusedUpdateChangesNothing()
{
    TestDataFolder d;
    QTemporaryDir bad;
    // The unit and column-name tables are the genuine ones, so only the Zmst2 table is wrong.
    for (const QString &f : {QStringLiteral("tan_m2.csv"), QStringLiteral("ColName2.csv")})
        QVERIFY(QFile::copy(k2023 + u'/' + f, bad.path() + u'/' + f));
    QFile z(bad.path() + QStringLiteral("/Zmst2.csv"));
    QVERIFY(z.open(QIODevice::WriteOnly));
    // A header naming a column the standard table lacks.
    z.write("PecNo,Code,NoSuchColumn\n1,01001,x\n");
    z.close();
    // Digest of the master before the run, to show the file is not rewritten at all.
    const QByteArray before = fileDigest(d.file(QStringLiteral("ZMSTF.mdb")));
    const CliResult r = runCli({QStringLiteral("--data"), d.path(), QStringLiteral("update"), bad.path()});
    QVERIFY(r.exitCode != 0);
    // The refusal is one line of error text, naming the unknown column.
    QCOMPARE(r.err.count('\n'), 1);
    QVERIFY(r.err.contains("NoSuchColumn"));
    QCOMPARE(fileDigest(d.file(QStringLiteral("ZMSTF.mdb"))), before);
}

QTEST_GUILESS_MAIN(TestIngredients)
#include "tst_ingredients.moc"
