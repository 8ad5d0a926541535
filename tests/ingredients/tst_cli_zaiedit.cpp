// The ingredient master maintained from the command line on a fresh data folder: new foods and their
// numbers, the change list and the recalculation of stored amounts, units, reset, delete, and the
// refusals that change nothing.

#include "CliRunner.h"
#include "pg/CliOnServer.h"

#include "core/VTMessages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

// Each instance holds its own data folder, made by the CLI's init inside a temporary directory,
// plus helpers that drive the foods commands on it or read its data files directly. The directory
// is removed with the object, so a test that makes a local Data starts from the installed state
// and leaves nothing behind.
class Data
{
public:
    // qFatal ends the whole test run rather than failing one test, since no test can check
    // anything without an initialised folder.
    Data()
    {
        m_data = m_dir.path() + QStringLiteral("/data");
        const CliResult r = runCli({QStringLiteral("--data"), m_data, QStringLiteral("init")});
        if (r.exitCode != 0)
            qFatal("init failed: %s", r.err.constData());
    }
    // Every call goes through --json so ok() can parse the output. The CliResult is returned whole
    // so that refusal checks can inspect the exit code and error text themselves.
    CliResult foods(const QStringList &args) const
    {
        return runCli(QStringList{QStringLiteral("--data"), m_data, QStringLiteral("--json"), QStringLiteral("foods")} + args);
    }
    // For commands expected to succeed. A non-zero exit is only logged as a warning; the test then
    // fails on whatever it compares from the returned object, and the warning shows the command
    // and its error text beside that failure.
    QJsonObject ok(const QStringList &args) const
    {
        const CliResult r = foods(args);
        if (r.exitCode != 0)
            qWarning("foods %s: %s", qPrintable(args.join(u' ')), r.err.constData());
        return r.json().object();
    }
    // Runs statements on one data file; the rows of the last as text.
    QStringList sql(const QString &file, const QStringList &statements) const
    {
        // All statements run on this one connection, in order, so a later statement sees what an
        // earlier one made. The trigger tests need this when a function is created before the
        // trigger that calls it.
        CliDataConnection con(m_data, file);
        QStringList out;
        for (const QString &s : statements) {
            QSqlQuery q(con.db());
            if (!q.exec(s))
                qFatal("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
            // Rows from earlier statements are dropped, so only the last statement's result is
            // returned.
            out.clear();
            // Asked once: the server driver looks the columns' tables up each time.
            const int columns = q.record().count();
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < columns; ++i)
                    cells.append(q.value(i).toString());
                // Cells are joined with '|', the form the expected strings take, for example
                // "00012|とろみ剤|96|5". A NULL cell becomes an empty string here.
                out.append(cells.join(u'|'));
            }
        }
        return out;
    }
    // Shorthand for one query on the ingredient master.
    QStringList master(const QString &query) const { return sql(QStringLiteral("ZMSTF.mdb"), {query}); }
    // Everything the maintenance commands may touch, to show that a refusal changed nothing.
    QStringList snapshot() const
    {
        // The lists are concatenated in a fixed order and most are sorted, so equal contents give
        // equal snapshots. Ry_Lib_s is read from VTR.mdb, not from the master.
        return master(QStringLiteral("SELECT PecNo, Code, Name, syou_cd, tou_cd, zin_cd, D_S, Ref, Wca, Ene FROM Zmst ORDER BY PecNo"))
               + master(QStringLiteral("SELECT * FROM tan_m ORDER BY PecNo, tan_cd")) + master(QStringLiteral("SELECT * FROM w_chg_zai"))
               + master(QStringLiteral("SELECT * FROM ZmstMark ORDER BY PecNo, Col"))
               + sql(QStringLiteral("VTR.mdb"), {QStringLiteral("SELECT * FROM Ry_Lib_s ORDER BY Ry, sort_no")});
    }

private:
    // QTemporaryDir removes the directory, and the data folder in it, when the Data is destroyed.
    QTemporaryDir m_dir;
    QString m_data;
};

