#include "core/TVortana.h"

#include "core/VTErr.h"
#include "core/VTSettings.h"
#include "core/VTSqlDialect.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {
TVortana *g_vortana = nullptr;

QString withSlash(const QString &dir)
{
    QString d = QDir::fromNativeSeparators(dir);
    if (!d.isEmpty() && !d.endsWith(u'/'))
        d.append(u'/');
    return d;
}

// A catalogue file name must stay inside the data folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.startsWith(u'.')
           && name.size() > 4;
}
} // namespace

TVortana::TVortana(const QString &selfPath, Kind kind, const QString &dataDir, const QString &scratchDir)
    : m_previous(g_vortana)
{
    Q_UNUSED(selfPath);
    g_vortana = this;

    DBDir = withSlash(dataDir.isEmpty() ? VTSettings::dataDir() : dataDir);
    m_server = VTSettings::activeServer();
    ExePath = VTSettings::exePath();
    if (ExePath.isEmpty() && QCoreApplication::instance())
        ExePath = QCoreApplication::applicationDirPath();
    ExePath = withSlash(ExePath);
    m_scratchDir = scratchDir.isEmpty() ? DBDir : withSlash(scratchDir);
    DBPath = m_scratchDir + QStringLiteral("Vortan.mdb");
    DBPath2 = DBDir + QStringLiteral("Vortan2.mdb");

    lVerString = QStringLiteral(VT_VERSION_STRING);
    const QStringList parts = lVerString.split(u'.');
    lMaj = parts.value(0).toInt();
    lMin = parts.value(1).toInt();
    lRev = parts.value(2).toInt();
    lBui = parts.value(3).toInt();

    lPgCode = QStringLiteral("VTB");
    DBPwd = VTSettings::databasePassword();
    // The password is not part of the connection text: it is never written anywhere.
    DefConStr = QStringLiteral("Data Source=") + DBPath;
    DefConStr2 = QStringLiteral("Data Source=") + DBPath2;

    QString err;
    // On a server this session goes on to check the data schemas and then becomes the main one
    // (CreateConnection): it is opened for writing, though it only reads until then.
    auto zmst = OpenDataConnection(!isServer(), &err);
    if (!zmst) {
        VTErr::log(QStringLiteral("TVortana-GetMaxPecNo-DBConnectionErr!!"));
        if (isServer())
            m_constructError = err;
    } else {
        QSqlQuery q(zmst->db());
        if (q.exec(QStringLiteral("SELECT Max(zmst.PecNo) as MaxPecNo FROM zmst;")) && q.next()) {
            FMaxPecNo = q.value(0).isNull() ? 0 : q.value(0).toInt();
            // A database made by an earlier version lacks what init now adds beside the tables.
            if (isServer() && (!q.exec(QStringLiteral("SELECT to_regclass('%1') IS NOT NULL")
                                           .arg(VTSqlDialect::recordNumberSequence(zmst->db())))
                               || !q.next() || !q.value(0).toBool()))
                m_constructError = QStringLiteral("%1: the server's data lacks the sequence of ingredient record numbers; "
                                                  "run 'vortana --server ... init' to bring it up to this version")
                                       .arg(zmst->path());
        }
        else if (isServer() && !VTSqlDialect::tableExists(zmst->db(), QStringLiteral("Zmst")))
            m_constructError = QStringLiteral("%1: the server holds no data of this program; run 'vortana --server ... init'")
                                   .arg(zmst->path());
        else
            m_constructError = QStringLiteral("ZMSTF.mdb: ") + q.lastError().text();
        // A new server session costs far more than opening a file: the check of the data schemas
        // and then the main connection reuse this one.
        if (isServer()) {
            q.finish();
            m_serverCheck = std::move(zmst);
        }
    }

    if (kind == MainProgram)
        m_dataBases = {QStringLiteral("VTC.mdb"), QStringLiteral("VTR.mdb"), QStringLiteral("VTK.mdb"),
                       QStringLiteral("ZMSTF.mdb")};
}

TVortana::~TVortana()
{
    CloseDummy();
    CloseConnection();
    m_dataBases.clear();
    if (g_vortana == this)
        g_vortana = m_previous;
}

TVortana *TVortana::instance()
{
    return g_vortana;
}

void TVortana::warn(const QString &text)
{
    if (m_warn)
        m_warn(text);
    else
        VTErr::log(text);
}

