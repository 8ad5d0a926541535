// Foods of the food library: saving and loading lines, the amount rules, the library view's values
// per serving, refreshing, copying through the clipboard, deleting.

#include "FoodLibSession.h"

#include "dishes/TRyouriFiles.h"
#include "documents/VTCatalogue.h"

#include <QTemporaryDir>

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <QSignalSpy>

namespace {

// One text per line in sort order, fields joined by '|' and lines by ';', for example
// "0|01001|1|100|100|1": sort_no, Z_Code, PecNo, Syoumi, Junbi, Tanni.
QString storedLines(const TestSession &s, int code)
{
    return s.rows(QStringLiteral("SELECT sort_no, Z_Code, PecNo, Syoumi, Junbi, Tanni FROM Ry_Lib_s WHERE Ry = %1 ORDER BY sort_no")
                      .arg(code))
        .join(u';');
}

QString storedFood(const TestSession &s, int code)
{
    // The whole Ry_Lib row plus its lines, so a single string comparison shows whether anything
    // stored for the food changed.
    return s.rows(QStringLiteral("SELECT * FROM Ry_Lib WHERE Code = %1").arg(code)).join(u';') + u'#' + storedLines(s, code);
}

// Per-serving value of every catalogue column, computed here from the master and the stored lines.
QMap<QString, double> expectedPerServing(const TestSession &s, int code, int servings)
{
    QMap<QString, double> sum;
    const QStringList cols = VTCatalogue::columns();
    QSqlQuery q(s.db());
    // Net amount × unit weight gives grams. The inner joins drop a line whose unit or master row
    // is missing, in the same way that viewValuesPerServing expects the library to drop it.
    q.exec(QStringLiteral("SELECT Ry_Lib_s.Syoumi * tan_m.jyuuryou, Zmst.* FROM Ry_Lib_s "
                          "JOIN tan_m ON tan_m.PecNo = Ry_Lib_s.PecNo AND tan_m.tan_cd = Ry_Lib_s.Tanni "
                          "JOIN Zmst ON Zmst.PecNo = Ry_Lib_s.PecNo WHERE Ry_Lib_s.Ry = %1").arg(code));
    while (q.next())
        for (const QString &c : cols)
            sum[c] += q.value(0).toDouble() * q.value(c).toDouble() / 100.0;
    for (const QString &c : cols)
        sum[c] = sum.value(c) / (servings >= 1 ? servings : 1);
    return sum;
}

// The same library as another program sees it: a connection and a library object of its own.
struct OtherProgram
{
    explicit OtherProgram(const FoodLibSession &s)
    {
        // The test run stops if the second connection or library cannot be opened, so no test uses
        // a half-built OtherProgram.
        QString err;
        con = s.app()->OpenConnection(false, &err);
        if (!con)
            qFatal("second connection: %s", qPrintable(err));
        // A second library object over the same view and table, on its own connection. Changes
        // made through it reach this program only through the database.
        lib = std::make_unique<TKyoRyouriFiles>(con.get(), s.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
        if (!lib->LoadLibrary())
            qFatal("second library: %s", qPrintable(lib->lastError()));
    }
    // Null when the code is unknown or the item is not a food.
    TKyoRyouriFile *food(int code) const { return dynamic_cast<TKyoRyouriFile *>(lib->GetItem(code)); }
    std::unique_ptr<VTConnection> con;
    std::unique_ptr<TKyoRyouriFiles> lib;
};

bool close(double a, double b)
{
    // Relative tolerance with a floor of 1, so values near zero are compared within an absolute
    // 1e-9.
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

} // namespace

class TestKyoRyouriFile : public QObject
{
    Q_OBJECT
private slots:
    void saveRenumbersAndReplaces();
    void loadGivesLinesInTheirUnits();
    void lineWithoutUnitIsNotLoadedAndGoesOnSave();
    void refusedTextsLeaveStoredFoodAlone_data();
    void refusedTextsLeaveStoredFoodAlone();
    void baseWeightStoredAndRefreshed();
    void filterRowAppendedThenOverwritten();
    void viewValuesPerServing_data();
    void viewValuesPerServing();
    void viewNeverYieldsNull();
    void getAndPutByColumnName();
    void pasteCopiesEverything();
    void pasteWorksAfterSourceObjectIsGone();
    void pasteThatReadsNothingLeavesNoRows();
    void pasteRefusesForeignSql();
    void deleteRemovesRowsAndClipboardEntry();
    void captions();
    void dishOfBaseEdition();
    void reloadTakesAnotherProgramsChanges();
    void saveOverAnotherProgramsChange_data();
    void saveOverAnotherProgramsChange();
    void newFoodKeepsAnotherProgramsFoodUnderItsCode();
};

void TestKyoRyouriFile::saveRenumbersAndReplaces()
{
    FoodLibSession s;
    QSignalSpy refresh(s.lib(), &TVTFiles::refreshRequested);
    TKyoRyouriFile *f = s.newFood(QStringLiteral("煮物"), {s.line(1, 100), s.line(2, 0.5, 2), s.line(3, 30)});
    // 15 is the first code a fresh session hands out; other tests rely on the same number.
    QCOMPARE(f->FileCode(), 15);
    QVERIFY(s.lib()->SerchItem(f));
    QCOMPARE(refresh.count(), 1);
    // A null window argument in the signal asks the active window to refresh as well.
    QCOMPARE(refresh.first().at(1).value<QObject *>(), nullptr); // the active window refreshes too
    // The second line is 0.5 in unit 2, so its stored net and prepare amounts are in that unit,
    // not in grams.
    QCOMPARE(storedLines(s, 15), QStringLiteral("0|01001|1|100|100|1;1|01002|2|0.5|0.5|2;2|01003|3|30|30|1"));

    // Reordered and one removed: positions 0..n-1 in the new order, nothing else left.
    TRyData lines;
    QVERIFY(f->LoadLines(lines));
    TRyData edited;
    // Copies of the third and first lines, in that order; the second line is left out.
    edited.Add(new RyDataRecord(*lines.Get(2)));
    edited.Add(new RyDataRecord(*lines.Get(0)));
    edited.Get(0)->Code = 999; // a line carried over from elsewhere still belongs to this food
    QVERIFY(f->SaveLines(edited, QStringLiteral("2"), QStringLiteral("100")));
    // Sort numbers are rewritten to 0 and 1 in the new order, and the removed line's row is gone.
    QCOMPARE(storedLines(s, 15), QStringLiteral("0|01003|3|30|30|1;1|01001|1|100|100|1"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib_s WHERE Ry = 999")).toInt(), 0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Code = 15")).toInt(), 1);
    QCOMPARE(s.scalar(QStringLiteral("SELECT Ninzu FROM Ry_Lib WHERE Code = 15")).toInt(), 2);
    QCOMPARE(f->Servings(), 2);

