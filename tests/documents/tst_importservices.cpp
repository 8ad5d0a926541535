// Import services: the version check and taking a file's ingredients and units into the master.

#include "TestSession.h"

#include "core/VTMessages.h"
#include "documents/VTCatalogue.h"
#include "documents/VTImportServices.h"
#include "documents/VTTransaction.h"

namespace {

// Nutrient i is set to base+i, so each catalogue column reads back as base plus its index; ref is
// always 10.
TZaiRecord zai(const QString &code, int pecNo, const QString &name, double base)
{
    TZaiRecord z;
    z.ZCode = code;
    z.PecNo = pecNo;
    z.Name = name;
    z.DS = 2;
    z.tou_cd = 1;
    z.zin_cd = 1;
    z.syou_cd = 1;
    for (int i = 0; i < TZaiRecord::NutritionCount; ++i)
        z.Nutrition[size_t(i)] = base + i;
    z.ref = 10;
    z.wca = 0;
    return z;
}

// The unit code also serves as the jun field.
TtanRecord tan(const QString &code, int pecNo, int cd, const QString &name, double grams)
{
    return TtanRecord{code, pecNo, cd, cd, name, grams};
}

} // namespace

class TestImportServices : public QObject
{
    Q_OBJECT
private slots:
    void versionCheck_data();
    void versionCheck();
    void ingredientsMatchedOrAdded();
    void outerRollbackTakesEverythingBack();
};

// Only major and minor are compared against 3.1. An older file yields Msg49, a newer one Msg50,
// and a different revision alone (3.1.99) passes.
void TestImportServices::versionCheck_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("message");
    QTest::newRow("same version") << 3 << 1 << 1 << QString();
    QTest::newRow("revision is not compared") << 3 << 1 << 99 << QString();
    QTest::newRow("3.0 is older") << 3 << 0 << 1 << VTMessages::Msg49;
    QTest::newRow("2.9 is older") << 2 << 9 << 1 << VTMessages::Msg49;
    QTest::newRow("3.2 is newer") << 3 << 2 << 0 << VTMessages::Msg50;
    QTest::newRow("4.0 is newer") << 4 << 0 << 0 << VTMessages::Msg50;
}

void TestImportServices::versionCheck()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, message);
    VTExportHeader h = VTExportHeader::current(8);
    h.major = quint8(major);
    h.minor = quint8(minor);
    h.revision = quint8(revision);
    QString got;
    // The result is true exactly when no message is expected, and the message stays empty on
    // success.
    QCOMPARE(VTImportServices::ChkFileVersion(h, &got), message.isEmpty());
    QCOMPARE(got, message);
}