std::unique_ptr<VTConnection> TVortana::OpenDataConnection(bool readOnly, QString *error) const
{
    VTConnection::Options o;
    o.readOnly = readOnly;
    if (isServer())
        return VTConnection::openServer(m_server, o, error);
    return VTConnection::open(DBDir + QStringLiteral("ZMSTF.mdb"), DBDir, o, error);
}

bool TVortana::ClearWorks()
{
    if (isServer())
        return true;
    bool ok = true;
    const QString pairs[2][2] = {{DBPath2, DBPath}, {WorksTemplatePath(), WorksPath()}};
    for (const auto &p : pairs) {
        if (!QFileInfo::exists(p[0])) {
            ok = false;
            continue;
        }
        // Copy beside the target and rename, so that a failed copy never leaves half a database.
        const QString tmp = p[1] + QStringLiteral(".tmp");
        QFile::remove(tmp);
        if (!QFile::copy(p[0], tmp)) {
            ok = false;
            continue;
        }
        QFile::setPermissions(tmp, QFile::permissions(tmp) | QFile::WriteOwner | QFile::ReadOwner);
        QFile::remove(p[1]);
        if (!QFile::rename(tmp, p[1])) {
            QFile::remove(tmp);
            ok = false;
        }
    }
    return ok;
}

bool TVortana::CreateConnection()
{
    CloseConnection();
    QString err;
    if (isServer() && m_serverCheck) {
        // The session that checked the data becomes the main one: a second would cost a server
        // process and its start. It gets the main and work tables and the views as a new one would.
        if (m_serverCheck->createServerSession(&err))
            m_rwCon = std::move(m_serverCheck);
        m_serverCheck.reset();
    } else if (isServer()) {
        VTConnection::Options o;
        o.createViews = true;
        m_rwCon = VTConnection::openServer(m_server, o, &err);
    } else {
        m_rwCon = VTConnection::openMain(DBPath, DBDir, WorksPath(), false, &err);
    }
    if (!m_rwCon) {
        VTErr::log(QStringLiteral("TVortana.Linkedchk-ReadWriteADOConnection ERR!"));
        m_lastError = err;
        return false;
    }
    return true;
}

void TVortana::CloseConnection()
{
    m_rwCon.reset();
}

std::unique_ptr<VTConnection> TVortana::OpenConnection(bool readOnly, QString *error) const
{
    if (isServer()) {
        VTConnection::Options o;
        o.readOnly = readOnly;
        o.createViews = true;
        return VTConnection::openServer(m_server, o, error);
    }
    return VTConnection::openMain(DBPath, DBDir, WorksPath(), readOnly, error);
}

std::unique_ptr<VTConnection> TVortana::settingsConnection(bool readOnly, QString *error) const
{
    // The settings live in a data database. On a server a session with the main and work tables and
    // the views costs many times a plain one, and the settings need none of them.
    if (isServer())
        return OpenDataConnection(readOnly, error);
    return OpenConnection(readOnly, error);
}

bool TVortana::LinkTable(const QString &fileName, const QString &linkName, const QString &remoteName)
{
    if (!m_rwCon)
        return false;
    QSqlDatabase db = m_rwCon->db();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE "
                             "UNION ALL SELECT 1 FROM VT_Links WHERE LinkName = ? COLLATE NOCASE"));
    q.addBindValue(linkName);
    q.addBindValue(linkName);
    if (!q.exec()) {
        warn(q.lastError().text());
        return false;
    }
    if (q.next())
        return true; // a table of that name is already there: left as it is
    q.finish();

    if (!isPlainFileName(fileName)) {
        warn(QStringLiteral("%1: the catalogue names a file outside the data folder").arg(fileName));
        return false;
    }
    // The target must be a database holding the table, as a link would need.
    QString err;
    VTConnection::Options ro;
    ro.readOnly = true;
    auto target = VTConnection::open(DBDir + fileName, DBDir, ro, &err);
    if (!target) {
        warn(err);
        return false;
    }
    QSqlQuery t(target->db());
    t.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE"));
    t.addBindValue(remoteName);
    if (!t.exec() || !t.next()) {
        warn(QStringLiteral("%1: no table %2").arg(fileName, remoteName));
        return false;
    }
    t.finish();

    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO VT_Links (LinkName, DBName, RemoteName) VALUES (?, ?, ?)"));
    ins.addBindValue(linkName);
    ins.addBindValue(fileName);
    ins.addBindValue(remoteName);
    if (!ins.exec()) {
        warn(ins.lastError().text());
        return false;
    }
    return true;
}