    // A food without lines stores its header only.
    TKyoRyouriFile *empty = s.newFood(QStringLiteral("空"), {});
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Code = ?"), {empty->FileCode()}).toInt(), 1);
    QCOMPARE(storedLines(s, empty->FileCode()), QString());
}

void TestKyoRyouriFile::loadGivesLinesInTheirUnits()
{
    FoodLibSession s;
    // Gives ingredient 5 a refuse share of 20 and a Wca of 200 for the prepare amount checked
    // below.
    s.exec(QStringLiteral("UPDATE Zmst SET Ref = 20, Wca = 200 WHERE PecNo = 5"));
    // Adds unit 3, 個, weighing 60 g, for ingredient 5.
    s.exec(QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) SELECT Code, 5, 3, '個', 3, 60 FROM Zmst WHERE PecNo = 5"));
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(5, 2, 3), s.line(1, 50)});
    TRyData lines;
    QVERIFY(f->LoadLines(lines));
    QCOMPARE(lines.Count(), 2);
    const RyDataRecord *l = lines.Get(0);
    QCOMPARE(l->Code, f->FileCode());
    QCOMPARE(l->PecNo, 5);
    QCOMPARE(l->Tanni, 3);
    QCOMPARE(l->TanniName, QStringLiteral("個"));
    QCOMPARE(l->Juuryou, 60.0);
    QCOMPARE(l->Haiki, 20.0);
    QCOMPARE(l->Wca, 200.0);
    QCOMPARE(l->Syoumi, 2.0);
    // 2 / 0.8 * (100 / 200)
    QCOMPARE(l->Junbi, 1.25);
    QCOMPARE(lines.Get(1)->ZaiCode, QStringLiteral("01001"));

    // While open in an editor, Load fills the editor's list.
    TRyData editor;
    // With EditData set, Open loads the lines into that list instead of a caller's list.
    f->EditData = &editor;
    QObject form;
    f->Open(&form);
    QCOMPARE(editor.Count(), 2);
    // Closed before the local list goes out of scope.
    f->Close();
}

void TestKyoRyouriFile::lineWithoutUnitIsNotLoadedAndGoesOnSave()
{
    FoodLibSession s;
    s.exec(QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) SELECT Code, 4, 3, '枚', 3, 10 FROM Zmst WHERE PecNo = 4"));
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10), s.line(4, 1, 3), s.line(2, 20)});
    // Removes the unit after the food is saved, so its line can no longer be resolved.
    s.exec(QStringLiteral("DELETE FROM tan_m WHERE PecNo = 4 AND tan_cd = 3"));
    TRyData lines;
    QVERIFY(f->LoadLines(lines));
    // The line whose unit is gone is skipped, and the third line moves up to index 1.
    QCOMPARE(lines.Count(), 2);
    QCOMPARE(lines.Get(1)->PecNo, 2);
    // Saving the loaded list rewrites the stored lines, so the skipped line's row disappears and
    // sort numbers close the gap.
    QVERIFY(f->SaveLines(lines, QStringLiteral("1")));
    QCOMPARE(storedLines(s, f->FileCode()), QStringLiteral("0|01001|1|10|10|1;1|01002|2|20|20|1"));
}

