// An update folder's table file loaded as the update loads it: read as CSV, its header checked
// against the table's columns, every row inserted with bound values. The tables live in a database
// made once per process from the ingredient master's table script, in a memory-backed folder; each
// input is loaded inside a transaction that is rolled back. The first byte picks the table.
#include "core/SchemaScript.h"
#include "core/VTConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Kept to the end of the process and never destroyed: Qt SQL's own globals may go first at exit.
VTConnection *g_con = nullptr;
int g_fd = -1;

void setUp()
{
    static int argc = 1;
    static char name[] = "fuzz_updatecsv";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/fuzz-XXXXXX")
                                                                         : QDir::tempPath() + QStringLiteral("/fuzz-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/ZMSTF.mdb");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Made (ID INTEGER)")))
            std::abort();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    QString err;
    g_con = VTConnection::open(path, dir.path() + u'/', VTConnection::Options(), &err).release();
    if (!g_con || !SchemaScript::run(*g_con, QStringLiteral(VT_SOURCE_DIR "/data/schema/ZMSTF.sql"), &err)) {
        fprintf(stderr, "fuzz_updatecsv: %s\n", qPrintable(err));
        std::abort();
    }
    g_fd = memfd_create("csv", 0);
    if (g_fd < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_con)
        setUp();
    if (size == 0)
        return 0;
    static const QString tables[] = {QStringLiteral("Zmst2"), QStringLiteral("tan_m2"), QStringLiteral("ColName2"),
                                     QStringLiteral("ZmstMark2")};
    const QString table = tables[data[0] % 4];
    if (ftruncate(g_fd, 0) != 0 || pwrite(g_fd, data + 1, size - 1, 0) != ssize_t(size - 1))
        std::abort();
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(g_fd);
    if (!g_con->BeginTrans())
        std::abort();
    QString error;
    const int n = SchemaScript::loadCsv(*g_con, path, table, &error);
    if (n < 0 && error.isEmpty())
        std::abort();
    if (!g_con->RollbackTrans())
        std::abort();
    return 0;
}