namespace {
const QString kCreateLinks = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS VT_Links (LinkName TEXT PRIMARY KEY COLLATE NOCASE, DBName TEXT NOT NULL, "
    "RemoteName TEXT NOT NULL)");
}

bool TVortana::openLinkTarget(const QString &path, const char *who)
{
    // The previous connection is closed first: replacing it must not leak it.
    CloseConnection();
    QString err;
    m_rwCon = VTConnection::open(path, DBDir, VTConnection::Options(), &err);
    if (!m_rwCon || !m_rwCon->exec(kCreateLinks, &err)) {
        VTErr::log(QStringLiteral("TVortana.%1-ADOConnection ERR!").arg(QLatin1StringView(who)));
        m_rwCon.reset();
        m_lastError = err;
        return false;
    }
    return true;
}

bool TVortana::linkCatalog(const QString &target, bool reopenMain, bool ShowProgress)
{
    VTConnection::Options ro;
    ro.readOnly = true;
    QString err;
    auto cat = VTConnection::open(CatalogPath(), DBDir, ro, &err);
    if (!cat) {
        VTErr::log(QStringLiteral("TVortana.Linkedchk-ADOConnection ERR!"));
        m_lastError = err;
        return false;
    }
    if (!openLinkTarget(target, "Linkedchk"))
        return false;
    QSqlQuery q(cat->db());
    if (!q.exec(QStringLiteral("SELECT TableName, LinkName, DBName FROM Tables ORDER BY rowid"))) {
        VTErr::log(QStringLiteral("TVortana.Linkedchk-ADODataSet[Tables]Open ERR!"));
        m_lastError = q.lastError().text();
        return false;
    }
    struct Row
    {
        QString table, link, file;
    };
    QList<Row> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    if (q.lastError().isValid()) {
        VTErr::log(QStringLiteral("TVortana.LinkedChk-ADODataSet[Tables]Reading ERR!"));
        return false;
    }
    if (ShowProgress && m_progress.extendMax)
        m_progress.extendMax(int(rows.size()));
    bool all = true;
    for (const Row &r : rows) {
        all = LinkTable(r.file, r.link, r.table) && all;
        if (ShowProgress && m_progress.step)
            m_progress.step();
    }
    // The new links take effect when a connection attaches them.
    if (reopenMain && !CreateConnection())
        return false;
    return all;
}

bool TVortana::Linkedchk(bool ShowProgress)
{
    if (isServer())
        return true; // the server reaches every table through the search path
    return linkCatalog(DBPath, true, ShowProgress);
}

bool TVortana::Linkedchk2(bool ShowProgress)
{
    if (isServer())
        return true; // the server reaches every table through the search path
    return linkCatalog(DBPath2, false, ShowProgress);
}

bool TVortana::readCatalogFiles(QStringList *files)
{
    VTConnection::Options ro;
    ro.readOnly = true;
    QString err;
    auto cat = VTConnection::open(CatalogPath(), DBDir, ro, &err);
    if (!cat) {
        VTErr::log(QStringLiteral("TVortana.LinkDummy-ADOConnection ERR!"));
        m_lastError = err;
        return false;
    }
    QSqlQuery q(cat->db());
    if (!q.exec(QStringLiteral("SELECT Tables.DBName FROM Tables GROUP BY Tables.DBName;"))) {
        VTErr::log(QStringLiteral("TVortana.LinkDummy-ADODataSet[Tables]Open ERR!"));
        m_lastError = q.lastError().text();
        return false;
    }
    while (q.next())
        files->append(q.value(0).toString());
    if (q.lastError().isValid()) {
        VTErr::log(QStringLiteral("TVortana.LinkDummy-ADODataSet[Tables]Reading ERR!"));
        m_lastError = q.lastError().text();
        return false;
    }
    return true;
}

bool TVortana::LinkDummy2(bool ShowProgress)
{
    if (isServer())
        return true; // the server reaches every table through the search path
    QStringList files;
    if (!readCatalogFiles(&files) || !openLinkTarget(DBPath2, "LinkDummy"))
        return false;
    m_linkDBCnt = 0;
    if (ShowProgress && m_progress.extendMax)
        m_progress.extendMax(int(files.size()));
    bool all = true;
    for (const QString &f : std::as_const(files)) {
        all = LinkTable(f, QStringLiteral("Dummy") + f.left(f.size() - 4), QStringLiteral("Dummy")) && all;
        if (ShowProgress && m_progress.step)
            m_progress.step();
    }
    return all;
}

