// A session on a PostgreSQL server as the programs open one: the same tables and views as a session
// on a data folder, and the calculation basis setting read and written on the server.

#include "TestDataFolder.h"
#include "pg/PgTestServer.h"

#include "core/TVortana.h"
#include "core/VTConnection.h"
#include "core/VTErr.h"
#include "core/VTSettings.h"

#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// The names (in lower case) of the tables and views a session reaches that belong to it alone.
QSet<QString> sessionObjects(const QSqlDatabase &db, const QString &sql)
{
    QSet<QString> names;
    QSqlQuery q(db);
    if (!q.exec(sql))
        qWarning() << sql << q.lastError().text();
    while (q.next())
        names.insert(q.value(0).toString().toLower());
    return names;
}

} // namespace

class TestPgSession : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { VTSettings::setServer(QString()); }
    void sessionHasTheTablesAndViewsOfAFolderSession();
    void calcBasisIsReadAndWrittenOnTheServer_data();
    void calcBasisIsReadAndWrittenOnTheServer();
};

void TestPgSession::sessionHasTheTablesAndViewsOfAFolderSession()
{
    // The folder session: its main and work files and its TEMP views.
    TestDataFolder folder;
    VTErr log(folder.path() + u'/', false);
    QSet<QString> expected;
    {
        TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
        QVERIFY(app.ClearWorks());
        QVERIFY(app.CreateConnection());
        expected = sessionObjects(app.RWCon()->db(),
                                  QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' "
                                                 "UNION SELECT name FROM VTWorks.sqlite_master WHERE type = 'table' "
                                                 "UNION SELECT name FROM sqlite_temp_master WHERE type = 'view'"));
    }
    // The files' links and keep-open tables: a server reaches the data schemas through its search path.
    for (const QString &name : QSet<QString>(expected))
        if (name.startsWith(QStringLiteral("dummy")) || name == QStringLiteral("vt_links") || name.startsWith(QStringLiteral("sqlite_")))
            expected.remove(name);
    QVERIFY(expected.size() > 20);

    TestDatabase db(QStringLiteral("tst_pg_session_objects"), true);
    QVERIFY(db.ok());
    VTSettings::setServer(db.conninfo());
    TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
    QVERIFY2(app.constructed(), qPrintable(app.constructError()));
    QVERIFY2(app.OpenDummy(), qPrintable(app.lastError()));
    QVERIFY2(app.CreateConnection(), qPrintable(app.lastError()));
    app.CloseDummy();
    const QSet<QString> onServer = sessionObjects(
        app.RWCon()->db(), QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = pg_my_temp_schema() "
                                          "AND relkind IN ('r', 'v')"));
    auto sorted = [](const QSet<QString> &set) {
        QStringList list(set.begin(), set.end());
        list.sort();
        return list;
    };
    QCOMPARE(sorted(onServer), sorted(expected));
    // Each of them answers.
    for (const QString &name : {QStringLiteral("w_CalcData_Nutrition"), QStringLiteral("Ry_LibTree"), QStringLiteral("ColName")}) {
        QSqlQuery q(app.RWCon()->db());
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM ") + name), qPrintable(q.lastError().text()));
    }
}

void TestPgSession::calcBasisIsReadAndWrittenOnTheServer_data()
{
    QTest::addColumn<bool>("net");
    QTest::newRow("amount to prepare") << false;
    QTest::newRow("net amount") << true;
}

void TestPgSession::calcBasisIsReadAndWrittenOnTheServer()
{
    QFETCH(bool, net);
    TestDataFolder folder;
    VTErr log(folder.path() + u'/', false);
    TestDatabase db(QStringLiteral("tst_pg_session_basis"), true);
    QVERIFY(db.ok());
    // The stored value is the opposite, so that a read that fails and keeps the default shows.
    QCOMPARE(Pg(db.name()).scalar(QStringLiteral("UPDATE vtc.CalcBaseSeting SET SyoumiBase = %1 RETURNING SyoumiBase").arg(net ? 0 : 1)).toInt(),
             net ? 0 : 1);
    VTSettings::setServer(db.conninfo());
    {
        TVortana app(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
        QVERIFY(app.OpenDummy());
        QVERIFY(app.CreateConnection());
        app.LoadCalcBaseSeting();
        QCOMPARE(app.CalcSyoumi(), !net);
        app.setCalcSyoumi(net);
        QCOMPARE(app.CalcSyoumi(), net);
    }
    QCOMPARE(Pg(db.name()).scalar(QStringLiteral("SELECT SyoumiBase FROM vtc.CalcBaseSeting")).toInt(), net ? 1 : 0);
    TVortana again(QString(), TVortana::MainProgram, folder.path(), folder.scratch());
    again.LoadCalcBaseSeting();
    QCOMPARE(again.CalcSyoumi(), net);
}

QTEST_GUILESS_MAIN(TestPgSession)
#include "tst_pg_session.moc"
