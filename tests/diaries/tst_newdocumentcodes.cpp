// A new document's code is handed out when it is made, and stored only at its first save or paste.
// Another program may store a document of its own under the same code in between: the save, the
// paste and a rename before the first save must then leave that document alone and store this one
// under the next free code, with its rows.

#include "menus/SetMenuSession.h"

#include "diaries/PData.h"
#include "diaries/TDiFile.h"
#include "diaries/TDiFiles.h"
#include "diaries/TDiKoFile.h"
#include "diaries/TDiKoFiles.h"
#include "diaries/TPDataFile.h"
#include "diaries/TPDataFiles.h"
#include "menus/TKoFiles.h"

#include <functional>

namespace {

// One kind of document: its library on a connection, and how a new one is stored.
struct Kind
{
    QString table;
    std::function<std::unique_ptr<TVTFiles>(const TestSession &, VTConnection *)> library;
    std::function<bool(TVTFile *, const QString &)> save;
};

bool saveNamed(TVTFile *doc, const QString &name)
{
    doc->AssignName(name);
    return doc->Save();
}

bool savePerson(TVTFile *doc, const QString &name)
{
    PData d;
    d.FileName = name;
    d.Age = 40;
    d.Tall = 160;
    d.Weight = 55;
    return static_cast<TPDataFile *>(doc)->Save(d, {{QStringLiteral("Ene"), 1, 2, 3, 4, 5, 6}}, {});
}

Kind kind(const QString &name)
{
    if (name == QStringLiteral("set menu"))
        return {QStringLiteral("Ko_Lib"),
                [](const TestSession &s, VTConnection *c) -> std::unique_ptr<TVTFiles> {
                    return std::make_unique<TKyoKoFiles>(c, s.app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
                },
                saveNamed};
    if (name == QStringLiteral("menu"))
        return {QStringLiteral("Ko_Lib"),
                [](const TestSession &s, VTConnection *c) -> std::unique_ptr<TVTFiles> {
                    return std::make_unique<TKoFiles>(c, s.app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
                },
                saveNamed};
    if (name == QStringLiteral("diary"))
        return {QStringLiteral("Diary"),
                [](const TestSession &s, VTConnection *c) -> std::unique_ptr<TVTFiles> { return std::make_unique<TDiFiles>(c, s.app()->DBName()); },
                saveNamed};
    return {QStringLiteral("Parson"),
            [](const TestSession &s, VTConnection *c) -> std::unique_ptr<TVTFiles> { return std::make_unique<TPDataFiles>(c, s.app()->DBName()); },
            savePerson};
}

} // namespace

class TestNewDocumentCodes : public QObject
{
    Q_OBJECT
private slots:
    void anotherProgramsDocumentUnderTheSameCodeStays_data();
    void anotherProgramsDocumentUnderTheSameCodeStays();
    void newSetMenuTakesItsFoodsToTheNextCode();
    void newDiaryDayTakesItsDishesToTheNextCode();
};

void TestNewDocumentCodes::anotherProgramsDocumentUnderTheSameCodeStays_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("step");
    for (const QString &k : {QStringLiteral("set menu"), QStringLiteral("menu"), QStringLiteral("diary"), QStringLiteral("person")}) {
        QTest::newRow(qPrintable(k + QStringLiteral(", saved"))) << k << QStringLiteral("save");
        QTest::newRow(qPrintable(k + QStringLiteral(", pasted"))) << k << QStringLiteral("paste");
    }
    // A rename before the first save writes the registry row; the save then keeps that code.
    QTest::newRow("set menu, renamed then saved") << QStringLiteral("set menu") << QStringLiteral("rename");
    QTest::newRow("diary, renamed then saved") << QStringLiteral("diary") << QStringLiteral("rename");
}

void TestNewDocumentCodes::anotherProgramsDocumentUnderTheSameCodeStays()
{
    QFETCH(QString, kind);
    QFETCH(QString, step);
    SetMenuSession s;
    const Kind k = ::kind(kind);
    const std::unique_ptr<TVTFiles> mine = k.library(s, s.con());
    QVERIFY(mine->LoadLibrary());
    // The source of a paste, stored before either program makes its new document.
    TVTFile *source = nullptr;
    if (step == QStringLiteral("paste")) {
        source = mine->CreateNewItem(mine->Root());
        QVERIFY2(k.save(source, QStringLiteral("元")), qPrintable(source->lastError()));
    }
    TVTFile *doc = mine->CreateNewItem(mine->Root());
    const int given = doc->FileCode();

    // Another program, with a connection and a library object of its own, stores a document under
    // the same code.
    QString err;
    const std::unique_ptr<VTConnection> otherCon = s.app()->OpenConnection(false, &err);
    QVERIFY2(otherCon, qPrintable(err));
    {
        const std::unique_ptr<TVTFiles> theirs = k.library(s, otherCon.get());
        QVERIFY(theirs->LoadLibrary());
        TVTFile *their = theirs->CreateNewItem(theirs->Root());
        QCOMPARE(their->FileCode(), given);
        QVERIFY2(k.save(their, QStringLiteral("他の")), qPrintable(their->lastError()));
    }

    if (step == QStringLiteral("save")) {
        QVERIFY2(k.save(doc, QStringLiteral("自分の")), qPrintable(doc->lastError()));
    } else if (step == QStringLiteral("paste")) {
        const std::unique_ptr<ClipRecord> rec = source->SendData();
        QVERIFY(rec);
        QVERIFY2(doc->ReceiveDB(mine->Root(), *rec), qPrintable(doc->lastError()));
        doc->AssignName(QStringLiteral("自分の")); // the stored name is the source's
    } else {
        QVERIFY2(doc->setFileName(QStringLiteral("自分の")), qPrintable(doc->lastError()));
        QVERIFY2(k.save(doc, QStringLiteral("自分の")), qPrintable(doc->lastError()));
    }

    const int code = doc->FileCode();
    QVERIFY(code > given);
    QVERIFY(mine->SerchItem(doc));
    const QString expected = step == QStringLiteral("paste") ? QStringLiteral("元") : QStringLiteral("自分の");
    QStringList rows{QStringLiteral("%1|他の").arg(given), QStringLiteral("%1|%2").arg(code).arg(expected)};
    if (source)
        rows.prepend(QStringLiteral("%1|元").arg(source->FileCode()));
    QCOMPARE(s.rows(QStringLiteral("SELECT Code, Name FROM %1 ORDER BY Code").arg(k.table)), rows);
    if (kind == QStringLiteral("person")) {
        // The person's own values under its own code, the other's under theirs.
        QCOMPARE(s.rows(QStringLiteral("SELECT Parson FROM ParsonalData ORDER BY Parson")).size(), rows.size());
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM NutritionIB WHERE Parson = ?"), {code}).toInt(), 1);
        QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM NutritionIB WHERE Parson = ?"), {given}).toInt(), 1);
    }
}

void TestNewDocumentCodes::newSetMenuTakesItsFoodsToTheNextCode()
{
    SetMenuSession s;
    TKyoRyouriFile *food = s.newFood(QStringLiteral("煮物"), {s.line(1, 100), s.line(2, 30)});
    auto *set = dynamic_cast<TKyoKoFile *>(s.sets()->CreateNewItem(s.sets()->Root()));
    const int given = set->FileCode();
    QString err;
    const std::unique_ptr<VTConnection> otherCon = s.app()->OpenConnection(false, &err);
    QVERIFY2(otherCon, qPrintable(err));
    {
        TKyoKoFiles theirs(otherCon.get(), s.app()->DBName(), QStringLiteral("Ko_LibTree"), QStringLiteral("Ko_Lib"));
        QVERIFY(theirs.LoadLibrary());
        TVTFile *their = theirs.CreateNewItem(theirs.Root());
        QCOMPARE(their->FileCode(), given);
        QVERIFY(saveNamed(their, QStringLiteral("他の")));
    }
    // The new set menu's food is in its work rows under the code it was given.
    {
        std::unique_ptr<TKyoKo_RyouriFiles> foods = set->GetRyourifiles();
        QVERIFY2(foods, qPrintable(set->lastError()));
        SetMenuSession::paste(*foods, *food);
    }
    set->pEdited = true;
    QVERIFY2(saveNamed(set, QStringLiteral("自分の")), qPrintable(set->lastError()));
    const int code = set->FileCode();
    QVERIFY(code > given);
    QCOMPARE(s.rows(QStringLiteral("SELECT Code, Name FROM Ko_Lib ORDER BY Code")),
             (QStringList{QStringLiteral("%1|他の").arg(given), QStringLiteral("%1|自分の").arg(code)}));
    QCOMPARE(s.rows(QStringLiteral("SELECT Ko, Name FROM Ko_Lib_Ry")), QStringList{QStringLiteral("%1|煮物").arg(code)});
    QCOMPARE(s.rows(QStringLiteral("SELECT DISTINCT Ko FROM Ko_Lib_Ry_s")), QStringList{QString::number(code)});
    QCOMPARE(s.rows(QStringLiteral("SELECT Ko FROM Ko_Lib_Ry_s")).size(), 2);
    // The work rows went along: the set menu shows its food, nothing is left under the old code.
    QCOMPARE(s.work(code).size(), 3);
    QVERIFY(s.work(given).isEmpty());
}

// A day's code is its diary's next free one when the day is made; another program stores a day of
// the same diary under it before this one's diary is saved.
void TestNewDocumentCodes::newDiaryDayTakesItsDishesToTheNextCode()
{
    SetMenuSession s;
    TKyoRyouriFile *food = s.newFood(QStringLiteral("煮物"), {s.line(1, 100), s.line(2, 30)});
    TDiFiles diaries(s.con(), s.app()->DBName());
    QVERIFY(diaries.LoadLibrary());
    auto *diary = dynamic_cast<TDiFile *>(diaries.CreateNewItem(diaries.Root()));
    QVERIFY(diary);
    QVERIFY2(saveNamed(diary, QStringLiteral("寮")), qPrintable(diary->lastError()));
    const int d = diary->FileCode();
    TDiKoFiles days(s.con(), s.app()->DBName(), diary);
    QVERIFY(days.LoadDays());
    TDiKoFile *day = days.CreateNewDiKoItem(nullptr, QDate(2026, 2, 1));
    const int given = day->FileCode();

    // Another program's day with a dish of one line, under the same code, before this day's first dish.
    QString err;
    const std::unique_ptr<VTConnection> otherCon = s.app()->OpenConnection(false, &err);
    QVERIFY2(otherCon, qPrintable(err));
    for (const QString &sql : {QStringLiteral("INSERT INTO D_Ko (Diary, Code, Name, Day, Type, Parent) VALUES (%1, %2, ' ', '2026-02-02 00:00:00', 3, 0)"),
                               QStringLiteral("INSERT INTO D_Ry (Diary, Ko, sort_no, Code, Meal, Name, Ninzu) VALUES (%1, %2, 1, 15, 1, '他の', 1)"),
                               QStringLiteral("INSERT INTO D_Ry_s (Diary, Ko, Meal, Ry, sort_no, Z_code, PecNo, Syoumi, Junbi, Tanni) "
                                              "SELECT %1, %2, 1, 15, 0, Code, PecNo, 10, 10, 1 FROM Zmst WHERE PecNo = 3")})
        QVERIFY2(otherCon->exec(sql.arg(d).arg(given), &err), qPrintable(err));
    QVERIFY2(day->Injection(TDiKoFile::LibraryDish(food->FileCode()), 1), qPrintable(day->lastError()));

    QVERIFY2(diary->Save(&days), qPrintable(diary->lastError()));
    const int code = day->FileCode();
    QVERIFY(code > given);
    QVERIFY(days.SerchItem(day));
    QCOMPARE(s.rows(QStringLiteral("SELECT Code, Day FROM D_Ko WHERE Diary = %1 ORDER BY Code").arg(d)),
             (QStringList{QStringLiteral("%1|2026-02-02 00:00:00").arg(given), QStringLiteral("%1|2026-02-01 00:00:00").arg(code)}));
    QCOMPARE(s.rows(QStringLiteral("SELECT Ko, Name FROM D_Ry WHERE Diary = %1 ORDER BY Ko").arg(d)),
             (QStringList{QStringLiteral("%1|他の").arg(given), QStringLiteral("%1|煮物").arg(code)}));
    QCOMPARE(s.rows(QStringLiteral("SELECT Ko, count(*) FROM D_Ry_s WHERE Diary = %1 GROUP BY Ko ORDER BY Ko").arg(d)),
             (QStringList{QStringLiteral("%1|1").arg(given), QStringLiteral("%1|2").arg(code)}));
    // Its work rows went along; a second save keeps the code.
    QCOMPARE(s.rows(QStringLiteral("SELECT Ko FROM w_D_Ry WHERE Diary = %1").arg(d)), QStringList{QString::number(code)});
    day->pEdited = true;
    QVERIFY2(diary->Save(&days), qPrintable(diary->lastError()));
    QCOMPARE(day->FileCode(), code);
    QCOMPARE(s.rows(QStringLiteral("SELECT Code FROM D_Ko WHERE Diary = %1 ORDER BY Code").arg(d)),
             (QStringList{QString::number(given), QString::number(code)}));
}

QTEST_GUILESS_MAIN(TestNewDocumentCodes)
#include "tst_newdocumentcodes.moc"