void TestKyoRyouriFile::refusedTextsLeaveStoredFoodAlone_data()
{
    QTest::addColumn<QString>("servings");
    QTest::addColumn<QString>("base");
    QTest::newRow("servings not a number") << QStringLiteral("abc") << QStringLiteral("100");
    QTest::newRow("servings with decimals") << QStringLiteral("1.5") << QStringLiteral("100");
    QTest::newRow("servings empty") << QString() << QStringLiteral("100");
    QTest::newRow("base not a number") << QStringLiteral("2") << QStringLiteral("abc");
    QTest::newRow("base with a comma") << QStringLiteral("2") << QStringLiteral("1,5");
    QTest::newRow("base infinite") << QStringLiteral("2") << QStringLiteral("inf");
}

void TestKyoRyouriFile::refusedTextsLeaveStoredFoodAlone()
{
    QFETCH(QString, servings);
    QFETCH(QString, base);
    FoodLibSession s;
    // Stored with 3 servings and base 150. These values, and the two lines, must survive each
    // refused save.
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10), s.line(2, 20)}, QStringLiteral("3"), QStringLiteral("150"));
    const QString before = storedFood(s, f->FileCode());
    TRyData lines;
    // A different set of lines, which a successful save would have written in place of the stored
    // ones.
    lines.Add(s.line(3, 99));
    QVERIFY(!f->SaveLines(lines, servings, base));
    QVERIFY(!f->lastError().isEmpty());
    QCOMPARE(storedFood(s, f->FileCode()), before);
    QVERIFY(!s.con()->inTransaction());
    // The refused save must also leave its error tag in the session folder's error log.
    QFile log(s.folder().file(QStringLiteral("VTErrLog.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().contains("TRyouriFile.Save-[Ry_Lib]Write-Error"));
}

void TestKyoRyouriFile::baseWeightStoredAndRefreshed()
{
    FoodLibSession s;
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10)}, QStringLiteral("2"), QStringLiteral("250"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT kijun FROM Ry_Lib WHERE Code = 15")).toDouble(), 250.0);
    QCOMPARE(f->BaseWeight, 250.0);
    // Written behind the object's back, so only RefreshNutrition can bring these values into it.
    s.exec(QStringLiteral("UPDATE Ry_Lib SET kijun = 80.5, Ninzu = 7, Rymemo = 'm' WHERE Code = 15"));
    QVERIFY(f->RefreshNutrition());
    QCOMPARE(f->BaseWeight, 80.5);
    QCOMPARE(f->Servings(), 7);
    QCOMPARE(f->Memo(), QStringLiteral("m"));
    // A fresh library load must read the same header columns.
    s.reload();
    QCOMPARE(s.food(15)->BaseWeight, 80.5);
    QCOMPARE(s.food(15)->Servings(), 7);
}

void TestKyoRyouriFile::filterRowAppendedThenOverwritten()
{
    FoodLibSession s;
    s.exec(QStringLiteral("DELETE FROM Ry_Filter"));
    TKyoRyouriFile *a = s.newFood(QStringLiteral("a"), {s.line(1, 10)});
    // Ry_Filter holds a single row with the code of the food saved last.
    QCOMPARE(s.rows(QStringLiteral("SELECT Code FROM Ry_Filter")), QStringList{QStringLiteral("15")});
    s.newFood(QStringLiteral("b"), {s.line(1, 10)});
    QCOMPARE(s.rows(QStringLiteral("SELECT Code FROM Ry_Filter")), QStringList{QStringLiteral("16")});
    QVERIFY(a->RefreshNutrition());
    // Refreshing a food writes that food's code back into the single row.
    QCOMPARE(s.rows(QStringLiteral("SELECT Code FROM Ry_Filter")), QStringList{QStringLiteral("15")});
}

void TestKyoRyouriFile::viewValuesPerServing_data()
{
    QTest::addColumn<int>("servings");
    // Expected divisor for each servings value: any count below 1 divides by 1.
    QTest::addColumn<int>("divisor");
    QTest::newRow("one serving") << 1 << 1;
    QTest::newRow("four servings") << 4 << 4;
    QTest::newRow("no servings count as one") << 0 << 1;
    QTest::newRow("negative servings count as one") << -3 << 1;
}

void TestKyoRyouriFile::viewValuesPerServing()
{
    QFETCH(int, servings);
    QFETCH(int, divisor);
    FoodLibSession s;
    // A NULL master value must count as 0 both in the library's view and in expectedPerServing.
    s.exec(QStringLiteral("UPDATE Zmst SET Pro = NULL WHERE PecNo = 2"));
    // Unit 3, 本, weighing 45 g for ingredient 6, so the line of 2 本 counts as 90 g.
    s.exec(QStringLiteral("INSERT INTO tan_m (Z_Code, PecNo, tan_cd, tan, jun, jyuuryou) SELECT Code, 6, 3, '本', 3, 45 FROM Zmst WHERE PecNo = 6"));
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 120), s.line(2, 0.25, 2), s.line(6, 2, 3), s.line(8, 40)},
                                  QString::number(servings));
    // A line whose unit is gone adds nothing.
    TKyoRyouriFile *g = s.newFood(QStringLiteral("b"), {s.line(9, 100), s.line(6, 1, 3)}, QString::number(servings));
    // The unit is removed after both foods are saved, so the 本 line of each food must drop out of
    // every sum.
    s.exec(QStringLiteral("DELETE FROM tan_m WHERE PecNo = 6 AND tan_cd = 3"));
    const QMap<QString, double> expectF = expectedPerServing(s, f->FileCode(), servings);
    const QMap<QString, double> expectG = expectedPerServing(s, g->FileCode(), servings);
    // Guards against every comparison below passing trivially at zero.
    QVERIFY(expectF.value(QStringLiteral("Ene")) > 0);
    const int codeF = f->FileCode();
    const int codeG = g->FileCode();
    // The refreshed object holds what a fresh load reads.
    QVERIFY(f->RefreshNutrition());
    QVERIFY(g->RefreshNutrition());
    QVERIFY(close(f->Get(QStringLiteral("Ene")), expectF.value(QStringLiteral("Ene"))));
    s.reload();
    // A fresh load reads the values when they are first asked for: food a with the values of a
    // shown folder (one query for many foods), food b alone.
    QVERIFY(s.food(codeF)->NutrientsPending() && s.food(codeG)->NutrientsPending());
    // Loads values for a list holding only food a, so food b must still be pending afterwards.
    QVERIFY(s.lib()->LoadNutrients({s.food(codeF)}));
    QVERIFY(!s.food(codeF)->NutrientsPending() && s.food(codeG)->NutrientsPending());
    for (const QString &c : VTCatalogue::columns()) {
        QVERIFY2(close(s.food(codeF)->Get(c), expectF.value(c)), qPrintable(c));
        // Asking food b for a value makes it load its own values.
        QVERIFY2(close(s.food(codeG)->Get(c), expectG.value(c)), qPrintable(c));
    }
    // Food b keeps only its gram line: 100 g of ingredient 9.
    const double ene9 = s.scalar(QStringLiteral("SELECT Ene FROM Zmst WHERE PecNo = 9")).toDouble();
    // 100 g of ingredient 9 contributes its Ene per 100 g once, divided by the expected divisor.
    QVERIFY(close(s.food(codeG)->Get(QStringLiteral("Ene")), ene9 / divisor));
}