bool TVortana::OpenDummy()
{
    if (isServer())
        return checkServerSchemas();
    QStringList files;
    if (!readCatalogFiles(&files))
        return false;
    m_linkDBCnt = 0;
    m_dummyCon.clear();
    QString err;
    for (const QString &f : std::as_const(files)) {
        if (!isPlainFileName(f)) {
            VTErr::log(QStringLiteral("TVortana.LinkDummy-ADOConnection ERR!"));
            m_lastError = QStringLiteral("%1: the catalogue names a file outside the data folder").arg(f);
            return false;
        }
        auto con = VTConnection::open(DBDir + f, DBDir, VTConnection::Options(), &err);
        if (!con) {
            VTErr::log(QStringLiteral("TVortana.LinkDummy-ADOConnection ERR!"));
            m_lastError = err;
            return false;
        }
        // The table is read once to prove the file is one of ours; no statement stays open, since an
        // open read would hold a lock that blocks every writer of that file.
        QSqlQuery d(con->db());
        if (!d.exec(QStringLiteral("SELECT count(*) FROM Dummy"))) {
            VTErr::log(QStringLiteral("TVortana.LinkDummy-ADODataSet[Dummy]Open ERR!"));
            m_lastError = QStringLiteral("%1: %2").arg(f, d.lastError().text());
            return false;
        }
        d.finish();
        m_dummyCon.push_back(std::move(con));
        ++m_linkDBCnt;
    }
    return true;
}

bool TVortana::checkServerSchemas()
{
    // A server session holds no file open; each data schema is read once to prove it is one of ours.
    m_linkDBCnt = 0;
    QString err;
    std::unique_ptr<VTConnection> con = std::move(m_serverCheck);
    if (!con)
        con = OpenDataConnection(false, &err);
    if (!con) {
        VTErr::log(QStringLiteral("TVortana.LinkDummy-ADOConnection ERR!"));
        m_lastError = err;
        return false;
    }
    for (const QString &schema : VTConnection::serverSchemas()) {
        if (!VTSqlDialect::tableExists(con->db(), QStringLiteral("Dummy"), schema)) {
            VTErr::log(QStringLiteral("TVortana.LinkDummy-ADODataSet[Dummy]Open ERR!"));
            m_lastError = QStringLiteral("%1: the server holds no data of this program (schema %2 missing); "
                                         "run 'vortana --server ... init'")
                              .arg(con->path(), schema);
            return false;
        }
        ++m_linkDBCnt;
    }
    // Kept for the main connection.
    m_serverCheck = std::move(con);
    return true;
}

void TVortana::CloseDummy()
{
    m_dummyCon.clear();
    m_serverCheck.reset();
}

int TVortana::NewPecNo()
{
    // Read from the database each time: a number counted in memory goes stale as soon as another
    // program imports an ingredient or a restore replaces the master.
    std::unique_ptr<VTConnection> own;
    VTConnection *con = m_rwCon.get();
    if (!con) {
        QString err;
        // Taking a number from the server's sequence is a write there.
        own = OpenDataConnection(!isServer(), &err);
        con = own.get();
        if (!con) {
            VTErr::log(QStringLiteral("TVortana-GetMaxPecNo-DBConnectionErr!!"));
            m_lastError = err;
            return 0;
        }
    }
    if (con->isServer())
        return serverPecNo(*con);
    QSqlQuery q(con->db());
    if (!q.exec(QStringLiteral("SELECT max(PecNo) FROM Zmst")) || !q.next()) {
        VTErr::log(QStringLiteral("TVortana-GetMaxPecNo-DBConnectionErr!!"));
        m_lastError = q.lastError().text();
        return 0;
    }
    int next = (q.value(0).isNull() ? 0 : q.value(0).toInt()) + 1;
    const bool inTransaction = !own && con->inTransaction();
    if (inTransaction && m_lastPecNoTransaction == con->transactionSerial())
        next = std::max(next, m_lastPecNo + 1);
    m_lastPecNo = next;
    m_lastPecNoTransaction = inTransaction ? con->transactionSerial() : 0;
    return next;
}