// Only the number and the name vary. The groups and the class are fixed valid values, so any
// refusal comes from the number alone, as with "12a" in refusals_data.
QStringList newFood(const QString &number, const QString &name)
{
    return {QStringLiteral("new"), QStringLiteral("--number"), number, QStringLiteral("--name"), name,
            QStringLiteral("--group"), QStringLiteral("101"), QStringLiteral("--diabetes"), QStringLiteral("1"),
            QStringLiteral("--kidney"), QStringLiteral("1"), QStringLiteral("--class"), QStringLiteral("plant")};
}

} // namespace

class TestCliZaiEdit : public QObject
{
    Q_OBJECT

private slots:
    void newFoods();
    void changeListAndRecalc();
    void recalcFailureChangesNothing();
    void units();
    void resetAndDelete();
    void refusals_data();
    void refusals();
};

void TestCliZaiEdit::newFoods()
{
    Data d;
    // Read before the new food exists, so highest + 1 is the record number the new food is
    // expected to take.
    const int highest = d.master(QStringLiteral("SELECT MAX(PecNo) FROM Zmst")).first().toInt();
    const QJsonObject made = d.ok(newFood(QStringLiteral("12"), QStringLiteral("とろみ剤")) + QStringList{QStringLiteral("--value"), QStringLiteral("Ene=95.6"), QStringLiteral("--ref"), QStringLiteral("5")});
    // The number typed as "12" is stored padded with zeros to five digits.
    QCOMPARE(made.value(QStringLiteral("Code")).toString(), QStringLiteral("00012"));
    QCOMPARE(made.value(QStringLiteral("PecNo")).toInt(), highest + 1);
    // Energy is kept as a whole number; a new food never enters the change list; it has g and kg.
    QCOMPARE(d.master(QStringLiteral("SELECT Code, Name, Ene, Ref FROM Zmst WHERE PecNo = %1").arg(highest + 1)),
             QStringList{QStringLiteral("00012|とろみ剤|96|5")});
    QCOMPARE(d.master(QStringLiteral("SELECT COUNT(*) FROM w_chg_zai")), QStringList{QStringLiteral("0")});
    QCOMPARE(d.master(QStringLiteral("SELECT tan_cd, tan, jun, jyuuryou FROM tan_m WHERE PecNo = %1 ORDER BY tan_cd").arg(highest + 1)),
             (QStringList{QStringLiteral("1|g|1|1"), QStringLiteral("2|kg|2|1000")}));

    // A number in use is refused, whether typed as it is kept or short.
    const QStringList before = d.snapshot();
    // "00012" is refused because it is the food just made. "12" is refused because it pads to that
    // same 00012. "01001" is refused because a standard food already holds it.
    for (const QString &number : {QStringLiteral("00012"), QStringLiteral("12"), QStringLiteral("01001")}) {
        const CliResult r = d.foods(newFood(number, QStringLiteral("別名")));
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(QStringLiteral("入力された食品番号は既に使用されています。")), r.err.constData());
    }
    // The snapshot taken before the three attempts shows that none of them wrote anything, not
    // even a partial row.
    QCOMPARE(d.snapshot(), before);
}