void TestKyoRyouriFile::viewNeverYieldsNull()
{
    FoodLibSession s;
    s.lib()->CreateNewFolder(s.lib()->Root());
    s.newFood(QStringLiteral("empty"), {});
    // A food row written directly with NULL servings, base weight and memo, and no lines.
    s.exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Name, Ninzu, kijun, Rymemo) VALUES (40, 0, 8, 'bare', NULL, NULL, NULL)"));
    QStringList nullChecks = {QStringLiteral("Ninzu IS NULL"), QStringLiteral("kijun IS NULL"), QStringLiteral("Rymemo IS NULL"),
                              QStringLiteral("Parent IS NULL")};
    for (const QString &c : VTCatalogue::columns())
        nullChecks.append(c + QStringLiteral(" IS NULL OR ") + c + QStringLiteral(" <> 0"));
    // The new folder, the empty food and the bare food: three rows in the view.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_LibTree")).toInt(), 3);
    // Counts rows where a header column is NULL, or where any catalogue column is NULL or nonzero.
    // None of the three rows has lines, so every value must read 0 and the count must be 0.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_LibTree WHERE ") + nullChecks.join(QStringLiteral(" OR "))).toInt(), 0);
    s.reload();
    QVERIFY(s.food(40)); // the food with NULL columns is in the library
}

void TestKyoRyouriFile::getAndPutByColumnName()
{
    FoodLibSession s;
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 100)});
    const double ene = f->Get(QStringLiteral("Ene"));
    QVERIFY(ene > 0);
    // Column names are matched case-sensitively: "ene" does not find Ene.
    QCOMPARE(f->Get(QStringLiteral("ene")), 0.0);
    QCOMPARE(f->Get(QStringLiteral("NoSuch")), 0.0);
    // Putting an unknown name changes nothing; Ene keeps its value.
    f->Put(QStringLiteral("NoSuch"), 5);
    QCOMPARE(f->Get(QStringLiteral("Ene")), ene);
    f->Put(QStringLiteral("Ene"), 5);
    QCOMPARE(f->Get(QStringLiteral("Ene")), 5.0);
    // 61 values, as many as the sample file carries for each ingredient.
    QCOMPARE(f->Nuts().Count(), 61);
}