// The file holds PecNo 500 with the code and name of the master's PecNo 1, PecNo 501 with the same
// code under another name, and PecNo 502 with an unknown code. Only 500 maps onto the master; the
// other two take new numbers from the callback.
void TestImportServices::ingredientsMatchedOrAdded()
{
    TestSession s;
    const int before = s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt();
    const QString name1 = s.scalar(QStringLiteral("SELECT Name FROM Zmst WHERE PecNo = 1")).toString();
    const int max = s.app()->MaxPecNo();
    // New master numbers come from this callback. Here 501 gets max+1 and 502 gets max+2, in file
    // order.
    VTImportServices svc(s.con(), [&] { return s.app()->NewPecNo(); });
    const QList<TZaiRecord> z = {zai(QStringLiteral("01001"), 500, name1, 1000),        // same as PecNo 1
                                 zai(QStringLiteral("01001"), 501, QStringLiteral("別の食品"), 1), // same number, other name
                                 zai(QStringLiteral("99001"), 502, QStringLiteral("新しい食品"), 100)};
    const QList<TtanRecord> t = {tan(QStringLiteral("01001"), 500, 3, QStringLiteral("カップ"), 200),
                                 tan(QStringLiteral("01001"), 501, 1, QStringLiteral("g"), 1),
                                 tan(QStringLiteral("01001"), 501, 3, QStringLiteral("個"), 50),
                                 tan(QStringLiteral("99001"), 502, 3, QStringLiteral("本"), 30),
                                 tan(QStringLiteral("00000"), 777, 3, QStringLiteral("孤"), 1)};
    QVERIFY2(svc.LoadZmst(z, t), qPrintable(svc.lastError()));
    // The staging table maps each file PecNo to its master number: 500 maps to 1 because code and
    // name both match.
    QCOMPARE(s.rows(QStringLiteral("SELECT PecNo, NewPecNo FROM inportZmst ORDER BY PecNo")),
             QStringList({QStringLiteral("500|1"), QStringLiteral("501|%1").arg(max + 1), QStringLiteral("502|%1").arg(max + 2)}));
    // Units take their ingredient's mapping, and both 501 units map to max+1. The unit for PecNo
    // 777 has no ingredient in the file, so it maps to 0.
    QCOMPARE(s.rows(QStringLiteral("SELECT PecNo, NewPecNo FROM inporttan_m ORDER BY PecNo, tan_cd")),
             QStringList({QStringLiteral("500|1"), QStringLiteral("501|%1").arg(max + 1), QStringLiteral("501|%1").arg(max + 1),
                          QStringLiteral("502|%1").arg(max + 2), QStringLiteral("777|0")}));

    // Only the two new ingredients are written, so the master grows by 2 and not by 3.
    QVERIFY2(svc.inportZmst(), qPrintable(svc.lastError()));
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM Zmst")).toInt(), before + 2);
    QCOMPARE(s.scalar(QStringLiteral("SELECT Name FROM Zmst WHERE PecNo = ?"), {max + 1}).toString(), QStringLiteral("別の食品"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Code FROM Zmst WHERE PecNo = ?"), {max + 2}).toString(), QStringLiteral("99001"));
    QCOMPARE(s.scalar(QStringLiteral("SELECT Ref FROM Zmst WHERE PecNo = ?"), {max + 2}).toDouble(), 10.0);
    // Nutrient values land in catalogue order.
    const QStringList cols = VTCatalogue::columns();
    // The 99001 ingredient was built with base 100, so catalogue column i must hold 100+i.
    for (int i : {0, 1, 30, 60})
        QCOMPARE(s.scalar(QStringLiteral("SELECT %1 FROM Zmst WHERE PecNo = ?").arg(cols[i]), {max + 2}).toDouble(), 100.0 + i);
    // Units: those of the file, and gram and kilogram where the file lacked them.
    QCOMPARE(s.rows(QStringLiteral("SELECT tan_cd, tan, jyuuryou FROM tan_m WHERE PecNo = %1 ORDER BY tan_cd").arg(max + 1)),
             QStringList({QStringLiteral("1|g|1"), QStringLiteral("2|kg|1000"), QStringLiteral("3|個|50")}));
    QCOMPARE(s.rows(QStringLiteral("SELECT tan_cd, tan, jyuuryou FROM tan_m WHERE PecNo = %1 ORDER BY tan_cd").arg(max + 2)),
             QStringList({QStringLiteral("1|g|1"), QStringLiteral("2|kg|1000"), QStringLiteral("3|本|30")}));
    // The known ingredient keeps its own units and values.
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM tan_m WHERE PecNo = 1 AND tan = 'カップ'")).toInt(), 0);
    // Every file value for PecNo 500 is at least 1000, so a value below 1000 shows that PecNo 1
    // was not overwritten.
    QVERIFY(s.scalar(QStringLiteral("SELECT Ene FROM Zmst WHERE PecNo = 1")).toDouble() < 1000);

    // Clearing the staging leaves both import tables empty.
    QVERIFY(svc.inportZstDelete());
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM inportZmst")).toInt(), 0);
    QCOMPARE(s.scalar(QStringLiteral("SELECT count(*) FROM inporttan_m")).toInt(), 0);
}

void TestImportServices::outerRollbackTakesEverythingBack()
{
    TestSession s;
    const QStringList zmst = s.rows(QStringLiteral("SELECT PecNo, Code, Name FROM Zmst ORDER BY PecNo"));
    const QStringList units = s.rows(QStringLiteral("SELECT * FROM tan_m ORDER BY PecNo, tan_cd"));
    {
        // The import runs inside this outer transaction, and the scope ends without a commit. The
        // test expects every row, in the master and in the units, to be taken back, with no
        // transaction left open.
        VTTransaction outer(s.con());
        QVERIFY(outer.ok());
        VTImportServices svc(s.con(), [&] { return s.app()->NewPecNo(); });
        QVERIFY(svc.LoadZmst({zai(QStringLiteral("99001"), 9, QStringLiteral("新"), 1)}, {}));
        QVERIFY(svc.inportZmst());
        QCOMPARE(s.rows(QStringLiteral("SELECT PecNo, Code, Name FROM Zmst ORDER BY PecNo")).size(), zmst.size() + 1);
    }
    QCOMPARE(s.rows(QStringLiteral("SELECT PecNo, Code, Name FROM Zmst ORDER BY PecNo")), zmst);
    QCOMPARE(s.rows(QStringLiteral("SELECT * FROM tan_m ORDER BY PecNo, tan_cd")), units);
    QVERIFY(!s.con()->inTransaction());
}

QTEST_GUILESS_MAIN(TestImportServices)
#include "tst_importservices.moc"