void TestCliZaiEdit::changeListAndRecalc()
{
    Data d;
    // The food is created through the CLI so it has its record number and units. Its PecNo ties
    // the lines inserted below to it.
    const int pecNo = d.ok(newFood(QStringLiteral("90001"), QStringLiteral("試験食品"))).value(QStringLiteral("PecNo")).toInt();
    // Lines of the food in each kind of stored document: net 90 g, prepare stale; and one of another food.
    d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (15, '90001', %1, 0, 90, 90, 1)").arg(pecNo),
                                      QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (15, '01001', 1, 1, 90, 7, 1)")});
    // In the set document the line uses unit 2, kg, with a net amount of 0.5.
    d.sql(QStringLiteral("VTK.mdb"), {QStringLiteral("INSERT INTO Ko_Lib_Ry_s (Ko, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) VALUES (15, 16, 0, '90001', %1, 0.5, 0.5, 2)").arg(pecNo)});
    d.sql(QStringLiteral("VTC.mdb"), {QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) VALUES (1, 250, 1, 0, '90001', %1, 45, 45, 1)").arg(pecNo)});

    // Only the ratios enter the change list; a second change replaces the row.
    d.ok({QStringLiteral("edit"), QStringLiteral("90001"), QStringLiteral("--value"), QStringLiteral("Ene=200")});
    // A nutrient value does not touch the change list. Only --ref or --wca do, and the reply then
    // reports changed_ratios.
    QCOMPARE(d.master(QStringLiteral("SELECT COUNT(*) FROM w_chg_zai")), QStringList{QStringLiteral("0")});
    QVERIFY(d.ok({QStringLiteral("edit"), QStringLiteral("90001"), QStringLiteral("--ref"), QStringLiteral("20")}).value(QStringLiteral("changed_ratios")).toBool());
    QCOMPARE(d.master(QStringLiteral("SELECT Z_Code, PecNo, Ref, Wca FROM w_chg_zai")), QStringList{QStringLiteral("90001|%1|20|0").arg(pecNo)});
    d.ok({QStringLiteral("edit"), QStringLiteral("90001"), QStringLiteral("--ref"), QStringLiteral("10")});
    // There is one row per food: the second edit replaced the Ref of 20 rather than adding a row.
    QCOMPARE(d.master(QStringLiteral("SELECT Z_Code, PecNo, Ref, Wca FROM w_chg_zai")), QStringList{QStringLiteral("90001|%1|10|0").arg(pecNo)});

    // With Ref 10, each line's prepared amount becomes net × 100 / (100 − 10). That gives 90 → 100
    // in the food, 0.5 → 0.555556 in the set and 45 → 50 in the diary: three lines. The line of
    // food 01001 keeps its stale 7 because 01001 is not in the change list.
    QCOMPARE(d.ok({QStringLiteral("recalc")}).value(QStringLiteral("lines")).toInt(), 3);
    QCOMPARE(d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("SELECT Junbi FROM Ry_Lib_s ORDER BY sort_no")}),
             (QStringList{QStringLiteral("100"), QStringLiteral("7")}));
    const QStringList setLine = d.sql(QStringLiteral("VTK.mdb"), {QStringLiteral("SELECT Junbi FROM Ko_Lib_Ry_s")});
    QCOMPARE(setLine.size(), 1);
    // 0.5 × 100 / 90 has no exact binary form, so it is compared at six decimals.
    QCOMPARE(QString::number(setLine.first().toDouble(), 'f', 6), QStringLiteral("0.555556"));
    QCOMPARE(d.sql(QStringLiteral("VTC.mdb"), {QStringLiteral("SELECT Junbi FROM D_Ry_s")}), QStringList{QStringLiteral("50")});
    // A run empties the change list, which is why the second run finds no lines.
    QCOMPARE(d.master(QStringLiteral("SELECT COUNT(*) FROM w_chg_zai")), QStringList{QStringLiteral("0")});
    // Nothing left to do: nothing rewritten.
    QCOMPARE(d.ok({QStringLiteral("recalc")}).value(QStringLiteral("lines")).toInt(), 0);

    // Ref is still 10. With Wca 200 the expected 50 fits a further division by 200 / 100: 90 × 100
    // / 90 × 100 / 200 = 50.
    d.ok({QStringLiteral("edit"), QStringLiteral("90001"), QStringLiteral("--wca"), QStringLiteral("200")});
    d.ok({QStringLiteral("recalc")});
    QCOMPARE(d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("SELECT Junbi FROM Ry_Lib_s WHERE sort_no = 0")}), QStringList{QStringLiteral("50")});
}