void TestKyoRyouriFile::pasteCopiesEverything()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *f = s.newFood(QStringLiteral("鍋"), {s.line(3, 10), s.line(1, 0.2, 2)}, QStringLiteral("5"), QStringLiteral("320"));
    // The single quotes check that the memo survives the copy without breaking the SQL tail below.
    f->setMemo(QStringLiteral("メモ 'quoted'"));
    TRyData lines;
    f->LoadLines(lines);
    // The save writes the memo just set.
    QVERIFY(f->SaveLines(lines, QStringLiteral("5"), QStringLiteral("320")));
    const std::unique_ptr<ClipRecord> rec = f->SendData();
    QCOMPARE(rec->Code1, f->FileCode());
    QCOMPARE(rec->FileType, ftKyoCook);
    // The clip record carries a SELECT tail over the source row's header columns, not the values
    // themselves.
    QCOMPARE(rec->Info, QStringLiteral(" Ry_Lib.Name,Ry_Lib.Ninzu,Ry_Lib.kijun,Ry_Lib.Rymemo FROM Ry_Lib WHERE (((Ry_Lib.Code)=%1));")
                            .arg(f->FileCode()));
    TVTFile *copy = s.lib()->Receive(folder, *rec);
    QVERIFY2(copy, qPrintable(s.lib()->lastError()));
    QVERIFY(copy->FileCode() != f->FileCode());
    // The copy gets a new code, never below the first code a session hands out.
    QVERIFY(copy->FileCode() >= 15);
    QCOMPARE(copy->Folder(), folder);
    QVERIFY(s.lib()->SerchItem(copy));
    auto *c = dynamic_cast<TKyoRyouriFile *>(copy);
    QCOMPARE(c->FileName(), QStringLiteral("鍋"));
    QCOMPARE(c->Servings(), 5);
    QCOMPARE(c->BaseWeight, 320.0);
    QCOMPARE(c->Memo(), QStringLiteral("メモ 'quoted'"));
    QCOMPARE(c->FileType(), ftKyoCook);
    QCOMPARE(c->Get(QStringLiteral("Ene")), f->Get(QStringLiteral("Ene")));
    // The copy's lines equal the source's, field by field and in sort order.
    QCOMPARE(storedLines(s, copy->FileCode()), storedLines(s, f->FileCode()));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Parent FROM Ry_Lib WHERE Code = ?"), {copy->FileCode()}).toInt(), folder->FileCode());
}

void TestKyoRyouriFile::pasteWorksAfterSourceObjectIsGone()
{
    FoodLibSession s;
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10)});
    const int code = f->FileCode();
    TVTClipBord::instance()->AddItem(f->SendData());
    // The clip record outlives the object; Receive must read the food from the database by its
    // code.
    s.lib()->Discard(f);
    ClipRecord *rec = TVTClipBord::instance()->Get(0);
    // Discard cleared the record's pointer to the object.
    QCOMPARE(rec->VTFile, nullptr);
    TVTFile *copy = s.lib()->Receive(s.lib()->Root(), *rec);
    QVERIFY(copy);
    QCOMPARE(storedLines(s, copy->FileCode()), storedLines(s, code));
}

void TestKyoRyouriFile::pasteThatReadsNothingLeavesNoRows()
{
    FoodLibSession s;
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10)});
    const std::unique_ptr<ClipRecord> rec = f->SendData();
    const int count = s.lib()->FileCnt();
    // The source's rows are gone: the paste finds nothing to read back.
    s.exec(QStringLiteral("DELETE FROM Ry_Lib WHERE Code = 15"));
    const QStringList lines = s.rows(QStringLiteral("SELECT * FROM Ry_Lib_s ORDER BY Ry, sort_no"));
    QCOMPARE(s.lib()->Receive(s.lib()->Root(), *rec), nullptr);
    QCOMPARE(s.lib()->FileCnt(), count);
    QCOMPARE(s.lib()->UnsavedItems()->Count(), 0);
    // The failed paste left no header row of its own behind.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib")).toInt(), 0);
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Ry_Lib_s ORDER BY Ry, sort_no")), lines);
    QVERIFY(!s.con()->inTransaction());
}

void TestKyoRyouriFile::pasteRefusesForeignSql()
{
    FoodLibSession s;
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10)});
    const QStringList before = s.rows(QStringLiteral("SELECT * FROM Ry_Lib ORDER BY Code"));
    // Three tails unlike the one SendData builds: a literal in place of Rymemo, a second
    // statement, and a trailing comment. Each must be refused without running.
    for (const QString &tail : {QStringLiteral(" Name, Ninzu, kijun, 'x' FROM Ry_Lib"),
                                QStringLiteral(" Name, Ninzu, kijun, Rymemo FROM Ry_Lib; DELETE FROM Zmst"),
                                QStringLiteral(" Name, Ninzu, kijun, Rymemo FROM Ry_Lib -- x")}) {
        std::unique_ptr<ClipRecord> rec = f->SendData();
        rec->Info = tail;
        QCOMPARE(s.lib()->Receive(s.lib()->Root(), *rec), nullptr);
    }
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM Ry_Lib ORDER BY Code")), before);
}

