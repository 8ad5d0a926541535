// The ingredient master on a server: a calculation looks its lines up in the master by key, and the
// lookup list the editors share is read again after a change of the master (of any program) and
// only then.

#include "pg/PgTestServer.h"

#include "core/VTConnection.h"
#include "core/VTServerData.h"
#include "ingredients/TComboZmst.h"

#include <QTest>

namespace {

std::unique_ptr<VTConnection> session(const QString &conninfo)
{
    VTConnection::Options o;
    o.createViews = true;
    QString err;
    auto con = VTConnection::openServer(conninfo, o, &err);
    if (!con)
        qWarning() << err;
    return con;
}

QString scalarOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        qWarning() << sql << q.lastError().text();
        return QString();
    }
    return q.value(0).toString();
}

} // namespace

class TestPgMaster : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void plannerCostOfTheSession_data();
    void plannerCostOfTheSession();
    void calculationLooksUpItsLinesByKey();
    void lookupListIsReadAgainOnlyAfterAChange_data();
    void lookupListIsReadAgainOnlyAfterAChange();
    void lookupListOfADatabaseWithoutTheCount();
};

void TestPgMaster::initTestCase()
{
    if (pgServerDir().isEmpty())
        QSKIP("no test server (run through ctest -L pg, which starts one)");
    QVERIFY(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
}

void TestPgMaster::plannerCostOfTheSession_data()
{
    QTest::addColumn<QString>("administrator"); // the database's own setting, if any
    QTest::addColumn<QString>("cost");
    QTest::newRow("server default") << QString() << QStringLiteral("1.1");
    QTest::newRow("set for the database") << QStringLiteral("3") << QStringLiteral("3");
}

// The data stays in the server's memory: a read out of order is priced like one in order, unless
// the administrator priced it otherwise.
void TestPgMaster::plannerCostOfTheSession()
{
    QFETCH(QString, administrator);
    QFETCH(QString, cost);
    TestDatabase tdb(QStringLiteral("t_cost"), true);
    QVERIFY(tdb.ok());
    if (!administrator.isEmpty()) {
        Pg admin(QStringLiteral("postgres"));
        QVERIFY(admin.exec(QStringLiteral("ALTER DATABASE t_cost SET random_page_cost = ") + administrator));
    }
    const auto con = session(tdb.conninfo());
    QVERIFY(con);
    QCOMPARE(scalarOf(con->db(), QStringLiteral("SHOW random_page_cost")), cost);
}

// The food-group table reads every line of the calculation with its food's values: a hundred lines
// are looked up in the master by key, not by reading and hashing the whole master.
void TestPgMaster::calculationLooksUpItsLinesByKey()
{
    TestDatabase tdb(QStringLiteral("t_calcplan"), true);
    QVERIFY(tdb.ok());
    const auto con = session(tdb.conninfo());
    QVERIFY(con);
    QSqlQuery q(con->db());
    // 120 lines on foods spread over the master, as a set menu has them.
    QVERIFY2(q.exec(QStringLiteral("INSERT INTO w_CalcData (DCode, DName, KCode, KName, KDay, Meal, MealName, RSort_no, RCode, RName, "
                                   "ZSort_no, Z_Code, PecNo, Syoumi) "
                                   "SELECT 0, ' ', 500, ' ', '2026-01-01 00:00:00', 0, ' ', 1, 15, '試験', PecNo, Code, PecNo, 12.5 "
                                   "FROM Zmst WHERE PecNo % 19 = 3 ORDER BY PecNo DESC LIMIT 120")),
             qPrintable(q.lastError().text()));
    QCOMPARE(q.numRowsAffected(), 120);
    for (const QString &view : {QStringLiteral("w_CalcData_Nutrition"), QStringLiteral("P_Tounyou"), QStringLiteral("P_zinzou")}) {
        QVERIFY(q.exec(QStringLiteral("EXPLAIN SELECT * FROM ") + view));
        QStringList plan;
        while (q.next())
            plan.append(q.value(0).toString());
        const QString text = plan.join(u'\n');
        QVERIFY2(!text.contains(QStringLiteral("Seq Scan on zmst")), qPrintable(view + u'\n' + text));
        QVERIFY2(text.contains(QStringLiteral("zmst_pkey on zmst")), qPrintable(view + u'\n' + text));
    }
}

void TestPgMaster::lookupListIsReadAgainOnlyAfterAChange_data()
{
    QTest::addColumn<QString>("change");    // by another program, committed
    QTest::addColumn<bool>("readAgain");
    QTest::addColumn<QString>("name");      // of food 1 afterwards in the list
    QTest::addColumn<int>("rowsAdded");
    QTest::newRow("nothing") << QString() << false << QString() << 0;
    QTest::newRow("a nutrient value") << QStringLiteral("UPDATE Zmst SET Ref = Ref + 1 WHERE PecNo = 1") << false << QString() << 0;
    QTest::newRow("a name") << QStringLiteral("UPDATE Zmst SET Name = '改名' WHERE PecNo = 1") << true << QStringLiteral("改名") << 0;
    QTest::newRow("a food deleted") << QStringLiteral("DELETE FROM Zmst WHERE PecNo = 2") << true << QString() << -1;
    QTest::newRow("a food added") << QStringLiteral("INSERT INTO Zmst (PecNo, Code, Name) SELECT max(PecNo) + 1, '99999', '新食品' FROM Zmst")
                                  << true << QString() << 1;
    QTest::newRow("a name, not committed yet") << QStringLiteral("BEGIN; UPDATE Zmst SET Name = '未確定' WHERE PecNo = 1") << false
                                               << QString() << 0;
}

// The list the editors share stays through a session and is read again when, and only when, the foods
// it lists changed: another program's commit shows at the next use.
void TestPgMaster::lookupListIsReadAgainOnlyAfterAChange()
{
    QFETCH(QString, change);
    QFETCH(bool, readAgain);
    QFETCH(QString, name);
    QFETCH(int, rowsAdded);
    TestDatabase tdb(QStringLiteral("t_lookup"), true);
    QVERIFY(tdb.ok());
    const auto con = session(tdb.conninfo());
    QVERIFY(con);
    QString err;
    const std::shared_ptr<TComboZmst> first = TComboZmst::shared(con->db(), &err);
    QVERIFY2(first, qPrintable(err));
    const int rows = first->rowCount();
    const QString name1 = first->name(first->rowOfPecNo(1));
    QVERIFY(rows > 100 && !name1.isEmpty());
    QCOMPARE(TComboZmst::shared(con->db()), first);

    Pg other(QStringLiteral("t_lookup"), QStringLiteral("options='-c search_path=zmstf'"));
    for (const QString &sql : change.split(QStringLiteral("; "), Qt::SkipEmptyParts))
        QVERIFY(other.exec(sql));
    const std::shared_ptr<TComboZmst> now = TComboZmst::shared(con->db(), &err);
    QVERIFY2(now, qPrintable(err));
    QCOMPARE(now != first, readAgain);
    QCOMPARE(now->rowCount(), rows + rowsAdded);
    QCOMPARE(now->name(now->rowOfPecNo(1)), name.isEmpty() ? name1 : name);
    QCOMPARE(TComboZmst::shared(con->db()), now);
    if (change.startsWith(QStringLiteral("BEGIN"))) {
        // Committed now: the next use shows it.
        QVERIFY(other.exec(QStringLiteral("COMMIT")));
        const std::shared_ptr<TComboZmst> after = TComboZmst::shared(con->db());
        QVERIFY(after && after != now);
        QCOMPARE(after->name(after->rowOfPecNo(1)), QStringLiteral("未確定"));
    }
}

// A database made before the server kept the count: the list is read on every use; init adds the
// count, and the list is kept again, also through a change this session made and took back.
void TestPgMaster::lookupListOfADatabaseWithoutTheCount()
{
    TestDatabase tdb(QStringLiteral("t_lookupold"), true);
    QVERIFY(tdb.ok());
    {
        Pg admin(QStringLiteral("t_lookupold"));
        QVERIFY(admin.exec(QStringLiteral("DROP TRIGGER vt_zmst_version ON zmstf.zmst")));
        QVERIFY(admin.exec(QStringLiteral("DROP TRIGGER vt_zmst_version_truncated ON zmstf.zmst")));
        QVERIFY(admin.exec(QStringLiteral("DROP TABLE zmstf.zmst_version")));
    }
    {
        const auto con = session(tdb.conninfo());
        QVERIFY(con);
        const std::shared_ptr<TComboZmst> first = TComboZmst::shared(con->db());
        QVERIFY(first);
        const std::shared_ptr<TComboZmst> second = TComboZmst::shared(con->db());
        QVERIFY(second && second != first);
        QCOMPARE(second->rowCount(), first->rowCount());
    }
    const VTDataFolder::Result r = VTServerData::initialise(tdb.conninfo());
    QVERIFY2(r.ok && r.changed, qPrintable(r.message));

    const auto con = session(tdb.conninfo());
    QVERIFY(con);
    const std::shared_ptr<TComboZmst> first = TComboZmst::shared(con->db());
    QVERIFY(first);
    const QString name1 = first->name(first->rowOfPecNo(1));
    QCOMPARE(TComboZmst::shared(con->db()), first);
    // Read inside a transaction of this session that is then rolled back, while another program
    // commits a change of its own: neither list is taken for the other.
    QVERIFY(con->BeginTrans());
    QVERIFY(con->exec(QStringLiteral("UPDATE Zmst SET Name = '取消' WHERE PecNo = 1")));
    const std::shared_ptr<TComboZmst> inside = TComboZmst::shared(con->db());
    QVERIFY(inside && inside != first);
    QCOMPARE(inside->name(inside->rowOfPecNo(1)), QStringLiteral("取消"));
    QVERIFY(con->RollbackTrans());
    Pg other(QStringLiteral("t_lookupold"), QStringLiteral("options='-c search_path=zmstf'"));
    QVERIFY(other.exec(QStringLiteral("UPDATE Zmst SET Name = '他方' WHERE PecNo = 2")));
    const std::shared_ptr<TComboZmst> after = TComboZmst::shared(con->db());
    QVERIFY(after && after != inside);
    QCOMPARE(after->name(after->rowOfPecNo(1)), name1);
    QCOMPARE(after->name(after->rowOfPecNo(2)), QStringLiteral("他方"));
}

QTEST_GUILESS_MAIN(TestPgMaster)
#include "tst_pg_master.moc"