void TestCliZaiEdit::recalcFailureChangesNothing()
{
    Data d;
    // One line of food 01001 in a stored food and one in a diary, both net 90, plus a change-list
    // row with Ref 10, so a run would rewrite both lines to 100.
    d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (15, '01001', 1, 0, 90, 90, 1)")});
    d.sql(QStringLiteral("VTC.mdb"), {QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) VALUES (1, 1, 1, 0, '01001', 1, 90, 90, 1)")});
    d.master(QStringLiteral("INSERT INTO w_chg_zai (Z_Code, PecNo, Ref, Wca) VALUES ('01001', 1, 10, 0)"));
    // The food lines are updated last: the diary lines done before must come back.
    if (cliOnServer())
        d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("CREATE FUNCTION no_update() RETURNS trigger LANGUAGE plpgsql AS "
                                                         "$$BEGIN RAISE EXCEPTION 'locked'; END$$"),
                                          QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON Ry_Lib_s FOR EACH ROW EXECUTE FUNCTION no_update()")});
    else
        d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON Ry_Lib_s BEGIN SELECT RAISE(ABORT, 'locked'); END")});
    // The snapshot does not cover the diary file, so its lines are added to the comparison. The
    // trigger makes every update of Ry_Lib_s fail: on the server through a PL/pgSQL function, on
    // SQLite through RAISE(ABORT).
    const QStringList before = d.snapshot() + d.sql(QStringLiteral("VTC.mdb"), {QStringLiteral("SELECT Junbi FROM D_Ry_s")});
    const CliResult r = d.foods({QStringLiteral("recalc")});
    QCOMPARE(r.exitCode, 1);
    // The error text carries the trigger's message, which shows the refusal came from the trigger
    // and not from some other failure.
    QVERIFY2(r.err.contains("locked"), r.err.constData());
    QCOMPARE(d.snapshot() + d.sql(QStringLiteral("VTC.mdb"), {QStringLiteral("SELECT Junbi FROM D_Ry_s")}), before);

    // A refuse ratio of 100 has no amount to prepare: its lines keep theirs.
    d.sql(QStringLiteral("VTR.mdb"), {cliOnServer() ? QStringLiteral("DROP TRIGGER no_update ON Ry_Lib_s") : QStringLiteral("DROP TRIGGER no_update")});
    // With Ref 100, 90 × 100 / (100 − 100) has no value, so no line is rewritten, yet the
    // change-list row is still consumed.
    d.master(QStringLiteral("UPDATE w_chg_zai SET Ref = 100"));
    QCOMPARE(d.ok({QStringLiteral("recalc")}).value(QStringLiteral("lines")).toInt(), 0);
    QCOMPARE(d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("SELECT Junbi FROM Ry_Lib_s")}), QStringList{QStringLiteral("90")});
    QCOMPARE(d.master(QStringLiteral("SELECT COUNT(*) FROM w_chg_zai")), QStringList{QStringLiteral("0")});
}