void TestKyoRyouriFile::deleteRemovesRowsAndClipboardEntry()
{
    FoodLibSession s;
    TKyoRyouriFile *f = s.newFood(QStringLiteral("a"), {s.line(1, 10), s.line(2, 10)});
    TKyoRyouriFile *other = s.newFood(QStringLiteral("b"), {s.line(1, 10)});
    TVTClipBord::instance()->AddItem(f->SendData());
    const int code = f->FileCode();
    // Delete removes the header row, the lines, the clipboard entry for the food and the library
    // item.
    s.lib()->Delete(f);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib WHERE Code = ?"), {code}).toInt(), 0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Ry_Lib_s WHERE Ry = ?"), {code}).toInt(), 0);
    QCOMPARE(TVTClipBord::instance()->Count(), 0);
    QCOMPARE(s.lib()->GetItem(code), nullptr);
    // Another food's lines on the same ingredient stay untouched.
    QCOMPARE(storedLines(s, other->FileCode()), QStringLiteral("0|01001|1|10|10|1"));
}

void TestKyoRyouriFile::captions()
{
    FoodLibSession s;
    // A new item that has not been named yet; its caption uses the fallback text.
    auto *f = dynamic_cast<TKyoRyouriFile *>(s.lib()->CreateNewItem(s.lib()->Root()));
    QCOMPARE(f->EditWindowCaption(), QStringLiteral("食品ライブラリ > 食品作成:新規食品"));
    f->AssignName(QStringLiteral("カレー"));
    QCOMPARE(f->EditWindowCaption(), QStringLiteral("食品ライブラリ > 食品作成:カレー"));
    QCOMPARE(f->FileType(), ftKyoCook);
    QCOMPARE(f->TypeName(), QStringLiteral("食品"));
    QCOMPARE(s.lib()->Root()->FileName(), QStringLiteral("食品"));
}