int TVortana::serverPecNo(VTConnection &con)
{
    // Several programs number ingredients at once there, each in its own transaction: only a
    // sequence hands each of them numbers no other gets. It normally stays above the master's highest
    // number; rows written with numbers of their own (a restore, say) can overtake it, and then it
    // is moved on past them: every number it hands out on the way is still one nobody else has.
    const QString seq = VTSqlDialect::recordNumberSequence(con.db());
    QSqlQuery q(con.db());
    if (!q.exec(QStringLiteral("SELECT nextval(to_regclass('%1')), (SELECT max(PecNo) FROM Zmst)").arg(seq)) || !q.next()) {
        VTErr::log(QStringLiteral("TVortana-GetMaxPecNo-DBConnectionErr!!"));
        m_lastError = q.lastError().text();
        return 0;
    }
    if (q.value(0).isNull()) {
        VTErr::log(QStringLiteral("TVortana-GetMaxPecNo-DBConnectionErr!!"));
        m_lastError = QStringLiteral("%1: the server has no sequence of ingredient record numbers; run 'vortana --server ... init'")
                          .arg(con.path());
        return 0;
    }
    qint64 next = q.value(0).toLongLong();
    const qint64 highest = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
    if (next <= highest) {
        q.prepare(QStringLiteral("SELECT max(nextval('%1')) FROM generate_series(1, ?)").arg(seq));
        q.addBindValue(highest - next + 1);
        if (!q.exec() || !q.next()) {
            VTErr::log(QStringLiteral("TVortana-GetMaxPecNo-DBConnectionErr!!"));
            m_lastError = q.lastError().text();
            return 0;
        }
        next = q.value(0).toLongLong();
    }
    if (next > std::numeric_limits<int>::max()) {
        VTErr::log(QStringLiteral("TVortana-GetMaxPecNo-DBConnectionErr!!"));
        m_lastError = QStringLiteral("the ingredient record numbers are used up");
        return 0;
    }
    return int(next);
}

bool TVortana::PrintDate() const
{
    return VTSettings::printDate();
}

bool TVortana::setPrintDate(bool value)
{
    return VTSettings::setPrintDate(value);
}

void TVortana::LoadCalcBaseSeting()
{
    lSyoumiBase = true;
    QString err;
    // On a server the session's own connection reads what is committed as well as a new one would,
    // unless a transaction of its own is open.
    std::unique_ptr<VTConnection> own;
    VTConnection *con = isServer() && m_rwCon && !m_rwCon->inTransaction() ? m_rwCon.get() : nullptr;
    if (!con) {
        own = settingsConnection(true, &err);
        con = own.get();
    }
    if (!con) {
        VTErr::log(QStringLiteral("TVortana.LoadCalcBaseSeting-ADOConnection ERR!"));
        return;
    }
    QSqlQuery q(con->db());
    if (!q.exec(QStringLiteral("SELECT SyoumiBase FROM CalcBaseSeting ORDER BY %1").arg(VTSqlDialect::rowId(con->db())))) {
        VTErr::log(QStringLiteral("TVortana.LoadCalcBaseSeting-ADODataSet[CalcBaseSeting]Open ERR!"));
        return;
    }
    if (q.next())
        lSyoumiBase = q.value(0).toInt() != 0;
    else if (q.lastError().isValid())
        VTErr::log(QStringLiteral("TVortana.LoadCalcBaseSeting-ADODataSet[CalcBaseSeting]Reading ERR!"));
}

void TVortana::setCalcSyoumi(bool value)
{
    if (value == lSyoumiBase)
        return;
    QString err;
    auto con = settingsConnection(false, &err);
    if (!con) {
        VTErr::log(QStringLiteral("TVortana.SetCalcBaseSeting-ADOConnection ERR!"));
        return;
    }
    QSqlQuery q(con->db());
    const QString rowId = VTSqlDialect::rowId(con->db());
    if (!q.exec(QStringLiteral("SELECT %1 FROM CalcBaseSeting ORDER BY %1 LIMIT 1").arg(rowId))) {
        VTErr::log(QStringLiteral("TVortana.SetCalcBaseSeting-ADODataSet[CalcBaseSeting]Open ERR!"));
        return;
    }
    if (!q.next())
        return;
    const QVariant row = q.value(0);
    q.finish();
    QSqlQuery u(con->db());
    u.prepare(QStringLiteral("UPDATE CalcBaseSeting SET SyoumiBase = ? WHERE %1 = ?").arg(rowId));
    u.addBindValue(value ? 1 : 0);
    u.addBindValue(row);
    if (!u.exec()) {
        VTErr::log(QStringLiteral("TVortana.SetCalcBaseSeting-ADODataSet[CalcBaseSeting]Writ ERR!"));
        return;
    }
    lSyoumiBase = value;
}