void TestCliZaiEdit::units()
{
    Data d;
    const QJsonObject added = d.ok({QStringLiteral("unit-add"), QStringLiteral("01088"), QStringLiteral("茶碗"), QStringLiteral("150")});
    // g and kg hold codes 1 and 2, so the first added unit gets 3 and the next one 4.
    QCOMPARE(added.value(QStringLiteral("tan_cd")).toInt(), 3);
    d.ok({QStringLiteral("unit-add"), QStringLiteral("01088"), QStringLiteral("おにぎり"), QStringLiteral("100")});
    const QJsonArray units = d.foods({QStringLiteral("units"), QStringLiteral("01088")}).json().array();
    // Two installed units and two added ones, in order, so the first added unit sits at index 2.
    QCOMPARE(units.size(), 4);
    QCOMPARE(units.at(2).toObject().value(QStringLiteral("tan")).toString(), QStringLiteral("茶碗"));
    QCOMPARE(units.at(2).toObject().value(QStringLiteral("jyuuryou")).toDouble(), 150.0);

    // A weight of 0 is refused with the same message as a weight given as text in refusals_data.
    const CliResult zero = d.foods({QStringLiteral("unit-add"), QStringLiteral("01088"), QStringLiteral("杯"), QStringLiteral("0")});
    QCOMPARE(zero.exitCode, 1);
    QVERIFY(QString::fromUtf8(zero.err).contains(VTMessages::Msg26));

    // g and kg stay; a unit a stored food uses stays and the food is named; an unused one goes.
    d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name) VALUES (15, 0, 8, 'おにぎり弁当')"),
                                      QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) "
                                                     "VALUES (15, '01088', %1, 0, 1, 1, 4)")
                                          .arg(d.master(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088'")).first())});
    // The stored food's line uses unit 4, おにぎり, so code 4 is in use while code 3, 茶碗, is not.
    const QStringList before = d.snapshot();
    for (const QString &cd : {QStringLiteral("1"), QStringLiteral("2")})
        QCOMPARE(d.foods({QStringLiteral("unit-delete"), QStringLiteral("01088"), cd}).exitCode, 1);
    // Unit 4 is refused and the message names the stored food that holds it. The snapshot shows
    // that none of the three refusals changed a row.
    const CliResult used = d.foods({QStringLiteral("unit-delete"), QStringLiteral("01088"), QStringLiteral("4")});
    QCOMPARE(used.exitCode, 1);
    QVERIFY2(QString::fromUtf8(used.err).contains(QStringLiteral("食品「おにぎり弁当」")), used.err.constData());
    QCOMPARE(d.snapshot(), before);
    // Only the unused unit 3 can be deleted.
    QCOMPARE(d.foods({QStringLiteral("unit-delete"), QStringLiteral("01088"), QStringLiteral("3")}).exitCode, 0);
    // The remaining units 1, 2 and 4 end with order 0, 1 and 2, unlike the orders 1 and 2 that a
    // new food's g and kg get.
    const QString pecNo = d.master(QStringLiteral("SELECT PecNo FROM Zmst WHERE Code = '01088'")).first();
    // The order values are numbered again from 0.
    QCOMPARE(d.master(QStringLiteral("SELECT tan_cd, jun FROM tan_m WHERE PecNo = %1 ORDER BY jun").arg(pecNo)),
             (QStringList{QStringLiteral("1|0"), QStringLiteral("2|1"), QStringLiteral("4|2")}));
}

void TestCliZaiEdit::resetAndDelete()
{
    Data d;
    // A third unit for 01001, to show below that reset leaves units alone.
    d.ok({QStringLiteral("unit-add"), QStringLiteral("01001"), QStringLiteral("袋"), QStringLiteral("300")});
    // Values that carried a published marker ("(0)", an estimate) lose it when changed.
    const QString marks = QStringLiteral("SELECT Col, Mark FROM ZmstMark WHERE PecNo = 1 ORDER BY Col");
    const QStringList published = d.master(marks);
    QVERIFY(published.contains(QStringLiteral("ViC|(0)")) && published.contains(QStringLiteral("Ami|est")));
    d.ok({QStringLiteral("edit"), QStringLiteral("01001"), QStringLiteral("--name"), QStringLiteral("変えた名前"), QStringLiteral("--value"),
          QStringLiteral("Pro=50"), QStringLiteral("--value"), QStringLiteral("ViC=5"), QStringLiteral("--value"), QStringLiteral("Ami=3"),
          QStringLiteral("--group"), QStringLiteral("1801")});
    // The marker count drops by two, for the changed ViC and Ami.
    QCOMPARE(d.master(marks).size(), published.size() - 2);
    // Reset takes the food's name, values, group and markers back from the standard tables Zmst2
    // and ZmstMark2.
    d.ok({QStringLiteral("reset"), QStringLiteral("01001")});
    QCOMPARE(d.master(QStringLiteral("SELECT Name, Pro, ViC, Ami, syou_cd FROM Zmst WHERE PecNo = 1")),
             d.master(QStringLiteral("SELECT Name, Pro, ViC, Ami, syou_cd FROM Zmst2 WHERE PecNo = 1")));
    // The standard's markers come back with its values, the units stay.
    QCOMPARE(d.master(marks), published);
    QCOMPARE(d.master(marks), d.master(QStringLiteral("SELECT Col, Mark FROM ZmstMark2 WHERE Code = '01001' ORDER BY Col")));
    // g, kg and the 袋 added above.
    QCOMPARE(d.master(QStringLiteral("SELECT COUNT(*) FROM tan_m WHERE PecNo = 1")), QStringList{QStringLiteral("3")});
    // A food people made has no standard values: nothing changes.
    d.ok(newFood(QStringLiteral("90001"), QStringLiteral("自家製")));
    const QStringList before = d.snapshot();
    // 90001 has no row in the standard tables, so reset fails with exit code 1.
    QCOMPARE(d.foods({QStringLiteral("reset"), QStringLiteral("90001")}).exitCode, 1);
    QCOMPARE(d.snapshot(), before);

    // Two foods, one used by a stored food: the other goes with its units, the used one is named.
    d.sql(QStringLiteral("VTR.mdb"), {QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES (15, '01001', 1, 0, 1, 1, 1)")});
    // The stored food's line uses 01001, so only 90001 can be deleted. The command still exits
    // with 1, and its error text names 01001.
    const CliResult r = d.foods({QStringLiteral("delete"), QStringLiteral("90001"), QStringLiteral("01001")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("01001"), r.err.constData());
    // One of the two foods remains, 01001; 90001 is gone along with its units.
    QCOMPARE(d.master(QStringLiteral("SELECT COUNT(*) FROM Zmst WHERE Code IN ('90001', '01001')")), QStringList{QStringLiteral("1")});
    QCOMPARE(d.master(QStringLiteral("SELECT COUNT(*) FROM tan_m WHERE Z_Code = '90001'")), QStringList{QStringLiteral("0")});
}

// Each row gives the arguments and a piece of the expected error text. The rows cover ratios,
// nutrient values, group codes, the food number, the class, an unknown food, and unit names and
// weights.
void TestCliZaiEdit::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString edit = QStringLiteral("edit");
    const QString food = QStringLiteral("01001");
    QTest::newRow("text as ratio") << QStringList{edit, food, QStringLiteral("--ref"), QStringLiteral("ten")} << QStringLiteral("not a number");
    QTest::newRow("refuse ratio 100") << QStringList{edit, food, QStringLiteral("--ref"), QStringLiteral("100")} << QStringLiteral("廃棄率");
    QTest::newRow("negative change ratio") << QStringList{edit, food, QStringLiteral("--wca"), QStringLiteral("-5")} << QStringLiteral("重量変化率");
    QTest::newRow("text as value") << QStringList{edit, food, QStringLiteral("--value"), QStringLiteral("Ene=abc")} << QStringLiteral("COLUMN=NUMBER");
    QTest::newRow("value not finite") << QStringList{edit, food, QStringLiteral("--value"), QStringLiteral("Ene=inf")} << QStringLiteral("COLUMN=NUMBER");
    QTest::newRow("unknown column") << QStringList{edit, food, QStringLiteral("--value"), QStringLiteral("Name=x")} << QStringLiteral("unknown nutrient column");
    QTest::newRow("unknown food group") << QStringList{edit, food, QStringLiteral("--group"), QStringLiteral("999")} << QStringLiteral("no food group 999");
    QTest::newRow("unknown diabetes group") << QStringList{edit, food, QStringLiteral("--diabetes"), QStringLiteral("42")} << QStringLiteral("no diabetes exchange group 42");
    // 一 is a numeral but not a digit, so it is refused as not a whole number.
    QTest::newRow("group as text") << QStringList{edit, food, QStringLiteral("--kidney"), QStringLiteral("一")} << QStringLiteral("not a whole number");
    QTest::newRow("number with letters") << newFood(QStringLiteral("12a"), QStringLiteral("x")) << QStringLiteral("food number");
    QTest::newRow("unknown class") << QStringList{edit, food, QStringLiteral("--class"), QStringLiteral("mineral")} << QStringLiteral("animal nor plant");
    QTest::newRow("unknown food") << QStringList{edit, QStringLiteral("99999"), QStringLiteral("--ref"), QStringLiteral("1")} << QStringLiteral("no food 99999");
    QTest::newRow("unit weight as text") << QStringList{QStringLiteral("unit-add"), food, QStringLiteral("杯"), QStringLiteral("abc")} << VTMessages::Msg26;
    // 大さじ山盛り is six characters, one over the limit the message states.
    QTest::newRow("unit name too long") << QStringList{QStringLiteral("unit-add"), food, QStringLiteral("大さじ山盛り"), QStringLiteral("15")} << QStringLiteral("5文字");
}

void TestCliZaiEdit::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Static, so one data folder serves every row: each row must leave the folder unchanged, and
    // the snapshot check proves it did. The folder is made on the first row and lasts to the end
    // of the process.
    static Data d;
    const QStringList before = d.snapshot();
    const CliResult r = d.foods(args);
    QVERIFY(r.exitCode != 0);
    QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    QCOMPARE(d.snapshot(), before);
}

QTEST_GUILESS_MAIN(TestCliZaiEdit)
#include "tst_cli_zaiedit.moc"