void TestKyoRyouriFile::dishOfBaseEdition()
{
    FoodLibSession s;
    // A type 4 row written directly, with its two lines stored out of sort order.
    s.exec(QStringLiteral("INSERT INTO Ry_Lib (Code, Parent, Type, Mk_Date, Name, Ninzu, Rymemo, kijun) "
                          "VALUES (20, 0, 4, '2024-01-01 10:00:00', '朝食', 2, 'memo', 300)"));
    s.exec(QStringLiteral("INSERT INTO Ry_Lib_s (Ry, Z_code, PecNo, sort_no, Syoumi, Junbi, Tanni) VALUES "
                          "(20, '01002', 2, 1, 0.1, 0.1, 2), (20, '01001', 1, 0, 50, 50, 1)"));
    // A dish library over the same view and table as the food library.
    TRyouriFiles dishes(s.con(), s.app()->DBName(), QStringLiteral("Ry_LibTree"), QStringLiteral("Ry_Lib"));
    QVERIFY(dishes.LoadLibrary());
    QCOMPARE(dishes.Root()->FileName(), QStringLiteral("料理ライブラリ"));
    TRyouriFile *dish = dishes.GetItems()->GetRyouri(1);
    QVERIFY(dish);
    QCOMPARE(dish->Servings(), 2);
    QCOMPARE(dish->Memo(), QStringLiteral("memo"));
    QCOMPARE(dish->EditWindowCaption(), QStringLiteral("料理ライブラリ > 料理作成:朝食"));
    // 50 g of ingredient 1 plus 0.1 kg = 100 g of ingredient 2, per 100 g, divided over 2
    // servings.
    const double ene = (50 * s.scalar(QStringLiteral("SELECT Ene FROM Zmst WHERE PecNo = 1")).toDouble()
                        + 100 * s.scalar(QStringLiteral("SELECT Ene FROM Zmst WHERE PecNo = 2")).toDouble()) / 100 / 2;
    QVERIFY(close(dish->Get(QStringLiteral("Ene")), ene));
    // Lines through the line view, in their order and units.
    TRyData lines;
    QVERIFY(dish->LoadLines(lines));
    QCOMPARE(lines.Count(), 2);
    // Lines come back by sort_no, so the line with sort_no 0 (ingredient 1) is first although it
    // was inserted second.
    QCOMPARE(lines.Get(0)->PecNo, 1);
    QCOMPARE(lines.Get(1)->TanniName, QStringLiteral("kg"));
    QCOMPARE(lines.Get(1)->Juuryou, 1000.0);
    // Its export is a ".VTR" of type 4 with the base weight every dish file carries.
    QTemporaryDir dir;
    QString path;
    QVERIFY(dish->FileExport(dir.path(), &path));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("朝食.VTR"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    QCOMPARE(int(b[6]), 4);
    double kijun;
    // 7 header bytes, 1 tag byte, then offset 56 in the header record, the base weight position
    // that readBack uses.
    const quint64 bits = qFromLittleEndian<quint64>(b.constData() + 7 + 1 + 56);
    std::memcpy(&kijun, &bits, 8);
    // The export writes 100, although the stored row holds 300.
    QCOMPARE(kijun, 100.0);
    // The base edition stores no base weight: the column falls back to its default.
    QVERIFY(dish->SaveLines(lines, QStringLiteral("3")));
    QCOMPARE(s.scalar(QStringLiteral("SELECT kijun FROM Ry_Lib WHERE Code = 20")).toDouble(), 100.0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT Ninzu FROM Ry_Lib WHERE Code = 20")).toInt(), 3);
}

QTEST_GUILESS_MAIN(TestKyoRyouriFile)
void TestKyoRyouriFile::reloadTakesAnotherProgramsChanges()
{
    FoodLibSession s;
    TVTFile *folder = s.lib()->CreateNewFolder(s.lib()->Root());
    TKyoRyouriFile *open = s.newFood(QStringLiteral("開いている"), {s.line(1, 10)}, QStringLiteral("1"), QStringLiteral("100"), folder);
    TKyoRyouriFile *same = s.newFood(QStringLiteral("そのまま"), {s.line(1, 20)}, QStringLiteral("1"), QStringLiteral("100"), folder);
    TKyoRyouriFile *renamed = s.newFood(QStringLiteral("改名前"), {s.line(2, 30)});
    TKyoRyouriFile *deleted = s.newFood(QStringLiteral("削除"), {s.line(3, 40)});
    const int renamedCode = renamed->FileCode(), deletedCode = deleted->FileCode();
    QObject editor;
    // Opened through the base class Open, so no line list is attached.
    open->TVTFile::Open(&editor);
    // A new food not saved yet, in the folder.
    TVTFile *unsaved = s.lib()->CreateNewItem(folder);

    OtherProgram other(s);
    // The added food goes into the same folder, found in the other library by its code.
    auto *added = dynamic_cast<TKyoRyouriFile *>(other.lib->CreateNewItem(other.lib->GetItem(folder->FileCode())));
    added->AssignName(QStringLiteral("追加"));
    TRyData lines;
    lines.Add(s.line(1, 50));
    QVERIFY(added->SaveLines(lines, QStringLiteral("2"), QStringLiteral("100")));
    QVERIFY(other.food(renamedCode)->setFileName(QStringLiteral("改名後")));
    other.lib->Delete(other.food(deletedCode));
    // Deleted there while open here: this program keeps it for its editor.
    other.lib->Delete(other.food(open->FileCode()));

    QSignalSpy reloaded(s.lib(), &TVTFiles::reloaded);
    // Exactly one reloaded signal per Reload call.
    QVERIFY2(s.lib()->Reload(), qPrintable(s.lib()->lastError()));
    QCOMPARE(reloaded.count(), 1);
    // Unchanged and open objects stay the same objects; the others are read anew or go.
    QCOMPARE(s.lib()->GetItem(folder->FileCode()), folder);
    QCOMPARE(s.lib()->GetItem(same->FileCode()), same);
    QCOMPARE(s.lib()->GetItem(open->FileCode()), open);
    QCOMPARE(s.lib()->GetItem(deletedCode), nullptr);
    QCOMPARE(s.lib()->GetItem(renamedCode)->FileName(), QStringLiteral("改名後"));
    auto *now = s.food(added->FileCode());
    QVERIFY(now);
    QCOMPARE(now->FileName(), QStringLiteral("追加"));
    QCOMPARE(now->Folder(), folder);
    QCOMPARE(now->Servings(), 2);
    QCOMPARE(same->Folder(), folder);
    QCOMPARE(unsaved->Folder(), folder);
    // Every stored row is in the library once; the open food besides.
    QSet<int> codes;
    // Null entries and code 0, the unsaved item, are skipped. Every other code must appear exactly
    // once.
    for (const TVTFile *f : *s.lib()->Items())
        if (f && f->FileCode() != 0) {
            QVERIFY2(!codes.contains(f->FileCode()), qPrintable(f->FileName()));
            codes.insert(f->FileCode());
        }
    // The deleted food's code is absent; the open one stays although its row is gone.
    QCOMPARE(codes, (QSet<int>{folder->FileCode(), open->FileCode(), same->FileCode(), renamedCode, added->FileCode()}));
    open->Close();
}

void TestKyoRyouriFile::saveOverAnotherProgramsChange_data()
{
    QTest::addColumn<QString>("change");
    // Whether the first save must be refused as a conflict.
    QTest::addColumn<bool>("refused");
    QTest::newRow("lines") << QStringLiteral("lines") << true;
    QTest::newRow("servings") << QStringLiteral("servings") << true;
    QTest::newRow("deleted") << QStringLiteral("deleted") << true;
    // The name is this program's own to change while the food is open (the library window).
    QTest::newRow("name only") << QStringLiteral("name") << false;
    QTest::newRow("nothing") << QString() << false;
}

void TestKyoRyouriFile::saveOverAnotherProgramsChange()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    FoodLibSession s;
    TKyoRyouriFile *food = s.newFood(QStringLiteral("煮物"), {s.line(1, 100)}, QStringLiteral("3"));
    const int code = food->FileCode();
    TRyData mine;
    QObject editor;
    food->EditData = &mine;
    food->TVTFile::Open(&editor);
    // Records the stored state that later saves compare with.
    food->TakeOpenStamp();
    QVERIFY(food->LoadLines(mine));
    // A local edit that is not yet saved.
    mine.Get(0)->Syoumi = 60;

    {
        OtherProgram other(s);
        TKyoRyouriFile *theirs = other.food(code);
        TRyData lines;
        QVERIFY(theirs->LoadLines(lines));
        if (change == QStringLiteral("lines")) {
            lines.Get(0)->Syoumi = 77;
            QVERIFY(theirs->SaveLines(lines, QStringLiteral("3"), QStringLiteral("100")));
        } else if (change == QStringLiteral("servings")) {
            QVERIFY(theirs->SaveLines(lines, QStringLiteral("4"), QStringLiteral("100")));
        } else if (change == QStringLiteral("deleted")) {
            other.lib->Delete(theirs);
        } else if (change == QStringLiteral("name")) {
            QVERIFY(theirs->setFileName(QStringLiteral("筑前煮")));
        }
    }
    // Taken after the other program's change, so a refused save must leave exactly this.
    const QString before = storedFood(s, code);
    QCOMPARE(!food->SaveLines(mine, QStringLiteral("3"), QStringLiteral("100")), refused);
    QCOMPARE(food->ChangedByOthers(), refused);
    if (refused) {
        // Nothing written; the other program's version stands until the user says otherwise.
        QCOMPARE(storedFood(s, code), before);
        QVERIFY(food->lastError().contains(QStringLiteral("another program")));
        // After the user's choice, the next save writes over the other program's version.
        food->OverwriteOthers();
        QVERIFY2(food->SaveLines(mine, QStringLiteral("3"), QStringLiteral("100")), qPrintable(food->lastError()));
    }
    // First line fields split on '|': index 3 is Syoumi, here "60" from the local edit.
    QCOMPARE(storedLines(s, code).section(u'|', 3, 3), QStringLiteral("60"));
    // What was saved is the new reference: saving again asks nothing.
    mine.Get(0)->Syoumi = 61;
    QVERIFY2(food->SaveLines(mine, QStringLiteral("3"), QStringLiteral("100")), qPrintable(food->lastError()));
    QVERIFY(!food->ChangedByOthers());
    food->EditData = nullptr;
    food->Close();
}

// A new food opened in its editor, while another program stores a food of its own under the code the
// new one was given: the first save asks nothing (there was nothing stored to be changed) and takes
// the next free code, leaving the other food as it is.
void TestKyoRyouriFile::newFoodKeepsAnotherProgramsFoodUnderItsCode()
{
    FoodLibSession s;
    auto *food = dynamic_cast<TKyoRyouriFile *>(s.lib()->CreateNewItem(s.lib()->Root()));
    QVERIFY(food);
    // The code handed out before anything is stored under it.
    const int given = food->FileCode();
    TRyData mine;
    QObject editor;
    food->EditData = &mine;
    food->TVTFile::Open(&editor);
    food->TakeOpenStamp();
    mine.Add(s.line(1, 100));
    {
        OtherProgram other(s);
        auto *theirs = dynamic_cast<TKyoRyouriFile *>(other.lib->CreateNewItem(other.lib->Root()));
        // The other library hands out the same code, because nothing is stored under it yet.
        QCOMPARE(theirs->FileCode(), given);
        theirs->AssignName(QStringLiteral("他の"));
        TRyData lines;
        lines.Add(s.line(2, 30));
        QVERIFY2(theirs->SaveLines(lines, QStringLiteral("1"), QStringLiteral("100")), qPrintable(theirs->lastError()));
    }
    const QString theirs = storedFood(s, given);
    food->AssignName(QStringLiteral("自分の"));
    // The save finds the code taken and stores under a higher free one.
    QVERIFY2(food->SaveLines(mine, QStringLiteral("1"), QStringLiteral("100")), qPrintable(food->lastError()));
    QVERIFY(!food->ChangedByOthers());
    QVERIFY(food->FileCode() > given);
    QCOMPARE(storedFood(s, given), theirs);
    // Index 1 of the first line is Z_Code: the local line on ingredient 1, not the other food's.
    QCOMPARE(storedLines(s, food->FileCode()).section(u'|', 1, 1), QStringLiteral("01001"));
    // What the first save stored is what the next one compares with: saving again asks nothing.
    mine.Get(0)->Syoumi = 80;
    QVERIFY2(food->SaveLines(mine, QStringLiteral("1"), QStringLiteral("100")), qPrintable(food->lastError()));
    QVERIFY(!food->ChangedByOthers());
    // The pointer is cleared before Close, since the list is local.
    food->EditData = nullptr;
    food->Close();
}

#include "tst_kyoryourifile.moc"
